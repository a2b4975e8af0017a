#pragma once

// Helpers shared by the tests that drive real windows.

#include "app/application.h"

#include <QDir>
#include <QElapsedTimer>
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
