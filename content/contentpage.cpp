#include "content/contentpage.h"

#include "common/mainwindow.h"
#include "content/pageaccess.h"
#include "content/pagelog.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineHistory>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <csignal>
#include <unistd.h>

namespace Veloris {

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
    const QUrl out = PageAccess::destination(url) == PageAccess::Destination::Mail ? PageAccess::mailAddress(url) : url;
    qCInfo(pageNavigation) << "handed to the desktop on the student's click on its link:" << out.toString();
    QDesktopServices::openUrl(out);
}

bool sameAddress(const QUrl &one, const QUrl &other)
{
    return one.toEncoded(QUrl::NormalizePathSegments) == other.toEncoded(QUrl::NormalizePathSegments);
}

// Run in a world of the program's own, where the page's scripts cannot change what the lookup
// calls: the address of the link at a point, or of the one that has the focus.
const char LinkAtPoint[] = "(() => { const e = document.elementFromPoint(%1, %2); return linkOf(e); })()";
const char FocusedLink[] = "(() => linkOf(document.activeElement))()";
const char LinkOf[] = "function linkOf(e) { const a = e && e.closest && e.closest('a[href], area[href]'); if (!a) return '';"
                      " return typeof a.href === 'string' ? a.href : new URL(a.href.baseVal, document.baseURI).href; }";

// A process's processor time in clock ticks and its resident memory in bytes, from /proc; -1 when
// it cannot be read (the process has gone).
qint64 processTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command's name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

qint64 residentBytes(qint64 pid)
{
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (pid <= 0 || !statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

ContentPage::ContentPage(QWebEngineView *view)
    : QWebEnginePage(view)
    , m_view(view)
    , m_processWatch(new QTimer(this))
{
    // A page that takes memory without end (an array or a document grown by script) is ended long
    // before it takes the machine's; the engine's own limit for scripts comes first where it can.
    m_processWatch->setInterval(100);
    connect(m_processWatch, &QTimer::timeout, this, &ContentPage::watchProcess);
    m_processWatch->start();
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
        m_loadedOnce = true;
        m_gate.noteHeld(heldPath());
        takeUpLostChoice();
        freezeIfResting();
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
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this, [](QWebEngineRegisterProtocolHandlerRequest request) {
        qCInfo(pageAccess) << "protocol handler refused:" << request.scheme();
        request.reject();
    });
    connect(this, &QWebEnginePage::renderProcessTerminated, this, &ContentPage::showEnded);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (m_keyboardAfterEnd && now && m_view->isAncestorOf(now) && m_keyboardAfterEnd->isVisible()) {
            qCInfo(pageAccess) << "the keyboard goes back where it was before the page's process ended";
            m_keyboardAfterEnd->setFocus(Qt::OtherFocusReason);
        }
    });
}

ContentPage::~ContentPage()
{
    // A lookup still under way answers, if at all, to a page that is gone.
    *m_alive = false;
}

void ContentPage::rest()
{
    m_resting = true;
    m_restCpuTicks = -1;
    m_busyLooks = 0;
    if (openBoxPage == this)
        closeOpenBox();
    // The view hides after its window: the page can be frozen once it is out of sight.
    QTimer::singleShot(0, this, &ContentPage::freezeIfResting);
}

void ContentPage::wake()
{
    if (!m_resting)
        return;
    m_resting = false;
    if (lifecycleState() != LifecycleState::Active) {
        qCInfo(pageAccess) << "the page goes on:" << url().toString();
        setLifecycleState(LifecycleState::Active);
    }
}

// A document still coming in, or asked for and not yet started, is let come first, so that the
// window opens on it whole.
void ContentPage::freezeIfResting()
{
    if (m_resting && m_loadedOnce && !m_loading && !isVisible() && lifecycleState() == LifecycleState::Active) {
        qCInfo(pageAccess) << "the page stops while its window is closed:" << url().toString();
        setLifecycleState(LifecycleState::Frozen);
    }
}

void ContentPage::watchProcess()
{
    const qint64 pid = renderProcessPid();
    const qint64 resident = residentBytes(pid);
    if (resident > MemoryCapBytes) {
        qCInfo(pageAccess) << "the page's process ended: it took" << resident / (1024 * 1024) << "MB";
        m_endedForMemory = true;
        ::kill(pid_t(pid), SIGKILL);
        return;
    }
    if (!m_resting)
        return;
    freezeIfResting();
    // A frozen page takes no processor time: one that still does is held by a script that never
    // returns, and its process is let go.
    const qint64 ticks = processTicks(pid);
    const qint64 tickRate = sysconf(_SC_CLK_TCK);
    const qint64 before = m_restCpuTicks;
    m_restCpuTicks = ticks;
    if (before < 0 || ticks < 0 || lifecycleState() == LifecycleState::Discarded)
        return;
    // More than half of each interval spent running, for a second: not the last task the page
    // had begun when it was frozen.
    const bool busy = (ticks - before) * 1000 > tickRate * m_processWatch->interval() / 2;
    m_busyLooks = busy ? m_busyLooks + 1 : 0;
    if (m_busyLooks * m_processWatch->interval() >= 1000) {
        m_busyLooks = 0;
        qCInfo(pageAccess) << "the page runs on while its window is closed; its process is let go:" << url().toString();
        m_restCpuTicks = -1;
        setLifecycleState(LifecycleState::Discarded);
    }
}

