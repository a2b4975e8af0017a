// The search logic on a content folder of a few pages: every word form finds the page, ё and е,
// letter case, Latin terms, phrases, pages with all the words first, suggestions, pages read in
// windows-1251 and UTF-8 as the program reads them, their markup and scripts left out, and pages
// that are missing or no page at all passed over.

#include "search/pagetext.h"
#include "search/textbookindex.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Veloris;

namespace {

QByteArray utf8Page(const QString &body)
{
    return (QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Заголовокстраницы</title></head><body>") + body
            + QStringLiteral("</body></html>"))
        .toUtf8();
}

QByteArray cp1251Page(const QString &body)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">"
                                         "</head><body>")
                          + body + QStringLiteral("</body></html>"));
}

// The fixture's pages by entry.
enum Entry {
    Treaty = 0,   // UTF-8
    Consular = 1, // windows-1251
    Scripted = 2, // scripts, styles, comments, attributes around a little text
    Missing = 3,
    Binary = 4,
    BothWords = 5,
    OneWord = 6,
    Directory = 7,
    Phrase = 8,
    Scattered = 9,
    SameFile = 10, // a link to the page of Treaty
    Working = 11,  // a verb whose forms have two stems, one of them a noun's
    Work = 12,     // that noun
};

} // namespace

