// The program as a student starts it: the real executable, its windows found and driven from
// outside through the X server with xdotool.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString MainTitle = QStringLiteral("Велорис");
const QString AlertsTitle = QStringLiteral("^Оповещения$");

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
    Program(const QString &workingDir, const QString &display)
        : m_display(display)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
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
            // A box just shown may not take the key yet: it is pressed again until the box goes.
            for (int attempt = 0; attempt < 10 && program.findWindow(AlertsTitle) == box; ++attempt) {
                program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
                QTest::qWait(200);
                program.xdotool({QStringLiteral("key"), QStringLiteral("--window"), box, QStringLiteral("Return")});
                QTest::qWait(300);
            }
            quiet.restart();
        }
        QCOMPARE(answered.size(), 3);
        const QString window = program.findWindow(MainTitle);
        program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(300);
        program.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("alt+F4")});
        QVERIFY2(program.process().waitForFinished(10000), "the program did not end");
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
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
        if (framed) {
            program.xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
            QTest::qWait(300);
            program.xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")});
        } else {
            program.xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
            QTest::qWait(300);
            program.xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("alt+F4")});
        }
        QVERIFY2(program.process().waitForFinished(10000), "the program did not end");
        QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
