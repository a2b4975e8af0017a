#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWebEnginePage>

class QDialog;
class QWidget;

// The page of a view that shows the content. A page's script may open a few dialogs, but a run
// of them cannot trap the student: after a few in a row the page's further dialogs are passed
// over until it loads another document. The dialogs block only the script that opened them: the
// program's windows go on answering, and closing the main window ends the program.
class ContentPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentPage)

public:
    explicit ContentPage(QObject *parent);

    // The view is about to show another page. A dialog still open is closed, since the engine
    // would wait for it before leaving this page; the script that opened it runs on and may open
    // more, so the page's dialogs are passed over until the next page has loaded.
    void leave();

    // How many dialogs, each opened soon after the one before closed, a page may show.
    static constexpr int DialogsInARow = 3;

protected:
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;

private:
    bool admitDialog();
    void closeDialog();
    // Shows the box and waits until it is closed, by the student or because the page went away.
    void runDialog(QDialog *box);
    QWidget *dialogParent() const;

    int m_inARow = 0;
    bool m_leaving = false;
    QElapsedTimer m_sinceLastDialog;
    QPointer<QDialog> m_open;
};
