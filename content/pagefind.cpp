#include "content/pagefind.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

namespace Veloris {

namespace {

constexpr int BarWidth = 320;
constexpr int Inset = 18; // clear of the page's scroll bar

QToolButton *barButton(QWidget *bar, const char *name, const QString &glyph, const QString &says)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(glyph);
    button->setAccessibleName(says);
    // The keyboard stays in the field: the keys do what the buttons do.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

} // namespace

PageFind::PageFind(QWebEngineView *view, QWidget *scope)
    : QObject(view)
    , m_view(view)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), scope);
    shortcut->setObjectName(QStringLiteral("FindShortcut"));
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &PageFind::open);
    // A bar open over the next page finds there what it found here.
    connect(view->page(), &QWebEnginePage::loadFinished, this, [this] {
        if (m_bar) {
            m_view->page()->findText(QString());
            search();
        }
    });
    connect(view->page(), &QWebEnginePage::findTextFinished, this, &PageFind::showResult);
    view->installEventFilter(this);
}

// Out of sight the view lies left of its window (the splash screen) or has no width.
bool PageFind::inSight() const
{
    const QWidget *parent = m_view->parentWidget();
    return m_view->isVisible() && parent && m_view->geometry().intersects(parent->rect()) && m_view->width() > 0;
}

void PageFind::open()
{
    if (m_bar) {
        m_field->setFocus(Qt::ShortcutFocusReason);
        m_field->selectAll();
        return;
    }
    if (!inSight())
        return;
    m_focusBefore = QApplication::focusWidget();

    // Beside the view, not inside it: the engine's own widgets and what it counts as the student's
    // gestures in a page stay as they are.
    auto *frame = new QFrame(m_view->parentWidget());
    m_bar = frame;
    frame->setObjectName(QStringLiteral("FindBar"));
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    frame->setAutoFillBackground(true);
    m_bar->setAccessibleName(QStringLiteral("Поиск на странице"));
    m_field = new QLineEdit(m_bar);
    m_field->setObjectName(QStringLiteral("FindField"));
    m_field->setPlaceholderText(QStringLiteral("Найти на странице"));
    m_field->setAccessibleName(QStringLiteral("Найти на странице"));
    m_field->setClearButtonEnabled(false);
    m_count = new QLabel(m_bar);
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("Нет совпадений")));
    m_count->setAlignment(Qt::AlignCenter);
    QToolButton *previous = barButton(m_bar, "FindPrevious", QStringLiteral("▲"), QStringLiteral("Предыдущее совпадение"));
    QToolButton *next = barButton(m_bar, "FindNext", QStringLiteral("▼"), QStringLiteral("Следующее совпадение"));
    QToolButton *done = barButton(m_bar, "FindClose", QStringLiteral("✕"), QStringLiteral("Закрыть поиск на странице"));
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 3, 4, 3);
    row->setSpacing(3);
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(done);

    connect(m_field, &QLineEdit::textChanged, this, &PageFind::search);
    connect(previous, &QToolButton::clicked, this, [this] { step(true); });
    connect(next, &QToolButton::clicked, this, [this] { step(false); });
    connect(done, &QToolButton::clicked, this, &PageFind::close);
    // F3 and Escape anywhere in the window, Enter in the field: before the window's own keys.
    qApp->installEventFilter(this);

    place();
    m_bar->show();
    m_bar->raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    emit opened(m_bar);
}

void PageFind::close()
{
    if (!m_bar)
        return;
    qApp->removeEventFilter(this);
    m_view->page()->findText(QString());
    if (m_focusBefore && m_focusBefore->isVisible() && !m_bar->isAncestorOf(m_focusBefore))
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    else
        m_view->setFocus(Qt::OtherFocusReason);
    m_bar->hide();
    m_bar->deleteLater();
    m_bar = nullptr;
    m_field = nullptr;
    m_count = nullptr;
}

void PageFind::place()
{
    const QRect view = m_view->geometry();
    const int width = qMin(BarWidth, view.width());
    const int height = m_bar->sizeHint().height();
    const int left = qMax(view.left(), view.right() + 1 - Inset - width);
    // The guide's view starts above its window's client area.
    const int top = qMax(view.top(), 0) + 2;
    m_bar->setGeometry(left, top, width, height);
}

void PageFind::search()
{
    const QString text = m_field->text();
    if (text.isEmpty()) {
        m_view->page()->findText(QString());
        m_count->clear();
        return;
    }
    m_view->page()->findText(text);
}

void PageFind::step(bool backward)
{
    if (!m_bar || m_field->text().isEmpty())
        return;
    m_view->page()->findText(m_field->text(), backward ? QWebEnginePage::FindBackward : QWebEnginePage::FindFlags());
}

void PageFind::showResult(const QWebEngineFindTextResult &result)
{
    if (!m_bar || m_field->text().isEmpty())
        return;
    if (result.numberOfMatches() == 0)
        say(QStringLiteral("Нет совпадений"));
    else
        say(QStringLiteral("%1 из %2").arg(result.activeMatch()).arg(result.numberOfMatches()));
}

// A screen reader hears the count as the field's description changes and the label's name does.
void PageFind::say(const QString &text)
{
    if (m_count->text() == text)
        return;
    m_count->setText(text);
    m_field->setAccessibleDescription(text);
    if (QAccessible::isActive()) {
        QAccessibleEvent described(m_field, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&described);
        QAccessibleEvent named(m_count, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
}

// The receiver may be the engine's own widget, from a library built without run-time type
// information, which the undefined-behaviour sanitizer's check of a cast (vptr) would take for an
// object of no type.
__attribute__((no_sanitize("vptr"))) bool PageFind::takesKey(QObject *receiver, const QKeyCombination &key) const
{
    if (!receiver->isWidgetType() || static_cast<QWidget *>(receiver)->window() != m_view->window())
        return false;
    const Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool shifted = modifiers == Qt::ShiftModifier;
    switch (key.key()) {
    case Qt::Key_Escape:
        return plain;
    case Qt::Key_F3:
        return plain || shifted;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return receiver == m_field && (plain || shifted);
    default:
        return false;
    }
}

bool PageFind::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == m_view && m_bar)
            place();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        if (!m_bar)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (!takesKey(watched, key->keyCombination()))
            return false;
        // Taken from the shortcuts (the window's Escape), the key comes back as a key press.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Escape)
            close();
        else
            step(key->modifiers() & Qt::ShiftModifier);
        return true;
    }
    default:
        return false;
    }
}

} // namespace Veloris
