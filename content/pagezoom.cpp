#include "content/pagezoom.h"

#include <QApplication>
#include <QShortcut>
#include <QWebEngineView>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace Veloris {

namespace {

// The steps a browser's zoom takes, so that three presses bring back what three presses took.
constexpr std::array<qreal, 13> Steps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

void addShortcut(QWidget *scope, const QList<QKeySequence> &keys, void (*act)())
{
    auto *shortcut = new QShortcut(scope);
    shortcut->setObjectName(QStringLiteral("ZoomShortcut"));
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, scope, act);
}

} // namespace

PageZoom::PageZoom()
    : QObject(qApp)
{
    // The wheel turns over the view's own drawing widget, which the engine replaces with each
    // renderer; the application sees them all.
    qApp->installEventFilter(this);
}

PageZoom *PageZoom::instance()
{
    static PageZoom *zoom = nullptr;
    if (!zoom)
        zoom = new PageZoom;
    return zoom;
}

void PageZoom::install(QWebEngineView *view, QWidget *scope)
{
    instance()->follow(view);
    addKeys(scope);
}

void PageZoom::addKeys(QWidget *scope)
{
    // Ctrl+= is Ctrl+Plus where the plus needs Shift; the keypad's keys count too.
    addShortcut(scope,
                {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                 QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
                &PageZoom::zoomIn);
    addShortcut(
        scope,
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus))},
        &PageZoom::zoomOut);
    addShortcut(scope,
                {QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_0))},
                [] { setFactor(1.0); });
}

void PageZoom::follow(QWebEngineView *view)
{
    // The view keeps its zoom from page to page, the engine's error pages included.
    m_views.append(view);
    apply(view);
}

void PageZoom::apply(QWebEngineView *view) const
{
    if (!qFuzzyCompare(view->zoomFactor(), m_factor))
        view->setZoomFactor(m_factor);
}

qreal PageZoom::factor()
{
    return instance()->m_factor;
}

void PageZoom::setFactor(qreal factor)
{
    PageZoom *zoom = instance();
    zoom->m_factor = std::clamp(factor, Smallest, Largest);
    zoom->m_views.removeAll(nullptr);
    for (const QPointer<QWebEngineView> &view : std::as_const(zoom->m_views))
        zoom->apply(view);
}

void PageZoom::zoomIn()
{
    const qreal now = factor();
    const auto next = std::find_if(Steps.begin(), Steps.end(), [now](qreal step) { return step > now + 0.001; });
    setFactor(next == Steps.end() ? Largest : *next);
}

void PageZoom::zoomOut()
{
    const qreal now = factor();
    const auto next = std::find_if(Steps.rbegin(), Steps.rend(), [now](qreal step) { return step < now - 0.001; });
    setFactor(next == Steps.rend() ? Smallest : *next);
}

// The engine's widgets come from a library built without run-time type information, and the
// undefined-behaviour sanitizer's check of a cast's object type (vptr) takes them for objects of no
// type at all.
__attribute__((no_sanitize("vptr"))) bool PageZoom::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (!(wheel->modifiers() & Qt::ControlModifier))
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const bool overView = std::any_of(m_views.cbegin(), m_views.cend(), [widget](const QPointer<QWebEngineView> &view) {
        return view && (view == widget || view->isAncestorOf(widget));
    });
    if (!overView)
        return false;
    m_wheelRest += wheel->angleDelta().y();
    while (m_wheelRest >= QWheelEvent::DefaultDeltasPerStep) {
        m_wheelRest -= QWheelEvent::DefaultDeltasPerStep;
        zoomIn();
    }
    while (m_wheelRest <= -QWheelEvent::DefaultDeltasPerStep) {
        m_wheelRest += QWheelEvent::DefaultDeltasPerStep;
        zoomOut();
    }
    // The page does not scroll, nor zoom by itself.
    return true;
}

} // namespace Veloris
