#pragma once

#include "content/framebudget.h"

#include <QElapsedTimer>
#include <QObject>

class QWebEngineView;

namespace Veloris {

// Keeps the drawing of a view's frames within a FrameBudget by passing over the ticks of the page widget's drawing timer
// (a new widget for each renderer) that come too soon: that timer goes on ticking until a drawing has run.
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
