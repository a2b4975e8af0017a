#pragma once

// What the benchmarks of the window set wait on, in an event loop of their own so that the program
// runs meanwhile, and how they sum up their times.

#include <QEventLoop>
#include <QList>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>

namespace BenchLoop {

// Waits for the view's next finished load; false on time-out.
inline bool waitForLoad(QWebEngineView *view, int timeoutMs)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return finished;
}

inline void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace BenchLoop
