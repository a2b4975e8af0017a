// A soak: thousands of random but legal student actions through the X server on the real window set, over the sample content
// with the page tests' bad pages among it; afterwards the program must answer, its memory and open files stay within a generous
// bound, and its state be coherent. In-process, since the check marks and the windows' states can be read only from inside.
// SOAK_ACTIONS sets the number of actions (the test command runs a short soak), SOAK_SEED replays a run whose seed was printed.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "presentations/Unit6.h"
#include "reference/Unit2.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "selftest/Unit3.h"
#include "soundserver.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

using namespace Veloris;

using TestSupport::makeFifo;
using TestSupport::makeLinkLoop;
using TestSupport::pressKey;
using TestSupport::writeFile;
using TestSupport::xdotool;

namespace {

// Used when SOAK_ACTIONS is unset, not a number or not positive. With 200 actions the baseline
// footprint is taken after action 40 and the time limit is 400 s.
constexpr int DefaultActions = 200;
constexpr int TickMs = 20;
// Counted per step, not per action: m_waiting restarts whenever a step is done, so an action of
// four steps may take up to four such waits.
constexpr int StepPatienceMs = 15000;
constexpr int FocusPatienceMs = 3000;
// Must stay below StepPatienceMs, so that a menu that did not open is dropped before it could be
// reported as a fault. It leaves room for about five new hovers at 1500 ms each.
constexpr int PointerPatienceMs = 8000;
// Before leaving, the student waits for the page last chosen to come in and to have shown its boxes;
// a page whose script never ends is left after this long.
constexpr int SettlePatienceMs = 10000;
// How long the main window must stay in front with its page loaded, without a break, before the
// final check begins.
constexpr int SettledMs = 500;
// Generous sanity bounds on growth over the soak: a leak of a page, a window or a file per action
// would pass them within a few hundred actions.
constexpr qint64 PssGrowthBoundKiB = 256 * 1024;
// Compared as a difference between two counts of the test process's own descriptors; helper
// processes are not part of it.
constexpr int FdGrowthBound = 64;

// A sum over the process tree, except for fds, which belongs to the test process alone. RSS counts
// a shared page once in each process that maps it, while PSS splits it among them, so PSS is what
// the test bounds and RSS is only printed.
struct Footprint
{
    qint64 rssKiB = 0;
    qint64 pssKiB = 0;
    int processes = 0;
    int fds = 0;
};

// Goes down the tree depth first. `all` is both the result and the record of what was visited, so
// a pid met twice is not entered again. The caller puts the root in beforehand.
void addChildren(qint64 pid, QList<qint64> &all)
{
    // The kernel lists children under the thread that created them, so all the threads of the
    // process have to be looked through, not just the main one.
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        // A thread can end between the listing and this open; its entry is then passed over.
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            bool ok = false;
            const qint64 childPid = child.trimmed().toLongLong(&ok);
            // The list ends in a space: "812 815 " splits into "812", "815" and an empty part,
            // which fails the conversion and is dropped here.
            if (ok && !all.contains(childPid)) {
                all.append(childPid);
                addChildren(childPid, all);
            }
        }
    }
}

// The memory of the whole process tree, the web engine's helper processes included, and the
// program's own open files.
Footprint footprint()
{
    Footprint result;
    QList<qint64> pids{QCoreApplication::applicationPid()};
    addChildren(pids.first(), pids);
    result.processes = int(pids.size());
    for (qint64 pid : pids) {
        // Holds the totals of all mappings of one process. A process that has gone since, or whose
        // file cannot be read, adds no memory but is still counted in `processes`.
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            // "Pss:      1234 kB" becomes "Pss:", "1234", "kB". Comparing the whole first field
            // keeps out longer names such as "Pss_Anon:", which would count the same pages twice.
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2)
                continue;
            if (fields.at(0) == "Rss:")
                result.rssKiB += fields.at(1).toLongLong();
            else if (fields.at(0) == "Pss:")
                result.pssKiB += fields.at(1).toLongLong();
        }
    }
    // Sockets and pipes appear here as links that lead to no file, and QDir lists those only with
    // the System filter. The descriptor that reads the directory is counted too, but equally in
    // both measurements, so it cancels out in the difference.
    result.fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
    return result;
}

QString describe(const Footprint &f)
{
    return QStringLiteral("PSS %1 MiB, RSS %2 MiB over %3 processes, %4 open files")
        .arg(f.pssKiB / 1024)
        .arg(f.rssKiB / 1024)
        .arg(f.processes)
        .arg(f.fds);
}

// `rect` is in the widget's own coordinates; the result is in screen coordinates, which is what
// xdotool's mousemove takes.
QPoint centre(QWidget *widget, const QRect &rect)
{
    return widget->mapToGlobal(rect.center());
}

QPoint centre(QWidget *widget)
{
    return centre(widget, widget->rect());
}

// A step of an action: done when `ready` holds, by running `act`.
struct Step
{
    // Names the step in the fault "… did not come" and in the counts of dropped actions.
    QString what;
    // Asked again on each tick until it holds. It may do some work of its own: the last step of
    // menuCommand hovers again from here.
    std::function<bool()> ready;
    // Run once, in the same tick in which `ready` first holds.
    std::function<void()> act;
    // A menu or list that did not open under the pointer drops the action; it says nothing of the
    // program, whose answers are checked by the other steps.
    bool pointer = false;
};

