// The textbook as a student gets it: installed by `cmake --install` or as the Debian package, and
// started from its desktop entry as the desktop's application menu starts it, honouring the
// entry's Exec and Path keys (gio launch). The package is unpacked into a scratch folder and apt
// only simulates its installation: the test installs or removes nothing on the machine.

#include "soundserver.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>

using namespace Veloris;

using TestSupport::xdotool;

namespace {

const QString AppId = QStringLiteral("ru.veloris.veloris");
const QString MainTitle = QStringLiteral("Электронное пособие \"Велорис\"");
const QList<int> IconSizes{16, 24, 32, 48, 64, 128, 256};

struct Run
{
    int exitCode = -1;
    QString output;
};

// Runs a command to its end and returns its exit code and what it printed on both channels.
Run run(const QString &program, const QStringList &args, int timeoutMs = 120000, const QString &workingDirectory = {})
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {-1, QStringLiteral("%1 did not end in time").arg(program)};
    }
    const QString output = QString::fromUtf8(process.readAll());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, output};
}

#define RUN_OK(program, ...)                                                                                                               \
    do {                                                                                                                                   \
        const Run result = run(program, __VA_ARGS__);                                                                                      \
        QVERIFY2(result.exitCode == 0, qPrintable(program + QStringLiteral(": ") + result.output));                                        \
    } while (false)

// The files an installed tree must hold under its prefix, and nothing else: the program, its
// launcher, the content, the desktop entry, the metainfo and the icons. Symbolic links end in " ->
// target".
QSet<QString> expectedTree()
{
    QSet<QString> files{QStringLiteral("bin/veloris"),
                        QStringLiteral("bin/veloris-check"),
                        QStringLiteral("lib/veloris/veloris"),
                        QStringLiteral("lib/veloris/htdoc -> ../../share/veloris/htdoc"),
                        QStringLiteral("share/applications/%1.desktop").arg(AppId),
                        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId),
                        QStringLiteral("share/man/man1/veloris-check.1.gz"),
                        QStringLiteral("share/doc/veloris/copyright")};
    for (int size : IconSizes)
        files << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    const QDir content(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc"));
    for (const QString &name : content.entryList(QDir::Files))
        files << QStringLiteral("share/veloris/htdoc/") + name;
    return files;
}

// A symbolic link as it is written (QFileInfo gives the absolute target; the link must be relative).
QString linkText(const QString &link)
{
    QProcess readlink;
    readlink.start(QStringLiteral("readlink"), {link});
    readlink.waitForFinished();
    return QString::fromUtf8(readlink.readAllStandardOutput()).trimmed();
}

QSet<QString> actualTree(const QString &prefix)
{
    QSet<QString> files;
    const QDir base(prefix);
    QDirIterator it(prefix, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        if (file.isDir() && !file.isSymLink())
            continue;
        const QString path = base.relativeFilePath(file.filePath());
        files << (file.isSymLink() ? path + QStringLiteral(" -> ") + linkText(file.filePath()) : path);
    }
    return files;
}

// The keys of a desktop entry's main group.
QMap<QString, QString> desktopEntry(const QString &path)
{
    QMap<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    bool inMain = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QStringLiteral("[Desktop Entry]");
        else if (inMain && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
    }
    return keys;
}

bool isRunning(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // A process that ended but was not yet reaped by whoever adopted it is a zombie: "pid (name) Z".
    return QString::fromLatin1(stat.readAll()).section(QLatin1Char(')'), -1).trimmed().front() != QLatin1Char('Z');
}

// The window as the X server shows it.
QImage grab(const QString &window)
{
    return QGuiApplication::primaryScreen()->grabWindow(window.toULongLong()).toImage().convertToFormat(QImage::Format_RGB32);
}

// The middle of the red lettering of "Войти" on the splash picture, or a null point.
QPoint enterButton(const QImage &shot)
{
    QRect letters;
    for (int y = shot.height() / 2; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 220 && c.green() < 40 && c.blue() < 40)
                letters |= QRect(x, y, 1, 1);
        }
    return letters.isEmpty() ? QPoint() : letters.center();
}

