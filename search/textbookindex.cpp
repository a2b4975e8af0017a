// Xapian's header refuses to follow Qt's (whose "slots" keyword it would meet).
#include <xapian.h>

#include "search/textbookindex.h"

#include "common/freedmemory.h"
#include "content/contentfiles.h"
#include "content/contentpath.h"
#include "content/tableofcontents.h"
#include "search/pagetext.h"
#include "search/searchlog.h"
#include "search/wordforms.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Veloris {

namespace {

// Written before a dictionary form among formWords' keys, as Xapian writes "Z" before a stem.
constexpr char DictionaryPrefix = 'H';
constexpr char StemPrefix = 'Z';
// Each page's entry as a term of its own, to make a passage of one page.
constexpr char EntryPrefix = 'Q';
// Enough for a passage of about two lines in the list.
constexpr size_t PassageBytes = 260;

bool isPrefixed(const std::string &term)
{
    return !term.empty() && term[0] >= 'A' && term[0] <= 'Z';
}

bool hasCyrillic(const QString &word)
{
    for (const QChar c : word) {
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    }
    return false;
}

} // namespace

struct TextbookIndex::Impl
{
    QTemporaryDir folder;
    Xapian::Database db; // read only once built: the writer's buffers go with it
    Xapian::Stem stemmer{"russian"};
    // Queries look up their words' dictionary forms as the build did. Loaded by the build; let go
    // on the builder's thread after the index is handed over, unless the search wants it by then.
    mutable WordForms forms{WordForms::Deferred};
    mutable std::mutex formsLock;
    bool dictionaryWanted = false;
    // A dictionary form and every page word that has that form, as written: a query takes them and
    // the passages mark them, whatever their stem. (Their stems would also bring pages of another
    // word with the same stem, as "работ" of both "работая" and "работа".) The pages hold no term
    // of their own for a form, so that they are indexed before the forms are looked up.
    std::unordered_map<std::string, std::vector<std::string>> formWords;
    std::vector<int> entryOfDocument; // by document id - 1
    // The page words that suggestions may offer, and their database once written (buildSpelling).
    std::unordered_map<std::string, Xapian::termcount> spellingWords;
    std::mutex spellingLock;
    std::optional<Xapian::Database> spelling;
    QHash<int, Xapian::docid> documentOfEntry;
    qsizetype lookups = 0;

    Xapian::QueryParser parser(Xapian::Query::op defaultOp) const
    {
        Xapian::QueryParser parser;
        parser.set_stemmer(stemmer);
        parser.set_stemming_strategy(Xapian::QueryParser::STEM_SOME);
        parser.set_database(db);
        parser.set_default_op(defaultOp);
        return parser;
    }

    // The page words that a typed word stands for: itself, the words of its dictionary forms, and
    // the words the stemmer gives its stem unless the dictionary makes them forms of another word
    // ("работая" and "работа" share the stem "работ").
    std::set<std::string> pageWordsFor(const std::string &word) const
    {
        static const QStringList none;
        std::set<std::string> terms{word};
        const QStringList &own = hasCyrillic(QString::fromStdString(word)) ? forms.stems(QString::fromStdString(word)) : none;
        for (const QString &form : own) {
            const auto pageWords = formWords.find(DictionaryPrefix + form.toStdString());
            if (pageWords != formWords.end())
                terms.insert(pageWords->second.begin(), pageWords->second.end());
        }
        const std::string stem = stemmer(word);
        if (stem.empty())
            return terms;
        // The stemmer only cuts endings: every word of that stem begins with it.
        for (auto term = db.allterms_begin(stem); term != db.allterms_end(stem); ++term) {
            const std::string pageWord = *term;
            if (terms.count(pageWord) || stemmer(pageWord) != stem)
                continue;
            const QString text = QString::fromStdString(pageWord);
            const QStringList &theirs = hasCyrillic(text) ? forms.stems(text) : none;
            // A word the dictionary knows only as itself may be a form it lists apart ("людей").
            const bool another = !own.isEmpty() && !theirs.isEmpty() && theirs != QStringList{text}
                              && std::none_of(theirs.begin(), theirs.end(), [&own](const QString &form) { return own.contains(form); });
            if (!another)
                terms.insert(pageWord);
        }
        return terms;
    }

