#pragma once

#include <QtGlobal>

namespace Veloris {

// How often a view's picture may be drawn. A page that animates without pause has the engine hand
// over a frame as soon as the last one is drawn, and each frame costs the program's own process
// far more than the drawing on its own thread shows: the engine composes the frame on a thread of
// its own, the program's thread uploads it, the window is composed again. With a software renderer
// and two cores that takes the machine whole, and the student's clicks, a page change and the close
// box wait behind the frames. A frame is drawn only while the process's processor time since the
// last frame began stays within `CoresForFrames` of the time that has passed, and never sooner than
// the screen's rate allows: the frames then take at most that share of the machine, whatever the
// page does, and a page that asks little still animates at full rate. The processor time counts
// every thread of the process, so a frame is drawn at the latest `MaxIntervalNs` after the last:
// work elsewhere in the program never leaves the view unpainted. Where the process took more than
// its share in the first `MaxIntervalNs` after a frame began (a frame of thousands of blurred boxes,
// composed in the program's own process, costs that much), that latest time moves out to what keeps
// the share, up to `LongestIntervalNs`.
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
