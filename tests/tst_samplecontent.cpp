// The sample content folder that ships with the program: a page for every entry of the table of
// contents with its caption as title and a heading of its own, valid markup, links that lead to pages
// that exist, the house typography, the user guide that keeps the reader inside it, the test file with
// texts that fit the test window, and the five melodies.

#include "common/design.h"
#include "common/windowframe.h"
#include "content/tableofcontents.h"
#include "selftest/testreader.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QTextDocumentFragment>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Veloris;

namespace {

const QString Htdoc = QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/");

QString readPage(const QString &name)
{
    QFile file(Htdoc + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The text of the first element of a kind, entities decoded and white space as a browser shows it.
QString elementText(const QString &html, const QString &tag)
{
    const QRegularExpression element(QStringLiteral("<%1[^>]*>(.*?)</%1>").arg(tag), QRegularExpression::DotMatchesEverythingOption);
    const QString inner = element.match(html).captured(1);
    return QTextDocumentFragment::fromHtml(inner).toPlainText().simplified();
}

// The page files: every name without an extension, melodies and pictures left out.
// Every page file: the files without an extension, less the test file, which is plain text.
QStringList pageNames()
{
    QStringList names;
    for (const QString &name : QDir(Htdoc).entryList(QDir::Files))
        if (!name.contains(QLatin1Char('.')) && name != QLatin1String("128"))
            names.append(name);
    return names;
}

// The text of the body with its tags taken out, character references left as written.
QString bodyText(const QString &html)
{
    QString text = html.mid(html.indexOf(QStringLiteral("<body>")));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return text.remove(tag);
}

// Where a page breaks the rule, with a few characters around for the message.
QString firstMatch(const QString &text, const QRegularExpression &rule)
{
    const QRegularExpressionMatch match = rule.match(text);
    return match.hasMatch() ? text.mid(std::max<qsizetype>(0, match.capturedStart() - 30), 60) : QString();
}

// One question of the test file as the program reads it.
struct Question
{
    QString text;
    QStringList answers;
};

// The questions of the sample test, read by the program's own reader.
QList<Question> readTest()
{
    class Recorder final : public QuestionView
    {
    public:
        void setQuestionText(const QString &text) override { questions.append({text, QStringList(4)}); }
        void setChoiceCaption(int choice, const QString &text) override { questions.last().answers[choice] = text; }
        void setChoiceScore(int, qint32) override {}
        qint32 choiceScore(int) const override { return 0; }
        bool isChoiceChosen(int) const override { return false; }
        void clearChoice(int) override {}
        void disableAdvance() override {}
        QList<Question> questions;
    } recorder;
    TestReader test(recorder);
    if (test.start(Htdoc + QStringLiteral("128")) == TestReader::Start::Started)
        while (test.loadNextQuestion()) {
        }
    return recorder.questions;
}

} // namespace

class TestSampleContent : public QObject
{
    Q_OBJECT

private slots:
    void everyEntry_hasItsPage_withItsCaptionAsTitle_andAHeading()
    {
        for (int entry = 0; entry < TableOfContents::EntryCount; ++entry) {
            const QString name = QString::number(PageNumberForIndex(entry).value());
            const QString html = readPage(name);
            QVERIFY2(!html.isEmpty(), qPrintable(QStringLiteral("page %1 is missing").arg(name)));
            QVERIFY2(html.startsWith(QStringLiteral("<!DOCTYPE html>")), qPrintable(name));
            QVERIFY2(html.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(name));
            // The title keeps the caption character for character; the heading may read as better Russian.
            QCOMPARE(elementText(html, QStringLiteral("title")), TableOfContents::caption(entry).simplified());
            QVERIFY2(!elementText(html, QStringLiteral("h1")).isEmpty(), qPrintable(name));
            // A real page, not a stub: a lead paragraph and a body of some length.
            QVERIFY2(html.contains(QStringLiteral("<p class=\"lead\">")), qPrintable(name));
            QVERIFY2(QTextDocumentFragment::fromHtml(html).toPlainText().size() > 600, qPrintable(name));
        }
    }

    void userGuide_isThere()
    {
        const QString html = readPage(QStringLiteral("130"));
        QCOMPARE(elementText(html, QStringLiteral("title")), QStringLiteral("Руководство пользователя"));
        for (const QString &topic : {QStringLiteral("Войти"), QStringLiteral("Отключить"), QStringLiteral("F1"), QStringLiteral("Ctrl+T"),
                                     QStringLiteral("Открыть...")})
            QVERIFY2(html.contains(topic), qPrintable(topic));
    }

    void userGuide_keepsTheReaderInside()
    {
        // The guide opens in a window of its own with no way back: a link would strand the reader.
        const QString html = readPage(QStringLiteral("130"));
        static const QRegularExpression link(QStringLiteral("<a\\s[^>]*href="));
        QVERIFY2(!html.contains(link), qPrintable(firstMatch(html, link)));
    }

    // Every page parses as well-formed markup once the void elements and the only entity in use are
    // spelled the XML way, so no tag is left open or closed twice.
    void everyPage_isWellFormed()
    {
        static const QRegularExpression voidElement(QStringLiteral("<(meta|img|br|hr)([^>]*?)/?>"));
        for (const QString &name : pageNames()) {
            QString html = readPage(name);
            html.remove(0, html.indexOf(QStringLiteral("<html")));
            html.replace(voidElement, QStringLiteral("<\\1\\2/>"));
            html.replace(QStringLiteral("&nbsp;"), QStringLiteral("&#160;"));
            QXmlStreamReader xml(html);
            while (!xml.atEnd())
                xml.readNext();
            QVERIFY2(!xml.hasError(), qPrintable(QStringLiteral("%1: %2 at line %3").arg(name, xml.errorString()).arg(xml.lineNumber())));
        }
    }

    void everyPage_followsTheHouseTypography_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("no space before a punctuation mark") << QStringLiteral("(?: |&nbsp;)[:;,.!?](?!\\d)");
        QTest::newRow("no straight double quote in the text") << QStringLiteral("\"");
        QTest::newRow("no break after ст.") << QStringLiteral("(?<![\\w.])[Сс]т\\.(?!&nbsp;)");
        QTest::newRow("no break after №") << QStringLiteral("№(?!&nbsp;)");
        QTest::newRow("no break before г. after a year") << QStringLiteral("\\d\\s+гг?\\.");
        QTest::newRow("one spelling without ё") << QStringLiteral("[ёЁ]");
        QTest::newRow("quotes inside quotes as „“") << QStringLiteral("«[^»„]*«");
        // «Г. Кельзен», «Ф. де Витория»; the letter naming a party in an exercise is no initial, and an
        // initial already held by the surname before it («Броунли&nbsp;Я. Международное право») is not
        // tied to the title after it.
        QTest::newRow("no break after a single initial") << QStringLiteral("(?<![\\w.;])(?<!государств[оае] )(?<!государству )[А-ЯЁ]\\."
                                                                           "(?:\\s+|&nbsp;(?=(?:де|ван|фон|дер|ди|да|дю|ла|ле)\\s))"
                                                                           "(?:(?:де|ван|фон|дер|ди|да|дю|ла|ле)\\s+)?[А-ЯЁ][а-яё]");
        QTest::newRow("no break inside 2 °C") << QStringLiteral("\\d\\s*°C");
    }

    void everyPage_followsTheHouseTypography()
    {
        QFETCH(QString, rule);
        const QRegularExpression pattern(rule, QRegularExpression::UseUnicodePropertiesOption);
        QVERIFY(pattern.isValid());
        for (const QString &name : pageNames()) {
            const QString text = bodyText(readPage(name));
            QVERIFY2(!text.contains(pattern), qPrintable(name + QStringLiteral(": ") + firstMatch(text, pattern)));
        }
    }

    // A bibliography's entry opens with the author: the surname keeps its initials, and the title
    // after them starts a phrase of its own.
    void bibliographies_keepTheSurnameWithItsInitials_andTheTitleApart()
    {
        static const QRegularExpression author(
            QStringLiteral("<li>[А-ЯЁ][а-яё]+(?:-[А-ЯЁ][а-яё]+)?( |&nbsp;)[А-ЯЁ]\\.(?:( |&nbsp;)[А-ЯЁ]\\.)?( |&nbsp;)"));
        int authors = 0;
        for (const QString &name : pageNames()) {
            for (auto it = author.globalMatch(readPage(name)); it.hasNext(); ++authors) {
                const QRegularExpressionMatch match = it.next();
                const QString where = name + QStringLiteral(": ") + match.captured(0);
                QVERIFY2(match.captured(1) != QStringLiteral(" "), qPrintable(where));
                QVERIFY2(match.captured(2) != QStringLiteral(" "), qPrintable(where));
                QVERIFY2(match.captured(3) == QStringLiteral(" "), qPrintable(where));
            }
        }
        QVERIFY(authors >= 10);
    }

    void everyTable_hasACaptionAndScopedHeaders()
    {
        static const QRegularExpression table(QStringLiteral("<table>(.*?)</table>"), QRegularExpression::DotMatchesEverythingOption);
        int tables = 0;
        for (const QString &name : pageNames()) {
            for (auto it = table.globalMatch(readPage(name)); it.hasNext(); ++tables) {
                const QString inner = it.next().captured(1);
                QVERIFY2(inner.trimmed().startsWith(QStringLiteral("<caption")), qPrintable(name));
                QVERIFY2(!inner.contains(QStringLiteral("<th>")), qPrintable(name));
            }
        }
        QVERIFY(tables > 0);
    }

    void everyNavigationBar_isLabelled()
    {
        static const QRegularExpression labelled(QStringLiteral("<nav [^>]*aria-label=\"[^\"]+\""));
        qsizetype bars = 0;
        for (const QString &name : pageNames()) {
            const QString html = readPage(name);
            bars += html.count(QStringLiteral("<nav"));
            QVERIFY2(html.count(QStringLiteral("<nav")) == html.count(labelled), qPrintable(name));
        }
        QVERIFY(bars >= 168 * 2 - 1); // a pager on every page, breadcrumbs on all but the title page
    }

    void everyLink_leadsToAFileThatExists()
    {
        const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
        const QDir folder(Htdoc);
        int links = 0;
        for (const QString &name : pageNames()) {
            const QString html = readPage(name);
            for (auto it = reference.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(folder.exists(target), qPrintable(name + QStringLiteral(" → ") + target));
                ++links;
            }
        }
        QVERIFY(links > 168 * 2);
    }

    void noPageUsesTheNumbersOfOtherContent()
    {
        for (const char *name : {"127", "129", "131", "132", "133", "134", "135"})
            QVERIFY2(!QFile::exists(Htdoc + QLatin1String(name)), name);
        QVERIFY(!readPage(QStringLiteral("128")).contains(QStringLiteral("<html")));
    }

    void testFile_isAWholeTest_inWindows1251_withCrLf_andOneRightAnswerPerQuestion()
    {
        QFile file(Htdoc + QStringLiteral("128"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        QByteArrayList lines = bytes.split('\n');
        lines.removeLast();
        for (const QByteArray &line : lines)
            QVERIFY2(line.endsWith('\r') && line.count('\r') == 1, line.constData());
        QCOMPARE((lines.size() - 1) % 9, 0);
        const qsizetype questions = (lines.size() - 1) / 9;
        QVERIFY(questions >= 25);

        // Read as the program reads it: every question loads, and choosing each question's
        // right answer scores them all.
        class RightAnswers final : public QuestionView
        {
        public:
            std::array<qint32, 4> scores{};
            void setQuestionText(const QString &text) override { texts << text; }
            void setChoiceCaption(int, const QString &text) override { texts << text; }
            void setChoiceScore(int choice, qint32 score) override { scores.at(choice) = score; }
            qint32 choiceScore(int choice) const override { return scores.at(choice); }
            bool isChoiceChosen(int choice) const override { return scores.at(choice) == 1; }
            void clearChoice(int) override {}
            void disableAdvance() override {}
            QStringList texts;
        } view;
        TestReader test(view);
        QCOMPARE(test.start(Htdoc + QStringLiteral("128")), TestReader::Start::Started);
        QCOMPARE(test.title(), QStringLiteral("Самопроверка по курсу «Международное право»"));
        while (test.loadNextQuestion()) {
            QCOMPARE(std::count(view.scores.begin(), view.scores.end(), 1), 1);
            QCOMPARE(std::count(view.scores.begin(), view.scores.end(), 0), 3);
            test.scoreCurrentQuestion();
        }
        QCOMPARE(test.questionCount(), questions);
        QCOMPARE(test.testScore(), questions);
        for (const QString &text : std::as_const(view.texts))
            QVERIFY2(!text.trimmed().isEmpty() && !text.contains(QLatin1Char('&')), qPrintable(text));
    }

    // The test window shows each text on one line and cuts off what is wider: the question in its
    // label from x 19 to the window's right edge, each answer in a radio button 641 pixels wide.
    void testFile_everyQuestionAndAnswer_fitsTheTestWindow()
    {
        Design::installFontStandIns();
        const int labelWidth = WindowFrame::dialogClientSize({676, 216}).width() - 19;
        const QFontMetrics question(Design::msSansSerif(13));
        QRadioButton answer;
        answer.setFont(Design::msSansSerif(11));
        const QList<Question> questions = readTest();
        QVERIFY(!questions.isEmpty());
        for (const Question &q : questions) {
            QVERIFY2(question.horizontalAdvance(q.text) <= labelWidth, qPrintable(q.text));
            for (const QString &text : q.answers) {
                answer.setText(text);
                QVERIFY2(answer.sizeHint().width() <= 641, qPrintable(text));
            }
        }
    }

    void testFile_followsTheHouseSpelling()
    {
        static const QRegularExpression outside(QStringLiteral("[ёЁ\"]"));
        for (const Question &q : readTest()) {
            QVERIFY2(!q.text.contains(outside), qPrintable(q.text));
            for (const QString &text : q.answers)
                QVERIFY2(!text.contains(outside), qPrintable(text));
        }
    }

    // Not recall alone: the student applies the course to the practice of Russia and Kazakhstan.
    void testFile_asksAboutRussianAndKazakhPractice()
    {
        static const QRegularExpression national(QStringLiteral("Росси|Казахстан|\\bРФ\\b|\\bРК\\b"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
        const QList<Question> questions = readTest();
        const auto count = std::count_if(questions.begin(), questions.end(), [](const Question &q) { return q.text.contains(national); });
        QVERIFY2(count >= 5, qPrintable(QString::number(count)));
    }

    void melodies_areMp3Files()
    {
        for (const char *name : {"129.mp3", "131.mp3", "132.mp3", "133.mp3", "134.mp3"}) {
            QFile file(Htdoc + QLatin1String(name));
            QVERIFY2(file.open(QIODevice::ReadOnly), name);
            const QByteArray head = file.read(3);
            QVERIFY2(head == "ID3" || (uchar(head.at(0)) == 0xFF && (uchar(head.at(1)) & 0xE0) == 0xE0), name);
            QVERIFY2(file.size() > 400 * 1024, name); // a minute or more at 96 kbit/s
        }
    }
};

QTEST_MAIN(TestSampleContent)
#include "tst_samplecontent.moc"
