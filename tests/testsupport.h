#pragma once

// Helpers shared by the tests that drive real windows: the application object of the textbook, the
// web view, keys and clicks through the X server. The tests of the logic include logicsupport.h
// alone, and this one does not build in them.

#include "app/application.h"
#include "logicsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMargins>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>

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

inline QString pageName(QWebEngineView *view)
{
    return view->url().fileName();
}

// The main menu's shortcuts that open the reference windows modally, as data rows: the keys as
// xdotool names them, the window opened.
inline void addReferenceShortcutRows()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("opened");
    QTest::newRow("F1") << QStringLiteral("F1") << QStringLiteral("Form5");
    QTest::newRow("Ctrl+Z") << QStringLiteral("ctrl+z") << QStringLiteral("Form2");
    QTest::newRow("Ctrl+R") << QStringLiteral("ctrl+r") << QStringLiteral("Form4");
}

// Runs xdotool on the tests' X display, or on the given one, and returns what it printed on its
// output channel. `ok`, when given, tells whether it ended in time with exit code 0.
// A question that walks the window tree (a search, where the focus is, a window's name) ends with
// an X error and prints nothing, as if nothing matched, when a window it meets goes away meanwhile,
// as hidden drawing windows do while a page starts. Such a question is asked again; a command that
// acts is never repeated.
inline QString xdotool(const QStringList &args, bool *ok = nullptr, const QString &display = {})
{
    static const QStringList questions{QStringLiteral("search"), QStringLiteral("getwindowfocus"), QStringLiteral("getwindowname"),
                                       QStringLiteral("getwindowgeometry")};
    const bool question = !args.isEmpty() && questions.contains(args.first());
    for (int attempt = 1;; ++attempt) {
        QProcess tool;
        if (!display.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("DISPLAY"), display);
            tool.setProcessEnvironment(env);
        }
        tool.start(QStringLiteral("xdotool"), args);
        const bool ended = tool.waitForFinished(15000);
        const bool succeeded = ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        if (!succeeded && question && attempt < 10 && tool.readAllStandardError().contains("BadWindow"))
            continue;
        if (ok)
            *ok = succeeded;
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
}

// A key combination ("ctrl+t") typed through the X server into whichever window has the focus, as a
// student types it. Returns whether xdotool took it.
inline bool pressKey(const QString &keys)
{
    bool ok = false;
    xdotool({QStringLiteral("key"), keys}, &ok);
    return ok;
}

// Several combinations one after another.
inline bool pressKeys(const QStringList &keys)
{
    bool ok = false;
    xdotool(QStringList{QStringLiteral("key")} + keys, &ok);
    return ok;
}

// Text typed through the X server, a character at a time.
inline bool typeText(const QString &text)
{
    bool ok = false;
    xdotool({QStringLiteral("type"), text}, &ok);
    return ok;
}

// The window's client area on the screen, in screen pixels, as the X server has it: Qt may learn
// of the window manager's placement of a box late. (xdotool's getwindowgeometry adds the frame's
// extents to the place once more.)
inline QRect nativeClientArea(QWidget *window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    if (!xwininfo.waitForFinished(15000))
        return {};
    QRect area;
    for (const QString &line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (line.contains(QLatin1String("Absolute upper-left X:")))
            area.moveLeft(value);
        else if (line.contains(QLatin1String("Absolute upper-left Y:")))
            area.moveTop(value);
        else if (line.trimmed().startsWith(QLatin1String("Width:")))
            area.setWidth(value);
        else if (line.trimmed().startsWith(QLatin1String("Height:")))
            area.setHeight(value);
    }
    return area;
}

// The widths of the frame the window manager has put around the window, in screen pixels; null
// while it has put none.
inline QMargins frameExtents(QWidget *window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()), QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!xprop.waitForFinished(15000))
        return {};
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList values = QString::fromUtf8(xprop.readAllStandardOutput()).section(QLatin1Char('='), 1).split(QLatin1Char(','));
    if (values.size() != 4)
        return {};
    return QMargins(values[0].trimmed().toInt(), values[2].trimmed().toInt(), values[1].trimmed().toInt(), values[3].trimmed().toInt());
}

