// The program as a student starts it: the real executable, its windows found and driven from
// outside through the X server with xdotool.

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Veloris;

namespace {

const QString MainTitle = QStringLiteral("Велорис");
// The main window's title once a test has started: the sample test file's first line.
const QString TestTitle = QStringLiteral("Самопроверка по курсу");
const QString TestWindow = QStringLiteral("^Тест$");
const QString AlertsTitle = QStringLiteral("^Оповещения$");

// The number of questions in the sample test: the lines after the title, nine to a question.
int sampleQuestionCount()
{
    QFile file(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/128"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int((file.readAll().count('\n') - 1) / 9);
}

// A content folder of its own whose title page runs the given script, with the start-up melody.
bool makeContent(const QTemporaryDir &dir, const QString &script)
{
    if (!QDir(dir.path()).mkdir(QStringLiteral("htdoc")))
        return false;
    QFile page(dir.filePath(QStringLiteral("htdoc/1")));
    if (!page.open(QIODevice::WriteOnly))
        return false;
    page.write(QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Оповещения</title></head><body>"
                              "<h1>Оповещения</h1><script>%1</script></body></html>")
                   .arg(script)
                   .toUtf8());
    return QFile::copy(QStringLiteral(VELORIS_FIXTURES "/short-a.mp3"), dir.filePath(QStringLiteral("htdoc/129.mp3")));
}

class Program
{
public:
    Program(const QString &workingDir, const QString &display, const QStringList &unset = {})
        : m_display(display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        for (const QString &name : unset)
            env.remove(name);
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workingDir);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VELORIS_PROGRAM), {});
    }

    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Runs xdotool on the program's display and returns what it printed.
    QString xdotool(const QStringList &args) const { return TestSupport::xdotool(args, nullptr, m_display); }

    // The program's visible windows whose title matches.
    QString findWindow(const QString &titlePattern) const { return TestSupport::findWindow(ownWindows(titlePattern), m_display); }

    QString waitForWindow(const QString &titlePattern, int timeoutMs = 20000) const
    {
        return TestSupport::waitForWindow(ownWindows(titlePattern), timeoutMs, m_display);
    }

    QString waitUntilGone(const QString &titlePattern, int timeoutMs = 20000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs && !findWindow(titlePattern).isEmpty())
            QTest::qWait(100);
        return findWindow(titlePattern);
    }

    // Waits until the window is no longer shown; whether it went.
    bool waitUntilHidden(const QString &window, int timeoutMs = 20000) const
    {
        QElapsedTimer clock;
        clock.start();
        const QStringList visible{QStringLiteral("search"), QStringLiteral("--onlyvisible")};
        while (xdotool(visible + ownWindows(QStringLiteral("."))).split(QLatin1Char('\n')).contains(window)) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QTest::qWait(50);
        }
        return true;
    }

    void pressAltF4(const QString &window, bool windowManager = false) const { TestSupport::pressAltF4(window, windowManager, m_display); }
    void typeAltF4(const QString &window = {}) const { TestSupport::typeAltF4(window, m_display); }

    // Whether the program ends by itself, normally and with exit code 0.
    bool endsWithExitCodeZero()
    {
        return m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    // A left click at a point of the window's client area (negative above it, on the frame).
    void click(const QString &window, int x, int y) const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x), QString::number(y)});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Gives the window the keyboard, as a click on it would, and waits until the X server sends
    // the keyboard there. A window manager passes over an activation that comes while it is still
    // taking a new window in, so the request is made again, as a student clicks again on a window
    // that did not come forward.
    bool focus(const QString &window, bool windowManager) const
    {
        // An empty window would pass: xdotool gives the keyboard to no window, then names no window
        // as its holder.
        if (window.isEmpty()) {
            qWarning("no window was given the keyboard");
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        do {
            xdotool({windowManager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), window});
            if (waitForFocus(window, 2000)) {
                // The program learns of the focus from the X server in its own time, and lets a
                // window go inactive only 100 ms after the server's word; a student's keys come a
                // moment later.
                QTest::qWait(300);
                return true;
            }
        } while (clock.elapsed() < 20000);
        qWarning("the window %s never got the keyboard; it is at window %s", qPrintable(window),
                 qPrintable(xdotool({QStringLiteral("getwindowfocus")})));
        return false;
    }

    bool waitForFocus(const QString &window, int timeoutMs = 20000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (xdotool({QStringLiteral("getwindowfocus")}) != window) {
            if (clock.elapsed() > timeoutMs)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    // Return typed into a box once it holds the keyboard; whether the box went.
    bool answerBox(const QString &box) const
    {
        if (!focus(box, false))
            return false;
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        return waitUntilHidden(box);
    }

    // "Тест" by Ctrl+T in the main window; returns the test window once it holds the keyboard,
    // which starts the test.
    QString openTest(const QString &mainWindow, bool windowManager) const
    {
        if (!focus(mainWindow, windowManager))
            return {};
        xdotool({QStringLiteral("key"), QStringLiteral("ctrl+t")});
        const QString test = waitForWindow(TestWindow);
        if (test.isEmpty()) {
            qWarning("Ctrl+T opened no test window; the keyboard is at window %s", qPrintable(xdotool({QStringLiteral("getwindowfocus")})));
            return {};
        }
        if (!waitForFocus(test)) {
            qWarning("the test window %s never got the keyboard; it is at window %s", qPrintable(test),
                     qPrintable(xdotool({QStringLiteral("getwindowfocus")})));
            return {};
        }
        return test;
    }

    QProcess &process() { return m_process; }

private:
    // The search conditions for the program's windows whose title matches.
    QStringList ownWindows(const QString &titlePattern) const
    {
        return {QStringLiteral("--all"), QStringLiteral("--pid"), QString::number(m_process.processId()), QStringLiteral("--name"),
                titlePattern};
    }

    QString m_display;
    QProcess m_process;
};

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private:
    QString m_plainDisplay;
    QString m_framedDisplay;

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing");
        m_plainDisplay = qEnvironmentVariable("DISPLAY");
        m_framedDisplay = qEnvironmentVariable("VELORIS_WM_DISPLAY");
        QVERIFY2(!m_plainDisplay.isEmpty(), "no X display");
    }

    void altF4_endsTheProgram_withExitCodeZero()
    {
        Program program(QStringLiteral(VELORIS_SOURCE_DIR), m_plainDisplay);
        const QString window = program.waitForWindow(MainTitle);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        program.pressAltF4(window);
        QVERIFY2(program.endsWithExitCodeZero(), "the program did not end with exit code 0");
    }

    // A fresh machine or a container often has no locale at all; the window's title must still
    // reach the desktop as the text it is.
    void withNoLocaleSet_theMainWindowCarriesItsTitle_andTheProgramEnds()
    {
        const QStringList localeVariables{QStringLiteral("LANG"), QStringLiteral("LC_ALL"), QStringLiteral("LC_CTYPE"),
                                          QStringLiteral("LC_MESSAGES"), QStringLiteral("LANGUAGE")};
        Program program(QStringLiteral(VELORIS_SOURCE_DIR), m_plainDisplay, localeVariables);
        const QString window = program.waitForWindow(MainTitle);
        QVERIFY2(!window.isEmpty(), "no window titled with the textbook's name");
        QCOMPARE(program.xdotool({QStringLiteral("getwindowname"), window}), QStringLiteral("Электронное пособие \"Велорис\""));
        program.pressAltF4(window);
        QVERIFY2(program.endsWithExitCodeZero(), "the program did not end with exit code 0");
    }

    void closingTheMainWindowFromTheDesktop_endsTheProgram_withExitCodeZero()
    {
        if (m_framedDisplay.isEmpty())
            QSKIP("no display with a window manager");
        Program program(QStringLiteral(VELORIS_SOURCE_DIR), m_framedDisplay);
        const QString window = program.waitForWindow(MainTitle);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        // The window manager takes Alt+F4 for itself and closes the active window.
        program.pressAltF4(window, true);
        QVERIFY2(program.endsWithExitCodeZero(), "the program did not end with exit code 0");
    }

    void sampleTest_runsEndToEnd_reopens_andAltF4InItEndsTheProgram()
    {
        Program program(QStringLiteral(VELORIS_SOURCE_DIR), m_plainDisplay);
        QString main = program.waitForWindow(MainTitle);
        QVERIFY2(!main.isEmpty(), "the main window did not show");
        for (int round = 0; round < 2; ++round) {
            const QString test = program.openTest(main, false);
            QVERIFY2(!test.isEmpty(), "the test window did not open");
            // The main window hides while the test runs.
            QVERIFY(program.findWindow(MainTitle).isEmpty() && program.findWindow(TestTitle).isEmpty());
            // Answer 2 to every question of the sample test, then "Далее".
            const int questions = sampleQuestionCount();
            QVERIFY(questions > 0);
            for (int question = 0; question < questions; ++question) {
                program.click(test, 24, 80);
                program.click(test, 333, 164);
            }
            QTest::qWait(500);
            QVERIFY2(!program.findWindow(TestWindow).isEmpty(), "the test ended before its last question");
            // The result is shown; "Завершить" closes the window and the main window comes back
            // titled with the test's first line.
            program.click(test, 333, 164);
            QVERIFY2(program.waitUntilGone(TestWindow).isEmpty(), "\"Завершить\" did not close the test window");
            main = program.waitForWindow(TestTitle);
            QVERIFY2(!main.isEmpty(), "the main window did not come back with the test's title");
        }
        // The main menu's Alt+F4 acts from the test window and ends the whole program.
        const QString test = program.openTest(main, false);
        QVERIFY2(!test.isEmpty(), "the test window did not open");
        program.typeAltF4(test);
        QVERIFY2(program.endsWithExitCodeZero(), "the program did not end with exit code 0");
    }

    void testWindow_closedByItsCloseBoxOrTheWindowManager_bringsTheMainWindowBack()
    {
        if (m_framedDisplay.isEmpty())
            QSKIP("no display with a window manager");
        Program program(QStringLiteral(VELORIS_SOURCE_DIR), m_framedDisplay);
        const QString window = program.waitForWindow(MainTitle);
        QVERIFY2(!window.isEmpty(), "the main window did not show");

        // The close box at the right end of the title bar.
        QString test = program.openTest(window, true);
        QVERIFY2(!test.isEmpty(), "the test window did not open");
        program.click(test, 660, -10);
        QVERIFY2(program.waitUntilGone(TestWindow).isEmpty(), "the close box did not close the test window");
        const QString main = program.waitForWindow(TestTitle);
        QVERIFY2(!main.isEmpty(), "the main window did not come back");

        // The window manager takes Alt+F4 and closes the test window alone.
        test = program.openTest(main, true);
        QVERIFY2(!test.isEmpty(), "the test window did not open again");
        program.typeAltF4();
        QVERIFY2(program.waitUntilGone(TestWindow).isEmpty(), "the window manager's close did not close the test window");
        QVERIFY2(!program.waitForWindow(TestTitle).isEmpty(), "the main window did not come back");
        QCOMPARE(program.process().state(), QProcess::Running);
    }

    void withoutContent_theMelodysErrorComesBeforeTheMainWindow_andStartUpCompletes()
    {
        QTemporaryDir empty;
        Program program(empty.path(), m_plainDisplay);
        const QString box = program.waitForWindow(QStringLiteral("^veloris$"));
        QVERIFY2(!box.isEmpty(), "no error box");
        QVERIFY(program.findWindow(MainTitle).isEmpty());
        QVERIFY2(program.answerBox(box), "the error box did not go on Return");
        // Start-up goes on after the box: the web engine starts, slowly in a build with the sanitizers.
        const QString window = program.waitForWindow(MainTitle, 120000);
        QVERIFY2(!window.isEmpty(), "the main window did not show after the error");
        QCOMPARE(program.process().state(), QProcess::Running);
        // The window is still laid out as the splash screen at the top-left corner.
        QVERIFY(program.xdotool({QStringLiteral("getwindowgeometry"), window}).contains(QStringLiteral("Position: 0,0")));
        program.pressAltF4(window);
        QVERIFY2(program.endsWithExitCodeZero(), "the program did not end with exit code 0");
    }

    void runOfAlerts_endsAfterAFewBoxes_andTheProgramClosesWithExitCodeZero()
    {
        QTemporaryDir content;
        QVERIFY(makeContent(content, QStringLiteral("for (let i = 0; i < 1000; ++i) alert('Шаг ' + i);")));
        Program program(content.path(), m_plainDisplay);
        QVERIFY2(!program.waitForWindow(MainTitle).isEmpty(), "the main window did not show");
        QVERIFY2(!program.waitForWindow(AlertsTitle).isEmpty(), "the page's box did not show");
        // Each box is answered with Return as it comes, until none comes for a while.
        QStringList answered;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < 4000) {
            const QString box = program.findWindow(AlertsTitle);
            if (box.isEmpty() || answered.contains(box)) {
                QTest::qWait(100);
                continue;
            }
            answered << box;
            QVERIFY2(answered.size() <= 3, "the boxes do not stop");
            QVERIFY2(program.answerBox(box), "a page's box did not go on Return");
            quiet.restart();
        }
        QCOMPARE(answered.size(), 3);
        const QString window = program.findWindow(MainTitle);
        program.pressAltF4(window);
        QVERIFY2(program.endsWithExitCodeZero(), "the program did not end with exit code 0");
    }

    void closingTheMainWindow_whileAPagesBoxIsOpen_endsTheProgram_withExitCodeZero_data()
    {
        QTest::addColumn<bool>("framed");
        QTest::newRow("Выход by its shortcut") << false;
        QTest::newRow("close from the desktop") << true;
    }

    void closingTheMainWindow_whileAPagesBoxIsOpen_endsTheProgram_withExitCodeZero()
    {
        QFETCH(bool, framed);
        if (framed && m_framedDisplay.isEmpty())
            QSKIP("no display with a window manager");
        QTemporaryDir content;
        QVERIFY(makeContent(content, QStringLiteral("while (true) alert('x');")));
        Program program(content.path(), framed ? m_framedDisplay : m_plainDisplay);
        const QString window = program.waitForWindow(MainTitle);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        QVERIFY2(!program.waitForWindow(AlertsTitle).isEmpty(), "the page's box did not show");
        program.pressAltF4(window, framed);
        QVERIFY2(program.endsWithExitCodeZero(), "the program did not end with exit code 0");
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
