// The program's start as main() runs it, observed from inside: prints
//   page <ms>
// when page "1" has loaded in the main window's view, in milliseconds since the driving script
// started the process (see benchclock.h), as bench_floor prints its own. With --exit it ends then;
// otherwise it stays open like the program. Run from the folder that holds htdoc, under a display
// and a sound server.

#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"
#include "bench/benchclock.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>

using namespace Veloris;

int main(int argc, char *argv[])
{
    // As main() does, with one connection more.
    Application::prepare(argc, argv);
    Application app(argc, argv);
    WindowSet::create();
    const bool exitWhenLoaded = QCoreApplication::arguments().contains(QStringLiteral("--exit"));
    bool loaded = false;
    QObject::connect(Form1->WebBrowser1, &QWebEngineView::loadFinished, &app, [&] {
        if (loaded)
            return;
        loaded = true;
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
