#include "common/programstyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace Veloris {

namespace {

int hintPauseMs = 500; // the toolkit's usual delay until the picture sets its own

constexpr int ButtonBox = 9; // the expand and collapse button, a boxed plus or minus
constexpr int TickBox = 12;  // the area a menu item's tick is drawn in

} // namespace

ProgramStyle::ProgramStyle(const QString &baseStyle)
    : QProxyStyle(QStyleFactory::create(baseStyle))
{
}

void ProgramStyle::setHintPause(int milliseconds)
{
    hintPauseMs = milliseconds;
}

int ProgramStyle::hintPause()
{
    return hintPauseMs;
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return hintPauseMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    if (element == PE_IndicatorBranch) {
        drawBranch(option, painter);
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuItem && item && item->checkType == QStyleOptionMenuItem::NonExclusive) {
        drawMenuItem(item, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// One cell of a tree's branch column: the dotted line from the parent down past its children,
// the short line across to the entry, and the button of a group.
void ProgramStyle::drawBranch(const QStyleOption *option, QPainter *painter) const
{
    const QRect r = option->rect;
    const int midX = r.x() + r.width() / 2;
    const int midY = r.y() + r.height() / 2;
    painter->save();
    QPen dots(option->palette.color(QPalette::Dark), 1, Qt::DotLine);
    painter->setPen(dots);
    if (option->state & (State_Item | State_Sibling))
        painter->drawLine(midX, r.top(), midX, midY);
    if (option->state & State_Sibling)
        painter->drawLine(midX, midY, midX, r.bottom());
    if (option->state & State_Item)
        painter->drawLine(midX, midY, r.right(), midY);
    if (option->state & State_Children) {
        const QRect box(midX - ButtonBox / 2, midY - ButtonBox / 2, ButtonBox, ButtonBox);
        painter->setPen(option->palette.color(QPalette::Dark));
        painter->fillRect(box, option->palette.color(QPalette::Base));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(option->palette.color(QPalette::Text));
        painter->drawLine(box.left() + 2, midY, box.right() - 2, midY);
        if (!(option->state & State_Open))
            painter->drawLine(midX, box.top() + 2, midX, box.bottom() - 2);
    }
    painter->restore();
}

// The toolkit's own style draws a check box for every checkable item, empty when unchecked; the
// program's menus show a tick where the mark is set and nothing where it is not.
void ProgramStyle::drawMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const
{
    QStyleOptionMenuItem plain(*item);
    plain.checkType = QStyleOptionMenuItem::NotCheckable;
    plain.checked = false;
    QProxyStyle::drawControl(CE_MenuItem, &plain, painter, widget);
    if (!item->checked)
        return;
    const bool selected = item->state & State_Selected;
    const QColor ink = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    const QRectF box(item->rect.left() + 6, item->rect.center().y() - TickBox / 2 + 1, TickBox, TickBox);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {
        {box.left() + 2, box.center().y()}, {box.left() + box.width() * 0.42, box.bottom() - 2.5}, {box.right() - 1.5, box.top() + 2}};
    painter->drawPolyline(tick, 3);
    painter->restore();
}

} // namespace Veloris
