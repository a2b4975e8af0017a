#pragma once

#include <QDialog>
#include <QPointer>

namespace Veloris {

// A window of the program other than the main one: created once at start-up, then only shown and
// hidden.
// - Every way of closing it (its own button, the close box, the window manager's close, and
//   Escape while it is shown modally) runs FormClose once, before the window hides.
// - FormActivate runs when the window takes the focus from another window of the program, or
//   from none; not when a message box or modal window shown over it closes, and not on return
//   from another application.
// - No button is the window's default: Enter presses a button only while it holds the focus.
class Dialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Dialog)

public:
    Dialog();
    ~Dialog() override;

protected:
    virtual void FormActivate() {}
    virtual void FormClose() {}

    void done(int result) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class ActivationWatch;

    // The window that had the focus when this one opened modally; it gets the focus back.
    QPointer<QWidget> m_focusBefore;
};

} // namespace Veloris
