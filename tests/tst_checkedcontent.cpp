// What veloris-check says a student meets, and what the real window set then shows through the X server, on the same faulty
// folder, so the two cannot drift apart. In-process, since the test window's texts and the main window's title can be read
// only from inside.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "selftest/Unit3.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>

using namespace Veloris;

using TestSupport::cp1251;
using TestSupport::writeFile;

namespace {

const QString Title = QStringLiteral("Проверка знаний");
const QString FirstQuestion = QStringLiteral("Сколько членов в Совете Безопасности ООН?");
const QString SecondQuestion = QStringLiteral("Где находится Международный Суд ООН?");

// A question whose second answer scores.
QString block(const QString &question)
{
    // A question takes nine lines: its text, then four answers, each followed by its score. The 15
    // on the second answer is the one scored 1, which the end-mark case relies on when it clicks
    // the second button.
    return question + QStringLiteral("\r\n5\r\n0\r\n15\r\n1\r\n10\r\n0\r\n21\r\n0\r\n");
}

QString testText()
{
    // One title line and two blocks of nine make 19 lines, and only the title and the two
    // questions hold Russian letters. The expected «3 строках из 19» follows from this.
    return Title + QStringLiteral("\r\n") + block(FirstQuestion) + block(SecondQuestion);
}

QByteArray page(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1></body></html>")
        .arg(title)
        .toUtf8();
}

enum class Fault { Utf8TestFile, Utf16TestFile, ByteOrderMarkTestFile, EndMarkInTest, WebPageMelody };

QByteArray testFileFor(Fault fault)
{
    switch (fault) {
    case Fault::Utf8TestFile:
        return testText().toUtf8();
    case Fault::Utf16TestFile: {
        // WriteBom puts the bytes FF FE first. Read as windows-1251 they are «яю», which the
        // window title must then begin with.
        QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        return encoder.encode(testText());
    }
    case Fault::ByteOrderMarkTestFile:
        return "\xEF\xBB\xBF" + cp1251(testText());
    case Fault::EndMarkInTest:
        return cp1251(Title + QStringLiteral("\r\n") + block(FirstQuestion)) + "\x1a" + cp1251(block(SecondQuestion));
    case Fault::WebPageMelody:
        // The melody is at fault here, so the test file is the plain windows-1251 text below.
        break;
    }
    return cp1251(testText());
}

struct CheckerRun
{
    // Stays -1 when the checker does not start or does not finish in time, so the comparison with
    // 1 fails.
    int exitCode = -1;
    QJsonArray findings;
};

CheckerRun runChecker(const QString &htdoc)
{
    QProcess checker;
    checker.start(QStringLiteral(VELORIS_CHECK), {QStringLiteral("--format=json"), QStringLiteral("--no-machine-checks"), htdoc});
    CheckerRun run;
    if (!checker.waitForFinished(120000)) {
        checker.kill();
        checker.waitForFinished();
        return run;
    }
    run.exitCode = checker.exitCode();
    run.findings = QJsonDocument::fromJson(checker.readAllStandardOutput()).object().value(QStringLiteral("findings")).toArray();
    return run;
}

// The checker's message of the given kind about the given file, or an empty text.
QString finding(const CheckerRun &run, const QString &file, const QString &code)
{
    // The first match wins; file and code together pick one finding out of a report that holds
    // others.
    for (const QJsonValue &value : run.findings) {
        const QJsonObject found = value.toObject();
        if (found.value(QStringLiteral("file")).toString() == file && found.value(QStringLiteral("code")).toString() == code)
            return found.value(QStringLiteral("message")).toString();
    }
    return {};
}

} // namespace

// Each row gets a folder of its own, has the checker judge it, then opens the program's windows on
// it and compares what they show with what the checker promised.
class TestCheckedContent : public QObject
{
    Q_OBJECT

public:
    TestCheckedContent() { TestSupport::limitEachCase(120000); }

private:
    QTemporaryDir m_root;
    // Each row moves the current directory into its own folder; this is where it returns.
    QString m_startDir;
    // Counted up per row, so the files of one fault never meet those of the next.
    int m_case = 0;

