#include "content/framebudget.h"

#include <algorithm>

namespace Veloris {

bool FrameBudget::mayDraw(qint64 nowNs, qint64 cpuNs)
{
    const qint64 passed = nowNs - m_lastStart;
    // What the first part of the interval cost, the frame's own cost with it, sets how long the
    // interval may last.
    if (!m_measured && passed >= MaxIntervalNs) {
        m_measured = true;
        m_latest = std::clamp(qint64(double(cpuNs - m_lastCpu) / CoresForFrames * double(MaxIntervalNs) / double(passed)), MaxIntervalNs,
                              LongestIntervalNs);
    }
    return passed >= m_latest || (passed >= MinIntervalNs && double(cpuNs - m_lastCpu) <= CoresForFrames * double(passed));
}

void FrameBudget::began(qint64 nowNs, qint64 cpuNs)
{
    m_lastStart = nowNs;
    m_lastCpu = cpuNs;
    m_latest = MaxIntervalNs;
    m_measured = false;
}

} // namespace Veloris
