#include "content/pagescheme.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

const QByteArray SchemeName = QByteArrayLiteral("htdoc");

class PageSchemeHandler final : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        const QString path = job->requestUrl().path(QUrl::FullyDecoded);
        QFile file(path);
        if (!QFileInfo(path).isFile()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto *body = new QBuffer(job);
        body->setData(file.readAll());
        // The type comes from the content for a file without an extension and from the extension
        // otherwise; the page's own <meta charset> then decides its encoding.
        const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(path, body->data());
        job->reply(type.name().toLatin1(), body);
    }
};

class PageRedirector final : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl url = info.requestUrl();
        if (!url.isLocalFile() || !QFileInfo(url.path()).suffix().isEmpty())
            return;
        QUrl page = url;
        page.setScheme(QString::fromLatin1(SchemeName));
        info.redirect(page);
    }
};

} // namespace

void PageScheme::registerScheme()
{
    QWebEngineUrlScheme scheme(SchemeName);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void PageScheme::install(QWebEngineProfile *profile)
{
    if (profile->urlSchemeHandler(SchemeName))
        return;
    profile->installUrlSchemeHandler(SchemeName, new PageSchemeHandler(profile));
    profile->setUrlRequestInterceptor(new PageRedirector(profile));
}

void navigate(QWebEngineView *view, const QString &path)
{
    // Loading the file: URL and letting the interceptor redirect it keeps quick successive
    // navigations in order; loading the scheme's URL directly can end on an earlier page.
    view->load(QUrl::fromLocalFile(path));
}