// A box that a page's script opened: not modal, one of the main window's.
bool isPageBox(QWidget *window)
{
    return (qobject_cast<QMessageBox *>(window) || qobject_cast<QInputDialog *>(window)) && window->isVisible()
        && window->windowModality() == Qt::NonModal;
}

// Plays the student from a timer. An action is chosen only when m_plan is empty; it sends its
// first input or queues it, and then queues the steps that must follow. Later ticks work the queue
// off, one step per tick. After m_actions actions windDown() closes what is open, ping() makes the
// last check and finish() ends the run. Input goes through the X server, while the answers are
// read straight from the forms, so the windows must exist before start().
class Student : public QObject
{
public:
    Student(quint32 seed, int actions)
        : m_random(seed)
        , m_actions(actions)
    {
        m_timer.setInterval(TickMs);
        connect(&m_timer, &QTimer::timeout, this, &Student::tick);
    }

    void start() { m_timer.start(); }
    // True however the run ended; answered() is true only if the guide opened and closed again at
    // the end.
    bool finished() const { return m_finished; }
    bool answered() const { return m_answered; }
    int done() const { return m_done; }
    QStringList faults() const { return m_faults; }
    QMap<QString, int> counts() const { return m_counts; }
    // Called at most once, from within tick(), when a fifth of the actions is done and no step is
    // pending.
    std::function<void()> onWarmedUp;

private:
    // One action or one step of an action per tick, from whichever event loop runs: the modal
    // windows run their own.
    void tick()
    {
        // If something called from a tick runs an event loop, the timer can fire again inside it.
        // That inner tick must do nothing, or it would run the front step a second time.
        if (m_busy)
            return;
        m_busy = true;
        // Clears the flag on all of the return paths below; a flag left set would stop the student
        // for good.
        const auto unbusy = qScopeGuard([this] { m_busy = false; });
        // While steps are pending, neither checkState() nor a new action runs, so a window or mark
        // halfway through a change is not judged.
        if (!m_plan.empty()) {
            Step &step = m_plan.front();
            if (!step.ready()) {
                // Tested before the general patience, so a pointer step ends here and not as a
                // fault. The whole plan goes, since the steps behind it wait for a click that was
                // not made; Escape closes what did open, and openMenu() catches the rest on the
                // next tick.
                if (step.pointer && m_waiting.elapsed() > PointerPatienceMs) {
                    count(QStringLiteral("dropped: ") + step.what + QStringLiteral(" did not open"));
                    m_plan.clear();
                    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                } else if (m_waiting.elapsed() > StepPatienceMs && pageBoxShown()) {
                    // A page's box came up between the choice and the key, and took the key.
                    count(QStringLiteral("dropped: a page's box took the key for ") + step.what);
                    m_plan.clear();
                } else if (m_waiting.elapsed() > StepPatienceMs) {
                    // The plan is cleared so that the same miss is not reported again on the next
                    // tick. Before the ping the soak goes on after an Escape; during it the run
                    // ends here, with m_answered still false.
                    fault(QStringLiteral("after action %1: %2 did not come").arg(m_done).arg(step.what));
                    m_plan.clear();
                    if (m_pinged)
                        finish();
                    else
                        xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
                }
                return;
            }
            // Run before the pop, because popping destroys the function that is running. An act
            // may add steps behind itself but must not clear m_plan, or `step` would dangle and
            // the pop would hit an empty queue.
            step.act();
            m_plan.pop_front();
            m_waiting.restart();
            return;
        }
        checkState();
        // The equality cannot be skipped over: m_done grows by one at a time and passes here
        // between actions. It can hold for several ticks while the student waits for the focus,
        // hence m_warmedUp. With fewer than five actions the quotient is 0 and the baseline is
        // taken on the first tick.
        if (m_done == m_actions / 5 && onWarmedUp && !m_warmedUp) {
            m_warmedUp = true;
            onWarmedUp();
        }
        // Reached again on each tick with an empty plan until ping() queues its steps.
        if (m_done >= m_actions) {
            windDown();
            return;
        }
        if (chooseAction())
            ++m_done;
        // Gives the first step of the new action its full patience. The return for windDown()
        // above skips this, so ping() restarts the clock itself.
        m_waiting.restart();
    }

    void fault(const QString &text)
    {
        // A wrong state that lasts is found again on each tick with an empty plan, up to 50 times
        // a second; the cap keeps the first faults readable.
        if (m_faults.size() < 20)
            m_faults << text;
    }

