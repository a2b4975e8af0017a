#include "content/pagescheme.h"

#include "content/contentfiles.h"
#include "content/contentpage.h"
#include "content/framepacer.h"
#include "content/pageaccess.h"
#include "content/pagelog.h"
#include "content/pagetype.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QQuickWidget>
#include <QSet>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace Veloris {

namespace {

const QByteArray SchemeName = QByteArray(PageAccess::Scheme);

// The scheme's addresses a view has just asked for as its document, as the redirector saw them go
// by. Such a document that is missing or refused is answered with the program's own page in
// Russian, where the engine would show its own English one; a picture or a script is simply refused.
QSet<QString> &viewDocuments()
{
    static QSet<QString> documents;
    return documents;
}

QString requestKey(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment).toString(QUrl::FullyEncoded);
}

// The file a request may be served from, or nothing: only files inside the content folder of the
// current directory. `missing` tells a file inside the folder that does not exist from a refusal.
QString servedFile(const QUrl &url, bool *missing)
{
    *missing = false;
    // With the current directory deleted there is no content folder at all.
    const QString current = QDir::currentPath();
    if (current.isEmpty())
        return {};
    QString file;
    switch (PageAccess::resolve(url, current + QLatin1Char('/') + QString::fromUtf16(ContentFiles::Folder), &file)) {
    case PageAccess::Outcome::Served:
        return file;
    case PageAccess::Outcome::Missing:
        *missing = true;
        break;
    case PageAccess::Outcome::Refused:
        break;
    }
    return {};
}

class PageSchemeHandler final : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        bool missing = false;
        const QString path = servedFile(job->requestUrl(), &missing);
        const bool document = viewDocuments().remove(requestKey(job->requestUrl()));
        if (path.isEmpty() && document) {
            const QString name = job->requestUrl().fileName();
            auto *page = new QBuffer(job);
            page->setData(missing ? PageAccess::missingPage(name) : PageAccess::refusedPage(name));
            job->reply(QByteArrayLiteral("text/html"), page);
            return;
        }
        if (path.isEmpty()) {
            job->fail(missing ? QWebEngineUrlRequestJob::UrlNotFound : QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The engine reads the file from its own thread as it needs it: a huge page neither
        // freezes the window nor is held in memory whole.
        auto *file = new QFile(path, job);
        if (!file->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const PageType type = PageType::of(job->requestUrl().fileName(), *file);
        if (!type.showable()) {
            delete file;
            auto *page = new QBuffer(job);
            page->setData(PageAccess::notAPage(job->requestUrl().fileName()));
            job->reply(QByteArrayLiteral("text/html"), page);
            return;
        }
        job->reply(type.contentType(), file);
    }
};

// Sends every local document to the scheme, whose handler alone decides what is served, and refuses a file: URL fetched by a
// page and every request for anything but the scheme and the page's own data.
class PageRedirector final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile()) {
            if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame && url.scheme() == QLatin1String(PageAccess::Scheme))
                viewDocuments().insert(requestKey(url));
            if (!PageAccess::mayRequest(url)) {
                qCInfo(pageRequests) << "refused:" << url.toString() << "resource type" << info.resourceType();
                info.block(true);
            }
            return;
        }
        const auto resource = info.resourceType();
        const bool document =
            resource == QWebEngineUrlRequestInfo::ResourceTypeMainFrame || resource == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
        const auto to = PageAccess::redirected(url, document ? PageAccess::Request::Document : PageAccess::Request::Resource);
        if (!to) {
            qCInfo(pageRequests) << "refused:" << url.toString() << "resource type" << resource;
            info.block(true);
            return;
        }
        info.redirect(*to);
    }
};

} // namespace

void PageScheme::registerScheme()
{
    QWebEngineUrlScheme scheme(SchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // A local scheme may be loaded only by pages allowed local access: the pages need it to reach
    // each other and their pictures. What they may reach is the handler's and the redirector's say.
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QByteArrayList PageScheme::keepPagesOffline()
{
    // Below the request checks, the engine itself resolves no host name and no address, which
    // every connection needs first (a WebSocket's, a WebRTC relay's over TCP, a prefetch's), and
    // its WebRTC sends no UDP at all.
    const QByteArray resolver = "--host-resolver-rules=";
    const QByteArray noHost = "MAP * ~NOTFOUND";
    const QByteArray webrtc = "--force-webrtc-ip-handling-policy=disable_non_proxied_udp";
    // A page's scripts get a bounded heap: a script that fills arrays without end ends its page's
    // process at this size, and the view says so (the program ends a process past its memory cap,
    // whatever took the memory).
    const QByteArray heap = "--js-flags=--max-old-space-size=" + QByteArray::number(ScriptHeapMegabytes);
    // The engine reads the variable instead of the arguments when it is set. Switches given there
    // already are kept; these come last, and win.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_CHROMIUM_FLAGS")) {
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + ' ' + resolver + '"' + noHost + "\" " + webrtc + ' ' + heap;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
        return {};
    }
    return {"--webEngineArgs", resolver + noHost, webrtc, heap};
}

void PageScheme::install(QWebEngineProfile *profile)
{
    if (profile->urlSchemeHandler(SchemeName))
        return;
    profile->installUrlSchemeHandler(SchemeName, new PageSchemeHandler(profile));
    profile->setUrlRequestInterceptor(new PageRedirector(profile));
    // A page reads nothing beyond what the scheme serves it, and nothing from the network.
    QWebEngineSettings *settings = profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    // Every address of a scheme the engine does not know (mailto:, smb:, a made-up one) comes to the
    // page's own navigation check, which refuses all but mail on the student's click, and says so.
    settings->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
}

void navigate(QWebEngineView *view, const QString &path)
{
    // Loading the file: URL and letting the interceptor redirect it keeps quick successive
    // navigations in order; loading the scheme's URL directly can end on an earlier page.
    const QUrl url = QUrl::fromLocalFile(path);
    if (auto *page = qobject_cast<ContentPage *>(view->page()))
        page->leave(url);
    view->load(url);
}

namespace {

void setContentPage(QWebEngineView *view)
{
    PageScheme::install(QWebEngineProfile::defaultProfile());
    view->setPage(new ContentPage(view));
}

// A window first drawn without a widget drawn through OpenGL inside is made anew (a new X window,
// mapped again) when the engine's widget for the view's page comes into it; a stand-in of the same
// kind, never shown, has the window drawn through OpenGL from its first drawing. It goes as the
// view's first page starts.
void addOpenGLStandIn(QWebEngineView *view)
{
    auto *standIn = new QQuickWidget(view);
    standIn->setVisible(false);
    QObject::connect(view, &QWebEngineView::loadStarted, standIn, &QObject::deleteLater, Qt::SingleShotConnection);
}

} // namespace

QWebEngineView *newContentView(QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    addOpenGLStandIn(view);
    setContentPage(view);
    new FramePacer(view);
    return view;
}

QWebEngineView *newContentViewWithoutPage(QWidget *parent)
{
    auto *view = new QWebEngineView(parent);
    view->setVisible(false);
    addOpenGLStandIn(view);
    new FramePacer(view);
    return view;
}

void giveContentPage(QWebEngineView *view)
{
    setContentPage(view);
    view->setVisible(true);
}

} // namespace Veloris