void ContentPage::leave(const QUrl &url)
{
    ++m_choices;
    m_chosenUrl = url;
    m_gate.studentChose(pathOf(url), heldPath());
    closeOpenBox();
}

// On a busy machine a navigation of the page being left can end the student's before it has come, leaving the view on the old
// page; the choice is taken up once more, and only once, since a document that never comes (a download) ends the same way.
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
        // The student puts the keyboard where they like from now on.
        m_keyboardAfterEnd.clear();
        [[fallthrough]];
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress: {
        if (!watched->isWidgetType() || !m_view->isAncestorOf(static_cast<QWidget *>(watched)) || !isGesture(event))
            break;
        m_gesture.noted(m_clock.elapsed());
        // A link follows a left click as the button comes up, or Enter.
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            const QPoint point = static_cast<QWidget *>(watched)->mapTo(m_view, static_cast<QMouseEvent *>(event)->position().toPoint());
            lookUpLink(&point);
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() != Qt::Key_Space) {
            lookUpLink(nullptr);
        }
        break;
    }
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

void ContentPage::lookUpLink(const QPoint *point)
{
    const int lookUp = ++m_lookUps;
    const qint64 at = m_clock.elapsed();
    m_link.clear();
    m_asked.clear();
    const qreal zoom = zoomFactor() > 0 ? zoomFactor() : 1;
    const QString where =
        point ? QString::fromLatin1(LinkAtPoint).arg(point->x() / zoom).arg(point->y() / zoom) : QString::fromLatin1(FocusedLink);
    std::shared_ptr<bool> alive = m_alive;
    runJavaScript(QString::fromLatin1(LinkOf) + QLatin1Char(';') + where, QWebEngineScript::ApplicationWorld,
                  [this, alive, lookUp, at](const QVariant &link) {
                      if (!*alive || lookUp != m_lookUps)
                          return;
                      m_link = QUrl(link.toString());
                      m_linkAtMs = at;
                      handOutClickedLink();
                  });
}

void ContentPage::askedOut(const QUrl &url)
{
    qCInfo(pageNavigation) << "held unless it is the link the student clicked:" << url.toString();
    m_asked.append({url, m_clock.elapsed()});
    handOutClickedLink();
}

// One address for each click: the clicked link's own, asked for by the page at most
// StudentGesture::LastsMs after the click. Whatever else the page asked for goes nowhere.
void ContentPage::handOutClickedLink()
{
    if (m_link.isEmpty() || m_linkAtMs < 0)
        return;
    const qint64 now = m_clock.elapsed();
    if (now - m_linkAtMs > StudentGesture::LastsMs) {
        m_link.clear();
        m_asked.clear();
        return;
    }
    for (const Asked &asked : std::as_const(m_asked)) {
        if (asked.atMs >= m_linkAtMs && sameAddress(asked.url, m_link)) {
            handOver(asked.url);
            m_link.clear();
            m_asked.clear();
            return;
        }
    }
}

// The view's address is that of a document the student chose from the moment its load starts; the
// document the view holds is the history's current one, and only it may run scripts.
QString ContentPage::heldPath() const
{
    return pathOf(history()->currentItem().url());
}

bool ContentPage::admitDialog(const char *kind)
{
    // A page whose window is closed shows nothing over the program's other windows.
    if (m_resting) {
        qCInfo(pageDialogs) << kind << "passed over: the page's window is closed";
        return false;
    }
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
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, {}, msg, QMessageBox::Ok | QMessageBox::Cancel, m_view->window());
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
    case PageAccess::Destination::Mail:
        // The view never goes there itself; the program hands the address on, if the student
        // clicked its link.
        if (isMainFrame)
            askedOut(url);
        else
            qCInfo(pageNavigation) << "refused in a frame:" << url.toString();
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
    if (to == PageAccess::Destination::Browser || to == PageAccess::Destination::Mail) {
        askedOut(url);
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
    const bool forMemory = std::exchange(m_endedForMemory, false);
    QWidget *keyboard = QApplication::focusWidget();
    if (keyboard && keyboard != m_view && !m_view->isAncestorOf(keyboard)) {
        m_keyboardAfterEnd = keyboard;
        // Long enough for the view's new process to have come; the student's own moves of the
        // keyboard afterwards are theirs.
        QTimer::singleShot(3000, this, [this] { m_keyboardAfterEnd.clear(); });
    }
    if (openBoxPage == this)
        closeOpenBox();
    // From the event loop, once the engine has let the process go; unless the student has chosen
    // another page meanwhile.
    const int choices = m_choices;
    QTimer::singleShot(0, this, [this, shown, choices, forMemory] {
        if (m_choices != choices)
            return;
        const QString name = shown.fileName();
        setHtml(QString::fromUtf8(forMemory ? PageAccess::tooLargePage(name) : PageAccess::endedPage(name)), shown);
    });
}

} // namespace Veloris
