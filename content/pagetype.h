#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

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

private:
    PageType() = default;

    bool m_showable = true;
    QByteArray m_contentType;
};
