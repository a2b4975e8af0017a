// The search logic on a content folder of a few pages: every word form finds the page, ё and е,
// letter case, Latin terms, phrases, pages with all the words first, suggestions, pages read in
// windows-1251 and UTF-8 as the program reads them, their markup and scripts left out, and pages
// that are missing or no page at all passed over.

#include "search/morphology.h"
#include "search/pagetext.h"
#include "search/textbookindex.h"
#include "search/wordforms.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Veloris;

namespace {

// The messages of the search's logging category while a test runs, as "level: text".
QStringList searchMessages;
// Holds the handler that was in place before keepSearchMessages, so that messages can still be
// passed on and that handler put back. It is a variable at file level because a message handler is
// a plain function pointer and can capture nothing.
QtMessageHandler testsHandler = nullptr;

// Copies messages of one category into searchMessages and hands every message on, so the test
// framework's own output goes on as before. Only warnings are told apart; any other level is kept
// as "other", enough to make a comparison with an expected warning fail.
void keepSearchMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The category may be a null pointer, hence the first check. Wrapping it in QByteArray
    // compares the text, where == on two char pointers would compare addresses.
    if (context.category && QByteArray(context.category) == "veloris.search")
        searchMessages << QStringLiteral("%1: %2").arg(type == QtWarningMsg ? QStringLiteral("warning") : QStringLiteral("other"), text);
    testsHandler(type, context, text);
}

// Wraps a body as a UTF-8 page. The made-up word in the title goes into each page built here, and
// the "title" row expects no page for it, so a title that got into the index would show at once.
QByteArray utf8Page(const QString &body)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Заголовокстраницы</title></head><body>") + body
            + QStringLiteral("</body></html>"))
        .toUtf8();
}

// Wraps a body as a windows-1251 page whose meta element names the same encoding as its bytes. The
// markup is plain ASCII, so the declaration can be read before the encoding is known.
QByteArray cp1251Page(const QString &body)
{
    // The encoder is made by name because windows-1251 is not among the encodings that
    // QStringConverter lists in its enum.
    QStringEncoder encoder("windows-1251");
    return encoder.encode(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                                         "</head><body>")
                          + body + QStringLiteral("</body></html>"));
}

// The fixture's pages by entry.
enum Entry {
    // Each value is both the page's entry in the index and its file name in the folder. The values
    // run without a gap because initTestCase counts from Treaty to Walked; a page added after
    // Walked needs that bound moved.
    Treaty = 0,   // UTF-8
    Consular = 1, // windows-1251
    Scripted = 2, // scripts, styles, comments, attributes around a little text
    // No file is written for this entry, so its path leads nowhere.
    Missing = 3,
    Binary = 4,
    // Has «морское» and «право» once each, against the five «право» of OneWord, to set the number
    // of different words found against sheer frequency.
    BothWords = 5,
    OneWord = 6,
    Directory = 7,
    // Has «права человека» side by side; Scattered has forms of the same two words with others
    // between them. Only a quoted query may tell the two pages apart.
    Phrase = 8,
    Scattered = 9,
    SameFile = 10, // a link to the page of Treaty
    Working = 11,  // a verb whose forms have two stems, one of them a noun's
    Work = 12,     // that noun
    // Forms that the dictionary lists as words of their own and the analyser joins
    Windows = 13,
    People = 14,
    Chosen = 15,
    Walked = 16,
};

} // namespace

// One folder and one index, made in initTestCase, serve nearly all the tests, so a test that
// changes the index must put it back. Qt Test pairs a test with the function of the same name
// ending in _data and runs it once for each row.
class TestSearch : public QObject
{
    Q_OBJECT

private:
    // Declared before the index, so it is destroyed after it: the files stay on disk for as long
    // as the index exists.
    QTemporaryDir m_folder;
    std::unique_ptr<TextbookIndex> m_index;

    // The name is the bare number with no extension, so nothing in it tells a page from a picture
    // or a folder.
    QString path(int entry) const { return m_folder.filePath(QString::number(entry)); }

