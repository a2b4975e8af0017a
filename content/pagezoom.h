#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWebEngineView;
class QWidget;

namespace Veloris {

// The size of the pages' text, one for every view and every page until the program ends (nothing is
// stored): Ctrl+Plus (or Ctrl+=), Ctrl+Minus and Ctrl+0 where the keyboard is in a view's scope, and
// Ctrl with the mouse wheel over a view, in steps from 50 % to 300 %.
class PageZoom final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageZoom)

public:
    static constexpr qreal Smallest = 0.5;
    static constexpr qreal Largest = 3.0;

    // The view follows the program's zoom from now on; the zoom keys act while the keyboard is in
    // `scope` or a control inside it.
    static void install(QWebEngineView *view, QWidget *scope);
    // The zoom keys act in `scope` too (a control that lies over a view but outside its scope).
    static void addKeys(QWidget *scope);

    static qreal factor();
    // Sets the program's zoom, held between the smallest and the largest, for every view.
    static void setFactor(qreal factor);
    static void zoomIn();
    static void zoomOut();

private:
    PageZoom();
    static PageZoom *instance();

    bool eventFilter(QObject *watched, QEvent *event) override;
    void follow(QWebEngineView *view);
    void apply(QWebEngineView *view) const;

    qreal m_factor = 1.0;
    QList<QPointer<QWebEngineView>> m_views;
    int m_wheelRest = 0; // what the wheel turned since its last whole step, as a touch pad turns it
};

} // namespace Veloris
