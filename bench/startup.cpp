// The program's start as main() runs it, observed from inside: prints
//   page <ms>
// when page "1" has loaded in the main window's view, in milliseconds since the driving script
// started the process (see benchclock.h), as bench_floor prints its own. With --exit it ends then;
// otherwise it stays open like the program. With --marks it prints to the error output where the
// time went before that: the application object made, the main window first shown and drawn, the
// window set made, the first page's load started, the page loaded. Run from the folder that holds
// htdoc, under a display and a sound server.

#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"
#include "bench/benchclock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <cstring>

using namespace Veloris;

namespace {

bool printMarks = false;

void mark(const char *what)
{
    if (printMarks)
        std::fprintf(stderr, "mark %-16s %7.1f\n", what, BenchClock::msSinceStart());
}

// The main window's first show and first drawing, wherever in the start they come.
class FirstShowAndPaint final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == Form1 && Form1) {
            if (event->type() == QEvent::Show && !m_shown) {
                m_shown = true;
                mark("window shown");
            } else if (event->type() == QEvent::Paint && !m_painted) {
                m_painted = true;
                mark("window painted");
            }
        }
        return false;
    }

private:
    bool m_shown = false;
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        printMarks = printMarks || std::strcmp(argv[i], "--marks") == 0;
    mark("main");
    // As main() does, with one connection more.
    Application::prepare(argc, argv);
    Application app(argc, argv);
    mark("application");
    FirstShowAndPaint watch;
    app.installEventFilter(&watch);
    WindowSet::create();
    mark("window set");
    const bool exitWhenLoaded = QCoreApplication::arguments().contains(QStringLiteral("--exit"));
    bool loaded = false;
    QObject::connect(
        Form1->WebBrowser1, &QWebEngineView::loadStarted, &app, [] { mark("load started"); }, Qt::SingleShotConnection);
    QObject::connect(Form1->WebBrowser1, &QWebEngineView::loadFinished, &app, [&] {
        if (loaded)
            return;
        loaded = true;
        mark("page loaded");
        std::printf("page %.1f\n", BenchClock::msSinceStart());
        std::fflush(stdout);
        if (exitWhenLoaded)
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
    });
    Form1->show();
    const int exitCode = Application::exec();
    WindowSet::destroy();
    return exitCode;
}
