#pragma once

#include "search/searchpanel.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QThread;
class QWebEngineView;
class QWidget;

namespace Veloris {

class IndexBuilder;
class TocTree;

// Search across the textbook: Ctrl+Shift+F opens it over the tree while `reading` says the pages are in view, a chosen result
// becomes the tree's entry with its words marked, Escape closes it. The index is built once the pages are in view (pagesShown)
// and the first page has loaded, or at the first search.
class TextbookSearch final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextbookSearch)

public:
    TextbookSearch(QWidget *window, TocTree *tree, QWebEngineView *view, std::function<bool()> reading);
    ~TextbookSearch() override;

    void open();
    void close();
    // The window has left its splash screen: the search can be asked for from now on.
    void pagesShown();
    SearchPanel *panel() const { return m_panel; }
    const IndexBuilder *builder() const { return m_builder; }

signals:
    // The page of a chosen result has its matched words marked (`marked` of them).
    void pageMarked(int entry, int marked);

private:
    void ask(const QString &query);
    void choose(int entry);
    void mark(int entry);
    // The dictionary for the queries' own words, read on a thread while the search is open.
    void loadDictionary();
    void unloadDictionary();
    // Starts the index once both the pages are in view and the first page has loaded.
    void startIndexWhenDue();

    QWidget *m_window;
    TocTree *m_tree;
    QWebEngineView *m_view;
    std::function<bool()> m_reading;
    IndexBuilder *m_builder;
    bool m_pagesShown = false;
    bool m_firstPageIn = false;
    QThread *m_dictionaryLoader = nullptr;
    QPointer<SearchPanel> m_panel;
    QPointer<QWidget> m_focusBefore;
    QString m_pending; // asked before the index was built
    QString m_query;   // the last one answered
    int m_toMark = -1; // the entry whose page is to be marked once it has loaded
};

} // namespace Veloris
