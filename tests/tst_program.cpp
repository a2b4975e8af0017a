// The program as a student starts it: the real executable, its windows found and driven from
// outside through the X server with xdotool.

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MainTitle = QStringLiteral("Велорис");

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
    QString xdotool(const QStringList &args, int timeoutMs = 15000) const
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral("xdotool"), args);
        tool.waitForFinished(timeoutMs);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The program's visible windows whose title matches.
    QString findWindow(const QString &titlePattern) const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_process.processId()), QStringLiteral("--name"), titlePattern})
            .section(QLatin1Char('\n'), 0, 0);
    }

    QString waitForWindow(const QString &titlePattern, int timeoutMs = 20000) const
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            const QString id = findWindow(titlePattern);
            if (!id.isEmpty())
                return id;
            QTest::qWait(100);
        }
        return {};
    }

    QProcess &process() { return m_process; }

private:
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
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
        program.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("alt+F4")});
        QVERIFY2(program.process().waitForFinished(10000), "the program did not end");
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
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
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
        program.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("alt+F4")});
        QVERIFY2(program.process().waitForFinished(10000), "the program did not end");
        QCOMPARE(program.process().exitCode(), 0);
    }

    void closingTheMainWindowFromTheDesktop_endsTheProgram_withExitCodeZero()
    {
        if (m_framedDisplay.isEmpty())
            QSKIP("no display with a window manager");
        Program program(QStringLiteral(VELORIS_SOURCE_DIR), m_framedDisplay);
        const QString window = program.waitForWindow(MainTitle);
        QVERIFY2(!window.isEmpty(), "the main window did not show");
        program.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
        // The window manager takes Alt+F4 for itself and closes the active window.
        program.xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        QVERIFY2(program.process().waitForFinished(10000), "the program did not end");
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
    }

    void withoutContent_theMelodysErrorComesBeforeTheMainWindow_andStartUpCompletes()
    {
        QTemporaryDir empty;
        Program program(empty.path(), m_plainDisplay);
        const QString box = program.waitForWindow(QStringLiteral("^veloris$"));
        QVERIFY2(!box.isEmpty(), "no error box");
        QVERIFY(program.findWindow(MainTitle).isEmpty());
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
        QTest::qWait(200);
        program.xdotool({QStringLiteral("key"), QStringLiteral("--window"), box, QStringLiteral("Return")});
        const QString window = program.waitForWindow(MainTitle);
        QVERIFY2(!window.isEmpty(), "the main window did not show after the error");
        QCOMPARE(program.process().state(), QProcess::Running);
        // The window is still laid out as the splash screen at the top-left corner.
        QVERIFY(program.xdotool({QStringLiteral("getwindowgeometry"), window}).contains(QStringLiteral("Position: 0,0")));
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
        program.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("alt+F4")});
        QVERIFY(program.process().waitForFinished(10000));
        QCOMPARE(program.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
