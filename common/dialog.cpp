#include "common/dialog.h"

#include "common/errorreport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QPointer>
#include <QWindow>

// Follows which of the program's windows holds the focus. A window "activates" when it takes the
// focus from a different window that was not shown modally over it; losing the focus to another
// application leaves no trace, so coming back is no activation.
class ActivationWatch final : public QObject
{
public:
    static void ensure()
    {
        static ActivationWatch *watch = nullptr;
        if (!watch)
            watch = new ActivationWatch(qApp);
    }

private:
    explicit ActivationWatch(QObject *parent)
        : QObject(parent)
    {
        connect(qApp, &QGuiApplication::focusWindowChanged, this, &ActivationWatch::onFocusWindow);
    }

    void onFocusWindow(QWindow *window)
    {
        if (!window) {
            // A window that hid took the focus with it: the program's focus is now with none of
            // its windows. Losing it to another application leaves the window shown.
            if (m_last && !m_last->isVisible() && !m_lastWasModal)
                m_last = nullptr;
            return;
        }
        const bool fromOther = window != m_last && !(m_last && m_lastWasModal);
        m_last = window;
        m_lastWasModal = window->modality() != Qt::NonModal;
        if (!fromOther)
            return;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<Dialog *>(top);
            if (dialog && dialog->windowHandle() == window) {
                // From the event loop, so that a message box the handler shows does not open
                // inside the toolkit's own focus bookkeeping.
                QMetaObject::invokeMethod(
                    dialog, [dialog] { ErrorReport::run([dialog] { dialog->FormActivate(); }); },
                    Qt::QueuedConnection);
                return;
            }
        }
    }

    QPointer<QWindow> m_last;
    bool m_lastWasModal = false;
};

Dialog::Dialog()
{
    ActivationWatch::ensure();
}

Dialog::~Dialog() = default;

void Dialog::done(int result)
{
    // Accept, reject (Escape), the close box and the window manager's close all end here.
    if (isVisible())
        ErrorReport::run([this] { FormClose(); });
    const bool modal = windowModality() != Qt::NonModal;
    QDialog::done(result);
    // As the desktop does where it has no window manager to do it.
    if (modal && m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->activateWindow();
}

void Dialog::showEvent(QShowEvent *event)
{
    // A dialog otherwise makes its first auto-default button the default as it shows, and Enter
    // on any control would press it.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    QDialog::showEvent(event);
    m_focusBefore = QApplication::activeWindow();
    // A window the program opens takes the focus, also on a desktop without a window manager.
    activateWindow();
}

void Dialog::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        if (auto *button = qobject_cast<QPushButton *>(focusWidget())) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}
