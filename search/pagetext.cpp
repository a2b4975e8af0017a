#include "search/pagetext.h"

#include "content/pagetype.h"
#include "search/searchlog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <libxml/HTMLparser.h>

#include <memory>

namespace Veloris {

namespace {

// Larger files are pages nobody reads to the end; the index would only grow by them.
constexpr qint64 LargestPage = 32 * 1024 * 1024;

// Elements whose content the page never shows as text.
bool isHidden(const xmlChar *name)
{
    static const char *const hidden[] = {"script", "style", "noscript", "template", "head", "title", "object"};
    for (const char *tag : hidden) {
        if (xmlStrcasecmp(name, reinterpret_cast<const xmlChar *>(tag)) == 0)
            return true;
    }
    return false;
}

// Elements that break the text: words on either side of them are not one word.
bool breaksText(const xmlChar *name)
{
    static const char *const blocks[] = {"p",     "div",     "br",     "li",         "td",      "th",      "tr",     "h1",     "h2",
                                         "h3",    "h4",      "h5",     "h6",         "table",   "ul",      "ol",     "dl",     "dt",
                                         "dd",    "hr",      "pre",    "blockquote", "section", "article", "header", "footer", "nav",
                                         "aside", "caption", "option", "img",        "center",  "form",    "address"};
    for (const char *tag : blocks) {
        if (xmlStrcasecmp(name, reinterpret_cast<const xmlChar *>(tag)) == 0)
            return true;
    }
    return false;
}

void collect(xmlNode *node, std::string &out)
{
    for (; node; node = node->next) {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            if (node->content)
                out += reinterpret_cast<const char *>(node->content);
        } else if (node->type == XML_ELEMENT_NODE && !isHidden(node->name)) {
            const bool breaks = breaksText(node->name);
            if (breaks)
                out += '\n';
            collect(node->children, out);
            if (breaks)
                out += '\n';
        }
    }
}

struct DocFree
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

} // namespace

void PageText::prepare()
{
    xmlInitParser();
}

QString PageText::ofMarkup(const QString &html)
{
    const QByteArray bytes = html.toUtf8();
    // The text is decoded already: the parser is told so, and a <meta> charset inside changes nothing.
    const std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, "UTF-8",
                                                              HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING
                                                                  | HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED | HTML_PARSE_COMPACT));
    if (!doc)
        return {};
    std::string text;
    collect(xmlDocGetRootElement(doc.get()), text);
    return QString::fromUtf8(text);
}

std::optional<QString> PageText::read(const QString &path)
{
    const QFileInfo info(path);
    // A FIFO or a device would block the reader; a directory has no text.
    if (!info.isFile()) {
        qCInfo(searchLog, "%s: no plain file, not searched", qPrintable(path));
        return std::nullopt;
    }
    if (info.size() > LargestPage) {
        qCInfo(searchLog, "%s: %lld bytes, too large to search", qPrintable(path), info.size());
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCInfo(searchLog, "%s: %s, not searched", qPrintable(path), qPrintable(file.errorString()));
        return std::nullopt;
    }
    const PageType type = PageType::of(info.fileName(), file);
    if (!type.showable() || !(type.contentType().startsWith("text/html") || type.contentType().startsWith("text/plain"))) {
        qCInfo(searchLog, "%s: not a page, not searched", qPrintable(path));
        return std::nullopt;
    }
    const QByteArray bytes = file.read(LargestPage);
    QStringDecoder decoder(type.charset().constData());
    // A character set the program's engine knows and Qt does not: its letters as bytes, like Latin-1.
    const QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    if (type.contentType().startsWith("text/plain"))
        return text;
    return ofMarkup(text);
}

} // namespace Veloris
