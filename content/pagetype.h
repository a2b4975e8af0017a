#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

namespace Veloris {

// What a content file is, told from its beginning: the type (and, where the file does not say it
// itself, the character set) it is served with. The pages carry no extension and come from many
// editors: with byte-order marks, in UTF-16, after blank space, behind an XML declaration.
class PageType final
{
public:
    // Reads the beginning of an open file and leaves the device at its start.
    static PageType of(const QString &fileName, QIODevice &file);

    // False for a file without an extension that is neither markup nor text: the engine would
    // drop it as a download and keep the page before on screen.
    bool showable() const { return m_showable; }
    // The Content-Type to serve, "text/html; charset=utf-8" say.
    QByteArray contentType() const { return m_contentType; }

    // Who names the character set the page is read in: its byte-order mark, the page itself (a
    // <meta> charset, an XML declaration), or nobody, when it is told from the bytes.
    enum class CharsetFrom { ByteOrderMark, Page, Guess };
    // The character set as named ("windows-1251", "utf-8"…); empty for a file with an extension.
    QByteArray charset() const { return m_charset; }
    CharsetFrom charsetFrom() const { return m_charsetFrom; }

private:
    PageType() = default;

    bool m_showable = true;
    QByteArray m_contentType;
    QByteArray m_charset;
    CharsetFrom m_charsetFrom = CharsetFrom::Guess;
};

} // namespace Veloris