    // The typed words of a leaf of the parsed query.
    std::vector<std::string> typedWords(const std::string &term, const Xapian::QueryParser &parser) const
    {
        std::vector<std::string> words;
        if (!term.empty() && term[0] == StemPrefix)
            words.assign(parser.unstem_begin(term), parser.unstem_end(term));
        else
            words.push_back(term);
        return words;
    }

    Xapian::doccount pagesWithAny(const std::set<std::string> &terms) const
    {
        Xapian::doccount pages = 0;
        for (const std::string &each : terms)
            pages += db.get_termfreq(each);
        return pages;
    }

    // Each word of the query stands for the page words of all its forms, a phrase's words too.
    // Words that no page has in any form are noted in `missing`.
    Xapian::Query withForms(const Xapian::Query &query, const Xapian::QueryParser &parser, std::vector<std::string> *missing) const
    {
        switch (query.get_type()) {
        case Xapian::Query::LEAF_TERM: {
            const std::vector<std::string> words = typedWords(*query.get_terms_begin(), parser);
            std::set<std::string> terms;
            for (const std::string &word : words)
                terms.merge(pageWordsFor(word));
            if (pagesWithAny(terms) == 0 && missing)
                missing->insert(missing->end(), words.begin(), words.end());
            return Xapian::Query(Xapian::Query::OP_SYNONYM, terms.begin(), terms.end());
        }
        case Xapian::Query::OP_PHRASE:
        case Xapian::Query::OP_NEAR: {
            std::vector<Xapian::Query> parts;
            for (size_t i = 0; i < query.get_num_subqueries(); ++i) {
                const Xapian::Query part = query.get_subquery(i);
                std::set<std::string> terms;
                for (auto term = part.get_terms_begin(); term != part.get_terms_end(); ++term) {
                    for (const std::string &word : typedWords(*term, parser)) {
                        std::set<std::string> forWord = pageWordsFor(word);
                        if (pagesWithAny(forWord) == 0 && missing)
                            missing->push_back(word);
                        terms.merge(forWord);
                    }
                }
                parts.emplace_back(Xapian::Query::OP_OR, terms.begin(), terms.end());
            }
            return Xapian::Query(query.get_type(), parts.begin(), parts.end(), Xapian::termcount(parts.size()));
        }
        case Xapian::Query::OP_AND:
        case Xapian::Query::OP_OR:
        case Xapian::Query::OP_AND_NOT:
        case Xapian::Query::OP_AND_MAYBE:
        case Xapian::Query::OP_XOR:
        case Xapian::Query::OP_FILTER:
        case Xapian::Query::OP_SYNONYM:
        case Xapian::Query::OP_MAX: {
            std::vector<Xapian::Query> parts;
            for (size_t i = 0; i < query.get_num_subqueries(); ++i)
                parts.push_back(withForms(query.get_subquery(i), parser, missing));
            return Xapian::Query(query.get_type(), parts.begin(), parts.end());
        }
        default:
            // Nothing else comes from the parser here.
            return query;
        }
    }

    // The runs of page words that the query's words and phrases stand for, each place the words
    // of its forms.
    void runsOf(const Xapian::Query &query, const Xapian::QueryParser &parser, std::vector<std::vector<std::set<std::string>>> &runs) const
    {
        switch (query.get_type()) {
        case Xapian::Query::LEAF_TERM: {
            std::set<std::string> terms;
            for (const std::string &word : typedWords(*query.get_terms_begin(), parser))
                terms.merge(pageWordsFor(word));
            runs.push_back({terms});
            return;
        }
        case Xapian::Query::OP_PHRASE: {
            std::vector<std::set<std::string>> run;
            for (size_t i = 0; i < query.get_num_subqueries(); ++i) {
                const Xapian::Query part = query.get_subquery(i);
                std::set<std::string> terms;
                for (auto term = part.get_terms_begin(); term != part.get_terms_end(); ++term) {
                    for (const std::string &word : typedWords(*term, parser))
                        terms.merge(pageWordsFor(word));
                }
                run.push_back(std::move(terms));
            }
            runs.push_back(std::move(run));
            return;
        }
        default:
            for (size_t i = 0; i < query.get_num_subqueries(); ++i)
                runsOf(query.get_subquery(i), parser, runs);
        }
    }

