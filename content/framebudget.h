#pragma once

#include <QtGlobal>

namespace Veloris {

// How often a view's picture may be drawn: a page that animates without pause would otherwise take a software-rendered
// two-core machine whole, each frame being composed again in the program's own process, and keep the student's clicks waiting.
// Frames keep within `CoresForFrames` of the process's processor time, and one is drawn at the latest `MaxIntervalNs` after
// the last (up to `LongestIntervalNs` after a frame that cost more), since work elsewhere in the program counts too.
class FrameBudget final
{
public:
    static constexpr double CoresForFrames = 0.5;
    static constexpr qint64 MinIntervalNs = 16'000'000;
    static constexpr qint64 MaxIntervalNs = 500'000'000;
    static constexpr qint64 LongestIntervalNs = 2'000'000'000;

    // Whether a frame may begin now: `nowNs` on a monotonic clock, `cpuNs` the process's processor
    // time so far. Asked often between two frames (each tick of the view's timer).
    bool mayDraw(qint64 nowNs, qint64 cpuNs);
    // A frame began at these times.
    void began(qint64 nowNs, qint64 cpuNs);

private:
    qint64 m_lastStart = -MinIntervalNs;
    qint64 m_lastCpu = 0;
    qint64 m_latest = MaxIntervalNs; // the latest the next frame comes
    bool m_measured = false;         // m_latest is set for this interval
};

} // namespace Veloris
