// Search across the textbook: building the index of the sample's pages and of a folder ten times
// its size (time, memory), queries from Enter to the list drawn, beside the same question answered
// by scanning every page's text with a regular expression of the word's forms; and the recall of
// every form of a few words against lists of their forms. Prints figures; asserts nothing.
//   bench_search SAMPLE_HTDOC [runs] [WORDS]
// WORDS, a file of lines "name|form|form|...", measures only the recall and precision of those
// forms on the folder given (a form of several words is asked as a phrase in double quotes).

#include "search/pagetext.h"
#include "search/searchpanel.h"
#include "search/textbookindex.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace Veloris;

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Resident memory of this process, kB.
long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Ten copies of every page under names of their own.
QList<TextbookIndex::Page> tenTimes(const QList<TextbookIndex::Page> &sample, const QString &folder)
{
    QList<TextbookIndex::Page> pages;
    for (int copy = 0; copy < 10; ++copy) {
        for (const TextbookIndex::Page &page : sample) {
            const QString path = QStringLiteral("%1/%2-%3").arg(folder).arg(copy).arg(page.entry);
            QFile::copy(page.path, path);
            pages.append({page.entry, path});
        }
    }
    return pages;
}

// A word's forms as a regular expression over the pages' text: whole words, any case, ё as е.
QRegularExpression formsPattern(const QStringList &forms)
{
    QStringList alternatives;
    // Only the punctuation of a Latin term is escaped (escaping would put a backslash before every
    // Cyrillic letter); the words of a phrase may stand apart by any space.
    for (const QString &form : forms) {
        QString alternative;
        for (const QChar c : form) {
            if (c == u'ё' || c == u'е')
                alternative += QStringLiteral("[её]");
            else if (c == u' ')
                alternative += QStringLiteral("\\s+");
            else if (c.unicode() < 128 && !c.isLetterOrNumber())
                alternative += QLatin1Char('\\') + c;
            else
                alternative += c;
        }
        alternatives << alternative;
    }
    return QRegularExpression(QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(alternatives.join(QLatin1Char('|'))),
                              QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

struct Word
{
    QString lemma;
    QStringList forms;
};

// Lines "name|form|form|...".
QList<Word> readWords(const QString &file)
{
    QList<Word> list;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return list;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        QStringList parts = line.trimmed().split(u'|', Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        const QString name = parts.takeFirst();
        list.append({name, parts});
    }
    return list;
}

// Every case form of each, singular and plural, as a grammar lists them.
const QList<Word> &words()
{
    static const QList<Word> list{
        {QStringLiteral("договор"),
         QStringList{QStringLiteral("договор"), QStringLiteral("договора"), QStringLiteral("договору"), QStringLiteral("договором"),
                     QStringLiteral("договоре"), QStringLiteral("договоры"), QStringLiteral("договоров"), QStringLiteral("договорам"),
                     QStringLiteral("договорами"), QStringLiteral("договорах")}},
        {QStringLiteral("ошибка"), QStringList{QStringLiteral("ошибка"), QStringLiteral("ошибки"), QStringLiteral("ошибке"),
                                               QStringLiteral("ошибку"), QStringLiteral("ошибкой"), QStringLiteral("ошибок"),
                                               QStringLiteral("ошибкам"), QStringLiteral("ошибками"), QStringLiteral("ошибках")}},
        {QStringLiteral("государство"),
         QStringList{QStringLiteral("государство"), QStringLiteral("государства"), QStringLiteral("государству"),
                     QStringLiteral("государством"), QStringLiteral("государстве"), QStringLiteral("государств"),
                     QStringLiteral("государствам"), QStringLiteral("государствами"), QStringLiteral("государствах")}},
        {QStringLiteral("норма"), QStringList{QStringLiteral("норма"), QStringLiteral("нормы"), QStringLiteral("норме"),
                                              QStringLiteral("норму"), QStringLiteral("нормой"), QStringLiteral("норм"),
                                              QStringLiteral("нормам"), QStringLiteral("нормами"), QStringLiteral("нормах")}},
        {QStringLiteral("война"), QStringList{QStringLiteral("война"), QStringLiteral("войны"), QStringLiteral("войне"),
                                              QStringLiteral("войну"), QStringLiteral("войной"), QStringLiteral("войн"),
                                              QStringLiteral("войнам"), QStringLiteral("войнами"), QStringLiteral("войнах")}},
        {QStringLiteral("объём"),
         QStringList{QStringLiteral("объём"), QStringLiteral("объёма"), QStringLiteral("объёму"), QStringLiteral("объёмом"),
                     QStringLiteral("объёме"), QStringLiteral("объёмы"), QStringLiteral("объёмов"), QStringLiteral("объёмам"),
                     QStringLiteral("объёмами"), QStringLiteral("объёмах")}},
        {QStringLiteral("суд"), QStringList{QStringLiteral("суд"), QStringLiteral("суда"), QStringLiteral("суду"), QStringLiteral("судом"),
                                            QStringLiteral("суде"), QStringLiteral("суды"), QStringLiteral("судов"),
                                            QStringLiteral("судам"), QStringLiteral("судами"), QStringLiteral("судах")}},
        // «люди» is the plural of «человек»: one lexeme, as the analyser gives it.
        {QStringLiteral("человек"),
         QStringList{QStringLiteral("человек"), QStringLiteral("человека"), QStringLiteral("человеку"), QStringLiteral("человеком"),
                     QStringLiteral("человеке"), QStringLiteral("люди"), QStringLiteral("людей"), QStringLiteral("людям"),
                     QStringLiteral("людьми"), QStringLiteral("людях")}},
        {QStringLiteral("организация"),
         QStringList{QStringLiteral("организация"), QStringLiteral("организации"), QStringLiteral("организацию"),
                     QStringLiteral("организацией"), QStringLiteral("организаций"), QStringLiteral("организациям"),
                     QStringLiteral("организациями"), QStringLiteral("организациях")}},
    };
    return list;
}

QSet<int> scan(const QList<QPair<int, QString>> &texts, const QRegularExpression &pattern)
{
    QSet<int> found;
    for (const auto &[entry, text] : texts) {
        if (pattern.match(text).hasMatch())
            found.insert(entry);
    }
    return found;
}

// Recall and precision: every form as a query against the pages that hold any form of the word.
void printRecall(const char *name, const TextbookIndex &index, const QList<QPair<int, QString>> &texts, const QList<Word> &list)
{
    for (const Word &word : list) {
        const QSet<int> truth = scan(texts, formsPattern(word.forms));
        int missed = 0;
        int extra = 0;
        int foundTotal = 0;
        int worst = int(truth.size());
        QStringList worstForms;
        for (const QString &form : word.forms) {
            const QString query = form.contains(u' ') ? QLatin1Char('"') + form + QLatin1Char('"') : form;
            QSet<int> found;
            for (const TextbookIndex::Hit &hit : index.search(query).hits)
                found.insert(hit.entry);
            missed += int((truth - found).size());
            extra += int((found - truth).size());
            foundTotal += int(found.size());
            const int kept = int((truth & found).size());
            if (kept < int(truth.size()))
                worstForms << QStringLiteral("%1 %2").arg(form).arg(kept);
            worst = std::min(worst, kept);
        }
        const double recall = truth.isEmpty() ? 1.0 : 1.0 - double(missed) / (truth.size() * word.forms.size());
        const double precision = foundTotal == 0 ? 1.0 : 1.0 - double(extra) / foundTotal;
        std::printf("recall %s «%s»: %lld pages hold a form; %lld forms as queries: recall %.3f (worst form finds %d), "
                    "precision %.3f (pages found without a listed form %.1f per query)%s%s\n",
                    name, qPrintable(word.lemma), qlonglong(truth.size()), qlonglong(word.forms.size()), recall, worst, precision,
                    double(extra) / word.forms.size(),
                    worstForms.isEmpty() ? "" : "; short: ", qPrintable(worstForms.join(QStringLiteral(", "))));
    }
}

void measure(const char *name, const QList<TextbookIndex::Page> &pages, int runs)
{
    // Memory first, in a process that has built nothing yet, on a thread of its own as the program
    // builds it.
    const long before = residentKb();
    std::unique_ptr<TextbookIndex> index;
    std::thread([&] {
        index = TextbookIndex::build(pages);
        index->buildSpelling();
    }).join();
    const long atRest = residentKb();
    index->loadDictionary();
    const long open = residentKb();
    index.reset();
    std::printf("memory %s: before %ld kB, built %ld kB, dictionary read %ld kB, index gone %ld kB\n", name, before, atRest, open,
                residentKb());
    QList<double> times;
    QList<double> spelling;
    int indexed = 0;
    for (int run = 0; run < runs; ++run) {
        index.reset();
        QElapsedTimer clock;
        clock.start();
        index = TextbookIndex::build(pages);
        times << clock.nsecsElapsed() / 1e6;
        clock.start();
        index->buildSpelling();
        spelling << clock.nsecsElapsed() / 1e6;
        indexed = index->pageCount();
    }
    std::printf(
        "build %s: %d pages (%lld files given), searchable after %.1f ms, suggestions after %.1f ms more (medians of %d), dictionary lookups %lld; "
        "memory: +%ld kB at rest (dictionary let go), +%ld kB while the search is open (dictionary read)\n",
        name, indexed, qlonglong(pages.size()), median(times), median(spelling), runs, qlonglong(index->dictionaryLookups()),
        atRest - before, open - before);
    index->loadDictionary();

    QList<QPair<int, QString>> texts;
    for (const TextbookIndex::Page &page : pages) {
        if (const auto text = PageText::read(page.path))
            texts.append({page.entry, *text});
    }
    SearchPanel panel(nullptr);
    panel.resize(353, 657);
    panel.show();
    QApplication::processEvents();
    for (const Word &word : words()) {
        for (const QString &query : {word.forms.last(), word.forms.first()}) {
            QList<double> search;
            QList<double> listed;
            QList<double> scanned;
            int hits = 0;
            const QRegularExpression pattern = formsPattern(word.forms);
            for (int run = 0; run < 20; ++run) {
                QElapsedTimer clock;
                clock.start();
                const TextbookIndex::Answer answer = index->search(query);
                search << clock.nsecsElapsed() / 1e6;
                panel.showAnswer(answer, [&](int entry) { return index->passage(entry, query); });
                panel.repaint();
                listed << clock.nsecsElapsed() / 1e6;
                hits = int(answer.hits.size());
                clock.start();
                const QSet<int> found = scan(texts, pattern);
                scanned << clock.nsecsElapsed() / 1e6;
            }
            std::printf("query %s «%s»: %d pages; search %.2f ms, Enter to the list drawn %.2f ms; "
                        "regular expression of its %lld forms over every page %.2f ms; ratio %.2f\n",
                        name, qPrintable(query), hits, median(search), median(listed), qlonglong(word.forms.size()), median(scanned),
                        median(listed) / median(scanned));
        }
    }

    printRecall(name, *index, texts, words());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search SAMPLE_HTDOC [runs]\n");
        return 2;
    }
    const QString htdoc = QString::fromLocal8Bit(argv[1]);
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    // The pages as the program finds them, from the folder that holds the content.
    QDir::setCurrent(QFileInfo(htdoc).absolutePath());
    const QList<TextbookIndex::Page> sample = TextbookIndex::tableOfContentsPages();
    if (argc > 3) {
        const std::unique_ptr<TextbookIndex> index = TextbookIndex::build(sample);
        index->loadDictionary();
        QList<QPair<int, QString>> texts;
        for (const TextbookIndex::Page &page : sample) {
            if (const auto text = PageText::read(page.path))
                texts.append({page.entry, *text});
        }
        printRecall("folder", *index, texts, readWords(QString::fromLocal8Bit(argv[3])));
        return 0;
    }
    // Each in a process of its own, so that the memory each keeps is measured from the same start.
    const QByteArray part = qgetenv("BENCH_SEARCH_PART");
    if (part != "ten")
        measure("sample", sample, runs);
    if (part == "sample")
        return 0;
    if (part.isEmpty()) {
        std::fflush(stdout);
        QProcess ten;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("BENCH_SEARCH_PART"), QStringLiteral("ten"));
        ten.setProcessEnvironment(environment);
        ten.setProcessChannelMode(QProcess::ForwardedChannels);
        ten.start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
        ten.waitForFinished(-1);
        return 0;
    }
    QTemporaryDir folder;
    measure("ten times", tenTimes(sample, folder.path()), runs);
    return 0;
}