// Moves the pointer through the X server to a point of the screen in its own pixels. xdotool
// ends its connection with a round trip, so the pointer is there once it has ended. (Its --sync
// would wait for ever where the pointer already stands on the point.)
inline bool movePointer(QPointF native)
{
    bool moved = false;
    xdotool({QStringLiteral("mousemove"), QString::number(qRound(native.x())), QString::number(qRound(native.y()))}, &moved);
    return moved;
}

// A left click through the X server at a point of the widget (its centre by default), in screen
// pixels at any scale. The pointer is on the point before the button goes down, and rests there
// `pauseMs` first. Returns whether xdotool did both.
inline bool click(QWidget *widget, QPoint at = {-1, -1}, int pauseMs = 0)
{
    const QPoint local = at.x() < 0 ? widget->rect().center() : at;
    QWidget *window = widget->window();
    const QPointF inWindow = QPointF(widget->mapTo(window, local)) * widget->devicePixelRatioF();
    const bool moved = movePointer(QPointF(nativeClientArea(window).topLeft()) + inWindow);
    if (pauseMs > 0)
        QTest::qWait(pauseMs);
    bool clicked = false;
    xdotool({QStringLiteral("click"), QStringLiteral("1")}, &clicked);
    return moved && clicked;
}

// Clicks through the X server along a path of menus, as a student does: the first action in the
// menu bar, each next one in the menu the one before opened; the pointer rests on each before its
// click. Returns whether every click was made and every menu on the way opened.
inline bool clickMenuItem(QMenuBar *bar, const QList<QAction *> &path)
{
    QWidget *in = bar;
    for (QAction *action : path) {
        auto *menu = qobject_cast<QMenu *>(in);
        const QRect place = menu ? menu->actionGeometry(action) : bar->actionGeometry(action);
        if (place.isEmpty() || !click(in, place.center(), 100))
            return false;
        if (QMenu *opened = action->menu()) {
            if (!QTest::qWaitFor([opened] { return opened->isVisible(); }, 10000))
                return false;
            in = opened;
        }
    }
    return true;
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

// Alt+F4 as a student types it into the window once it holds the X server's focus: with a window
// manager, the manager's close of the active window; without one, the program's own shortcut.
// (The manager may mark a window active a moment before it hands it the focus.)
inline void pressAltF4(const QString &window, bool windowManager = false, const QString &display = {})
{
    xdotool({windowManager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}, nullptr,
            display);
    QElapsedTimer clock;
    clock.start();
    while (xdotool({QStringLiteral("getwindowfocus")}, nullptr, display).toULongLong() != window.toULongLong() && clock.elapsed() < 10000)
        QTest::qWait(20);
    typeAltF4(windowManager ? QString() : window, display);
}

// Waits until the program has handled every key and click sent through the X server so far: a
// Shift press, which no window acts on, reaches the focused window after them. Then what they
// queued runs too. Needs one of the program's windows to hold the focus.
inline bool waitForInputHandled(int timeoutMs = 10000)
{
    struct Barrier : QObject
    {
        bool seen = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Shift)
                seen = true;
            return false;
        }
    } barrier;
    qApp->installEventFilter(&barrier);
    const bool typed = pressKey(QStringLiteral("shift"));
    QElapsedTimer clock;
    clock.start();
    while (typed && !barrier.seen && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    qApp->removeEventFilter(&barrier);
    QCoreApplication::sendPostedEvents();
    return barrier.seen;
}

// Whether the X server sends the keyboard to the window: Qt may call a window active a moment
// before the server does, and keys typed in that moment go elsewhere.
inline bool holdsTheKeyboard(QWidget *window)
{
    return window->windowHandle() && xdotool({QStringLiteral("getwindowfocus")}) == QString::number(window->winId());
}

// Waits until the window is the program's active window and the X server's focus is on it.
inline bool waitForFocus(QWidget *window, int timeoutMs = 10000)
{
    return QTest::qWaitFor([window] { return window->isActiveWindow() && holdsTheKeyboard(window); }, timeoutMs);
}

