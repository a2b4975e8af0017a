// Measures the program with a page that never stops animating (the whole view changes colour every
// frame) in the main window, the window set built as main() builds it, in the reading layout; with
// the argument "blur", a page of 3000 blurred spinning boxes, and "blur" in place of "storm" below:
// - while the page animates, over `Seconds` seconds: the frames the view drew, the processor time
//   of the whole program process (every thread) and of its own (GUI) thread as shares of one core,
//   and the longest stall of the event loop (a 5 ms timer):
//     storm frames <n>/s process <percent> % gui-thread <percent> % stall <ms>
// - page changes from the animated page to a still one, selection → loaded, `Changes` times (one
//   that does not end within a minute counts as a minute and as unfinished):
//     storm page-change median <ms> max <ms> unfinished <n> gui-thread <percent> %
// - the main window's close box, clicked through the X server under the window manager: until the
//   event loop has ended, and until the windows are gone:
//     storm close-box loop-ended <ms> windows-gone <ms>
// Prints figures; asserts nothing. Runs on the display with a window manager (VELORIS_WM_DISPLAY)
// from a folder that holds htdoc (for the melody).

#include "app/Unit1.h"
#include "app/application.h"
#include "app/windowset.h"
#include "bench/benchloop.h"
#include "content/toctree.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace Veloris;

using BenchLoop::median;
using BenchLoop::pause;
using BenchLoop::waitForLoad;

namespace {

constexpr int Seconds = 5;
constexpr int Changes = 10;
constexpr int ChangeTimeoutMs = 60000;

// A page of `count` spinning boxes with the style `look`, laid out over the view.
QByteArray boxesPage(const char *title, const char *look, int count)
{
    return QByteArray(R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>)") + title + R"(</title><style>
html, body { margin: 0; height: 100%; overflow: hidden; }
@keyframes spin { from { transform: rotate(0deg); } to { transform: rotate(360deg); } }
)" + look + R"(
</style></head><body><script>
for (let i = 0; i < )"
         + QByteArray::number(count) + R"(; ++i) {
  const box = document.createElement('div');
  box.className = 'box';
  box.style.left = (i * 53 % 700) + 'px';
  box.style.top = (i * 37 % 650) + 'px';
  document.body.appendChild(box);
}
</script></body></html>)";
}

// The whole view changes colour every frame while boxes spin over it: every frame repaints all of
// it, the most a page can ask of the engine's frames.
QByteArray stormPage()
{
    return boxesPage("Буря", R"(body { animation: flash 0.2s linear infinite alternate; }
@keyframes flash { from { background: #f40; } to { background: #04f; } }
.box { position: absolute; width: 50px; height: 50px; background: #ff0; animation: spin 1s linear infinite; })",
                     200);
}

// 3000 boxes, each blurred: the engine's compositor, which runs in the program's own process, blurs
// every box of every frame.
QByteArray blurPage()
{
    return boxesPage("Туман",
                     ".box { position: absolute; width: 40px; height: 40px; background: #08f; filter: blur(3px);"
                     " animation: spin 1s linear infinite; }",
                     3000);
}

const char StillPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Тишина</title></head>
<body><h1>Тишина</h1></body></html>)";

// Processor time so far, in milliseconds, of this process's main thread or of the whole process.
double cpuMs(bool wholeProcess = false)
{
    QFile stat(wholeProcess ? QStringLiteral("/proc/self/stat") : QStringLiteral("/proc/self/task/%1/stat").arg(getpid()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Watches the event loop with a 5 ms timer: the longest gap between two of its ticks, less 5 ms.
class StallWatch
{
public:
    StallWatch()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed() / 1e6 - 5);
            m_sinceTick.start();
        });
        m_sinceTick.start();
        m_ticker.start();
    }
    double longest() const { return m_longest; }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    double m_longest = 0;
};

// Counts the frames the view's own widget paints.
class FrameCounter : public QObject
{
public:
    explicit FrameCounter(QWidget *view)
    {
        for (QWidget *child : view->findChildren<QWidget *>())
            child->installEventFilter(this);
    }
    int frames = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++frames;
        return false;
    }
};

bool writePage(const QString &path, const QByteArray &markup)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(markup) > 0;
}

