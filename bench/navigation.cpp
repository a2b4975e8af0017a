// Measures, in the real window set: how long creating the six windows takes, how long after the
// main window shows its first page is loaded, and how long selecting an entry takes to show its
// page. Prints figures; asserts nothing. Run from the folder that holds htdoc, under a display.

#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"
#include "content/toctree.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

namespace {

// Waits for the view's next finished load; returns the milliseconds taken, or -1 on time-out.
qint64 waitForLoad(QWebEngineView *view, const QElapsedTimer &clock)
{
    QEventLoop loop;
    qint64 finishedAt = -1;
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&] {
        finishedAt = clock.elapsed();
        loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return finishedAt;
}

} // namespace

int main(int argc, char *argv[])
{
    Application::prepare();
    Application app(argc, argv);

    QElapsedTimer clock;
    clock.start();
    WindowSet::create();
    const qint64 created = clock.elapsed();
    Form1->show();
    clock.restart();
    const qint64 firstPage = waitForLoad(Form1->WebBrowser1, clock);
    std::printf("window set created in %lld ms; page 1 loaded %lld ms after the main window showed\n",
                static_cast<long long>(created), static_cast<long long>(firstPage));

    QList<qint64> times;
    for (int entry = 1; entry < 60; entry += 2) {
        clock.restart();
        Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(entry));
        times.append(waitForLoad(Form1->WebBrowser1, clock));
    }
    std::sort(times.begin(), times.end());
    std::printf("selecting an entry until its page is loaded, %lld selections: median %lld ms, max %lld ms\n",
                static_cast<long long>(times.size()), static_cast<long long>(times.at(times.size() / 2)),
                static_cast<long long>(times.last()));
    WindowSet::destroy();
    return 0;
}
