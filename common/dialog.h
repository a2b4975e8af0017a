#pragma once

#include <QDialog>
#include <QPointer>

namespace Veloris {

// A window of the program other than the main one, created once and then only shown and hidden. Every way of closing it runs
// FormClose once before it hides; FormActivate runs when it takes the focus from another of the program's windows or from none
// (not when a box over it closes, nor on return from another application); Enter presses only the focused button.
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