// A left click through the X server at a point of the screen.
void clickAt(QPoint point)
{
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y()),
                                                  QStringLiteral("click"), QStringLiteral("1")});
}

} // namespace

int main(int argc, char *argv[])
{
    // "blur" as the only argument measures the page of blurred boxes instead.
    const bool blur = argc > 1 && qstrcmp(argv[1], "blur") == 0;
    const char *name = blur ? "blur" : "storm";
    const QByteArray desktop = qgetenv("VELORIS_WM_DISPLAY");
    if (!desktop.isEmpty())
        qputenv("DISPLAY", desktop);
    Application::prepare(argc, argv);
    Application app(argc, argv);

    // The storm as page "1", a still page as "2", and the start-up melody of the folder we run in.
    QTemporaryDir content;
    QDir(content.path()).mkdir(QStringLiteral("htdoc"));
    if (!writePage(content.filePath(QStringLiteral("htdoc/1")), blur ? blurPage() : stormPage())
        || !writePage(content.filePath(QStringLiteral("htdoc/2")), StillPage))
        qFatal("the pages could not be written");
    QFile::copy(QStringLiteral("htdoc/129.mp3"), content.filePath(QStringLiteral("htdoc/129.mp3")));
    QDir::setCurrent(content.path());

    WindowSet::create();
    Form1->show();
    if (!waitForLoad(Form1->WebBrowser1, ChangeTimeoutMs))
        qFatal("the animated page did not load");
    Form1->Button1->click();
    pause(2000); // the fade-in ends, the animation is under way

    {
        StallWatch stalls;
        FrameCounter counter(Form1->WebBrowser1);
        const double cpuBefore = cpuMs();
        const double processBefore = cpuMs(true);
        QElapsedTimer clock;
        clock.start();
        pause(Seconds * 1000);
        const double wall = clock.nsecsElapsed() / 1e6;
        std::printf("%s frames %.1f/s process %.0f %% gui-thread %.0f %% stall %.1f ms\n", name, counter.frames * 1000.0 / wall,
                    100 * (cpuMs(true) - processBefore) / wall, 100 * (cpuMs() - cpuBefore) / wall, stalls.longest());
        std::fflush(stdout);
    }

    // A page change that does not end within the time counts with the time, and the next one
    // starts from wherever the view stands.
    TocTree *tree = Form1->TreeView1;
    QList<double> changes;
    int unfinished = 0;
    const double changesCpuBefore = cpuMs();
    QElapsedTimer changesClock;
    changesClock.start();
    for (int change = 0; change < Changes; ++change) {
        QElapsedTimer clock;
        clock.start();
        tree->setCurrentItem(tree->itemAtIndex(1));
        if (!waitForLoad(Form1->WebBrowser1, ChangeTimeoutMs))
            ++unfinished;
        changes.append(clock.nsecsElapsed() / 1e6);
        tree->setCurrentItem(tree->itemAtIndex(0));
        waitForLoad(Form1->WebBrowser1, ChangeTimeoutMs);
        pause(1000);
    }
    std::printf("%s page-change median %.0f ms max %.0f ms unfinished %d gui-thread %.0f %%\n", name, median(changes),
                *std::max_element(changes.cbegin(), changes.cend()), unfinished,
                100 * (cpuMs() - changesCpuBefore) / (changesClock.nsecsElapsed() / 1e6));
    std::fflush(stdout);

    // The close box stands at the right end of the title bar, 10 pixels in from the frame's corner.
    const QRect frame = Form1->frameGeometry();
    QElapsedTimer clock;
    QTimer::singleShot(0, [&] {
        clock.start();
        clickAt(QPoint(frame.right() - 10, frame.top() + 10) * Form1->devicePixelRatioF());
    });
    QTimer::singleShot(60000, [] { QCoreApplication::exit(1); });
    const int ended = Application::exec();
    const double loopEnded = clock.nsecsElapsed() / 1e6;
    WindowSet::destroy();
    std::printf("%s close-box loop-ended %.0f ms windows-gone %.0f ms%s\n", name, loopEnded, clock.nsecsElapsed() / 1e6,
                ended == 0 ? "" : " (not closed within 60 s)");
    return 0;
}
