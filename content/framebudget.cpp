#include "content/framebudget.h"

bool FrameBudget::mayDraw(qint64 nowNs, qint64 cpuNs) const
{
    const qint64 passed = nowNs - m_lastStart;
    return passed >= MaxIntervalNs || (passed >= MinIntervalNs && double(cpuNs - m_lastCpu) <= CoresForFrames * double(passed));
}

void FrameBudget::began(qint64 nowNs, qint64 cpuNs)
{
    m_lastStart = nowNs;
    m_lastCpu = cpuNs;
}
