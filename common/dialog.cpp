#include "common/dialog.h"

#include "common/errorreport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace Veloris {

// Follows which of the program's windows (not the boxes and menus over them) holds the focus, so that a box or a modal window
// closing over a window, or a return from another application, is no new activation of it.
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

    // The main window or the dialog that the window is, or null for any other window.
    static QWidget *formOf(QWindow *window)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() == window && (qobject_cast<Dialog *>(top) || qobject_cast<QMainWindow *>(top)))
                return top;
        }
        return nullptr;
    }

    void onFocusWindow(QWindow *window)
    {
        if (!window) {
            // A window that hid took the focus with it: the program's focus is now with none of
            // its windows. Losing it to another application leaves the window shown.
            if (m_holder && !m_holder->isVisible() && !m_holderWasModal)
                m_holder = nullptr;
            return;
        }
        QWidget *form = formOf(window);
        if (!form || form == m_holder)
            return;
        // Box windows are destroyed as they close, so the window they return to is told by the
        // form that held the focus before them, which lives as long as the program.
        const bool returning = m_holder && m_holderWasModal && m_holderOpenedFrom == form;
        const QPointer<QWidget> before = m_holder;
        m_holder = form;
        m_holderWasModal = window->modality() != Qt::NonModal;
        if (m_holderWasModal)
            m_holderOpenedFrom = before;
        else
            m_holderOpenedFrom = nullptr;
        if (returning)
            return;
        if (auto *dialog = qobject_cast<Dialog *>(form)) {
            // From the event loop, so that a message box the handler shows does not open inside
            // the toolkit's own focus bookkeeping.
            QMetaObject::invokeMethod(
                dialog, [dialog] { ErrorReport::run([dialog] { dialog->FormActivate(); }); }, Qt::QueuedConnection);
        }
    }

    QPointer<QWidget> m_holder;
    bool m_holderWasModal = false;
    // The form that held the focus when the modal holder took it.
    QPointer<QWidget> m_holderOpenedFrom;
};

Dialog::Dialog()
{
    ActivationWatch::ensure();
    // Escape closes a window shown modally whatever holds the focus in it, a web view's page too,
    // which would keep the key for itself; the test window, not modal, takes no Escape at all.
    auto *escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    escape->setShortcutContext(Qt::WindowShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, this, [this] {
        if (windowModality() != Qt::NonModal)
            reject();
    });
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

} // namespace Veloris