    // A failed check in here leaves only this helper: the failure is recorded, but the caller goes
    // on to its next line.
    void write(int entry, const QByteArray &bytes)
    {
        QFile file(path(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Catches a short write. The file is flushed and closed as it goes out of scope, before
        // the index reads it.
        QCOMPARE(file.write(bytes), bytes.size());
    }

    // Gives the entries in the order the search ranks them. Tests that care only about which pages
    // are found sort the list first.
    QList<int> entriesFound(const QString &query) const
    {
        QList<int> entries;
        // Binding the loop to the member itself keeps a temporary answer alive until the loop
        // ends.
        for (const TextbookIndex::Hit &hit : m_index->search(query).hits)
            entries << hit.entry;
        return entries;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        // Besides the words shared with Consular, this page has «Объём» and «Ёлочные», a small and
        // a capital ё for the rows that type е instead.
        write(Treaty, utf8Page(QStringLiteral("<h1>Международный договор</h1><p>Договор вступил в силу. Норма jus cogens "
                                              "не допускает отступлений. Ошибка при заключении. Объём обязательств. "
                                              "Ёлочные игрушки.</p>")));
        // Has «ошибки» and «договоры» where Treaty has «Ошибка» and «Договор», so a query finds
        // both pages only if the forms are joined.
        write(Consular, cp1251Page(QStringLiteral("<p>Консульские ошибки и договоры о правовой помощи. "
                                                  "Посол объявлен persona non grata.</p>")));
        // A different made-up word stands in each place that must not be read, so a row that fails
        // names the place. The visible sentence shows that the page itself is in the index.
        write(Scripted, utf8Page(QStringLiteral("<script>var секретноеслово = 1;</script><style>.невидимка { color: red }</style>"
                                                "<!-- комментарийскрытый --><div title=\"атрибутскрытый\">Видимый текст: "
                                                "суверенитет государства.</div><noscript>безскриптов</noscript>")));
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. The first 16 bytes already take in IHDR, the word that the "binary page" row looks
        // for.
        write(Binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR договор", 24) + QByteArray(64, '\0'));
        write(BothWords, utf8Page(QStringLiteral("<p>Морское право регулирует судоходство.</p>")));
        write(OneWord, utf8Page(QStringLiteral("<p>Право, право и ещё раз право: право государства, право народов.</p>")));
        QVERIFY(QDir(m_folder.path()).mkdir(QString::number(Directory)));
        write(Phrase, utf8Page(QStringLiteral("<p>Защита права человека на жизнь.</p>")));
        write(Scattered, utf8Page(QStringLiteral("<p>Права народа и свобода человека.</p>")));
        QVERIFY(QFile::link(path(Treaty), path(SameFile)));
        write(Working, utf8Page(QStringLiteral("<p>Комиссия работает без перерыва, работая и в праздники.</p>")));
        write(Work, utf8Page(QStringLiteral("<p>Работа комиссии окончена.</p>")));
        // This page and the three after it each hold a single form of the word under test, so a
        // query in another form can reach them only through the joining of forms.
        write(Windows, utf8Page(QStringLiteral("<p>На экране много окон.</p>")));
        write(People, utf8Page(QStringLiteral("<p>Беседа с людьми.</p>")));
        write(Chosen, utf8Page(QStringLiteral("<p>Студент выберет тему.</p>")));
        write(Walked, utf8Page(QStringLiteral("<p>Он шёл домой.</p>")));

        QList<TextbookIndex::Page> pages;
        // Offers all 17 entries, the unusable ones too, since leaving those out is the index's
        // work and not the caller's.
        for (int entry = Treaty; entry <= Walked; ++entry)
            pages.append({entry, path(entry)});
        m_index = TextbookIndex::build(pages);
        QVERIFY(m_index);
        QVERIFY(m_index->buildSpelling());
        // As while the search is open: the query's own words are looked up too.
        m_index->loadDictionary();
    }

    // The page forms were joined while the index was built, so «ошибки» must still reach the
    // «Ошибка» of Treaty after the dictionary is gone.
    void withoutTheDictionary_thePagesWordsStillFindEachOther()
    {
        m_index->unloadDictionary();
        // Set up before the search, so the dictionary comes back even if a check below leaves the
        // function early. The later tests share this index and need it.
        const auto loadAgain = qScopeGuard([this] { m_index->loadDictionary(); });
        QList<int> found = entriesFound(QStringLiteral("ошибки"));
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{Treaty, Consular}));
    }

    // Of the 17 entries offered, Missing, Binary, Directory and SameFile drop out: 17 - 4 = 13.
    void onlyPlainFilesThatArePages_areSearched_eachFileOnce()
    {
        // Missing, binary, the directory and the second name of one file are not among them.
        QCOMPARE(m_index->pageCount(), 13);
    }

    // Both pages contain «Тайнопись», and only the second is a real file inside htdoc. If the link
    // were followed, the search would give entry 0 as well as entry 1.
    void aPageLinkedOutOfTheFolder_isNotSearched()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("htdoc")));
        const QString outside = root.filePath(QStringLiteral("secret.html"));
        QFile secret(outside);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write(utf8Page(QStringLiteral("<p>Тайнопись студента.</p>")));
        // Closing writes the buffered bytes out before the pages are read.
        secret.close();
        QVERIFY(QFile::link(outside, root.filePath(QStringLiteral("htdoc/1"))));
        QFile second(root.filePath(QStringLiteral("htdoc/2")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write(utf8Page(QStringLiteral("<p>Тайнопись на странице пособия.</p>")));
        second.close();
        // tableOfContentsPages takes no folder and is to find this one through the current
        // directory, which belongs to the whole process and must be restored.
        const QString before = QDir::currentPath();
        // Declared after root, so it runs first on leaving: the process is out of the temporary
        // folder before that is deleted.
        const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(root.path()));

        const QList<TextbookIndex::Page> pages = TextbookIndex::tableOfContentsPages();
        // The link must be missing from the list itself, not merely dropped later by build.
        QVERIFY(std::none_of(pages.cbegin(), pages.cend(), [](const TextbookIndex::Page &page) { return page.entry == 0; }));
        // This index gets neither the spelling step nor the loaded dictionary. The query is the
        // very form in the page, so the search must manage without them.
        const std::unique_ptr<TextbookIndex> index = TextbookIndex::build(pages);
        QVERIFY(index);
        QList<int> found;
        for (const TextbookIndex::Hit &hit : index->search(QStringLiteral("тайнопись")).hits)
            found << hit.entry;
        QCOMPARE(found, QList<int>{1});
    }

    // The page lists are sets: the test sorts both sides, so a row says nothing about ranking.
    void query_findsThePagesWithTheWordInAnyForm_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("pages");
        // A form that is in no page finds the pages with the others.
        QTest::newRow("договорами") << QStringLiteral("договорами") << QList<int>{Treaty, Consular};
        QTest::newRow("договоров") << QStringLiteral("договоров") << QList<int>{Treaty, Consular};
        QTest::newRow("договор") << QStringLiteral("договор") << QList<int>{Treaty, Consular};
        // The stem changes: the dictionary joins "ошибок" to "ошибка" and "ошибки".
        QTest::newRow("ошибок") << QStringLiteral("ошибок") << QList<int>{Treaty, Consular};
        QTest::newRow("ошибкам") << QStringLiteral("ошибкам") << QList<int>{Treaty, Consular};
        QTest::newRow("capitals") << QStringLiteral("ОШИБКА") << QList<int>{Treaty, Consular};
        QTest::newRow("mixed case") << QStringLiteral("КоНсУльСкИе") << QList<int>{Consular};
        QTest::newRow("е for ё in the page") << QStringLiteral("объем") << QList<int>{Treaty};
        QTest::newRow("ё for ё in the page") << QStringLiteral("объёмов") << QList<int>{Treaty};
        QTest::newRow("capital Ё in the page") << QStringLiteral("елочные") << QList<int>{Treaty};
        QTest::newRow("Latin term") << QStringLiteral("jus cogens") << QList<int>{Treaty};
        QTest::newRow("Latin, capitals") << QStringLiteral("Persona Non Grata") << QList<int>{Consular};
        // Scattered has both words too, but not side by side, so the quotes must keep it out.
        QTest::newRow("phrase") << QStringLiteral("\"права человека\"") << QList<int>{Phrase};
        // A phrase matches by word forms: «защиты прав» must find «Защита права», with the words
        // adjacent and in the same order.
        QTest::newRow("phrase, other forms") << QStringLiteral("\"защиты прав\"") << QList<int>{Phrase};
        QTest::newRow("phrase, other forms, apart") << QStringLiteral("\"прав человеку\"") << QList<int>{Phrase};
        // Work has «Работа», which begins with the same letters; cutting endings alone would bring
        // it in here.
        QTest::newRow("verb, not the noun of its stem") << QStringLiteral("работает") << QList<int>{Working};
        QTest::newRow("verb's other stem") << QStringLiteral("работали") << QList<int>{Working};
        QTest::newRow("noun, not the verb") << QStringLiteral("работой") << QList<int>{Work};
        // The dictionary knows «окон», «людьми», «выберет», «шёл» only as themselves, and the stemmer
        // cuts them apart from the other forms; the analyser gives their lemmas.
        QTest::newRow("окно: окон") << QStringLiteral("окно") << QList<int>{Windows};
        QTest::newRow("окнами: окон") << QStringLiteral("окнами") << QList<int>{Windows};
        // «люди» is the plural of «человек» (one lexeme): «человека» of other pages too.
        QTest::newRow("люди: людьми") << QStringLiteral("люди") << QList<int>{Phrase, Scattered, People};
        QTest::newRow("людей: людьми") << QStringLiteral("людей") << QList<int>{Phrase, Scattered, People};
        QTest::newRow("человека: людьми") << QStringLiteral("человека") << QList<int>{Phrase, Scattered, People};
        QTest::newRow("выбрать: выберет") << QStringLiteral("выбрать") << QList<int>{Chosen};
        QTest::newRow("выберу: выберет") << QStringLiteral("выберу") << QList<int>{Chosen};
        // The dictionary gives «выбран» as a form of the participle «выбранный», the analyser that of «выбрать».
        QTest::newRow("выбран: выберет") << QStringLiteral("выбран") << QList<int>{Chosen};
        // «идти» and «шёл» share no stem, so no cutting of endings could join them.
        QTest::newRow("идти: шёл") << QStringLiteral("идти") << QList<int>{Walked};
        QTest::newRow("иду: шёл") << QStringLiteral("иду") << QList<int>{Walked};
        QTest::newRow("идёт: шёл") << QStringLiteral("идёт") << QList<int>{Walked};
        QTest::newRow("шла: шёл") << QStringLiteral("шла") << QList<int>{Walked};
        // Guards the empty rows below: they would also pass if the page had not been indexed at
        // all.
        QTest::newRow("visible text beside scripts") << QStringLiteral("суверенитета") << QList<int>{Scripted};
        QTest::newRow("script") << QStringLiteral("секретноеслово") << QList<int>{};
        QTest::newRow("style") << QStringLiteral("невидимка") << QList<int>{};
        QTest::newRow("comment") << QStringLiteral("комментарийскрытый") << QList<int>{};
        QTest::newRow("attribute") << QStringLiteral("атрибутскрытый") << QList<int>{};
        QTest::newRow("noscript") << QStringLiteral("безскриптов") << QList<int>{};
        QTest::newRow("title") << QStringLiteral("заголовокстраницы") << QList<int>{};
        QTest::newRow("binary page") << QStringLiteral("IHDR") << QList<int>{};
        // A word with no match must give no pages, rather than the nearest ones.
        QTest::newRow("no match") << QStringLiteral("квазар") << QList<int>{};
    }

    void query_findsThePagesWithTheWordInAnyForm()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, pages);
        QList<int> found = entriesFound(query);
        std::sort(found.begin(), found.end());
        std::sort(pages.begin(), pages.end());
        QCOMPARE(found, pages);
    }

    // Each row splits the expected pages into two groups: the first must come before the second,
    // while the order within a group is left open.
    void severalWords_pagesWithAllOfThemComeFirst_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("withAll");
        QTest::addColumn<QList<int>>("withSome");
        // The page with "право" five times weighs more, yet has one word of the two.
        QTest::newRow("морское право") << QStringLiteral("морское право") << QList<int>{BothWords}
                                       << QList<int>{Phrase, OneWord, Scattered};
        QTest::newRow("право народов") << QStringLiteral("право народов") << QList<int>{OneWord, Scattered}
                                       << QList<int>{BothWords, Phrase};
        // Without quotes, Scattered counts as a full match like Phrase. People is a partial one,
        // through «людьми» as a form of «человек».
        QTest::newRow("no phrase") << QStringLiteral("права человека") << QList<int>{Phrase, Scattered}
                                   << QList<int>{BothWords, OneWord, People};
    }

    void severalWords_pagesWithAllOfThemComeFirst()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, withAll);
        QFETCH(QList<int>, withSome);
        const QList<int> found = entriesFound(query);
        // Checked before the split, because mid() shortens its range silently. For «морское право»
        // it asks for 1 + 3 = 4 pages, then compares the first one and the remaining three as
        // separate groups.
        QCOMPARE(found.size(), withAll.size() + withSome.size());
        QList<int> first = found.mid(0, withAll.size());
        QList<int> then = found.mid(withAll.size());
        std::sort(first.begin(), first.end());
        std::sort(then.begin(), then.end());
        std::sort(withAll.begin(), withAll.end());
        std::sort(withSome.begin(), withSome.end());
        QCOMPARE(first, withAll);
        QCOMPARE(then, withSome);
    }

    void passage_marksTheMatchedForms_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("marked");
        QTest::newRow("joined by the dictionary") << QStringLiteral("ошибок") << int(Consular) << QStringLiteral("<b>ошибки</b>");
        QTest::newRow("by the stemmer") << QStringLiteral("договорами") << int(Treaty) << QStringLiteral("<b>Договор</b>");
        // The query is in small letters and the mark holds a capital: the passage must keep the
        // page's own spelling.
        QTest::newRow("cp1251 page") << QStringLiteral("консульский") << int(Consular) << QStringLiteral("<b>Консульские</b>");
        // A phrase found word for word gets one mark around the whole; in other forms, as in the
        // next row, each word gets its own.
        QTest::newRow("phrase") << QStringLiteral("\"jus cogens\"") << int(Treaty) << QStringLiteral("<b>jus cogens</b>");
        QTest::newRow("phrase, other forms") << QStringLiteral("\"защиты прав\"") << int(Phrase)
                                             << QStringLiteral("<b>Защита</b> <b>права</b>");
    }

    void passage_marksTheMatchedForms()
    {
        QFETCH(QString, query);
        QFETCH(int, entry);
        QFETCH(QString, marked);
        const TextbookIndex::Answer answer = m_index->search(query);
        // Looks the page up by entry, since its place among the hits is not what this test is
        // about.
        const auto hit = std::find_if(answer.hits.begin(), answer.hits.end(), [entry](const auto &h) { return h.entry == entry; });
        // Must come before the passage is read: a page not found leaves hit at the end, where it
        // may not be dereferenced.
        QVERIFY(hit != answer.hits.end());
        QVERIFY2(hit->passage.contains(marked), qPrintable(hit->passage));
    }

    // The words come back as the index compares them, in small letters with е for ё: «Ёлочные»
    // gives «елочные». «договор», twice in the page, is listed once.
    void matchedWords_areThePageFormsToMark()
    {
        QCOMPARE(m_index->matchedWords(Consular, QStringLiteral("ошибок")), QStringList{QStringLiteral("ошибки")});
        QStringList treaty = m_index->matchedWords(Treaty, QStringLiteral("договорами ёлочный"));
        treaty.sort();
        QCOMPARE(treaty, (QStringList{QStringLiteral("договор"), QStringLiteral("елочные")}));
    }

    void suggestion_forAWordInNoPage_closeToOneInAPage_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("suggestion");
        QTest::addColumn<bool>("found");
        QTest::newRow("typo") << QStringLiteral("консулськие") << QStringLiteral("консульские") << false;
        // Only the unknown word is replaced; the suggestion is the whole query, ready to be
        // searched again, and «морское» still brings its page.
        QTest::newRow("typo beside a word found") << QStringLiteral("морское прово") << QStringLiteral("морское право") << true;
        QTest::newRow("nothing close") << QStringLiteral("квазар") << QString() << false;
        QTest::newRow("every word in a page") << QStringLiteral("договор") << QString() << true;
    }

    // Suggestion and hits are checked separately, because a query may have both, one or neither.
    void suggestion_forAWordInNoPage_closeToOneInAPage()
    {
        QFETCH(QString, query);
        QFETCH(QString, suggestion);
        QFETCH(bool, found);
        const TextbookIndex::Answer answer = m_index->search(query);
        QCOMPARE(answer.suggestion, suggestion);
        QCOMPARE(!answer.hits.isEmpty(), found);
    }

    // Prepares one working analyser and five unusable ones. The files lie beside the pages, but
    // under names that are not numbers and after the index was built, so they do not disturb it.
    void withoutAUsableAnalyser_theDictionaryAloneGivesTheForms_data()
    {
        QTest::addColumn<QString>("analyser");
        QTest::addColumn<bool>("usable");
        // first() needs a list that is not empty, so this test requires an installed analyser.
        QTest::newRow("Debian's") << Morphology::installedFiles().first() << true;
        QTest::newRow("missing") << m_folder.filePath(QStringLiteral("no-analyser.bin")) << false;
        const QString empty = m_folder.filePath(QStringLiteral("empty.bin"));
        // Opening for writing is enough to create the file with no bytes; the temporary closes it
        // at the end of the statement.
        QFile(empty).open(QIODevice::WriteOnly);
        QTest::newRow("empty") << empty << false;
        const QString text = m_folder.filePath(QStringLiteral("text.bin"));
        QFile textFile(text);
        QVERIFY(textFile.open(QIODevice::WriteOnly));
        // Starts with the letters LTTB but goes on as prose, so a check of the opening letters
        // alone would not refuse it.
        textFile.write("LTTB is not all it takes to be a transducer\n");
        textFile.close();
        QTest::newRow("not a transducer") << text << false;
        QFile real(Morphology::installedFiles().first());
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QString cut = m_folder.filePath(QStringLiteral("cut.bin"));
        QFile cutFile(cut);
        QVERIFY(cutFile.open(QIODevice::WriteOnly));
        // The start of a real analyser, so the damage shows only where the data stops.
        cutFile.write(real.read(4096));
        cutFile.close();
        QTest::newRow("cut short") << cut << false;
        const QString folder = m_folder.filePath(QStringLiteral("analyser-folder"));
        QVERIFY(QDir().mkpath(folder));
        QTest::newRow("a folder") << folder << false;
    }

    void withoutAUsableAnalyser_theDictionaryAloneGivesTheForms()
    {
        QFETCH(QString, analyser);
        QFETCH(bool, usable);
        // The list outlives a row, and the count below must cover this row alone.
        searchMessages.clear();
        testsHandler = qInstallMessageHandler(keepSearchMessages);
        const auto restore = qScopeGuard([] { qInstallMessageHandler(testsHandler); });
        // Made after the handler is installed, so that warnings given while the files load are
        // caught too.
        WordForms forms(QStringLiteral("/usr/share/hunspell/ru_RU.aff"), QStringLiteral("/usr/share/hunspell/ru_RU.dic"), {analyser});
        // Holds in every row: the dictionary joins this pair by itself, and a working analyser
        // must not add a second stem.
        QCOMPARE(forms.stems(QStringLiteral("ошибок")), QStringList{QStringLiteral("ошибка")});
        // «окно» comes only from the analyser, so its presence must match whether the analyser is
        // usable.
        QCOMPARE(forms.stems(QStringLiteral("окон")).contains(QStringLiteral("окно")), usable);
        // With or without the analyser, the word as the dictionary gives it stays first in the
        // list.
        QCOMPARE(forms.stems(QStringLiteral("окон")).first(), QStringLiteral("окон"));
        if (usable) {
            QCOMPARE(searchMessages, QStringList());
        } else {
            // One warning in all, although stems() was called three times, and it must name the
            // file concerned.
            QCOMPARE(searchMessages.size(), 1);
            QVERIFY2(searchMessages.first().startsWith(QStringLiteral("warning: ")) && searchMessages.first().contains(analyser),
                     qPrintable(searchMessages.first()));
        }
    }

    // Calls PageText directly, without the index, so a failure here points at the reading of pages
    // and not at the search.
    void pageText_isWhatThePageShows_inItsOwnEncoding()
    {
        const std::optional<QString> consular = PageText::read(path(Consular));
        QVERIFY(consular);
        QCOMPARE(consular->simplified(),
                 QStringLiteral("Консульские ошибки и договоры о правовой помощи. Посол объявлен persona non grata."));
        // Elements that break the text keep words apart; inline ones keep them whole.
        QCOMPARE(PageText::ofMarkup(QStringLiteral("<p>до<b>го</b>вор</p><p>право</p><br>норма")).simplified(),
                 QStringLiteral("договор право норма"));
        QCOMPARE(PageText::ofMarkup(QStringLiteral("a &amp; b &laquo;c&raquo;")).simplified(), QStringLiteral("a & b «c»"));
        QVERIFY(!PageText::read(path(Missing)));
        // An empty result, not an empty string, marks what is no page; the same holds for the
        // missing file and the folder.
        QVERIFY(!PageText::read(path(Binary)));
        QVERIFY(!PageText::read(path(Directory)));
    }
};

// Starts a core application without a GUI, so these tests need no display.
QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
