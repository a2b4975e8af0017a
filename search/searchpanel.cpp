#include "search/searchpanel.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QVBoxLayout>

namespace Veloris {

namespace {

// Each result: its caption in bold, then the passage with the matched words in bold as Xapian
// marked them.
class ResultDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        QTextDocument text;
        layOut(text, option, index);
        painter->save();
        // A passage longer than its three lines is cut at the result's own edge, not drawn over the next.
        painter->setClipRect(option.rect);
        painter->translate(option.rect.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = option.palette;
        if (option.state & QStyle::State_Selected)
            context.palette.setColor(QPalette::Text, option.palette.color(QPalette::HighlightedText));
        text.documentLayout()->draw(painter, context);
        painter->restore();
    }

    // Every result as tall as a caption line and three lines of passage: the list lays out at
    // once however many pages are found.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width() > 0 ? option.rect.width() : 320, QFontMetrics(option.font).lineSpacing() * 4 + 8};
    }

private:
    static void layOut(QTextDocument &text, const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        constexpr int margin = 3;
        const int width = option.rect.width() > 0 ? option.rect.width() : 320;
        text.setDefaultFont(option.font);
        text.setDocumentMargin(margin);
        text.setTextWidth(width);
        // The caption keeps to its one line, so that every result has room for three lines of passage.
        QFont bold = option.font;
        bold.setBold(true);
        const QString caption =
            QFontMetrics(bold).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width - 2 * margin - 2);
        text.setHtml(QStringLiteral("<b>%1</b><br>%2").arg(caption.toHtmlEscaped(), index.data(SearchPanel::PassageRole).toString()));
    }
};

// A passage as a screen reader says it: Xapian marks the words with <b> and escapes only these.
QString plain(QString html)
{
    return html.remove(QStringLiteral("<b>"))
        .remove(QStringLiteral("</b>"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

} // namespace

SearchPanel::SearchPanel(QWidget *parent)
    : QFrame(parent)
    , m_field(new QLineEdit(this))
    , m_message(new QLabel(this))
    , m_results(new QListWidget(this))
{
    setObjectName(QStringLiteral("SearchPanel"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_field->setObjectName(QStringLiteral("SearchField"));
    m_field->setAccessibleName(QStringLiteral("Поиск по пособию"));
    m_field->setPlaceholderText(QStringLiteral("Поиск по пособию"));
    m_field->setClearButtonEnabled(true);
    m_message->setObjectName(QStringLiteral("SearchMessage"));
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::RichText);
    m_message->hide();
    m_results->setObjectName(QStringLiteral("SearchResults"));
    m_results->setAccessibleName(QStringLiteral("Найденные страницы"));
    m_results->setItemDelegate(new ResultDelegate(m_results));
    m_results->setWordWrap(true);
    m_results->setUniformItemSizes(true);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_field);
    layout->addWidget(m_message);
    layout->addWidget(m_results, 1);

    m_field->installEventFilter(this);
    m_results->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, [this] {
        if (!m_field->text().trimmed().isEmpty())
            emit queried(m_field->text());
    });
    connect(m_results, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { emit chosen(item->data(EntryRole).toInt()); });
    connect(m_results, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { emit chosen(item->data(EntryRole).toInt()); });
    connect(m_results->verticalScrollBar(), &QScrollBar::valueChanged, this, &SearchPanel::fillVisiblePassages);
    connect(m_message, &QLabel::linkActivated, this, [this](const QString &suggestion) {
        m_field->setText(suggestion);
        emit queried(suggestion);
    });
}

void SearchPanel::say(const QString &text)
{
    m_message->setText(text);
    m_message->setAccessibleName(plain(text));
    m_message->setVisible(!text.isEmpty());
    if (!text.isEmpty()) {
        QAccessibleEvent announce(m_message, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&announce);
    }
}

void SearchPanel::showBuilding()
{
    m_results->clear();
    say(QStringLiteral("Указатель пособия строится, поиск начнётся, как только он будет готов…"));
}

void SearchPanel::showAnswer(const TextbookIndex::Answer &answer, std::function<QString(int)> passageFor)
{
    m_results->clear();
    m_passageFor = std::move(passageFor);
    if (!answer.suggestion.isEmpty())
        say(QStringLiteral("Возможно, вы искали: <a href=\"%1\">%1</a>").arg(answer.suggestion.toHtmlEscaped()));
    else if (answer.hits.isEmpty())
        say(QStringLiteral("Ничего не найдено"));
    else
        say({});
    for (const TextbookIndex::Hit &hit : answer.hits) {
        auto *item = new QListWidgetItem(hit.caption, m_results);
        item->setData(EntryRole, hit.entry);
        item->setData(PassageRole, hit.passage);
        item->setData(Qt::AccessibleTextRole,
                      hit.passage.isEmpty() ? hit.caption : hit.caption + QStringLiteral(". ") + plain(hit.passage));
    }
    if (m_results->count() > 0)
        m_results->setCurrentRow(0);
    fillVisiblePassages();
}

void SearchPanel::fillVisiblePassages()
{
    if (!m_passageFor || m_results->count() == 0)
        return;
    const QModelIndex top = m_results->indexAt(QPoint(1, 1));
    const int first = top.isValid() ? top.row() : 0;
    const int rowHeight = std::max(1, m_results->sizeHintForRow(0));
    const int last = std::min(m_results->count() - 1, first + m_results->viewport()->height() / rowHeight + 1);
    for (int row = first; row <= last; ++row) {
        QListWidgetItem *item = m_results->item(row);
        if (!item->data(PassageRole).toString().isEmpty())
            continue;
        const QString passage = m_passageFor(item->data(EntryRole).toInt());
        item->setData(PassageRole, passage);
        item->setData(Qt::AccessibleTextRole, item->text() + QStringLiteral(". ") + plain(passage));
    }
}

bool SearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QFrame::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        emit closeRequested();
        return true;
    }
    if (watched == m_field && key == Qt::Key_Down && m_results->count() > 0) {
        m_results->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (watched == m_results && (key == Qt::Key_Return || key == Qt::Key_Enter) && m_results->currentItem()) {
        emit chosen(m_results->currentItem()->data(EntryRole).toInt());
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

// Tab moves between the field and the list only, while the search is open.
bool SearchPanel::focusNextPrevChild(bool)
{
    if (m_field->hasFocus() && m_results->count() > 0)
        m_results->setFocus(Qt::TabFocusReason);
    else
        m_field->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace Veloris
