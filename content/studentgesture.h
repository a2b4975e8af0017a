#pragma once

#include <QtGlobal>

namespace Veloris {

// Whether the student has just clicked in a page or pressed a key there: a link the student follows
// in the view opens a document of the student's choice. An address for the desktop (its browser,
// its mail program) needs more, the link the student clicked being its own (ContentPage).
class StudentGesture final
{
public:
    // How long after the gesture the page's navigation may come: the engine answers a click
    // through the page's own process, which a busy machine slows.
    static constexpr qint64 LastsMs = 2000;

    void noted(qint64 nowMs);
    // Whether a gesture came at most LastsMs before `nowMs`; it is used up either way.
    bool take(qint64 nowMs);

private:
    qint64 m_at = 0;
    bool m_fresh = false;
};

} // namespace Veloris