    // Waits for the question text as well as the window, since callers read the label straight
    // away. The UTF-16 row does not use it: there a message box has to be answered first.
    void startTest()
    {
        TestSupport::activate(Form1);
        QVERIFY(TestSupport::pressKey(QStringLiteral("ctrl+t")));
        QTRY_VERIFY_WITH_TIMEOUT(Form3->isVisible() && !Form3->Label1->text().isEmpty(), 20000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_startDir = QDir::currentPath();
    }

    void whatTheCheckerSays_isWhatTheStudentMeets_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("says"); // part of the checker's message
        QTest::newRow("test file saved in UTF-8") << int(Fault::Utf8TestFile) << QStringLiteral("128") << QStringLiteral("test-encoding")
                                                  << QStringLiteral("записан в UTF-8 (это видно в 3 строках из 19), а программа "
                                                                    "читает его в windows-1251: студент увидит вместо русских "
                                                                    "букв пары вроде «Рџ»");
        QTest::newRow("test file in UTF-16") << int(Fault::Utf16TestFile) << QStringLiteral("128") << QStringLiteral("test-encoding")
                                             << QStringLiteral("записан в UTF-16LE, а программа читает его в windows-1251, по "
                                                               "одному байту на букву: студент увидит в заголовке и вопросах "
                                                               "бессмыслицу, а на первой строке оценки — сообщение об ошибке");
        QTest::newRow("test file behind a UTF-8 byte-order mark")
            << int(Fault::ByteOrderMarkTestFile) << QStringLiteral("128") << QStringLiteral("test-encoding")
            << QStringLiteral("в заголовке главного окна студент увидит перед названием «п»ї»");
        QTest::newRow("Ctrl+Z before the second question")
            << int(Fault::EndMarkInTest) << QStringLiteral("128") << QStringLiteral("test-end-mark")
            << QStringLiteral("программа дальше не читает, и студент не увидит 1 вопрос после него (9 строк)");
        QTest::newRow("melody a web page") << int(Fault::WebPageMelody) << QStringLiteral("131.mp3") << QStringLiteral("melody-not-mpeg")
                                           << QStringLiteral("Это не звук MPEG, а страница HTML: программа играет только звук "
                                                             "MPEG (MP3), и при выборе этой мелодии студент увидит окно с "
                                                             "сообщением об ошибке звука, а музыки не будет.");
    }

