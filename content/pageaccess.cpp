#include "content/pageaccess.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace Veloris {

namespace {

bool isUnder(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && path.startsWith(folder + QLatin1Char('/'));
}

QByteArray messagePage(const QString &title, const QString &text)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body><h1>%1</h1><p>%2</p></body></html>")
        .arg(title, text)
        .toUtf8();
}

} // namespace

std::optional<QUrl> PageAccess::redirected(const QUrl &fileUrl, Request request)
{
    if (request == Request::Resource)
        return std::nullopt;
    QUrl url = fileUrl;
    url.setScheme(QString::fromLatin1(Scheme));
    return url;
}

bool PageAccess::mayRequest(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String(Scheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob");
}

PageAccess::Destination PageAccess::destination(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme == QLatin1String(Scheme) || scheme == QLatin1String("file") || scheme == QLatin1String("about")
        || scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
        return Destination::View;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return Destination::Browser;
    if (scheme == QLatin1String("mailto"))
        return Destination::Mail;
    return Destination::Nowhere;
}

PageAccess::Outcome PageAccess::resolve(const QUrl &url, const QString &folder, QString *file)
{
    file->clear();
    // An encoded separator would let one path segment climb out of the folder.
    const QString encoded = url.path(QUrl::FullyEncoded);
    if (encoded.contains(QStringLiteral("%2f"), Qt::CaseInsensitive) || encoded.contains(QStringLiteral("%5c"), Qt::CaseInsensitive))
        return Outcome::Refused;
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    const QString path = url.path(QUrl::FullyDecoded);
    const QString realPath = QFileInfo(path).canonicalFilePath();
    if (realPath.isEmpty()) {
        const QString plain = QDir::cleanPath(path);
        const bool inside = isUnder(plain, QDir::cleanPath(folder)) || isUnder(plain, realFolder);
        return inside ? Outcome::Missing : Outcome::Refused;
    }
    if (!isUnder(realPath, realFolder) || !QFileInfo(realPath).isFile())
        return Outcome::Refused;
    *file = realPath;
    return Outcome::Served;
}

QString PageAccess::notAPageTitle()
{
    return QStringLiteral("Страница не может быть показана");
}

QByteArray PageAccess::notAPage(const QString &fileName)
{
    return messagePage(notAPageTitle(),
                       QStringLiteral("Файл «%1» не является страницей: это не разметка и не текст.").arg(fileName.toHtmlEscaped()));
}

QByteArray PageAccess::endedPage(const QString &fileName)
{
    return messagePage(notAPageTitle(), QStringLiteral("Показ страницы «%1» прервался.").arg(fileName.toHtmlEscaped()));
}

QUrl PageAccess::mailAddress(const QUrl &url)
{
    static const QStringList kept{QStringLiteral("subject"), QStringLiteral("body"), QStringLiteral("cc")};
    QStringList fields;
    // The fields as the page wrote them, still encoded: a field's name is read decoded, so that an
    // encoded "attach" is known too.
    const QString query = url.query(QUrl::FullyEncoded);
    for (const QString &field : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QString name = QUrl::fromPercentEncoding(field.section(QLatin1Char('='), 0, 0).toUtf8()).trimmed().toLower();
        if (kept.contains(name))
            fields << field;
    }
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(url.path(QUrl::FullyEncoded), QUrl::TolerantMode);
    if (!fields.isEmpty())
        mail.setQuery(fields.join(QLatin1Char('&')), QUrl::TolerantMode);
    return mail;
}

QByteArray PageAccess::missingPage(const QString &fileName)
{
    return messagePage(notAPageTitle(), QStringLiteral("Страницы «%1» нет в папке пособия.").arg(fileName.toHtmlEscaped()));
}

QByteArray PageAccess::refusedPage(const QString &fileName)
{
    return messagePage(notAPageTitle(),
                       QStringLiteral("Файл «%1» не может быть открыт: это не файл из папки пособия.").arg(fileName.toHtmlEscaped()));
}

QByteArray PageAccess::tooLargePage(const QString &fileName)
{
    return messagePage(
        notAPageTitle(),
        QStringLiteral("Показ страницы «%1» прервался: страница заняла слишком много памяти.").arg(fileName.toHtmlEscaped()));
}

} // namespace Veloris