    // The invariants of the menu and of the windows, at any moment between two handlers.
    void checkState()
    {
        int melodies = 0;
        for (QAction *melody : {Form1->N16, Form1->N17, Form1->N18, Form1->N19, Form1->N20})
            melodies += melody->isChecked() ? 1 : 0;
        if (melodies != 1)
            fault(QStringLiteral("after action %1: %2 melodies checked").arg(m_done).arg(melodies));
        // The two must be opposites, so equality is the fault: muted with the submenu enabled, or
        // sounding with it disabled.
        if (Form1->N15->menuAction()->isEnabled() == Form1->N14->isChecked())
            fault(QStringLiteral("after action %1: \"Выбрать\" enabled %2 while muted %3")
                      .arg(m_done)
                      .arg(Form1->N15->menuAction()->isEnabled())
                      .arg(Form1->N14->isChecked()));
        // Exactly one of the two windows is shown. Equality catches both cases, two shown at once
        // and none.
        if (Form1->isVisible() == Form3->isVisible())
            fault(QStringLiteral("after action %1: main window shown %2, test window shown %3")
                      .arg(m_done)
                      .arg(Form1->isVisible())
                      .arg(Form3->isVisible()));
        if (Form1->N5->isChecked() == Form1->N6->isChecked())
            fault(QStringLiteral("after action %1: \"Спрятать\" and \"Показать\" both %2").arg(m_done).arg(Form1->N5->isChecked()));
        // These boxes are known by their object names. They are a fault whenever they show, unlike
        // the boxes of page scripts, which are part of the soak.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            const QString name = window->objectName();
            if (window->isVisible() && (name == QStringLiteral("ErrorReport") || name == QStringLiteral("TestFileMessage")))
                fault(QStringLiteral("after action %1: a message box: %2").arg(m_done).arg(qobject_cast<QMessageBox *>(window)->text()));
        }
    }

    // Gives 0 to n - 1; n must be at least 1. The seed fixes the sequence of draws, while what a
    // draw leads to also depends on which window is in front and what is enabled at that moment.
    int pick(int n) { return int(m_random.bounded(n)); }

    void plan(const QString &what, std::function<bool()> ready, std::function<void()> act, bool pointer = false)
    {
        // Appends only, so steps run in the order in which an action plans them.
        m_plan.push_back({what, std::move(ready), std::move(act), pointer});
    }

    // The next action waits until the program has answered this one.
    void expect(const QString &what, std::function<bool()> answered)
    {
        // The step has nothing to do; it only holds the queue until the condition is met or the
        // patience runs out.
        plan(what, std::move(answered), [] {});
    }

    static std::function<bool()> shown(QWidget *window)
    {
        // Looks at the window when the step is polled, not when it is planned, so the window must
        // outlive the plan.
        return [window] { return window->isVisible(); };
    }

    static std::function<bool()> hidden(QWidget *window)
    {
        return [window] { return !window->isVisible(); };
    }

    static QWidget *opens(const QString &shortcut)
    {
        if (shortcut == QStringLiteral("F1"))
            return Form5;
        if (shortcut == QStringLiteral("ctrl+z"))
            return Form2;
        if (shortcut == QStringLiteral("ctrl+r"))
            return Form4;
        // What is left is Ctrl+T. From the test window that shortcut expects the window already
        // shown, so its step holds at once.
        return Form3;
    }

    void count(const QString &action)
    {
        // Dropped actions are counted under their own names besides the action itself, so the
        // totals can add up to more than m_done.
        ++m_counts[action];
        if (m_trace) {
            // At once: a soak that hangs keeps its trace up to the hang.
            std::printf("soak: %d %s\n", m_done, qPrintable(action));
            std::fflush(stdout);
        }
    }

    static void click(QPoint at)
    {
        // Move and press go in one xdotool call, so no other input of the student falls between
        // them.
        xdotool(
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
    }

    static void hover(QPoint at) { xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}); }

    // The window that the student works in now: a modal one, the test window, a page's box, or
    // the main window.
    static bool pageBoxShown()
    {
        const auto windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(), isPageBox);
    }

    // The order matters: a modal window blocks input to the others, and the main window is hidden
    // while the test is shown. Page boxes come after both, and the main window is what remains.
    static QWidget *front()
    {
        if (QWidget *modal = QApplication::activeModalWidget())
            return modal;
        if (Form3->isVisible())
            return Form3;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (isPageBox(window))
                return window;
        }
        return Form1;
    }

    // A menu or the topic list left open.
    static bool openMenu()
    {
        // Open menus are top-level widgets of their own; the topic list is asked for through its
        // view, since it is not a QMenu.
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *menu = qobject_cast<QMenu *>(window); menu && menu->isVisible())
                return true;
        }
        return Form6->ComboBox1->view()->isVisible();
    }

    // Clicks through the menu bar: the top menu, then submenus by hovering, then the item.
    void menuCommand(const QString &name, const QList<QMenu *> &path, QAction *item)
    {
        // `path` runs from the menu in the bar down to the one that holds `item`, and must not be
        // empty. For {N13, N15} and a melody this plans three steps: click N13 in the bar, hover
        // N15 once N13 is open, click the melody once N15 is open. Nothing is sent yet; the steps
        // run on later ticks.
        count(name);
        QMenu *top = path.first();
        plan(
            name, [] { return true; }, [top] { click(centre(Form1->MainMenu1, Form1->MainMenu1->actionGeometry(top->menuAction()))); });
        for (qsizetype i = 1; i < path.size(); ++i) {
            QMenu *above = path.at(i - 1);
            QMenu *sub = path.at(i);
            // The geometry is asked for when the step runs, since the menu has its place on the
            // screen only once it is open.
            plan(
                name + QStringLiteral(": submenu"), [above] { return above->isVisible(); },
                [above, sub] { hover(centre(above, above->actionGeometry(sub->menuAction()))); }, true);
        }
        // A submenu opens a moment after the pointer comes to rest on its item; one that did not
        // open is hovered again.
        QMenu *last = path.last();
        // Null for a command directly in a top menu: there is nothing to hover again, and the last
        // step just waits.
        QMenu *above = path.size() > 1 ? path.at(path.size() - 2) : nullptr;
        // Shared because std::function copies its lambda and calls it as const; through the
        // pointer the timer can still be restarted. It starts at planning, so the first interval
        // includes the steps before.
        auto sinceHover = std::make_shared<QElapsedTimer>();
        sinceHover->start();
        plan(
            name + QStringLiteral(": menu"),
            [last, above, sinceHover] {
                if (last->isVisible())
                    return true;
                if (above && above->isVisible() && sinceHover->elapsed() > 1500) {
                    const QRect item = above->actionGeometry(last->menuAction());
                    // Moving the pointer to where it already is makes no motion event, so it goes
                    // 10 pixels aside and back.
                    hover(above->mapToGlobal(item.center() - QPoint(10, 0)));
                    hover(above->mapToGlobal(item.center()));
                    sinceHover->restart();
                }
                // Both waits on menus are marked as pointer steps, so a menu that stays shut drops
                // the action instead of counting as a fault.
                return false;
            },
            [last, item] { click(centre(last, last->actionGeometry(item))); }, true);
    }

    // False when the student only waits this time.
    bool chooseAction()
    {
        // Comes first because an open menu or list takes the keyboard and the pointer, whichever
        // window is in front.
        if (openMenu()) {
            count(QStringLiteral("Escape from a menu"));
            pressKey(QStringLiteral("Escape"));
            return true;
        }
        QWidget *window = front();
        // Keys go to the window with the focus, so no action is chosen until the front one has it.
        // Ticks spent waiting return false and do not count towards m_actions.
        if (!window->isActiveWindow()) {
            // A window just shown takes the focus by itself; one that does not get it is clicked.
            if (!m_inactive.isValid())
                m_inactive.start();
            if (m_inactive.elapsed() < FocusPatienceMs)
                return false;
            count(QStringLiteral("focus a window"));
            xdotool({QStringLiteral("windowfocus"), QString::number(window->winId())});
            // Starts the wait afresh, so the window gets the full patience again before the focus
            // is set once more.
            m_inactive.invalidate();
            return true;
        }
        // Spells without focus must not add up: a later one is timed from its own beginning.
        m_inactive.invalidate();
        // The last branch takes page boxes and also a modal window that is none of the known ones;
        // both get Return or Escape.
        if (window == Form1)
            mainWindowAction();
        else if (window == Form3)
            testAction();
        else if (window == Form6)
            presentationsAction();
        else if (window == Form2 || window == Form4 || window == Form5)
            referenceAction(window);
        else
            pageBoxAction(window);
        return true;
    }

    void mainWindowAction()
    {
        // One draw is held against rising limits, and a branch whose condition fails passes it on.
        // A 3 with the button already hidden presses a key; a 70 while muted tries the layout
        // menu, then the presentations.
        const int roll = pick(100);
        if (Form1->Button1->isVisible() && roll < 5) {
            count(QStringLiteral("Войти"));
            click(centre(Form1->Button1));
            expect(QStringLiteral("the reading layout"), hidden(Form1->Button1));
        } else if (roll < 50) {
            // "Down" stands twice and so comes up in 2 of 11 draws. "Next" and "Prior" are the X
            // names of Page Down and Page Up. No step follows, as no definite answer is due from
            // these keys.
            static const QStringList keys{QStringLiteral("Down"),  QStringLiteral("Down"),     QStringLiteral("Up"),
                                          QStringLiteral("Right"), QStringLiteral("Left"),     QStringLiteral("Home"),
                                          QStringLiteral("End"),   QStringLiteral("Next"),     QStringLiteral("Prior"),
                                          QStringLiteral("Tab"),   QStringLiteral("shift+Tab")};
            const QString k = keys.at(pick(int(keys.size())));
            count(QStringLiteral("key ") + k);
            pressKey(k);
        } else if (roll < 55) {
            count(QStringLiteral("Ctrl+T"));
            pressKey(QStringLiteral("ctrl+t"));
            expect(QStringLiteral("the test window"), shown(Form3));
        } else if (roll < 60) {
            static const QStringList shortcuts{QStringLiteral("F1"), QStringLiteral("ctrl+z"), QStringLiteral("ctrl+r")};
            const QString k = shortcuts.at(pick(3));
            count(k);
            pressKey(k);
            expect(QStringLiteral("the window of ") + k, shown(opens(k)));
        } else if (roll < 68) {
            menuCommand(QStringLiteral("Отключить"), {Form1->N13}, Form1->N14);
            // Still the old mark, although it stands after menuCommand(): that call only queued
            // the clicks.
            const bool muted = Form1->N14->isChecked();
            expect(QStringLiteral("the mute mark"), [muted] { return Form1->N14->isChecked() != muted; });
        } else if (roll < 80 && Form1->N15->menuAction()->isEnabled()) {
            // Needs at least five actions in the submenu. The draw may hit the melody already
            // checked; its mark must then stay.
            QAction *melody = Form1->N15->actions().at(pick(5));
            menuCommand(QStringLiteral("melody ") + melody->text(), {Form1->N13, Form1->N15}, melody);
            expect(QStringLiteral("the melody's mark"), [melody] { return melody->isChecked(); });
        } else if (roll < 86 && Form1->N2->menuAction()->isEnabled()) {
            QAction *item = pick(2) ? Form1->N5 : Form1->N6;
            menuCommand(item->text(), {Form1->N2, Form1->N4}, item);
            expect(QStringLiteral("the layout's mark"), [item] { return item->isChecked(); });
        } else if (roll < 90) {
            menuCommand(QStringLiteral("Открыть..."), {Form1->N21}, Form1->N22);
            expect(QStringLiteral("the presentations window"), shown(Form6));
        } else if (roll < 93) {
            menuCommand(QStringLiteral("menu Тест"), {Form1->A1}, Form1->N8);
            expect(QStringLiteral("the test window"), shown(Form3));
        } else {
            QAction *item = QList<QAction *>{Form1->N11, Form1->N7, Form1->N10}.at(pick(3));
            menuCommand(QStringLiteral("menu ") + item->text(), {Form1->N3}, item);
            QWidget *window = item == Form1->N11 ? static_cast<QWidget *>(Form5)
                            : item == Form1->N7  ? static_cast<QWidget *>(Form2)
                                                 : Form4;
            expect(QStringLiteral("the window of ") + item->text(), shown(window));
        }
    }

    void testAction()
    {
        // As in mainWindowAction(), a draw whose control is hidden or disabled falls to the next
        // branch: a 20 with no answers shown clicks the button if it is enabled, and otherwise
        // sends a key.
        const int roll = pick(100);
        const QList<QRadioButton *> answers{Form3->RadioButton1, Form3->RadioButton2, Form3->RadioButton3, Form3->RadioButton4};
        if (roll < 45 && answers.first()->isVisible()) {
            count(QStringLiteral("answer"));
            QRadioButton *answer = answers.at(pick(4));
            // Aims at the round mark on the left. A radio button reacts only on its mark and
            // label, so the middle of a wide one could miss.
            click(answer->mapToGlobal(QPoint(8, answer->height() / 2)));
        } else if (roll < 85 && Form3->Button1->isEnabled()) {
            count(QStringLiteral("Далее / Завершить"));
            // Read before the click, which can change the label and so which answer is to be
            // expected.
            const bool finishing = Form3->Button1->text() == QStringLiteral("Завершить");
            click(centre(Form3->Button1));
            if (finishing)
                expect(QStringLiteral("the main window after the test"), hidden(Form3));
            else
                expect(QStringLiteral("the next question"),
                       [] { return !Form3->Button1->isEnabled() || Form3->Button1->text() == QStringLiteral("Завершить"); });
        } else if (roll < 92) {
            static const QStringList keys{QStringLiteral("Tab"), QStringLiteral("Down"), QStringLiteral("Up"), QStringLiteral("space"),
                                          QStringLiteral("Escape")};
            const QString k = keys.at(pick(int(keys.size())));
            count(QStringLiteral("test key ") + k);
            pressKey(k);
        } else {
            static const QStringList shortcuts{QStringLiteral("F1"), QStringLiteral("ctrl+z"), QStringLiteral("ctrl+r"),
                                               QStringLiteral("ctrl+t")};
            const QString k = shortcuts.at(pick(4));
            count(QStringLiteral("test ") + k);
            pressKey(k);
            expect(QStringLiteral("the window of ") + k, shown(opens(k)));
        }
    }

    void referenceAction(QWidget *window)
    {
        const int roll = pick(100);
        if (roll < 50) {
            count(QStringLiteral("Ок"));
            // The three reference windows share this code, so the button is found by its object
            // name; each of them must have a "Button1", since the result is used unchecked.
            QPushButton *ok = window->findChild<QPushButton *>(QStringLiteral("Button1"));
            click(centre(ok));
            expect(QStringLiteral("the window closed by Ок"), hidden(window));
        } else if (roll < 85) {
            count(QStringLiteral("Escape"));
            // Unlike "Ок", Escape gets no step after it: the soak does not demand that it close
            // the window.
            pressKey(QStringLiteral("Escape"));
        } else {
            count(QStringLiteral("shortcut in a modal window"));
            pressKey(QList<QString>{QStringLiteral("F1"), QStringLiteral("ctrl+z"), QStringLiteral("Tab")}.at(pick(3)));
        }
    }

    void presentationsAction()
    {
        const int roll = pick(100);
        if (roll < 30) {
            count(QStringLiteral("Ок"));
            click(centre(Form6->Button2));
            expect(QStringLiteral("the presentations window closed by Ок"), hidden(Form6));
        } else if (roll < 45) {
            count(QStringLiteral("Escape"));
            pressKey(QStringLiteral("Escape"));
        } else if (roll < 70) {
            count(QStringLiteral("Просмотр"));
            click(centre(Form6->Button1));
        } else {
            count(QStringLiteral("pick a topic"));
            QComboBox *list = Form6->ComboBox1;
            // The list's arrow: the text field is read-only and opens nothing.
            plan(
                QStringLiteral("the topic list"), [] { return true; },
                [list] { click(list->mapToGlobal(QPoint(list->width() - 8, list->height() / 2))); });
            // The rows are worked out here, with the list open, because their places are not known
            // when the action is planned. Rows scrolled out of the viewport are left out, since a
            // click at their place would land outside the list.
            plan(
                QStringLiteral("the topic list"), [list] { return list->view()->isVisible(); },
                [this, list] {
                    QAbstractItemView *view = list->view();
                    QList<QPoint> shown;
                    for (int row = 0; row < list->count(); ++row) {
                        const QRect rect = view->visualRect(list->model()->index(row, 0));
                        if (view->viewport()->rect().contains(rect.center()))
                            shown << view->viewport()->mapToGlobal(rect.center());
                    }
                    // Also keeps pick() from being called with 0.
                    if (shown.isEmpty())
                        pressKey(QStringLiteral("Escape"));
                    else
                        click(shown.at(pick(int(shown.size()))));
                },
                true);
            // Holds after a choice as well as after Escape, so the next action does not start
            // under an open list.
            expect(QStringLiteral("the topic list closed"), [list] { return !list->view()->isVisible(); });
        }
    }

    void pageBoxAction(QWidget *)
    {
        // The key goes to whatever has the focus; chooseAction() has made sure that this is the
        // box, so the window itself is not needed.
        const QString k = pick(2) ? QStringLiteral("Return") : QStringLiteral("Escape");
        count(QStringLiteral("page box ") + k);
        pressKey(k);
    }

    // Closes what is open, as the student does before leaving: boxes, modal windows, the test; then
    // waits for the page last chosen to come in.
    void windDown()
    {
        // Plans nothing: each tick looks at what is in front, does at most one thing and leaves
        // the rest to the next tick. That way it copes with boxes that appear in between.
        if (openMenu()) {
            pressKey(QStringLiteral("Escape"));
            return;
        }
        QWidget *window = front();
        // Started once and not reset, so the limit covers the whole winding down, however many
        // boxes come.
        if (!m_windingDown.isValid())
            m_windingDown.start();
        // A box in front or a page still loading breaks the quiet time, and the count of SettledMs
        // begins anew.
        if (window != Form1 || Form1->WebBrowser1->page()->isLoading())
            m_settled.invalidate();
        else if (!m_settled.isValid())
            m_settled.start();
        if (window == Form1 && Form1->isActiveWindow()) {
            // Even after the long limit the ping waits until the main window is in front and
            // active; otherwise F1 would go to another window.
            if ((m_settled.isValid() && m_settled.elapsed() >= SettledMs) || m_windingDown.elapsed() >= SettlePatienceMs)
                ping();
            return;
        }
        if (!window->isActiveWindow()) {
            if (!m_inactive.isValid())
                m_inactive.start();
            if (m_inactive.elapsed() >= FocusPatienceMs) {
                xdotool({QStringLiteral("windowfocus"), QString::number(window->winId())});
                m_inactive.invalidate();
            }
            return;
        }
        m_inactive.invalidate();
        if (window == Form3) {
            // A question without an answer keeps the button disabled, so the first answer is
            // chosen on one tick and the button clicked on a later one, until the test ends.
            if (Form3->RadioButton1->isVisible() && !Form3->Button1->isEnabled())
                click(Form3->RadioButton1->mapToGlobal(QPoint(8, Form3->RadioButton1->height() / 2)));
            else
                click(centre(Form3->Button1));
        } else if (window == Form6) {
            click(centre(Form6->Button2));
        } else if (window == Form2 || window == Form4 || window == Form5) {
            click(centre(window->findChild<QPushButton *>(QStringLiteral("Button1"))));
        } else {
            pressKey(QStringLiteral("Escape"));
        }
    }

    // The program still answers: F1 opens the guide, its "Ок" closes it, both through the X server.
    void ping()
    {
        // From here on a step that does not come ends the run instead of being followed by an
        // Escape.
        m_pinged = true;
        // The clock still runs from the last action or step. After a winding down of 20 s the
        // first step would be past its 15 s at once and be reported as missing.
        m_waiting.restart();
        pressKey(QStringLiteral("F1"));
        plan(
            QStringLiteral("the guide by F1"), [] { return Form5->isVisible() && Form5->isActiveWindow(); },
            [] { click(centre(Form5->Button1)); });
        // Asks for the focus too, not only for the guide to be hidden: the main window must be
        // usable again before the program counts as having answered.
        plan(
            QStringLiteral("the main window after the guide"), [] { return !Form5->isVisible() && Form1->isActiveWindow(); },
            [this] {
                m_answered = true;
                finish();
            });
    }

    // A modal window still open, or yet to come, once the student is done would hold the test's wait
    // under it for ever: it is closed, and the faults say what went wrong.
    void finish()
    {
        m_finished = true;
        m_timer.stop();
        // Goes on after the student's own timer has stopped, until the student is destroyed, so a
        // window that comes up late is closed as well.
        connect(&m_leftOpen, &QTimer::timeout, [] {
            if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                modal->reject();
        });
        m_leftOpen.start(TickMs);
    }

    QRandomGenerator m_random;
    const int m_actions;
    QTimer m_timer;
    QTimer m_leftOpen;
    // A deque, because adding at the back leaves the reference that tick() holds to the front step
    // valid.
    std::deque<Step> m_plan;
    // Time since the last step was done or the last action chosen; what the patience limits are
    // held against.
    QElapsedTimer m_waiting;
    const bool m_trace = qEnvironmentVariableIsSet("SOAK_TRACE");
    bool m_busy = false;
    bool m_finished = false;
    bool m_pinged = false;
    bool m_answered = false;
    // Valid only while the front window is seen without the focus; shared by chooseAction() and
    // windDown().
    QElapsedTimer m_inactive;
    QElapsedTimer m_windingDown;
    QElapsedTimer m_settled; // since the main window's page came in, with no box in front
    bool m_warmedUp = false;
    // Actions chosen, whether or not they were later dropped or failed.
    int m_done = 0;
    QStringList m_faults;
    QMap<QString, int> m_counts;
};

