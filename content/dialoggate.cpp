#include "content/dialoggate.h"

namespace Veloris {

DialogGate::Verdict DialogGate::ask(const QString &held, bool blocked, bool busy)
{
    noteHeld(held);
    if (leaving())
        return Verdict::Leaving;
    if (blocked)
        return Verdict::Blocked;
    if (busy)
        return Verdict::Busy;
    if (m_left <= 0)
        return Verdict::Spent;
    --m_left;
    return Verdict::Shown;
}

void DialogGate::studentChose(const QString &path, const QString &held)
{
    m_chosen = path;
    m_chosenAgain = path == held;
}

void DialogGate::noteHeld(const QString &held)
{
    if (leaving() && !awaits(held))
        renew();
}

void DialogGate::loadStarted()
{
    if (leaving() && m_chosenAgain)
        renew();
}

void DialogGate::renew()
{
    m_chosen.clear();
    m_chosenAgain = false;
    m_left = PerDocument;
}

} // namespace Veloris
