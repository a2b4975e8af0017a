#include "content/toctree.h"

#include "content/tableofcontents.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace Veloris {

TocTree::TocTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    // Hidden, but the desktop's accessibility tree still names the column by its header.
    setHeaderLabels({QStringLiteral("Содержание")});
    setIndentation(19);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setSortingEnabled(false);
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideRight);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    header()->setStretchLastSection(true);

    // The selection is drawn only while the tree has the keyboard focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Inactive, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Inactive, QPalette::Text));
    setPalette(pal);

    // Entries are in pre-order with their depth, so the parent of each is the last entry seen one
    // level above it.
    QList<QTreeWidgetItem *> lastAtLevel;
    const auto entries = TableOfContents::entries();
    m_items.reserve(int(entries.size()));
    for (int i = 0; i < int(entries.size()); ++i) {
        const int level = entries[i].level;
        auto *item = level == 0 ? new QTreeWidgetItem(this) : new QTreeWidgetItem(lastAtLevel[level - 1]);
        item->setText(0, TableOfContents::caption(i));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lastAtLevel.resize(level);
        lastAtLevel.append(item);
        m_items.append(item);
    }
}

int TocTree::absoluteIndex(const QTreeWidgetItem *item) const
{
    return item ? int(m_items.indexOf(item)) : -1;
}

QTreeWidgetItem *TocTree::itemAtIndex(int index) const
{
    return m_items.value(index);
}

bool TocTree::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    const QRect cell = visualRect(index);
    const QString text = index.data().toString();
    const int needed = fontMetrics().horizontalAdvance(text) + 8;
    if (index.isValid() && (cell.width() < needed || cell.right() > viewport()->width()))
        QToolTip::showText(help->globalPos(), text, viewport(), cell);
    else
        QToolTip::hideText();
    return true;
}

} // namespace Veloris