// Whether the X server shows the window: Qt calls a window hidden as soon as it asks the server
// to take it away, and a click in the moment after still lands on it.
inline bool isMapped(WId window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    return xwininfo.waitForFinished(15000) && QString::fromUtf8(xwininfo.readAllStandardOutput()).contains(QLatin1String("IsViewable"));
}

inline void activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(waitForFocus(window));
}

} // namespace TestSupport

namespace TestSupport {

// The display with a window manager that the test command starts, as a student's desktop has one:
// windows get frames, and the focus goes where the manager hands it.
inline void useDesktop()
{
    const QByteArray display = qgetenv("VELORIS_WM_DISPLAY");
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
}

// The web engine starts its threads with the application object, and they read the environment: a
// variable added after that (the test library's own as it starts, a test's in its constructor)
// may move the environment away under them and crash one. So both come before the application.
template<typename TestClass>
int runGuiTest(int argc, char **argv)
{
    // The test library reads its own options; the application object is given the engine's too.
    int appArgc = argc;
    char **appArgv = argv;
    Veloris::Application::prepare(appArgc, appArgv);
    qputenv("QT_QTESTLIB_RUNNING", "1");
    int failures = 0;
    {
        TestClass test;
        Veloris::Application app(appArgc, appArgv);
        QDir::setCurrent(QStringLiteral(VELORIS_SOURCE_DIR));
        failures = QTest::qExec(&test, argc, argv);
    }
    return failures;
}

} // namespace TestSupport

// A test program with the application object of the textbook, run from the folder that holds the
// sample content; VELORIS_DESKTOP_TEST_MAIN runs it on the display with a window manager.
#define VELORIS_DESKTOP_TEST_MAIN(TestClass)                                                                                               \
    int main(int argc, char *argv[])                                                                                                       \
    {                                                                                                                                      \
        TestSupport::useDesktop();                                                                                                         \
        return TestSupport::runGuiTest<TestClass>(argc, argv);                                                                             \
    }

#define VELORIS_GUI_TEST_MAIN(TestClass)                                                                                                   \
    int main(int argc, char *argv[])                                                                                                       \
    {                                                                                                                                      \
        return TestSupport::runGuiTest<TestClass>(argc, argv);                                                                             \
    }

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace TestSupport {

// How a student dismisses a box or a modal window.
enum class Dismiss { Button, Enter, Escape, CloseBox };

inline QString dismissName(Dismiss how)
{
    switch (how) {
    case Dismiss::Button:
        return QStringLiteral("its button");
    case Dismiss::Enter:
        return QStringLiteral("Enter");
    case Dismiss::Escape:
        return QStringLiteral("Escape");
    case Dismiss::CloseBox:
        return QStringLiteral("the close box");
    }
    return {};
}

// The button a student clicks to dismiss the window: the box's OK, or the window's "Ок".
inline QAbstractButton *dismissButton(QWidget *window)
{
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            return ok;
        return box->defaultButton();
    }
    if (auto *buttons = window->findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            return ok;
    }
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QStringLiteral("Ок"))
            return button;
    }
    return nullptr;
}

// A left click through the X server on the close box of the window's frame, once the window
// manager has framed it. Openbox's theme puts a square box at the right end of the title bar, its
// centre half the frame's top above the client area and as far left of its right edge: 10 pixels
// at scale 1, where the title bar is 20 pixels high; 16 on the desktop at 192 dpi, where openbox
// sizes the title bar to its doubled font.
inline bool clickCloseBox(QWidget *window)
{
    QElapsedTimer clock;
    clock.start();
    QMargins frame = frameExtents(window);
    while (frame.isNull() && clock.elapsed() < 10000) {
        QTest::qWait(20);
        frame = frameExtents(window);
    }
    const QRect client = nativeClientArea(window);
    const int offset = frame.top() / 2;
    const bool moved = movePointer(QPointF(client.left() + client.width() - offset, client.top() - offset));
    bool clicked = false;
    xdotool({QStringLiteral("click"), QStringLiteral("1")}, &clicked);
    return moved && clicked;
}

// What a box or window says: a box's text, a prompt's label, or else the window's name.
inline QString whatItSays(QWidget *window)
{
    if (auto *box = qobject_cast<QMessageBox *>(window))
        return box->text();
    if (auto *prompt = qobject_cast<QInputDialog *>(window))
        return prompt->labelText();
    return window->objectName();
}

