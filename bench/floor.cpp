// The floor of the benchmarks: the least a Qt program can do for the same work on the same
// machine. One web view opens page "1" of the content folder while the start-up melody plays.
// The page file has no extension, so a bare scheme handler serves it as HTML (the engine shows a
// file: URL without one as text). Prints, in milliseconds since start (see benchclock.h):
//   page <ms>                  when page "1" has loaded
// and with --navigate, after that, page changes until loaded for the same pages as
// bench_navigation selects:
//   navigation median <ms> max <ms> count <n>
// Without --exit it stays open (for the memory at rest). Run from the folder that holds htdoc.

#include "bench/benchclock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <gst/gst.h>

namespace {

class HtmlFiles final : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        auto *file = new QFile(job->requestUrl().path(), job);
        if (!file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(QByteArrayLiteral("text/html"), file);
    }
};

QUrl pageUrl(int page)
{
    QUrl url = QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/htdoc/") + QString::number(page));
    url.setScheme(QStringLiteral("page"));
    return url;
}

bool printMarks = false;

// With --marks, where the time went, on the error output, as bench_startup prints its own.
void mark(const char *what)
{
    if (printMarks)
        std::fprintf(stderr, "mark %-16s %7.1f\n", what, BenchClock::msSinceStart());
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i)
        printMarks = printMarks || std::strcmp(argv[i], "--marks") == 0;
    mark("main");
    QWebEngineUrlScheme scheme("page");
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QApplication app(argc, argv);
    mark("application");
    const QStringList arguments = QApplication::arguments();
    const bool navigation = arguments.contains(QStringLiteral("--navigate"));
    const bool exitWhenDone = arguments.contains(QStringLiteral("--exit"));

    // The melody as GStreamer's own player plays it.
    gst_init(nullptr, nullptr);
    GstElement *player = gst_element_factory_make("playbin", nullptr);
    g_object_set(player, "uri", QUrl::fromLocalFile(QDir::currentPath() + QStringLiteral("/htdoc/129.mp3")).toEncoded().constData(),
                 nullptr);
    gst_element_set_state(player, GST_STATE_PLAYING);

    QWebEngineProfile::defaultProfile()->installUrlSchemeHandler("page", new HtmlFiles(&app));
    QWebEngineView view;
    view.setGeometry(0, 0, 713, 657);
    mark("audio and profile");
    QObject::connect(
        &view, &QWebEngineView::loadStarted, &app, [] { mark("load started"); }, Qt::SingleShotConnection);
    view.load(pageUrl(1));
    view.show();
    mark("window shown");

    // Entries 1, 3, …, 59 of the table of contents, as bench_navigation selects them.
    QList<int> pages;
    for (int entry = 1; entry < 60; entry += 2)
        pages.append(entry + 1);
    QList<double> times;
    QElapsedTimer clock;
    bool firstLoaded = false;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&] {
        if (!firstLoaded) {
            firstLoaded = true;
            mark("page loaded");
            std::printf("page %.1f\n", BenchClock::msSinceStart());
            std::fflush(stdout);
        } else {
            times.append(clock.nsecsElapsed() / 1e6);
        }
        if (!navigation || times.size() == pages.size()) {
            if (navigation) {
                std::sort(times.begin(), times.end());
                std::printf("navigation median %.1f max %.1f count %lld\n", times.at(times.size() / 2), times.last(),
                            static_cast<long long>(times.size()));
                std::fflush(stdout);
            }
            if (exitWhenDone)
                QTimer::singleShot(0, &app, &QCoreApplication::quit);
            return;
        }
        // The next change once this page has settled, as a student clicks: not from inside the signal.
        QTimer::singleShot(50, &app, [&] {
            clock.start();
            view.load(pageUrl(pages.at(times.size())));
        });
    });
    return QApplication::exec();
}
