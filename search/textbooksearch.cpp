#include "search/textbooksearch.h"

#include "content/contentfiles.h"
#include "content/tableofcontents.h"
#include "content/toctree.h"
#include "search/indexbuilder.h"
#include "search/searchpanel.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>

namespace Veloris {

namespace {

// Where the table of contents stands in the reading layout; the search stands there too.
constexpr QRect SearchPlace{0, 0, 353, 657};

// Marks every occurrence of the runs of words (ё or е, any case, whole words; a run's words apart
// by anything but letters and digits, also across elements) and scrolls the first into view; gives
// the number of marks. Runs in a world of its own, out of the page's scripts' reach.
QString markingScript(const QList<TextbookIndex::Run> &runs)
{
    static const QString script = QStringLiteral(R"((function (runs) {
  for (const old of Array.from(document.querySelectorAll('mark.veloris-found'))) {
    const parent = old.parentNode;
    parent.replaceChild(document.createTextNode(old.textContent), old);
    parent.normalize();
  }
  if (!document.body || !runs.length)
    return 0;
  const word = w => w.replace(/[.*+?^${}()|[\]\\]/g, '\\$&').replace(/е/g, '[её]');
  const alternatives = runs.map(run => run.map(place => '(?:' + place.map(word).join('|') + ')').join('[^\\p{L}\\p{N}]+'));
  const pattern = new RegExp('(?<![\\p{L}\\p{N}])(?:' + alternatives.join('|') + ')(?![\\p{L}\\p{N}])', 'giu');
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT, {
    acceptNode(node) {
      return /^(SCRIPT|STYLE|NOSCRIPT|TEXTAREA|TEMPLATE)$/.test(node.parentNode.nodeName)
        ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT;
    }
  });
  // The text nodes one after another, a line break between two, so that a phrase may run on
  // from one element into the next while a word stays within its own.
  const nodes = [];
  let text = '';
  while (walker.nextNode()) {
    nodes.push({node: walker.currentNode, start: text.length});
    text += walker.currentNode.nodeValue + '\n';
  }
  const pieces = nodes.map(() => []);
  let found;
  let n = 0;
  pattern.lastIndex = 0;
  while ((found = pattern.exec(text)) !== null) {
    const end = found.index + found[0].length;
    while (n + 1 < nodes.length && nodes[n + 1].start <= found.index)
      ++n;
    for (let i = n; i < nodes.length && nodes[i].start < end; ++i) {
      const from = Math.max(found.index, nodes[i].start) - nodes[i].start;
      const to = Math.min(end, nodes[i].start + nodes[i].node.nodeValue.length) - nodes[i].start;
      if (to > from)
        pieces[i].push([from, to]);
    }
  }
  let first = null;
  let count = 0;
  nodes.forEach(({node}, i) => {
    if (!pieces[i].length)
      return;
    const value = node.nodeValue;
    const fragment = document.createDocumentFragment();
    let last = 0;
    for (const [from, to] of pieces[i]) {
      fragment.appendChild(document.createTextNode(value.slice(last, from)));
      const mark = document.createElement('mark');
      mark.className = 'veloris-found';
      mark.textContent = value.slice(from, to);
      fragment.appendChild(mark);
      first = first || mark;
      ++count;
      last = to;
    }
    fragment.appendChild(document.createTextNode(value.slice(last)));
    node.parentNode.replaceChild(fragment, node);
  });
  if (first)
    first.scrollIntoView({block: 'center'});
  return count;
})(%1))");
    // A phrase before its words alone, which the pattern would otherwise take first.
    QList<TextbookIndex::Run> longestFirst = runs;
    std::stable_sort(longestFirst.begin(), longestFirst.end(), [](const auto &a, const auto &b) { return a.size() > b.size(); });
    QJsonArray list;
    for (const TextbookIndex::Run &run : std::as_const(longestFirst)) {
        QJsonArray places;
        for (const QStringList &place : run)
            places.append(QJsonArray::fromStringList(place));
        list.append(places);
    }
    return script.arg(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}

} // namespace

TextbookSearch::TextbookSearch(QWidget *window, TocTree *tree, QWebEngineView *view, std::function<bool()> reading)
    : QObject(window)
    , m_window(window)
    , m_tree(tree)
    , m_view(view)
    , m_reading(std::move(reading))
    , m_builder(new IndexBuilder(this))
{
    setObjectName(QStringLiteral("TextbookSearch"));
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), window);
    shortcut->setObjectName(QStringLiteral("SearchShortcut"));
    connect(shortcut, &QShortcut::activated, this, &TextbookSearch::open);
    // The first page comes before the index, and the index, which the splash screen has no use for,
    // is not held while the student watches it: the builder starts once both have passed.
    connect(
        view, &QWebEngineView::loadFinished, this,
        [this] {
            m_firstPageIn = true;
            startIndexWhenDue();
        },
        Qt::SingleShotConnection);
    connect(m_builder, &IndexBuilder::built, this, [this] {
        if (!m_panel)
            return;
        loadDictionary();
        if (!m_pending.isEmpty())
            ask(std::exchange(m_pending, QString()));
    });
    connect(view, &QWebEngineView::loadFinished, this, [this](bool) {
        if (m_toMark >= 0)
            mark(m_toMark);
    });
}

