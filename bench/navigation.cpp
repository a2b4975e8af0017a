// Measures page changes in the real window set, built as main() builds it:
// - selecting an entry until its page has loaded, for entries 1, 3, …, 59 (pages 2 … 60), each
//   50 ms after the page before has loaded, as bench_floor --navigate changes pages:
//     navigation median <ms> max <ms> count <n>
// - holding the Down key through all 168 entries of the expanded tree, one key press every 33 ms
//   (the X server's auto-repeat rate): the longest time one key press took to handle (the tree's
//   own work, TreeView1Change and the view's load call), and the longest stall of the event loop
//   seen by a 5 ms timer, from the first press until the last page has loaded:
//     hold handler median <ms> max <ms> stall <ms> ended on <page>
// Prints figures; asserts nothing. Run from the folder that holds htdoc, under a display.

#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"
#include "bench/benchloop.h"
#include "content/toctree.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>

using namespace Veloris;

using BenchLoop::median;
using BenchLoop::pause;

namespace {

constexpr int LoadTimeoutMs = 20000;

bool waitForLoad(QWebEngineView *view)
{
    return BenchLoop::waitForLoad(view, LoadTimeoutMs);
}

} // namespace

int main(int argc, char *argv[])
{
    Application::prepare(argc, argv);
    Application app(argc, argv);
    WindowSet::create();
    Form1->show();
    if (!waitForLoad(Form1->WebBrowser1))
        qFatal("page 1 did not load");
    TocTree *tree = Form1->TreeView1;

    QList<double> times;
    QElapsedTimer clock;
    for (int entry = 1; entry < 60; entry += 2) {
        pause(50);
        clock.start();
        tree->setCurrentItem(tree->itemAtIndex(entry));
        if (!waitForLoad(Form1->WebBrowser1))
            qFatal("entry %d did not load", entry);
        times.append(clock.nsecsElapsed() / 1e6);
    }
    std::printf("navigation median %.1f max %.1f count %lld\n", median(times), *std::max_element(times.cbegin(), times.cend()),
                static_cast<long long>(times.size()));
    std::fflush(stdout);

    // Into the reading layout, all groups open, the title entry current.
    Form1->Button1->click();
    tree->expandAll();
    tree->setFocus();
    tree->setCurrentItem(tree->itemAtIndex(0));
    waitForLoad(Form1->WebBrowser1);
    pause(200);

    QElapsedTimer sinceTick;
    double stall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall = std::max(stall, sinceTick.nsecsElapsed() / 1e6 - 5);
        sinceTick.start();
    });
    QList<double> handlers;
    sinceTick.start();
    ticker.start();
    for (int entry = 1; entry < 168; ++entry) {
        clock.start();
        QTest::keyPress(tree, Qt::Key_Down);
        handlers.append(clock.nsecsElapsed() / 1e6);
        pause(33);
    }
    QTest::keyRelease(tree, Qt::Key_Down);
    // The last page, unless it has loaded already.
    if (!Form1->WebBrowser1->url().path().endsWith(QStringLiteral("/177")) || Form1->WebBrowser1->page()->isLoading())
        waitForLoad(Form1->WebBrowser1);
    ticker.stop();
    std::printf("hold handler median %.2f max %.2f stall %.1f ended on %s entry %d\n", median(handlers),
                *std::max_element(handlers.cbegin(), handlers.cend()), stall, qPrintable(Form1->WebBrowser1->url().fileName()),
                tree->absoluteIndex(tree->currentItem()));
    WindowSet::destroy();
    return 0;
}
