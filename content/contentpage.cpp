#include "content/contentpage.h"

#include "common/mainwindow.h"
#include "content/pageaccess.h"
#include "content/pagelog.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineView>

namespace {

// The box open in the program, and the page it belongs to. The engine runs none of its work while
// a box waits, so no second box can even be asked for.
QPointer<QDialog> openBox;
QPointer<ContentPage> openBoxPage;

void closeOpenBox()
{
    if (openBox)
        openBox->reject();
}

// A document's path as the engine gives it back, whatever the program asked for: absolute, with no
// "." or ".." steps ("file:htdoc/1" comes back as "file:///htdoc/1").
QString pathOf(const QUrl &url)
{
    return QDir::cleanPath(QLatin1Char('/') + url.path(QUrl::FullyDecoded));
}

// What the engine asks through confirm() when the page being left has an unload handler that
// objects. A page's own confirm() with these very words is answered the same way.
QString leaveQuestion()
{
    return QCoreApplication::translate("QWebEnginePage",
                                       "Are you sure you want to leave this page? Changes that you made may not be saved.");
}

const char *reason(DialogGate::Verdict verdict)
{
    switch (verdict) {
    case DialogGate::Verdict::Shown:
        return "shown";
    case DialogGate::Verdict::Spent:
        return "the document has shown its boxes";
    case DialogGate::Verdict::Leaving:
        return "the student is leaving the page";
    case DialogGate::Verdict::Busy:
        return "a box is open";
    case DialogGate::Verdict::Blocked:
        return "the view is behind a modal window";
    }
    return "";
}

bool isGesture(const QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent *>(event)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
    return button == Qt::LeftButton || button == Qt::MiddleButton;
}

void handOver(const QUrl &url)
{
    qCInfo(pageNavigation) << "handed to the desktop on the student's click:" << url.toString();
    QDesktopServices::openUrl(url);
}

} // namespace

ContentPage::ContentPage(QWebEngineView *view)
    : QWebEnginePage(view)
    , m_view(view)
{
    m_clock.start();
    // The student's clicks and keys reach the view's own widget, which the engine replaces with
    // each renderer; the application sees them all.
    qApp->installEventFilter(this);
    connect(this, &QWebEnginePage::loadStarted, this, [this] {
        m_loading = true;
        m_gate.loadStarted();
    });
    connect(this, &QWebEnginePage::loadFinished, this, [this] {
        m_loading = false;
        m_gate.noteHeld(heldPath());
        takeUpLostChoice();
    });
    connect(this, &QWebEnginePage::visibleChanged, this, [this](bool visible) {
        if (!visible && openBoxPage == this)
            closeOpenBox();
    });
    connect(this, &QWebEnginePage::newWindowRequested, this, &ContentPage::refuseWindow);
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this, [](QWebEngineFileSystemAccessRequest request) {
        qCInfo(pageAccess) << "file system access refused:" << request.filePath().toString();
        request.reject();
    });
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        qCInfo(pageAccess) << "permission refused:" << feature;
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) {
                qCInfo(pageAccess) << "protocol handler refused:" << request.scheme();
                request.reject();
            });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &ContentPage::showEnded);
}

void ContentPage::leave(const QUrl &url)
{
    ++m_choices;
    m_chosenUrl = url;
    m_gate.studentChose(pathOf(url), heldPath());
    closeOpenBox();
}

// On a busy machine a navigation of the page being left, committing as the student chooses, can end
// the student's navigation before it has come; the view then rests on the old page. The choice is
// taken up once more: the old page goes nowhere by itself while it comes. Only once, as a document
// that never comes in (a download, an empty answer) ends its own load the same way.
void ContentPage::takeUpLostChoice()
{
    if (!m_gate.awaits(heldPath()) || m_chosenAgainAt == m_choices)
        return;
    m_chosenAgainAt = m_choices;
    qCInfo(pageNavigation) << "the student's choice did not come; taken up again:" << m_chosenUrl.toString();
    load(m_chosenUrl);
}

void ContentPage::triggerAction(WebAction action, bool checked)
{
    // A reload asked of the view (its menu, the program) chooses the document shown once more. Asked
    // while a document is still coming in, it starts no load of its own: nothing is left then.
    if (action == Reload || action == ReloadAndBypassCache) {
        if (m_loading)
            closeOpenBox();
        else
            leave(url());
    }
    QWebEnginePage::triggerAction(action, checked);
}

// Every object of the program passes this filter, the web engine's own among them. Those come
// from a library built without run-time type information, and the undefined-behaviour
// sanitizer's check of a call's object type (vptr) takes them for objects of no type at all.
__attribute__((no_sanitize("vptr"))) bool ContentPage::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        if (watched->isWidgetType() && m_view->isAncestorOf(static_cast<QWidget *>(watched)) && isGesture(event))
            m_gesture.noted(m_clock.elapsed());
        break;
    case QEvent::WindowBlocked:
        // A modal window came in front of the box: the student could no longer answer it.
        if (watched == openBox && openBoxPage == this)
            closeOpenBox();
        break;
    default:
        break;
    }
    return false;
}

bool ContentPage::takeGesture()
{
    return m_gesture.take(m_clock.elapsed());
}

// The view's address is that of a document the student chose from the moment its load starts; the
// document the view holds is the history's current one, and only it may run scripts.
QString ContentPage::heldPath() const
{
    return pathOf(history()->currentItem().url());
}

bool ContentPage::admitDialog(const char *kind)
{
    QWidget *modal = QApplication::activeModalWidget();
    const bool blocked = modal && modal != m_view->window();
    const DialogGate::Verdict verdict = m_gate.ask(heldPath(), blocked, openBox != nullptr);
    if (verdict == DialogGate::Verdict::Shown)
        return true;
    qCInfo(pageDialogs) << kind << "passed over:" << reason(verdict);
    return false;
}