// Whether the title page shows: its own paper colour fills the view and the rule under its heading
// runs across it. A page shown as raw text, an error page or a blank view has neither.
bool showsTitlePage(const QImage &shot)
{
    const QRgb paper = qRgb(0xfb, 0xfa, 0xf6);
    const QRgb rule = qRgb(0xc9, 0xb2, 0x7c);
    qsizetype paperPixels = 0;
    int longestRule = 0;
    for (int y = 0; y < shot.height(); ++y) {
        int run = 0;
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y) | 0xff000000;
            paperPixels += pixel == paper;
            run = pixel == rule ? run + 1 : 0;
            longestRule = std::max(longestRule, run);
        }
    }
    return paperPixels > shot.width() * shot.height() / 4 && longestRule > 300;
}

// The program started from a desktop entry, found by its window; it ends by "Выход" (Alt+F4,
// there being no window manager on the display) or, failing that, is killed.
class LaunchedProgram
{
public:
    explicit LaunchedProgram(const QString &entry)
    {
        // gio leaves the program running with gio's own output channels: a file, not a pipe that
        // closes once gio has ended.
        m_log.open();
        QProcess gio;
        gio.setStandardOutputFile(m_log.fileName(), QIODevice::Append);
        gio.setStandardErrorFile(m_log.fileName(), QIODevice::Append);
        gio.start(QStringLiteral("gio"), {QStringLiteral("launch"), entry});
        m_launched = gio.waitForFinished(30000) && gio.exitStatus() == QProcess::NormalExit && gio.exitCode() == 0;

        if (m_launched)
            m_window = TestSupport::waitForWindow({QStringLiteral("--name"), QStringLiteral("Велорис")}, 30000);
        if (!m_window.isEmpty())
            m_pid = xdotool({QStringLiteral("getwindowpid"), m_window}).toLongLong();
    }

    ~LaunchedProgram()
    {
        if (m_pid > 0 && isRunning(m_pid))
            ::kill(pid_t(m_pid), SIGKILL);
    }

    bool launched() const { return m_launched; }
    // What gio and the program printed.
    QByteArray output() const
    {
        QFile log(m_log.fileName());
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }
    const QString &window() const { return m_window; }
    qint64 pid() const { return m_pid; }

    QString procLink(const char *name) const
    {
        return QFile::symLinkTarget(QStringLiteral("/proc/%1/%2").arg(m_pid).arg(QLatin1String(name)));
    }

