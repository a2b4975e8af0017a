#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace Veloris {

// An index of the textbook's pages, in a temporary folder removed with it, that finds every form of a Russian word (stemmer and
// dictionary), ё as е, any case, and a quoted phrase; ranked by BM25, pages with all the words first.
class TextbookIndex final
{
public:
    struct Page
    {
        int entry; // the table of contents' absolute index
        QString path;
    };

    // The pages the table of contents opens, once each, at their paths under the current directory;
    // a page that a link takes out of the content folder is not among them.
    static QList<Page> tableOfContentsPages();

    // Reads and indexes the pages; a page that is missing or no page is left out. Stops early,
    // returning nothing, once `cancelled` is set.
    static std::unique_ptr<TextbookIndex> build(const QList<Page> &pages, const std::atomic_bool *cancelled = nullptr);
    // Then the database of the words that suggestions offer, which takes about half as long again:
    // searches wait for it only when they ask for a suggestion. It may run on another thread
    // while searches run. False when cancelled or failed (no suggestions then).
    bool buildSpelling(const std::atomic_bool *cancelled = nullptr);
    ~TextbookIndex();
    TextbookIndex(const TextbookIndex &) = delete;
    TextbookIndex &operator=(const TextbookIndex &) = delete;

    // The dictionary and the analyser (some 17 and 8 MB) are let go by buildSpelling unless
    // loadDictionary came first. Queries want them: without them a word stands only for the page
    // words of its stem. Searches on another thread wait while they load.
    void loadDictionary();
    void unloadDictionary();

    int pageCount() const;
    // Distinct words looked up in the dictionary while building.
    qsizetype dictionaryLookups() const;

    struct Hit
    {
        int entry;
        QString caption;
        // Plain text in HTML, the matched words between <b> and </b>; made for the first
        // `passages` pages found, the others' on asking (passage()).
        QString passage;
    };
    struct Answer
    {
        QList<Hit> hits;
        // The query with a close word in place of one that is in no page; empty when every word is.
        QString suggestion;
    };
    Answer search(const QString &query, int passages = 12) const;
    QString passage(int entry, const QString &query) const;

    // The words of the entry's page that the query matches, in lower case with ё written е.
    QStringList matchedWords(int entry, const QString &query) const;
    // The same as runs to mark in the page: a phrase's words where they stand together, each place
    // any of its page forms; a word of its own is a run of one.
    using Run = QList<QStringList>;
    QList<Run> matchedRuns(int entry, const QString &query) const;

    // How a text is written before the index sees it: ё as е, in lower case.
    static QString folded(const QString &text);

private:
    TextbookIndex();
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Veloris
