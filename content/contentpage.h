#pragma once

#include "content/dialoggate.h"
#include "content/studentgesture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

class QDialog;
class QWebEngineNewWindowRequest;
class QWebEngineView;

// The page of a view that shows the content. What a page may do stops at the textbook's edge and
// at the student's choice:
// - it navigates only to the content and to inline documents, and not by itself while a document
//   the student chose is coming in; a web or mail address goes to the desktop's browser or mail
//   program, and only on a click (or key) of the student's in the page;
// - it may show a few boxes (DialogGate), which leave the program's windows answering; the
//   student's choice of another page, another window in front, or the view going out of sight ends
//   a box at once, and a page's unload handler never keeps the student on it;
// - file pickers, permissions and protocol handlers are refused without asking;
// - when the process that showed it ends (out of memory, a crash) the view says so, and the next
//   page loads as usual.
class ContentPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentPage)

public:
    explicit ContentPage(QWebEngineView *view);

    // The student chose the document at `url` for this view. A box open anywhere in the program goes
    // at once: it holds the engine, and with it every view's loads. This page shows no more boxes
    // until the chosen document has come. Should a navigation of the page being left end the
    // student's before it has come, the choice is taken up once more.
    void leave(const QUrl &url);

    static constexpr int DialogsPerDocument = DialogGate::PerDocument;

    void triggerAction(WebAction action, bool checked = false) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue,
                          QString *result) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;

private:
    QString heldPath() const;
    bool admitDialog(const char *kind);
    // Shows the box and waits until it is closed: by the student, or because the box had to go.
    void runDialog(QDialog *box);
    bool takeGesture();
    void refuseWindow(QWebEngineNewWindowRequest &request);
    void showEnded(RenderProcessTerminationStatus status, int exitCode);
    void takeUpLostChoice();

    QWebEngineView *m_view;
    DialogGate m_gate;
    StudentGesture m_gesture;
    QElapsedTimer m_clock;
    int m_choices = 0; // the student's choices of a document so far
    QUrl m_chosenUrl; // the last of them
    int m_chosenAgainAt = 0; // the choice last taken up again
    bool m_loading = false;
};