    std::string passageOf(const Xapian::MSet &found, const Xapian::MSetIterator &match) const
    {
        return found.snippet(match.get_document().get_data(), PassageBytes, stemmer,
                             Xapian::MSet::SNIPPET_BACKGROUND_MODEL | Xapian::MSet::SNIPPET_EXHAUSTIVE, "<b>", "</b>", "…");
    }

    // The query with any of its words, each standing for its forms.
    Xapian::Query anyWord(const QString &query) const
    {
        Xapian::QueryParser parser = this->parser(Xapian::Query::OP_OR);
        return withForms(parser.parse_query(folded(query).toStdString(), Xapian::QueryParser::FLAG_PHRASE), parser, nullptr);
    }

    void addHits(const Xapian::Query &query, QList<Hit> &hits, QSet<int> &listed, int passages) const
    {
        Xapian::Enquire enquire(db);
        enquire.set_weighting_scheme(Xapian::BM25Weight());
        enquire.set_query(query);
        const Xapian::MSet found = enquire.get_mset(0, db.get_doccount());
        for (auto match = found.begin(); match != found.end(); ++match) {
            const int entry = entryOfDocument.at(*match - 1);
            if (listed.contains(entry))
                continue;
            listed.insert(entry);
            const QString caption = entry >= 0 && entry < TableOfContents::EntryCount ? TableOfContents::caption(entry) : QString();
            const bool now = hits.size() < passages;
            hits.append({entry, caption, now ? QString::fromStdString(passageOf(found, match)) : QString()});
        }
    }
};

TextbookIndex::TextbookIndex()
    : d(std::make_unique<Impl>())
{
}

TextbookIndex::~TextbookIndex() = default;

QString TextbookIndex::folded(const QString &text)
{
    return text.toLower().replace(u'ё', u'е');
}

QList<TextbookIndex::Page> TextbookIndex::tableOfContentsPages()
{
    QList<Page> pages;
    for (int entry = 0; entry < TableOfContents::EntryCount; ++entry) {
        const auto number = PageNumberForIndex(entry);
        if (!number)
            continue;
        const QString path = ContentPath(ContentFiles::page(*number));
        // The view shows no page that a link takes out of the folder, so its text is nobody's to find.
        if (QFileInfo::exists(path) && !IsInsideContentFolder(path)) {
            qCInfo(searchLog, "%s: outside the content folder, not searched", qPrintable(path));
            continue;
        }
        pages.append({entry, path});
    }
    return pages;
}

namespace {

// A page read and split into terms, before it joins the database.
struct PreparedPage
{
    int entry = -1;
    std::optional<Xapian::Document> document;
    std::vector<std::pair<std::string, Xapian::termcount>> words; // unstemmed, with their counts
};

// The pages in the making: workers take the next one to read, the database takes them in order
// as they are ready, so that few are held at once.
struct Preparation
{
    explicit Preparation(size_t count)
        : pages(count)
        , ready(count)
    {
    }
    std::vector<PreparedPage> pages;
    std::vector<bool> ready;
    std::mutex lock;
    std::condition_variable readied;
    std::atomic_size_t next = 0;

