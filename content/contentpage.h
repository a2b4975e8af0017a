#pragma once

#include "content/dialoggate.h"
#include "content/studentgesture.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>

#include <QWebEnginePage>
#include <memory>

class QDialog;
class QTimer;
class QWebEngineNewWindowRequest;
class QWebEngineView;

namespace Veloris {

// The page of a view that shows the content, held to the textbook's edge and the student's choice: it navigates only within
// the content (a web or mail address goes to the desktop only when the student clicks that very link, never at a script's
// asking), shows a few boxes (DialogGate) that the student's next choice ends at once, refuses file pickers, permissions and
// protocol handlers unasked, and says so when its renderer ends.
class ContentPage final : public QWebEnginePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContentPage)

public:
    explicit ContentPage(QWebEngineView *view);
    ~ContentPage() override;

    // The student chose the document at `url` for this view. Any box open in the program closes at once, since it holds every
    // view's loads, and this page shows none until the document has come.
    void leave(const QUrl &url);

    static constexpr int DialogsPerDocument = DialogGate::PerDocument;

    // The view's window has closed: the page stops running (its timers, scripts and boxes) and keeps
    // its document and place. A page whose script never returns cannot be stopped between two of
    // its tasks; its process is let go, and the document comes again when the window opens.
    void rest();
    // The view's window opens again: the page goes on where it stopped.
    void wake();
    bool resting() const { return m_resting; }

    // The most memory a page's process may take before it is ended, and the view says so.
    static constexpr qint64 MemoryCapBytes = qint64(1) << 30;

    void triggerAction(WebAction action, bool checked = false) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg, const QString &defaultValue, QString *result) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles, const QStringList &acceptedMimeTypes) override;

private:
    QString heldPath() const;
    bool admitDialog(const char *kind);
    // Shows the box and waits until it is closed: by the student, or because the box had to go.
    void runDialog(QDialog *box);
    bool takeGesture();
    // The student clicked at `point` of the view, or pressed Enter on what has the page's focus:
    // the program looks up the link there, if any, out of reach of the page's own scripts.
    void lookUpLink(const QPoint *point);
    // The page asked for a web or mail address; it goes out only if it is the link looked up.
    void askedOut(const QUrl &url);
    void handOutClickedLink();
    void refuseWindow(QWebEngineNewWindowRequest &request);
    void showEnded(RenderProcessTerminationStatus status, int exitCode);
    void freezeIfResting();
    void watchProcess();
    void takeUpLostChoice();

    QWebEngineView *m_view;
    DialogGate m_gate;
    StudentGesture m_gesture;
    QElapsedTimer m_clock;
    // The link under the student's last click or Enter, when it was pressed, and the addresses the
    // page asked for since; `m_lookUps` tells a late answer from the current one.
    struct Asked
    {
        QUrl url;
        qint64 atMs;
    };
    QUrl m_link;
    qint64 m_linkAtMs = -1;
    int m_lookUps = 0;
    QList<Asked> m_asked;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    int m_choices = 0;       // the student's choices of a document so far
    QUrl m_chosenUrl;        // the last of them
    int m_chosenAgainAt = 0; // the choice last taken up again
    bool m_loading = false;
    bool m_resting = false;
    bool m_loadedOnce = false;
    bool m_endedForMemory = false;
    qint64 m_restCpuTicks = -1; // the resting page's process time at the last look
    int m_busyLooks = 0;        // looks in a row that found it running
    QTimer *m_processWatch;
    // Where the keyboard was when the page's process ended, outside the view: the view's new
    // process must not take it from there.
    QPointer<QWidget> m_keyboardAfterEnd;
};

} // namespace Veloris