    void click(QPoint at) const
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QStringLiteral("0"), QStringLiteral("0")});
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(at.x()), QString::number(at.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    bool endsByAltF4() const
    {
        TestSupport::pressAltF4(m_window);
        QElapsedTimer clock;
        clock.start();
        while (isRunning(m_pid) && clock.elapsed() < 15000)
            QTest::qWait(100);
        return !isRunning(m_pid);
    }

private:
    QTemporaryFile m_log;
    bool m_launched = false;
    QString m_window;
    qint64 m_pid = 0;
};

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private:
    // Checks an installed tree under root whose programs name prefix (the same folder, or /usr for
    // the package's tree before it is installed).
    void checkTree(const QString &root, const QString &prefix)
    {
        const QSet<QString> actual = actualTree(root);
        const QSet<QString> expected = expectedTree();
        QVERIFY2(actual == expected, qPrintable(QStringLiteral("missing: %1\nnot expected: %2")
                                                    .arg(QStringList(QSet(expected).subtract(actual).values()).join(u' '),
                                                         QStringList(QSet(actual).subtract(expected).values()).join(u' '))));
        QCOMPARE(linkText(root + QStringLiteral("/lib/veloris/htdoc")), QStringLiteral("../../share/veloris/htdoc"));
        QVERIFY(QFileInfo(root + QStringLiteral("/lib/veloris/htdoc/1")).isFile());
        QVERIFY(QFileInfo(root + QStringLiteral("/lib/veloris/veloris")).isExecutable());
        QVERIFY(QFileInfo(root + QStringLiteral("/bin/veloris")).isExecutable());
        // The content checker passes the content installed with it, and checks it when given no
        // folder where there is no htdoc.
        RUN_OK(root + QStringLiteral("/bin/veloris-check"), {root + QStringLiteral("/share/veloris/htdoc")});
        const Run installed = run(root + QStringLiteral("/bin/veloris-check"), {}, 120000, root);
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.output));
        QVERIFY2(installed.output.startsWith(root + QStringLiteral("/share/veloris/htdoc/128:1:1: сведения: Тест «")),
                 qPrintable(installed.output));
        // Its manual page, formatted with every warning on, says nothing but itself.
        const Run manual =
            run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zcat \"$0\" | groff -k -Kutf8 -man -Tutf8 -ww -z"),
                                       root + QStringLiteral("/share/man/man1/veloris-check.1.gz")});
        QVERIFY2(manual.exitCode == 0 && manual.output.isEmpty(), qPrintable(manual.output));
        QFile copyright(root + QStringLiteral("/share/doc/veloris/copyright"));
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        QVERIFY(copyright.readLine().startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));

        const QString entryFile = root + QStringLiteral("/share/applications/%1.desktop").arg(AppId);
        const QMap<QString, QString> entry = desktopEntry(entryFile);
        QCOMPARE(entry.value(QStringLiteral("Name")), MainTitle);
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("\"%1/lib/veloris/veloris\"").arg(prefix));
        QCOMPARE(entry.value(QStringLiteral("Path")), prefix + QStringLiteral("/lib/veloris"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), AppId);
        QVERIFY(entry.value(QStringLiteral("Categories")).startsWith(QStringLiteral("Education;")));
        RUN_OK(QStringLiteral("desktop-file-validate"), {entryFile});
        // The whole tree: metainfo, its launchable desktop entry and the icon, offline and strict.
        RUN_OK(QStringLiteral("appstreamcli"),
               {QStringLiteral("validate-tree"), QStringLiteral("--no-net"), QStringLiteral("--strict"), root});
    }

    // Starts the program from its desktop entry and checks it finds its content from the folder
    // the entry names, shows the title page behind "Войти", and ends by "Выход".
    void checkStartFromEntry(const QString &entryFile, const QString &programFolder)
    {
        LaunchedProgram program(entryFile);
        QVERIFY2(program.launched(), program.output().constData());
        QVERIFY2(!program.window().isEmpty(), program.output().prepend("the main window did not show: ").constData());
        QCOMPARE(xdotool({QStringLiteral("getwindowname"), program.window()}), MainTitle);
        QCOMPARE(program.procLink("exe"), programFolder + QStringLiteral("/veloris"));
        QCOMPARE(program.procLink("cwd"), programFolder);
        // The start-up melody, found under the working directory, reaches the sound server as a
        // stream of its own and plays.
        if (!QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::streamState(program.pid()), QStringLiteral("playing"), 10000);

        // A student presses "Войти" as soon as it shows; a click that comes before the window
        // takes input is made again a little later.
        QElapsedTimer clock;
        clock.start();
        QElapsedTimer sinceClick;
        QImage shot = grab(program.window());
        while (!showsTitlePage(shot) && isRunning(program.pid()) && clock.elapsed() < 40000) {
            const QPoint enter = enterButton(shot);
            if (!enter.isNull() && (!sinceClick.isValid() || sinceClick.elapsed() > 2000)) {
                program.click(enter);
                sinceClick.start();
            }
            QTest::qWait(100);
            shot = grab(program.window());
        }
        if (!showsTitlePage(shot)) {
            const QString saved = QDir::temp().filePath(QStringLiteral("tst_package-%1.png").arg(program.pid()));
            shot.save(saved);
            QFAIL(qPrintable(QStringLiteral("the title page did not show (the window is in %1; the program %2 running); output:\n%3")
                                 .arg(saved, isRunning(program.pid()) ? QStringLiteral("is") : QStringLiteral("is no longer"),
                                      QString::fromUtf8(program.output()))));
        }
        QVERIFY2(program.endsByAltF4(), "the program did not end by Alt+F4");
    }