TextbookSearch::~TextbookSearch()
{
    unloadDictionary();
}

void TextbookSearch::loadDictionary()
{
    TextbookIndex *index = m_builder->index();
    if (!index || m_dictionaryLoader)
        return;
    m_dictionaryLoader = QThread::create([index] { index->loadDictionary(); });
    m_dictionaryLoader->start(QThread::LowPriority);
}

void TextbookSearch::unloadDictionary()
{
    if (!m_dictionaryLoader)
        return;
    m_dictionaryLoader->wait();
    delete std::exchange(m_dictionaryLoader, nullptr);
    if (TextbookIndex *index = m_builder->index())
        index->unloadDictionary();
}

void TextbookSearch::pagesShown()
{
    m_pagesShown = true;
    startIndexWhenDue();
}

void TextbookSearch::startIndexWhenDue()
{
    if (m_pagesShown && m_firstPageIn)
        m_builder->start();
}

void TextbookSearch::open()
{
    if (!m_reading())
        return;
    if (!m_panel) {
        m_focusBefore = QApplication::focusWidget();
        m_panel = new SearchPanel(m_tree->parentWidget());
        m_panel->setGeometry(SearchPlace.translated(0, m_tree->y()));
        connect(m_panel, &SearchPanel::queried, this, &TextbookSearch::ask);
        connect(m_panel, &SearchPanel::chosen, this, &TextbookSearch::choose);
        connect(m_panel, &SearchPanel::closeRequested, this, &TextbookSearch::close);
        m_panel->show();
        m_panel->raise();
        m_builder->start();
        loadDictionary();
    }
    m_panel->field()->setFocus(Qt::ShortcutFocusReason);
    m_panel->field()->selectAll();
}

void TextbookSearch::close()
{
    if (!m_panel)
        return;
    m_pending.clear();
    // The keyboard goes back first, so that it never falls on a control hidden under the search.
    QWidget *back = m_focusBefore && m_focusBefore->isVisible() ? m_focusBefore.data() : m_tree;
    back->setFocus(Qt::OtherFocusReason);
    delete m_panel;
    unloadDictionary();
}

void TextbookSearch::ask(const QString &query)
{
    if (!m_panel)
        return;
    if (!m_builder->finished()) {
        m_pending = query;
        m_panel->showBuilding();
        return;
    }
    m_query = query;
    // Read by now in all but the quickest hands; a query never meets it half read.
    if (m_dictionaryLoader)
        m_dictionaryLoader->wait();
    if (const TextbookIndex *index = m_builder->index())
        m_panel->showAnswer(index->search(query), [index, query](int entry) { return index->passage(entry, query); });
    else
        m_panel->showAnswer({});
}

void TextbookSearch::choose(int entry)
{
    QTreeWidgetItem *item = m_tree->itemAtIndex(entry);
    const auto page = PageNumberForIndex(entry);
    if (!item || !page)
        return;
    m_toMark = entry;
    if (m_tree->currentItem() == item) {
        // Its page shown or on its way (a second click), it is marked when loaded.
        if (m_view->url().fileName() == ContentFiles::page(*page)) {
            if (!m_view->page()->isLoading())
                mark(entry);
            return;
        }
        // A link has taken the view elsewhere: leaving the entry and coming back loads its page,
        // by the tree's own path.
        m_tree->setCurrentItem(nullptr);
    }
    m_tree->setCurrentItem(item);
}

void TextbookSearch::mark(int entry)
{
    const auto page = PageNumberForIndex(entry);
    if (!page || m_view->url().fileName() != ContentFiles::page(*page))
        return;
    m_toMark = -1;
    if (m_dictionaryLoader)
        m_dictionaryLoader->wait();
    const TextbookIndex *index = m_builder->index();
    const QList<TextbookIndex::Run> runs = index ? index->matchedRuns(entry, m_query) : QList<TextbookIndex::Run>();
    const QPointer<TextbookSearch> self(this);
    m_view->page()->runJavaScript(markingScript(runs), QWebEngineScript::ApplicationWorld, [self, entry](const QVariant &marked) {
        if (self)
            emit self->pageMarked(entry, marked.toInt());
    });
}

} // namespace Veloris
