#pragma once

// Helpers shared by the tests that drive real windows.

#include "app/application.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <QWebEngineView>

#include <sys/stat.h>

namespace TestSupport {

// Runs JavaScript in the view's page and returns its result.
inline QVariant evaluate(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QTest::qWait(10);
    if (!done)
        qWarning("JavaScript gave no result in time: %s", qPrintable(script));
    return result;
}

// Text as the content's files hold it: in Windows-1251.
inline QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Whether the file now holds exactly these bytes.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A named pipe in place of a content file: opening it for reading waits for a writer that never comes.
inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// Two symbolic links, the path and the path with ".other", each pointing at the other.
inline bool makeLinkLoop(const QString &path)
{
    const QString other = path + QStringLiteral(".other");
    return QFile::link(other, path) && QFile::link(path, other);
}

inline QString pageName(QWebEngineView *view)
{
    return view->url().fileName();
}

// The main menu's shortcuts that open the reference windows modally, as data rows: key,
// modifiers, the window opened.
inline void addReferenceShortcutRows()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("opened");
    QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << QStringLiteral("Form5");
    QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier) << QStringLiteral("Form2");
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier) << QStringLiteral("Form4");
}

// Runs xdotool on the tests' X display, or on the given one, and returns what it printed on its
// output channel. `ok`, when given, tells whether it ended in time with exit code 0.
inline QString xdotool(const QStringList &args, bool *ok = nullptr, const QString &display = {})
{
    QProcess tool;
    if (!display.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        tool.setProcessEnvironment(env);
    }
    tool.start(QStringLiteral("xdotool"), args);
    const bool ended = tool.waitForFinished(15000);
    if (ok)
        *ok = ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

// Keys typed through the X server into whichever window has the focus, as a student types them.
// Returns whether xdotool took them.
inline bool pressKey(const QString &keys)
{
    bool ok = false;
    xdotool({QStringLiteral("key"), keys}, &ok);
    return ok;
}

// A left click through the X server at a point of the widget (its centre by default), in screen
// pixels at any scale. The pointer is on the point before the button goes down, and rests there
// `pauseMs` first. Returns whether xdotool did both.
inline bool click(QWidget *widget, QPoint at = {-1, -1}, int pauseMs = 0)
{
    const QPoint local = at.x() < 0 ? widget->rect().center() : at;
    const QPointF native = QPointF(widget->mapToGlobal(local)) * widget->devicePixelRatioF();
    bool moved = false;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(qRound(native.x())),
             QString::number(qRound(native.y()))},
            &moved);
    if (pauseMs > 0)
        QTest::qWait(pauseMs);
    bool clicked = false;
    xdotool({QStringLiteral("click"), QStringLiteral("1")}, &clicked);
    return moved && clicked;
}

// The first visible window that `xdotool search` finds with the given conditions, or an empty string.
inline QString findWindow(const QStringList &conditions, const QString &display = {})
{
    return xdotool(QStringList{QStringLiteral("search"), QStringLiteral("--onlyvisible")} + conditions, nullptr, display)
        .section(QLatin1Char('\n'), 0, 0);
}

// The window as findWindow() gives it, once it shows within the time; an empty string if it does not.
inline QString waitForWindow(const QStringList &conditions, int timeoutMs = 20000, const QString &display = {})
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString id = findWindow(conditions, display);
        if (!id.isEmpty())
            return id;
        QTest::qWait(100);
    }
    return {};
}

// Alt+F4 into the given window, or to whichever has the focus. The program may end on the key
// press; xdotool, finding the window gone, may stop before it lets the keys go, and a held
// Alt+F4 would end the next program that takes the focus.
inline void typeAltF4(const QString &window = {}, const QString &display = {})
{
    if (window.isEmpty())
        xdotool({QStringLiteral("key"), QStringLiteral("alt+F4")}, nullptr, display);
    else
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), window, QStringLiteral("alt+F4")}, nullptr, display);
    xdotool({QStringLiteral("keyup"), QStringLiteral("alt+F4")}, nullptr, display);
}

// Alt+F4 as a student types it into the window: with a window manager, the manager's close of
// the active window; without one, the program's own shortcut.
inline void pressAltF4(const QString &window, bool windowManager = false, const QString &display = {})
{
    xdotool({windowManager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), QStringLiteral("--sync"), window},
            nullptr, display);
    QTest::qWait(300);
    typeAltF4(windowManager ? QString() : window, display);
}

inline void activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace TestSupport

// A test program with the application object of the textbook, run from the folder that holds the
// sample content.
#define VELORIS_GUI_TEST_MAIN(TestClass)                                                           \
    int main(int argc, char *argv[])                                                              \
    {                                                                                             \
        Application::prepare();                                                                   \
        Application app(argc, argv);                                                              \
        QDir::setCurrent(QStringLiteral(VELORIS_SOURCE_DIR));                                     \
        TestClass test;                                                                           \
        return QTest::qExec(&test, argc, argv);                                                   \
    }

#include <QTimer>

namespace TestSupport {

// Runs `inspect` on the next modal window to come up, then closes that window through its title-bar
// close path. Returns whether a modal window came up within the time.
class ModalWatch
{
public:
    explicit ModalWatch(std::function<void(QWidget *)> inspect)
        : m_inspect(std::move(inspect))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || m_seen)
                return;
            m_seen = true;
            m_timer.stop();
            m_inspect(modal);
            modal->close();
        });
        m_timer.start();
    }

    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_inspect;
    QTimer m_timer;
    bool m_seen = false;
};

} // namespace TestSupport