    void done(size_t i)
    {
        {
            const std::lock_guard hold(lock);
            ready[i] = true;
        }
        readied.notify_all();
    }
};

// Reads pages[i] for every i this worker is given and makes its document: the passage text as
// data, Xapian's terms with positions.
void preparePages(const QList<TextbookIndex::Page> &pages, const std::vector<QString> &files, Preparation &preparation,
                  const std::atomic_bool *cancelled)
{
    std::atomic_size_t &next = preparation.next;
    Xapian::TermGenerator terms;
    terms.set_stemmer(Xapian::Stem("russian"));
    terms.set_stemming_strategy(Xapian::TermGenerator::STEM_SOME);
    for (size_t i = next++; i < files.size(); i = next++) {
        const auto ready = qScopeGuard([&preparation, i] { preparation.done(i); });
        if (cancelled && *cancelled)
            return;
        if (files[i].isEmpty())
            continue;
        const std::optional<QString> text = PageText::read(files[i]);
        if (!text)
            continue;
        // The passages keep the page's letter case; ё is е everywhere, as in the terms.
        QString shown = text->simplified();
        shown.replace(u'ё', u'е').replace(u'Ё', u'Е');
        PreparedPage &page = preparation.pages[i];
        page.entry = pages[int(i)].entry;
        page.document.emplace();
        page.document->set_data(shown.toStdString());
        terms.set_document(*page.document);
        terms.index_text(TextbookIndex::folded(shown).toStdString());
        for (auto term = page.document->termlist_begin(); term != page.document->termlist_end(); ++term) {
            if (!isPrefixed(*term))
                page.words.emplace_back(*term, term.get_wdf());
        }
    }
}

} // namespace