// Answers the program's boxes and modal windows as a student does on a desktop with a window
// manager: each one, once it has come up and taken the focus, is looked at by `inspect` and then
// dismissed through the X server the chosen way. One at a time: the next is answered once the last
// has gone. Notes what each one said: a box's text, a prompt's label, or a window's name.
class StudentAnswers
{
public:
    explicit StudentAnswers(Dismiss how = Dismiss::Button, std::function<void(QWidget *)> inspect = {})
        : m_how(how)
        , m_inspect(std::move(inspect))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
        m_timer.start();
    }

    // A window already being answered elsewhere, left alone.
    void passOver(QWidget *window) { m_passedOver = window; }

    // How many have come up, and how many of those have gone again.
    int seen() const { return int(m_said.size()); }
    int answered() const { return m_answered; }
    QStringList said() const { return m_said; }

private:
    // A box of the program or a page, or a window shown modally; not the main or test window.
    static bool isAnswerable(QWidget *window)
    {
        auto *dialog = qobject_cast<QDialog *>(window);
        return dialog
            && (dialog->windowModality() != Qt::NonModal || qobject_cast<QMessageBox *>(dialog) || qobject_cast<QInputDialog *>(dialog));
    }

    void look()
    {
        if (m_inspecting)
            return;
        if (m_dismissing) {
            // Boxes are destroyed as they close, windows hidden; gone once the X server has taken
            // them off the screen.
            if ((m_open && m_open->isVisible()) || isMapped(m_openId)) {
                if (m_since.elapsed() < 10000)
                    return;
                // Closed behind the student's back, uncounted, so that the test fails rather
                // than wait inside the window's own event loop for ever.
                qWarning("%s did not close by %s", qPrintable(m_said.last()), qPrintable(dismissName(m_how)));
                m_dismissing = false;
                if (auto *dialog = qobject_cast<QDialog *>(m_open.data()))
                    dialog->reject();
                return;
            }
            m_dismissing = false;
            ++m_answered;
        }
        QWidget *active = QApplication::activeWindow();
        if (!active || active == m_passedOver || !active->isVisible() || !isAnswerable(active) || !active->windowHandle()
            || !active->windowHandle()->isExposed() || !holdsTheKeyboard(active))
            return;
        const QPointer<QWidget> window = active;
        m_said << whatItSays(window);
        if (m_inspect) {
            m_inspecting = true;
            m_inspect(window);
            m_inspecting = false;
        }
        if (!window || !window->isVisible()) {
            ++m_answered;
            return;
        }
        m_open = window;
        m_openId = window->winId();
        m_dismissing = true;
        m_since.start();
        dismiss(window);
    }

    void dismiss(QWidget *window)
    {
        switch (m_how) {
        case Dismiss::Button:
            if (QAbstractButton *button = dismissButton(window))
                click(button);
            else
                qWarning("no button to dismiss %s with", qPrintable(window->objectName()));
            break;
        case Dismiss::Enter:
            pressKey(QStringLiteral("Return"));
            break;
        case Dismiss::Escape:
            pressKey(QStringLiteral("Escape"));
            break;
        case Dismiss::CloseBox:
            clickCloseBox(window);
            break;
        }
    }

    Dismiss m_how;
    std::function<void(QWidget *)> m_inspect;
    QTimer m_timer;
    QStringList m_said;
    int m_answered = 0;
    bool m_inspecting = false;
    QPointer<QWidget> m_open; // dismissed, not yet gone
    WId m_openId = 0;
    QPointer<QWidget> m_passedOver;
    bool m_dismissing = false;
    QElapsedTimer m_since;
};

// Opens the window that `keys` open from `main`, runs `inside` on it once it has the keyboard, and
// closes it by its button; true once that has been done.
inline bool openAndClose(QWidget *main, const QString &keys, const std::function<void(QWidget *)> &inside)
{
    StudentAnswers student(Dismiss::Button, inside);
    activate(main);
    return pressKey(keys) && QTest::qWaitFor([&] { return student.answered() == 1; }, 30000);
}

} // namespace TestSupport