    // The order matters: build the folder, run the checker, enter the folder, create the windows,
    // and only then provoke the fault.
    void whatTheCheckerSays_isWhatTheStudentMeets()
    {
        QFETCH(int, fault);
        QFETCH(QString, file);
        QFETCH(QString, code);
        QFETCH(QString, says);

        const QString folder = m_root.filePath(QStringLiteral("case %1").arg(++m_case));
        const QString htdoc = folder + QStringLiteral("/htdoc/");
        QVERIFY(QDir().mkpath(htdoc));
        // Only a few files are made, so the checker also reports the missing pages. That is why
        // one finding is looked up by file and code and the whole list is not compared.
        QVERIFY(writeFile(htdoc + QStringLiteral("1"), page(QStringLiteral("Страница 1"))));
        QVERIFY(writeFile(htdoc + QStringLiteral("130"), page(QStringLiteral("Руководство"))));
        QVERIFY(writeFile(htdoc + QStringLiteral("128"), testFileFor(Fault(fault))));
        QVERIFY(QFile::copy(QStringLiteral(VELORIS_FIXTURES "/long.mp3"), htdoc + QStringLiteral("129.mp3")));
        QVERIFY(Fault(fault) == Fault::WebPageMelody
                    ? writeFile(htdoc + QStringLiteral("131.mp3"), page(QStringLiteral("Мелодия")))
                    : QFile::copy(QStringLiteral(VELORIS_FIXTURES "/short-a.mp3"), htdoc + QStringLiteral("131.mp3")));

        // The checker first, on the folder as the student will get it.
        const CheckerRun checked = runChecker(htdoc);
        QCOMPARE(checked.exitCode, 1);
        const QString message = finding(checked, file, code);
        // An empty message fails too, as no expected text is empty; the failure then names the
        // code that was not found.
        QVERIFY2(message.contains(says), qPrintable(message.isEmpty() ? QStringLiteral("no finding %1").arg(code) : message));

        // WindowSet::create() is given no path, so the current directory has to be the case's
        // folder before it runs.
        QVERIFY(QDir::setCurrent(folder));
        // Runs on every way out, a failed check included. Declared before the box handler, it is
        // destroyed after it, and it closes the windows before the directory changes back. Form1
        // is tested because a check can fail before the windows exist.
        const auto cleanup = qScopeGuard([this] {
            if (Form1)
                WindowSet::destroy();
            QDir::setCurrent(m_startDir);
        });
        // Set up before the windows, so that a box shown while they are being created is answered
        // too.
        TestSupport::StudentAnswers boxes(TestSupport::Dismiss::Enter);
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));

        // The first letter «С» is D0 A1 in UTF-8, and windows-1251 reads those two bytes as «РЎ».
        const QString garbled = QStringDecoder("windows-1251").decode(FirstQuestion.toUtf8());
        switch (Fault(fault)) {
        case Fault::Utf8TestFile:
            startTest();
            QCOMPARE(Form3->Label1->text(), garbled);
            QVERIFY(garbled.startsWith(QStringLiteral("РЎ")));
            QCOMPARE(Form1->windowTitle(), QStringDecoder("windows-1251").decode(Title.toUtf8()));
            break;
        case Fault::Utf16TestFile:
            TestSupport::activate(Form1);
            QVERIFY(TestSupport::pressKey(QStringLiteral("ctrl+t")));
            // The first score line is refused, and the title is the bytes of UTF-16 one by one.
            QTRY_VERIFY_WITH_TIMEOUT(boxes.answered() >= 1, 20000);
            QVERIFY2(boxes.said().first().endsWith(QStringLiteral("' is not a valid integer value.")), qPrintable(boxes.said().first()));
            QTRY_VERIFY_WITH_TIMEOUT(Form3->isVisible(), 10000);
            QVERIFY(Form1->windowTitle().startsWith(QStringLiteral("яю")));
            QVERIFY(!Form1->windowTitle().contains(Title));
            break;
        case Fault::ByteOrderMarkTestFile:
            startTest();
            QCOMPARE(Form3->Label1->text(), FirstQuestion);
            QCOMPARE(Form1->windowTitle(), QStringLiteral("п»ї") + Title);
            break;
        case Fault::EndMarkInTest:
            startTest();
            QCOMPARE(Form3->Label1->text(), FirstQuestion);
            QVERIFY(TestSupport::waitForFocus(Form3));
            // The click goes near the left edge at half height, and on the scoring answer, so the
            // closing text must say 1 of 1. Had the second question been read, the test would not
            // end here.
            QVERIFY(TestSupport::click(Form3->RadioButton2, QPoint(8, Form3->RadioButton2->height() / 2)));
            QTRY_VERIFY_WITH_TIMEOUT(Form3->Button1->isEnabled(), 10000);
            QVERIFY(TestSupport::click(Form3->Button1));
            // The second question is never read: the test ends after the first.
            QTRY_COMPARE_WITH_TIMEOUT(Form3->Label1->text(), QStringLiteral("Тестирование завершено.\nПравильных ответов    1 из    1.\n"),
                                      10000);
            break;
        case Fault::WebPageMelody: {
            TestSupport::activate(Form1);
            // Boxes answered before the menu choice must not count as the melody's error.
            const int before = boxes.answered();
            QVERIFY(TestSupport::clickMenuItem(Form1->MainMenu1, {Form1->N13->menuAction(), Form1->N15->menuAction(), Form1->N17}));
            QTRY_VERIFY_WITH_TIMEOUT(Form1->N17->isChecked(), 10000);
            // The player takes MPEG audio only, so it reports the web page as it opens it.
            QTRY_VERIFY_WITH_TIMEOUT(boxes.answered() > before, 15000);
            break;
        }
        }
        // The rows that opened the test window close it as a student would, and the main window
        // must be showing again afterwards.
        if (Form3 && Form3->isVisible()) {
            QVERIFY(TestSupport::waitForFocus(Form3));
            QVERIFY(TestSupport::clickCloseBox(Form3));
            QTRY_VERIFY_WITH_TIMEOUT(!Form3->isVisible(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(Form1->isVisible(), 10000);
        }
        // No box may be left open when the guard destroys the windows.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), boxes.seen(), 10000);
    }

    void cleanupTestCase() { QDir::setCurrent(m_startDir); }
};

VELORIS_DESKTOP_TEST_MAIN(TestCheckedContent)
#include "tst_checkedcontent.moc"