QByteArray pageWithScript(const QString &title, const QString &script)
{
    // The two-argument arg() fills both places in one pass, so a "%1" inside a title or script
    // would stay as it is.
    return QStringLiteral("<html><head><meta charset=\"utf-8\"><title>%1</title></head><body><h1>%1</h1><script>%2</script>"
                          "</body></html>")
        .arg(title, script)
        .toUtf8();
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

public:
    TestSoak()
    {
        // The soak bounds itself by its number of actions; a long one runs far longer than the
        // test library lets one test function run.
        TestSupport::limitEachCase(qint64(timeLimitMs(actions())) + 600000);
    }

    static int actions()
    {
        bool ok = false;
        const int actions = qEnvironmentVariableIntValue("SOAK_ACTIONS", &ok);
        return ok && actions > 0 ? actions : DefaultActions;
    }

    // Two seconds per action but at least five minutes: 100 actions get 300 s, 1000 get 2000 s.
    // The product is an int, which holds for up to 1,073,741 actions.
    static int timeLimitMs(int actions) { return qMax(300000, actions * 2000); }

private:
    // Both folders are removed with the test object, after cleanupTestCase() has left the content
    // folder.
    QTemporaryDir m_content;
    QTemporaryDir m_desktop;
    QString m_startDir;

    // The sample content, with a short test and the page tests' bad pages in place of pages 2 … 14.
    bool makeContent()
    {
        const QDir sample(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc"));
        const QString htdoc = m_content.filePath(QStringLiteral("htdoc/"));
        if (!QDir().mkpath(htdoc))
            return false;
        // Copies: the program shows no page that lies outside its content folder.
        for (const QString &name : sample.entryList(QDir::Files)) {
            if (!QFile::copy(sample.filePath(name), htdoc + name))
                return false;
        }
        QFile sampleTest(sample.filePath(QStringLiteral("128")));
        if (!sampleTest.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = sampleTest.readAll().split('\n');
        QByteArray shortTest;
        // Keeps the first 28 lines, so the sample must have at least that many; at() does not
        // check the index in release builds.
        for (int i = 0; i < 1 + 3 * 9; ++i)
            shortTest += lines.at(i) + '\n';
        QByteArray binary;
        // 131 is odd, so the bytes run through all 256 values before repeating (0, 131, 6, 137,
        // …), zero bytes included: data that is no text in any reading.
        for (int i = 0; i < 4096; ++i)
            binary.append(char((i * 131) % 256));
        // The copies must go first, because a directory, a FIFO or a link cannot be made under a
        // name in use. Page 11 is not written again below and so stands for a missing page.
        for (const QString &page :
             {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"),
              QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
              QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("128")})
            QFile::remove(htdoc + page);
        QString utf16Page = QStringLiteral("<html><head><title>UTF-16</title></head><body><h1>Договор</h1></body></html>");
        QByteArray utf16("\xFF\xFE");
        // The mark above says little-endian, and utf16() gives the units in the host's byte order,
        // so this assumes a little-endian machine. size() counts 16-bit units, hence the doubling.
        utf16.append(reinterpret_cast<const char *>(utf16Page.utf16()), utf16Page.size() * 2);
        // The chain stops at the first failure and makes initTestCase() fail. Pages 2 to 6 open
        // boxes while loading or just after, 7 to 9 are odd data, and 10 leads out of the content
        // folder. 12 is a directory, and 13 a FIFO, where a plain read would block for want of a
        // writer.
        return writeFile(htdoc + QStringLiteral("128"), shortTest)
            && writeFile(htdoc + QStringLiteral("2"),
                         pageWithScript(QStringLiteral("Без конца"), QStringLiteral("while (true) alert('x');")))
            && writeFile(htdoc + QStringLiteral("3"),
                         pageWithScript(QStringLiteral("Оповещения"), QStringLiteral("for (let i = 0; i < 200; ++i) alert('Шаг ' + i);")))
            && writeFile(htdoc + QStringLiteral("4"),
                         pageWithScript(QStringLiteral("Вопросы"), QStringLiteral("for (let i = 0; i < 200; ++i) confirm('x' + i);")))
            && writeFile(htdoc + QStringLiteral("5"),
                         pageWithScript(QStringLiteral("Ввод"), QStringLiteral("for (let i = 0; i < 200; ++i) prompt('x' + i, 'y');")))
            && writeFile(htdoc + QStringLiteral("6"),
                         pageWithScript(QStringLiteral("Позже"),
                                        QStringLiteral("setTimeout(() => { for (let i = 0; i < 9; ++i) alert('Ответ ' + i); }, 0)")))
            && writeFile(htdoc + QStringLiteral("7"), binary) && writeFile(htdoc + QStringLiteral("8"), {})
            && writeFile(htdoc + QStringLiteral("9"), utf16)
            && writeFile(htdoc + QStringLiteral("10"),
                         pageWithScript(QStringLiteral("Наружу"), QStringLiteral("location.href = 'file:///etc/hostname';")))
            && QDir().mkdir(htdoc + QStringLiteral("12")) && makeFifo(htdoc + QStringLiteral("13"))
            && makeLinkLoop(htdoc + QStringLiteral("14"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(makeContent());
        // "Просмотр" hands the slide show to the desktop; this handler only takes it.
        const QString handler = m_desktop.filePath(QStringLiteral("xdg-open"));
        QVERIFY(writeFile(handler, "#!/bin/sh\nexit 0\n"));
        QVERIFY(QFile::setPermissions(handler, QFile::permissions(handler) | QFileDevice::ExeOwner));
        // Put in front of the old PATH, so a search for xdg-open finds this handler before the
        // desktop's own.
        qputenv("PATH", m_desktop.path().toUtf8() + ':' + qgetenv("PATH"));
        m_startDir = QDir::currentPath();
        // Done before the windows are created, so that relative paths they use already lead into
        // the temporary content.
        QVERIFY(QDir::setCurrent(m_content.path()));
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        TestSupport::activate(Form1);
    }

    void randomActions_leaveTheProgramAnswering_coherent_andWithinItsFootprint()
    {
        const int actions = TestSoak::actions();
        bool ok = false;
        quint32 seed = quint32(qEnvironmentVariableIntValue("SOAK_SEED", &ok));
        if (!ok)
            seed = QRandomGenerator::global()->generate();
        std::printf("soak: seed %u, %d actions (SOAK_SEED=%u replays it)\n", seed, actions, seed);
        std::fflush(stdout);

        Student student(seed, actions);
        Footprint start;
        QElapsedTimer clock;
        clock.start();
        // Taken after the warm-up and not at the start, so that what is loaded once on first use
        // is not mistaken for growth.
        student.onWarmedUp = [&] {
            start = footprint();
            std::printf("soak: after %d actions (%lld s): %s\n", student.done(), clock.elapsed() / 1000, qPrintable(describe(start)));
            std::fflush(stdout);
        };
        student.start();
        // Runs the event loop in which the student's timer fires. On a timeout the test function
        // returns here, and nothing below is printed.
        QTRY_VERIFY_WITH_TIMEOUT(student.finished(), timeLimitMs(actions));
        std::printf("soak: %d actions in %lld s\n", student.done(), clock.elapsed() / 1000);
        const QMap<QString, int> counts = student.counts();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            std::printf("soak:   %5d × %s\n", it.value(), qPrintable(it.key()));
        std::fflush(stdout);
        // No page has a box to show once the student is done: one that shows all the same would hold
        // this wait for ever under it, so it is noted and closed here.
        QStringList lateBoxes;
        QTimer lateBoxWatch;
        lateBoxWatch.setInterval(50);
        connect(&lateBoxWatch, &QTimer::timeout, [&lateBoxes] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!isPageBox(window))
                    continue;
                // Read before the box is closed. Closing hides it, so the next look, 50 ms later,
                // does not note it again.
                lateBoxes << TestSupport::whatItSays(window);
                static_cast<QDialog *>(window)->reject();
            }
        });
        lateBoxWatch.start();
        QTest::qWait(2000);
        lateBoxWatch.stop();
        // Measured after the two seconds of waiting, when late boxes are closed and their windows
        // no longer count.
        const Footprint end = footprint();
        std::printf("soak: start %s\nsoak: end   %s\n", qPrintable(describe(start)), qPrintable(describe(end)));
        std::fflush(stdout);
        // The faults come first, since they say which action went wrong; a missing answer alone
        // would not.
        QVERIFY2(student.faults().isEmpty(), qPrintable(student.faults().join(QLatin1Char('\n'))));
        QVERIFY2(lateBoxes.isEmpty(), qPrintable(QStringLiteral("a page's box after the end: ") + lateBoxes.join(QLatin1Char('|'))));

        QVERIFY2(student.answered(), "the program did not answer F1 after the soak");

        // Coherent: one melody, "Выбрать" as the mute state says, the music as the menu says.
        int melodies = 0;
        // Goes through all the actions of the submenu, where the check during the soak looks at
        // five named ones.
        for (QAction *melody : Form1->N15->actions())
            melodies += melody->isChecked() ? 1 : 0;
        QCOMPARE(melodies, 1);
        QCOMPARE(Form1->N15->menuAction()->isEnabled(), !Form1->N14->isChecked());
        QVERIFY(Form1->isVisible() && !Form3->isVisible());
        // The stream follows the menu with a delay, so each case gets up to ten seconds to reach
        // its state.
        if (Form1->N14->isChecked())
            QTRY_VERIFY_WITH_TIMEOUT(TestSupport::streamState() != QStringLiteral("playing"), 10000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::streamState(), QStringLiteral("playing"), 10000);

        // Zero means that the baseline was not taken or could not be read; the whole memory would
        // then pass for growth below.
        QVERIFY2(start.pssKiB > 0, "the footprint was not taken after the warm-up");
        QVERIFY2(end.pssKiB - start.pssKiB < PssGrowthBoundKiB, "the memory grew past its bound");
        QVERIFY2(end.fds - start.fds < FdGrowthBound, "the open files grew past their bound");
    }

    void cleanupTestCase()
    {
        // The windows go while the content folder is still the current one; then the old folder is
        // restored, so that the temporary one is not in use when it is removed.
        WindowSet::destroy();
        QDir::setCurrent(m_startDir);
    }
};

VELORIS_GUI_TEST_MAIN(TestSoak)
#include "tst_soak.moc"