std::unique_ptr<TextbookIndex> TextbookIndex::build(const QList<Page> &pages, const std::atomic_bool *cancelled)
{
    std::unique_ptr<TextbookIndex> index(new TextbookIndex);
    Impl &d = *index->d;
    if (!d.folder.isValid()) {
        qCWarning(searchLog, "No temporary folder for the index: %s", qPrintable(d.folder.errorString()));
        return nullptr;
    }
    QElapsedTimer clock;
    clock.start();
    // Two entries may open one file through a link; it is searched once, under the first.
    std::vector<QString> files;
    QSet<QString> seen;
    for (const Page &page : pages) {
        QString file = QFileInfo(page.path).canonicalFilePath();
        if (file.isEmpty())
            qCInfo(searchLog, "%s: missing, not searched", qPrintable(page.path));
        if (seen.contains(file))
            file.clear();
        seen.insert(file);
        files.push_back(file);
    }
    PageText::prepare();
    // Until the suggestions are written, or the build fails.
    mergeFreedBlocksAtOnce(true);
    auto merged = qScopeGuard([] { mergeFreedBlocksAtOnce(false); });
    Preparation preparation(files.size());
    const auto stopped = [cancelled] { return cancelled && *cancelled; };
    const auto waitFor = [&preparation, &stopped](size_t i) {
        std::unique_lock hold(preparation.lock);
        preparation.readied.wait(hold, [&] { return preparation.ready[i] || stopped(); });
        return !stopped();
    };
    // The word forms come beside the database, which needs none of them: the dictionary loads
    // while the pages are read, split and added, then each distinct word is looked up once.
    qint64 dictionaryTime = 0;
    std::thread dictionary([&] {
        QElapsedTimer took;
        took.start();
        d.forms.load();
        dictionaryTime = took.elapsed();
        std::unordered_set<std::string> seen;
        for (size_t i = 0; i < files.size() && waitFor(i); ++i) {
            for (const auto &[word, wdf] : preparation.pages[i].words) {
                if (!seen.insert(word).second)
                    continue;
                const QString text = QString::fromStdString(word);
                if (!hasCyrillic(text))
                    continue;
                for (const QString &form : d.forms.stems(text))
                    d.formWords[DictionaryPrefix + form.toStdString()].push_back(word);
            }
        }
    });
    std::vector<std::thread> workers;
    const int count = std::clamp(QThread::idealThreadCount(), 1, 4);
    for (int i = 0; i < count; ++i)
        workers.emplace_back(preparePages, std::cref(pages), std::cref(files), std::ref(preparation), cancelled);
    const auto joined = qScopeGuard([&] {
        for (std::thread &worker : workers)
            worker.join();
        if (dictionary.joinable())
            dictionary.join();
    });
    try {
        const std::string path = QFile::encodeName(d.folder.filePath(QStringLiteral("pages"))).toStdString();
        Xapian::WritableDatabase db(path, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_BACKEND_GLASS);
        std::unordered_map<std::string, Xapian::termcount> &spelling = d.spellingWords;
        for (size_t i = 0; i < files.size(); ++i) {
            if (!waitFor(i))
                return nullptr;
            PreparedPage &page = preparation.pages[i];
            if (!page.document)
                continue;
            for (const auto &[word, wdf] : page.words) {
                // Suggestions are for words of four letters or more: shorter ones are close to too many.
                if (QString::fromStdString(word).size() >= 4
                    && std::none_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    spelling[word] += wdf;
            }
            page.document->add_boolean_term(EntryPrefix + std::to_string(page.entry));
            db.add_document(*page.document);
            page.document.reset();
            d.entryOfDocument.push_back(page.entry);
            d.documentOfEntry.insert(page.entry, Xapian::docid(d.entryOfDocument.size()));
        }
        const qint64 added = clock.restart();
        db.commit();
        db.close();
        d.db = Xapian::Database(path);
        const qint64 written = clock.restart();
        dictionary.join();
        if (stopped())
            return nullptr;
        d.lookups = d.forms.lookups();
        qCInfo(searchLog,
               "Indexed %d pages: read and added in %lld ms, written in %lld ms; the dictionary read in %lld ms, "
               "the words' forms looked up %lld ms after the pages were written",
               index->pageCount(), added, written, dictionaryTime, clock.elapsed());
    } catch (const Xapian::Error &error) {
        qCWarning(searchLog, "The index could not be built: %s", error.get_description().c_str());
        return nullptr;
    }
    // Copied, so that the blocks it grew among during the build can go back to the system.
    decltype(d.formWords)(d.formWords.begin(), d.formWords.end()).swap(d.formWords);
    merged.dismiss();
    return index;
}

bool TextbookIndex::buildSpelling(const std::atomic_bool *cancelled)
{
    // The build's blocks are all freed by the end of this.
    const auto merged = qScopeGuard([] { mergeFreedBlocksAtOnce(false); });
    {
        // Letting the dictionary go takes some 60 ms: here, not before the index is searchable.
        const std::lock_guard forms(d->formsLock);
        if (!d->dictionaryWanted)
            d->forms.unload();
    }
    const std::lock_guard hold(d->spellingLock);
    if (d->spelling)
        return true;
    try {
        // Spelling suggestions need a database on disk; the in-memory one keeps none.
        const std::string path = QFile::encodeName(d->folder.filePath(QStringLiteral("spelling"))).toStdString();
        Xapian::WritableDatabase db(path, Xapian::DB_CREATE_OR_OVERWRITE | Xapian::DB_BACKEND_GLASS);
        for (const auto &[word, frequency] : d->spellingWords) {
            if (cancelled && *cancelled)
                return false;
            db.add_spelling(word, frequency);
        }
        db.commit();
        db.close();
        d->spelling.emplace(path);
    } catch (const Xapian::Error &error) {
        qCWarning(searchLog, "No spelling suggestions: %s", error.get_description().c_str());
        return false;
    }
    decltype(d->spellingWords)().swap(d->spellingWords);
    giveBackFreedMemory();
    return true;
}

void TextbookIndex::loadDictionary()
{
    const std::lock_guard forms(d->formsLock);
    d->dictionaryWanted = true;
    d->forms.load();
}

void TextbookIndex::unloadDictionary()
{
    const std::lock_guard forms(d->formsLock);
    d->dictionaryWanted = false;
    d->forms.unload();
}

int TextbookIndex::pageCount() const
{
    return int(d->entryOfDocument.size());
}

qsizetype TextbookIndex::dictionaryLookups() const
{
    return d->lookups;
}

TextbookIndex::Answer TextbookIndex::search(const QString &query, int passages) const
{
    Answer answer;
    const std::string text = folded(query).toStdString();
    try {
        const std::lock_guard forms(d->formsLock);
        Xapian::QueryParser allWords = d->parser(Xapian::Query::OP_AND);
        std::vector<std::string> missing;
        const Xapian::Query all =
            d->withForms(allWords.parse_query(folded(query).toStdString(), Xapian::QueryParser::FLAG_PHRASE), allWords, &missing);
        const Xapian::Query any = d->anyWord(query);
        if (all.empty())
            return answer;
        QSet<int> listed;
        // The pages with every word first, then those with some.
        d->addHits(all, answer.hits, listed, passages);
        d->addHits(Xapian::Query(Xapian::Query::OP_AND_NOT, any, all), answer.hits, listed, passages);

        QString corrected = QString::fromStdString(text);
        bool changed = false;
        // Waits for the suggestions' database while it is being written.
        const std::lock_guard spelling(d->spellingLock);
        for (const std::string &word : missing) {
            if (!d->spelling)
                break;
            const std::string close = d->spelling->get_spelling_suggestion(word, 2);
            if (close.empty() || close == word)
                continue;
            const QRegularExpression whole(
                QStringLiteral("(?<![\\w])%1(?![\\w])").arg(QRegularExpression::escape(QString::fromStdString(word))),
                QRegularExpression::UseUnicodePropertiesOption);
            corrected.replace(whole, QString::fromStdString(close));
            changed = true;
        }
        if (changed)
            answer.suggestion = corrected;
    } catch (const Xapian::Error &error) {
        qCWarning(searchLog, "The query «%s» failed: %s", qPrintable(query), error.get_description().c_str());
    }
    return answer;
}

QString TextbookIndex::passage(int entry, const QString &query) const
{
    try {
        const std::lock_guard forms(d->formsLock);
        const Xapian::Query any = d->anyWord(query);
        Xapian::Enquire enquire(d->db);
        enquire.set_query(Xapian::Query(Xapian::Query::OP_FILTER, any, Xapian::Query(EntryPrefix + std::to_string(entry))));
        const Xapian::MSet found = enquire.get_mset(0, 1);
        if (!found.empty())
            return QString::fromStdString(d->passageOf(found, found.begin()));
    } catch (const Xapian::Error &error) {
        qCWarning(searchLog, "The query «%s» failed: %s", qPrintable(query), error.get_description().c_str());
    }
    return {};
}

QStringList TextbookIndex::matchedWords(int entry, const QString &query) const
{
    QStringList words;
    for (const Run &run : matchedRuns(entry, query)) {
        for (const QStringList &place : run) {
            for (const QString &word : place) {
                if (!words.contains(word))
                    words.append(word);
            }
        }
    }
    return words;
}

QList<TextbookIndex::Run> TextbookIndex::matchedRuns(int entry, const QString &query) const
{
    QList<Run> runs;
    const auto document = d->documentOfEntry.constFind(entry);
    if (document == d->documentOfEntry.constEnd())
        return runs;
    try {
        const std::lock_guard forms(d->formsLock);
        Xapian::QueryParser parser = d->parser(Xapian::Query::OP_OR);
        std::vector<std::vector<std::set<std::string>>> wanted;
        d->runsOf(parser.parse_query(folded(query).toStdString(), Xapian::QueryParser::FLAG_PHRASE), parser, wanted);
        std::set<std::string> pageWords;
        const Xapian::Document page = d->db.get_document(*document);
        for (auto term = page.termlist_begin(); term != page.termlist_end(); ++term) {
            if (!isPrefixed(*term))
                pageWords.insert(*term);
        }
        for (const auto &run : wanted) {
            Run found;
            for (const std::set<std::string> &place : run) {
                QStringList words;
                for (const std::string &word : place) {
                    if (pageWords.count(word))
                        words.append(QString::fromStdString(word));
                }
                if (words.isEmpty())
                    break;
                found.append(words);
            }
            // A phrase with a word the page lacks in every form stands nowhere in it.
            if (found.size() == qsizetype(run.size()) && !found.isEmpty() && !runs.contains(found))
                runs.append(found);
        }
    } catch (const Xapian::Error &error) {
        qCWarning(searchLog, "The query «%s» failed: %s", qPrintable(query), error.get_description().c_str());
    }
    return runs;
}

} // namespace Veloris