private slots:
    void initTestCase()
    {
        for (const char *tool : {"gio", "xdotool", "desktop-file-validate", "appstreamcli", "cpack", "dpkg-deb"})
            QVERIFY2(!QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty(), tool);
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "no X display");
    }

    void installTree_holdsTheProgramAndItsContentOnly_andStartsFromItsDesktopEntry()
    {
        QTemporaryDir prefix;
        RUN_OK(QStringLiteral("cmake"),
               {QStringLiteral("--install"), QStringLiteral(VELORIS_BINARY_DIR), QStringLiteral("--prefix"), prefix.path()});
        checkTree(prefix.path(), prefix.path());
        if (QTest::currentTestFailed())
            return;
        checkStartFromEntry(prefix.filePath(QStringLiteral("share/applications/%1.desktop").arg(AppId)),
                            prefix.filePath(QStringLiteral("lib/veloris")));
    }

    void package_declaresItsDependencies_resolvesWithApt_andStartsFromItsDesktopEntry()
    {
        QTemporaryDir out;
        RUN_OK(QStringLiteral("cpack"),
               {QStringLiteral("--config"), QStringLiteral(VELORIS_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()},
               300000);
        const QStringList debs = QDir(out.path()).entryList({QStringLiteral("veloris_*.deb")});
        QCOMPARE(debs.size(), 1);
        const QString deb = out.filePath(debs.first());

        const Run depends = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), deb, QStringLiteral("Depends")});
        QSet<QString> names;
        for (const QString &dependency : depends.output.split(QLatin1Char(',')))
            names << dependency.trimmed().section(QLatin1Char(' '), 0, 0);
        // Found from the linked libraries, and what the program loads at run time besides.
        for (const char *name : {"libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6webenginewidgets6",
                                 "libgstreamer1.0-0", "gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "xdg-utils",
                                 "fonts-liberation2", "fonts-sil-andika", "fonts-crosextra-carlito"})
            QVERIFY2(names.contains(QLatin1String(name)),
                     qPrintable(QStringLiteral("%1 missing from %2").arg(QLatin1String(name), depends.output)));
        // The music plays on GStreamer itself; Qt's media library is not needed.
        QVERIFY2(!names.contains(QStringLiteral("libqt6multimedia6")), qPrintable(depends.output));

        // apt finds every dependency and would install the package without removing anything.
        const Run simulated = run(QStringLiteral("apt-get"), {QStringLiteral("install"), QStringLiteral("--simulate"), deb}, 300000);
        QVERIFY2(simulated.exitCode == 0, qPrintable(simulated.output));
        QVERIFY2(simulated.output.contains(QStringLiteral("Inst veloris ")), qPrintable(simulated.output));
        QVERIFY2(!simulated.output.contains(QStringLiteral("Remv ")), qPrintable(simulated.output));

        QTemporaryDir root;
        RUN_OK(QStringLiteral("dpkg-deb"), {QStringLiteral("--extract"), deb, root.path()});
        checkTree(root.filePath(QStringLiteral("usr")), QStringLiteral("/usr"));
        if (QTest::currentTestFailed())
            return;

        // Started from its own desktop entry, with /usr standing for the scratch folder.
        const QString usr = root.filePath(QStringLiteral("usr"));
        QFile entry(usr + QStringLiteral("/share/applications/%1.desktop").arg(AppId));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QString moved = QString::fromUtf8(entry.readAll())
                                  .replace(QStringLiteral("=\"/usr/"), QStringLiteral("=\"") + usr + u'/')
                                  .replace(QStringLiteral("=/usr/"), QStringLiteral("=") + usr + u'/');
        const QString movedEntry = out.filePath(QStringLiteral("%1.desktop").arg(AppId));
        QVERIFY(TestSupport::writeFile(movedEntry, moved.toUtf8()));
        QCOMPARE(desktopEntry(movedEntry).value(QStringLiteral("Path")), usr + QStringLiteral("/lib/veloris"));
        checkStartFromEntry(movedEntry, usr + QStringLiteral("/lib/veloris"));
    }
};

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
