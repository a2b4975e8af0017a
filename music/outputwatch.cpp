#include "music/outputwatch.h"

void OutputWatch::begin()
{
    m_last = -1;
    m_stillLooks = 0;
    m_patience = firstPatience;
}

bool OutputWatch::stalled(qint64 position)
{
    if (position != m_last) {
        if (m_last >= 0)
            m_patience = firstPatience; // it moved: the output works
        m_last = position;
        m_stillLooks = 0;
        return false;
    }
    if (++m_stillLooks < m_patience)
        return false;
    m_last = -1;
    m_stillLooks = 0;
    m_patience = qMin(m_patience * 2, lastPatience);
    return true;
}
