#include "content/studentgesture.h"

namespace Veloris {

void StudentGesture::noted(qint64 nowMs)
{
    m_at = nowMs;
    m_fresh = true;
}

bool StudentGesture::take(qint64 nowMs)
{
    const bool fresh = m_fresh && nowMs - m_at <= LastsMs;
    m_fresh = false;
    return fresh;
}

} // namespace Veloris
