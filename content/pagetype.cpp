#include "content/pagetype.h"

#include <QFileInfo>
#include <QIODevice>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QStringDecoder>

namespace Veloris {

namespace {

// Enough to see past a long run of blank space to the first tag and to a page's own charset.
constexpr qint64 HeadSize = 64 * 1024;

enum class Bom { None, Utf8, Utf16Le, Utf16Be };

Bom bomOf(const QByteArray &head)
{
    if (head.startsWith("\xEF\xBB\xBF"))
        return Bom::Utf8;
    if (head.startsWith("\xFF\xFE"))
        return Bom::Utf16Le;
    if (head.startsWith("\xFE\xFF"))
        return Bom::Utf16Be;
    return Bom::None;
}

QByteArray bomCharset(Bom bom)
{
    switch (bom) {
    case Bom::Utf8:
        return QByteArrayLiteral("utf-8");
    case Bom::Utf16Le:
        return QByteArrayLiteral("utf-16le");
    case Bom::Utf16Be:
        return QByteArrayLiteral("utf-16be");
    case Bom::None:
        break;
    }
    return {};
}

// The beginning as text, decoded as its byte-order mark says (Latin-1 keeps every byte otherwise,
// which is all the markup tests below need).
QString headText(const QByteArray &head, Bom bom)
{
    switch (bom) {
    case Bom::Utf8:
        return QString::fromUtf8(head.mid(3));
    case Bom::Utf16Le:
        return QStringDecoder(QStringConverter::Utf16LE)(head.mid(2));
    case Bom::Utf16Be:
        return QStringDecoder(QStringConverter::Utf16BE)(head.mid(2));
    case Bom::None:
        break;
    }
    return QString::fromLatin1(head);
}

bool isMarkup(const QString &text)
{
    // A tag, a comment, a DOCTYPE or an XML declaration as the first thing after blank space.
    static const QRegularExpression start(QStringLiteral(R"(^\s*<[A-Za-z!?])"));
    return start.match(text).hasMatch();
}

// Whether the markup names its own encoding before its body: a <meta> charset or the encoding of
// an XML declaration. The engine honours a <meta> only when the served type carries no charset.
// `named` is the name given, `xmlEncoding` the declaration's.
bool namesItsCharset(const QString &text, QString *named, QString *xmlEncoding)
{
    static const QRegularExpression xmlDeclaration(QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._:-]+)["'])"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression metaCharset(QStringLiteral(R"(<meta\b[^>]*charset\s*=?\s*["']?([A-Za-z0-9._:-]*))"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bodyStart(QStringLiteral(R"(<body\b)"), QRegularExpression::CaseInsensitiveOption);
    const qsizetype body = text.indexOf(bodyStart);
    const QRegularExpressionMatch meta = metaCharset.match(body < 0 ? text : text.left(body));
    if (meta.hasMatch()) {
        *named = meta.captured(1);
        return true;
    }
    const QRegularExpressionMatch declared = xmlDeclaration.match(text);
    if (!declared.hasMatch())
        return false;
    *xmlEncoding = declared.captured(1);
    *named = *xmlEncoding;
    return true;
}

bool decodesAsUtf8(const QByteArray &head)
{
    // A character cut at the end of the sample is not an error: the decoder keeps it pending.
    QStringDecoder decoder(QStringConverter::Utf8);
    const QString text = decoder(head);
    return !decoder.hasError();
}

bool isText(const QByteArray &head)
{
    for (const char byte : head) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 0x20 && code != '\t' && code != '\n' && code != '\r' && code != '\f')
            return false;
    }
    return true;
}

} // namespace

PageType PageType::of(const QString &fileName, QIODevice &file)
{
    PageType type;
    const QByteArray head = file.peek(HeadSize);
    const QFileInfo info(fileName);
    if (!info.suffix().isEmpty()) {
        // Pictures, style sheets and scripts of the pages are named by their extension.
        type.m_contentType = QMimeDatabase().mimeTypeForFileNameAndData(fileName, head).name().toLatin1();
        return type;
    }
    const Bom bom = bomOf(head);
    const QString text = headText(head, bom);
    // An empty file is an empty page, and a file of blank space a blank one.
    const bool markup = head.isEmpty() || isMarkup(text) || (bom == Bom::None && text.trimmed().isEmpty());
    if (!markup && bom == Bom::None && !isText(head)) {
        type.m_showable = false;
        return type;
    }
    QByteArray charset;
    QString named;
    QString xmlEncoding;
    if (bom == Bom::None && !(markup && namesItsCharset(text, &named, &xmlEncoding))) {
        charset = decodesAsUtf8(head) ? QByteArrayLiteral("utf-8") : QByteArrayLiteral("windows-1251");
        type.m_charset = charset;
    } else if (bom != Bom::None) {
        type.m_charset = bomCharset(bom);
        type.m_charsetFrom = CharsetFrom::ByteOrderMark;
    } else {
        if (!xmlEncoding.isEmpty())
            charset = xmlEncoding.toLatin1();
        type.m_charset = named.toLatin1().toLower();
        type.m_charsetFrom = CharsetFrom::Page;
    }
    // Markup is HTML whatever its prolog: a page behind an XML declaration is no XHTML document,
    // and the XML parser would stop at its first &nbsp; or unclosed tag.
    type.m_contentType = markup ? QByteArrayLiteral("text/html") : QByteArrayLiteral("text/plain");
    if (!charset.isEmpty())
        type.m_contentType += "; charset=" + charset;
    return type;
}

} // namespace Veloris