void ContentPage::runDialog(QDialog *box)
{
    // Not modal: a modal box would shut out the main window, its menu and its close box.
    box->setWindowModality(Qt::NonModal);
    box->setWindowTitle(title().isEmpty() ? url().fileName() : title());
    // The main menu's shortcuts act from the box as from any window that leaves the main window
    // enabled. The box goes first and the command runs after it, once the engine is free again: a
    // window opened from inside the box's wait would find the engine held.
    QPointer<QAction> command;
    if (MainWindow *main = MainWindow::instance()) {
        for (QAction *action : main->shortcutActions()) {
            auto *shortcut = new QAction(box);
            shortcut->setShortcuts(action->shortcuts());
            connect(shortcut, &QAction::triggered, box, [box, action, &command] {
                if (!action->isEnabled() || QApplication::activeModalWidget())
                    return;
                command = action;
                box->reject();
            });
            box->addAction(shortcut);
        }
    }
    openBox = box;
    openBoxPage = this;
    QEventLoop loop;
    connect(box, &QDialog::finished, &loop, &QEventLoop::quit);
    connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    box->show();
    loop.exec();
    openBox = nullptr;
    openBoxPage = nullptr;
    if (command)
        QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
}

// The boxes belong to the view's window, which may go while one is open: they are held weakly.
void ContentPage::javaScriptAlert(const QUrl &, const QString &msg)
{
    if (!admitDialog("alert"))
        return;
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Information, {}, msg, QMessageBox::Ok, m_view->window());
    runDialog(box);
    delete box;
}

bool ContentPage::javaScriptConfirm(const QUrl &, const QString &msg)
{
    // The student's choice of another page wins over the page's unload handler, unasked.
    if (msg == leaveQuestion()) {
        qCInfo(pageDialogs) << "the page's objection to being left passed over";
        return true;
    }
    if (!admitDialog("confirm"))
        return false;
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Question, {}, msg, QMessageBox::Ok | QMessageBox::Cancel, m_view->window());
    runDialog(box);
    const bool accepted = box && box->clickedButton() == box->button(QMessageBox::Ok);
    delete box;
    return accepted;
}

bool ContentPage::javaScriptPrompt(const QUrl &, const QString &msg, const QString &defaultValue, QString *result)
{
    if (!admitDialog("prompt"))
        return false;
    QPointer<QInputDialog> box = new QInputDialog(m_view->window());
    box->setLabelText(msg);
    box->setTextValue(defaultValue);
    runDialog(box);
    const bool accepted = box && box->result() == QDialog::Accepted;
    if (accepted)
        *result = box->textValue();
    delete box;
    return accepted;
}

bool ContentPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    switch (PageAccess::destination(url)) {
    case PageAccess::Destination::View: {
        if (!isMainFrame)
            return true;
        // The document asking is the one the view holds.
        const QString held = heldPath();
        m_gate.noteHeld(held);
        // A link the student follows opens a document of the student's choice.
        if (type == NavigationTypeLinkClicked && takeGesture()) {
            leave(url);
            return true;
        }
        // Until the document the student chose has come, the page being left goes nowhere by itself:
        // its navigation could overtake the student's choice.
        if (type != NavigationTypeTyped && m_gate.awaits(held) && pathOf(url) != m_gate.chosen()) {
            qCInfo(pageNavigation) << "refused while the student's choice comes:" << url.toString();
            return false;
        }
        return true;
    }
    case PageAccess::Destination::Browser:
        if (isMainFrame && takeGesture())
            handOver(url);
        else
            qCInfo(pageNavigation) << "refused without the student's click:" << url.toString();
        return false;
    case PageAccess::Destination::Mail:
        // Accepted, the engine hands the address to the desktop's mail program itself.
        if (takeGesture()) {
            qCInfo(pageNavigation) << "handed to the desktop on the student's click:" << url.toString();
            return true;
        }
        qCInfo(pageNavigation) << "refused without the student's click:" << url.toString();
        return false;
    case PageAccess::Destination::Nowhere:
        break;
    }
    qCInfo(pageNavigation) << "refused:" << url.toString();
    return false;
}

void ContentPage::refuseWindow(QWebEngineNewWindowRequest &request)
{
    const QUrl url = request.requestedUrl();
    const PageAccess::Destination to = PageAccess::destination(url);
    if ((to == PageAccess::Destination::Browser || to == PageAccess::Destination::Mail) && request.isUserInitiated()
        && takeGesture()) {
        handOver(url);
        return;
    }
    qCInfo(pageNavigation) << "new window refused:" << url.toString();
}

QStringList ContentPage::chooseFiles(FileSelectionMode, const QStringList &, const QStringList &)
{
    // Nothing of the student's files goes into a page, and no file dialog holds the program.
    qCInfo(pageAccess) << "file picker refused";
    return {};
}

void ContentPage::showEnded(RenderProcessTerminationStatus status, int exitCode)
{
    if (status == NormalTerminationStatus)
        return;
    const QUrl shown = url();
    qCInfo(pageAccess) << "the process showing the page ended:" << shown.toString() << status << exitCode;
    if (openBoxPage == this)
        closeOpenBox();
    // From the event loop, once the engine has let the process go; unless the student has chosen
    // another page meanwhile.
    const int choices = m_choices;
    QTimer::singleShot(0, this, [this, shown, choices] {
        if (m_choices == choices)
            setHtml(QString::fromUtf8(PageAccess::endedPage(shown.fileName())), shown);
    });
}
