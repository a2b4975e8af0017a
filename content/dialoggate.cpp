#include "content/dialoggate.h"

DialogGate::Verdict DialogGate::ask(bool blocked, bool busy)
{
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

void DialogGate::studentChose(const QString &path, const QString &shown)
{
    m_chosen = path;
    m_chosenAgain = path == shown;
}

void DialogGate::arrived(const QString &path)
{
    if (leaving() && path == m_chosen)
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