class TestSearch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TextbookIndex> m_index;

    QString path(int entry) const { return m_folder.filePath(QString::number(entry)); }

    void write(int entry, const QByteArray &bytes)
    {
        QFile file(path(entry));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    QList<int> entriesFound(const QString &query) const
    {
        QList<int> entries;
        for (const TextbookIndex::Hit &hit : m_index->search(query).hits)
            entries << hit.entry;
        return entries;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        write(Treaty, utf8Page(QStringLiteral("<h1>Международный договор</h1><p>Договор вступил в силу. Норма jus cogens "
                                              "не допускает отступлений. Ошибка при заключении. Объём обязательств. "
                                              "Ёлочные игрушки.</p>")));
        write(Consular, cp1251Page(QStringLiteral("<p>Консульские ошибки и договоры о правовой помощи. "
                                                  "Посол объявлен persona non grata.</p>")));
        write(Scripted, utf8Page(QStringLiteral("<script>var секретноеслово = 1;</script><style>.невидимка { color: red }</style>"
                                                "<!-- комментарийскрытый --><div title=\"атрибутскрытый\">Видимый текст: "
                                                "суверенитет государства.</div><noscript>безскриптов</noscript>")));
        write(Binary, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR договор", 24) + QByteArray(64, '\0'));
        write(BothWords, utf8Page(QStringLiteral("<p>Морское право регулирует судоходство.</p>")));
        write(OneWord, utf8Page(QStringLiteral("<p>Право, право и ещё раз право: право государства, право народов.</p>")));
        QVERIFY(QDir(m_folder.path()).mkdir(QString::number(Directory)));
        write(Phrase, utf8Page(QStringLiteral("<p>Защита права человека на жизнь.</p>")));
        write(Scattered, utf8Page(QStringLiteral("<p>Права народа и свобода человека.</p>")));
        QVERIFY(QFile::link(path(Treaty), path(SameFile)));
        write(Working, utf8Page(QStringLiteral("<p>Комиссия работает без перерыва, работая и в праздники.</p>")));
        write(Work, utf8Page(QStringLiteral("<p>Работа комиссии окончена.</p>")));

        QList<TextbookIndex::Page> pages;
        for (int entry = Treaty; entry <= Work; ++entry)
            pages.append({entry, path(entry)});
        m_index = TextbookIndex::build(pages);
        QVERIFY(m_index);
        QVERIFY(m_index->buildSpelling());
        // As while the search is open: the query's own words are looked up too.
        m_index->loadDictionary();
    }

    void withoutTheDictionary_thePagesWordsStillFindEachOther()
    {
        m_index->unloadDictionary();
        const auto loadAgain = qScopeGuard([this] { m_index->loadDictionary(); });
        QList<int> found = entriesFound(QStringLiteral("ошибки"));
        std::sort(found.begin(), found.end());
        QCOMPARE(found, (QList<int>{Treaty, Consular}));
    }

    void onlyPlainFilesThatArePages_areSearched_eachFileOnce()
    {
        // Missing, binary, the directory and the second name of one file are not among them.
        QCOMPARE(m_index->pageCount(), 9);
    }

    void aPageLinkedOutOfTheFolder_isNotSearched()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("htdoc")));
        const QString outside = root.filePath(QStringLiteral("secret.html"));
        QFile secret(outside);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write(utf8Page(QStringLiteral("<p>Тайнопись студента.</p>")));
        secret.close();
        QVERIFY(QFile::link(outside, root.filePath(QStringLiteral("htdoc/1"))));
        QFile second(root.filePath(QStringLiteral("htdoc/2")));
        QVERIFY(second.open(QIODevice::WriteOnly));
        second.write(utf8Page(QStringLiteral("<p>Тайнопись на странице пособия.</p>")));
        second.close();
        const QString before = QDir::currentPath();
        const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
        QVERIFY(QDir::setCurrent(root.path()));

        const QList<TextbookIndex::Page> pages = TextbookIndex::tableOfContentsPages();
        QVERIFY(std::none_of(pages.cbegin(), pages.cend(), [](const TextbookIndex::Page &page) { return page.entry == 0; }));
        const std::unique_ptr<TextbookIndex> index = TextbookIndex::build(pages);
        QVERIFY(index);
        QList<int> found;
        for (const TextbookIndex::Hit &hit : index->search(QStringLiteral("тайнопись")).hits)
            found << hit.entry;
        QCOMPARE(found, QList<int>{1});
    }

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
        QTest::newRow("phrase") << QStringLiteral("\"права человека\"") << QList<int>{Phrase};
        QTest::newRow("phrase, other forms") << QStringLiteral("\"защиты прав\"") << QList<int>{Phrase};
        QTest::newRow("phrase, other forms, apart") << QStringLiteral("\"прав человеку\"") << QList<int>{Phrase};
        QTest::newRow("verb, not the noun of its stem") << QStringLiteral("работает") << QList<int>{Working};
        QTest::newRow("verb's other stem") << QStringLiteral("работали") << QList<int>{Working};
        QTest::newRow("noun, not the verb") << QStringLiteral("работой") << QList<int>{Work};
        QTest::newRow("visible text beside scripts") << QStringLiteral("суверенитета") << QList<int>{Scripted};
        QTest::newRow("script") << QStringLiteral("секретноеслово") << QList<int>{};
        QTest::newRow("style") << QStringLiteral("невидимка") << QList<int>{};
        QTest::newRow("comment") << QStringLiteral("комментарийскрытый") << QList<int>{};
        QTest::newRow("attribute") << QStringLiteral("атрибутскрытый") << QList<int>{};
        QTest::newRow("noscript") << QStringLiteral("безскриптов") << QList<int>{};
        QTest::newRow("title") << QStringLiteral("заголовокстраницы") << QList<int>{};
        QTest::newRow("binary page") << QStringLiteral("IHDR") << QList<int>{};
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
        QTest::newRow("no phrase") << QStringLiteral("права человека") << QList<int>{Phrase, Scattered} << QList<int>{BothWords, OneWord};
    }

    void severalWords_pagesWithAllOfThemComeFirst()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, withAll);
        QFETCH(QList<int>, withSome);
        const QList<int> found = entriesFound(query);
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
        QTest::newRow("cp1251 page") << QStringLiteral("консульский") << int(Consular) << QStringLiteral("<b>Консульские</b>");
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
        const auto hit = std::find_if(answer.hits.begin(), answer.hits.end(), [entry](const auto &h) { return h.entry == entry; });
        QVERIFY(hit != answer.hits.end());
        QVERIFY2(hit->passage.contains(marked), qPrintable(hit->passage));
    }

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
        QTest::newRow("typo beside a word found") << QStringLiteral("морское прово") << QStringLiteral("морское право") << true;
        QTest::newRow("nothing close") << QStringLiteral("квазар") << QString() << false;
        QTest::newRow("every word in a page") << QStringLiteral("договор") << QString() << true;
    }

    void suggestion_forAWordInNoPage_closeToOneInAPage()
    {
        QFETCH(QString, query);
        QFETCH(QString, suggestion);
        QFETCH(bool, found);
        const TextbookIndex::Answer answer = m_index->search(query);
        QCOMPARE(answer.suggestion, suggestion);
        QCOMPARE(!answer.hits.isEmpty(), found);
    }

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
        QVERIFY(!PageText::read(path(Binary)));
        QVERIFY(!PageText::read(path(Directory)));
    }
};

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
