// Measures a huge page: a 1 GB sparse page file loaded into the content view while a timer ticks
// every 5 ms. Prints the longest stall of the event loop, the load time and the memory of the
// program and of the page's renderer; asserts nothing. Runs under a display.

#include "app/application.h"
#include "content/pagescheme.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEngineView>

#include <cstdio>
#include <memory>

using namespace Veloris;

namespace {

constexpr qint64 PageSize = qint64(1) << 30;

// A field of /proc/<pid>/status in kilobytes ("VmHWM", "VmRSS"), or -1.
long long statusKb(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    Application::prepare(argc, argv);
    Application app(argc, argv);

    QTemporaryDir content;
    QDir(content.path()).mkdir(QStringLiteral("htdoc"));
    QFile page(content.filePath(QStringLiteral("htdoc/1")));
    if (!page.open(QIODevice::WriteOnly))
        return 1;
    // Markup around a hole: the file takes no room on disk, and the parser drops the zero bytes.
    page.write("<!DOCTYPE html><html><head><title>Big</title></head><body><h1>Big</h1><pre>");
    page.resize(PageSize);
    page.seek(PageSize);
    page.write("</pre></body></html>");
    page.close();
    QDir::setCurrent(content.path());

    std::unique_ptr<QWebEngineView> view(newContentView(nullptr));
    view->resize(713, 657);
    view->show();
    navigate(view.get(), QStringLiteral("/dev/null/none")); // starts the engine: not measured
    {
        QEventLoop ready;
        QObject::connect(view.get(), &QWebEngineView::loadFinished, &ready, &QEventLoop::quit);
        ready.exec();
    }
    const long long peakBefore = statusKb(QCoreApplication::applicationPid(), "VmHWM");

    QElapsedTimer clock;
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, sinceTick.elapsed());
        sinceTick.restart();
    });
    long long rendererPeak = -1;
    QTimer sampler;
    sampler.setInterval(200);
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { rendererPeak = std::max(rendererPeak, statusKb(view->page()->renderProcessPid(), "VmRSS")); });

    QEventLoop loading;
    bool finished = false;
    QObject::connect(view.get(), &QWebEngineView::loadFinished, &loading, [&] {
        finished = true;
        loading.quit();
    });
    QTimer::singleShot(120000, &loading, &QEventLoop::quit);
    clock.start();
    sinceTick.start();
    ticker.start();
    sampler.start();
    navigate(view.get(), content.filePath(QStringLiteral("htdoc/1")));
    loading.exec();
    const qint64 loadMs = clock.elapsed();
    ticker.stop();
    sampler.stop();

    std::printf("1 GB sparse page: %s in %lld ms; longest event-loop stall %lld ms (timer every 5 ms)\n",
                finished ? "loaded" : "not loaded", static_cast<long long>(loadMs), static_cast<long long>(longestStall));
    std::printf("program peak memory: %lld MB before the page, %lld MB after; renderer at most %lld MB while it loaded\n",
                peakBefore / 1024, statusKb(QCoreApplication::applicationPid(), "VmHWM") / 1024, rendererPeak / 1024);
    return 0;
}
