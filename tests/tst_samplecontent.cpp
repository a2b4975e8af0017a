// The sample content folder that ships with the program: a page for every entry of the table of
// contents with its caption as title and heading, links that lead to pages that exist, the user
// guide, the test file and the five melodies.

#include "content/tableofcontents.h"
#include "selftest/testreader.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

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
    const QRegularExpression element(QStringLiteral("<%1[^>]*>(.*?)</%1>").arg(tag),
                                     QRegularExpression::DotMatchesEverythingOption);
    const QString inner = element.match(html).captured(1);
    return QTextDocumentFragment::fromHtml(inner).toPlainText().simplified();
}

} // namespace

class TestSampleContent : public QObject
{
    Q_OBJECT

private slots:
    void everyEntry_hasItsPage_withItsCaptionAsTitleAndHeading()
    {
        for (int entry = 0; entry < TableOfContents::EntryCount; ++entry) {
            const QString name = QString::number(PageNumberForIndex(entry).value());
            const QString html = readPage(name);
            QVERIFY2(!html.isEmpty(), qPrintable(QStringLiteral("page %1 is missing").arg(name)));
            QVERIFY2(html.startsWith(QStringLiteral("<!DOCTYPE html>")), qPrintable(name));
            QVERIFY2(html.contains(QStringLiteral("<meta charset=\"utf-8\">")), qPrintable(name));
            const QString caption = TableOfContents::caption(entry).simplified();
            QCOMPARE(elementText(html, QStringLiteral("title")), caption);
            QCOMPARE(elementText(html, QStringLiteral("h1")), caption);
            // A real page, not a stub: a lead paragraph and a body of some length.
            QVERIFY2(html.contains(QStringLiteral("<p class=\"lead\">")), qPrintable(name));
            QVERIFY2(QTextDocumentFragment::fromHtml(html).toPlainText().size() > 600, qPrintable(name));
        }
    }

    void userGuide_isThere()
    {
        const QString html = readPage(QStringLiteral("130"));
        QCOMPARE(elementText(html, QStringLiteral("title")), QStringLiteral("Руководство пользователя"));
        for (const QString &topic : {QStringLiteral("Войти"), QStringLiteral("Отключить"), QStringLiteral("F1"),
                                     QStringLiteral("Ctrl+T"), QStringLiteral("Открыть...")})
            QVERIFY2(html.contains(topic), qPrintable(topic));
    }

    void everyLink_leadsToAFileThatExists()
    {
        const QRegularExpression reference(QStringLiteral("(?:href|src)=\"([^\"]+)\""));
        const QDir folder(Htdoc);
        int links = 0;
        for (const QString &name : folder.entryList(QDir::Files)) {
            if (name.contains(QLatin1Char('.')))
                continue; // melodies and pictures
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
