#pragma once

#include "content/framebudget.h"

#include <QElapsedTimer>
#include <QObject>

class QWebEngineView;

namespace Veloris {

// Keeps the drawing of a view's frames within a FrameBudget. The view draws each frame the engine
// hands over from a short timer of the widget it shows the page in (a new one for each renderer);
// a tick that comes before the budget allows is passed over, and the widget's timer, which goes on
// ticking until a drawing has run, brings it again a few milliseconds later.
class FramePacer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FramePacer)

public:
    explicit FramePacer(QWebEngineView *view);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QObject *child);

    QWebEngineView *m_view;
    FrameBudget m_budget;
    QElapsedTimer m_clock;
};

} // namespace Veloris
