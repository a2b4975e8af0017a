#include "content/framepacer.h"

#include <QChildEvent>
#include <QWebEngineView>

#include <ctime>

namespace Veloris {

namespace {

qint64 processCpuNs()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return qint64(cpu.tv_sec) * 1'000'000'000 + cpu.tv_nsec;
}

} // namespace

FramePacer::FramePacer(QWebEngineView *view)
    : QObject(view)
    , m_view(view)
{
    m_clock.start();
    view->installEventFilter(this);
    for (QObject *child : view->children())
        watch(child);
}

void FramePacer::watch(QObject *child)
{
    // The page's widget is a Qt Quick widget, which draws from its own timer.
    if (child->isWidgetType() && child->inherits("QQuickWidget"))
        child->installEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::ChildAdded)
            watch(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    if (event->type() != QEvent::Timer)
        return false;
    const qint64 now = m_clock.nsecsElapsed();
    const qint64 cpu = processCpuNs();
    if (!m_budget.mayDraw(now, cpu))
        return true;
    m_budget.began(now, cpu);
    return false;
}

} // namespace Veloris
