#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace Veloris {

// What the content's pages may reach: only files inside the content folder, through a scheme of the program's own, so that a
// page reaches no file of the student's and nothing on the network; a web or mail address goes to the desktop only on the
// student's click.
class PageAccess final
{
public:
    static constexpr char Scheme[] = "htdoc";

    // A document is what a view or a frame navigates to; a resource is anything a page fetches.
    enum class Request { Document, Resource };

    // Where a request for a local file: URL goes: a document to the same path under the scheme,
    // a resource nowhere.
    static std::optional<QUrl> redirected(const QUrl &fileUrl, Request request);

    // Whether the engine may make a request of a page's: only under the content's own scheme or for the page's own data, never
    // the network, qrc: or another scheme (a file: URL is redirected or refused before it comes here).
    static bool mayRequest(const QUrl &url);

    // Where a page's navigation may lead: in the view (the content's own pages, and a frame's
    // inline document), to the desktop's browser (a web address) or mail program (a mail address),
    // or nowhere.
    enum class Destination { View, Browser, Mail, Nowhere };
    static Destination destination(const QUrl &url);

    enum class Outcome { Served, Missing, Refused };

    // Whether a request under the scheme is served from the content folder `folder`, the file it is
    // served from (`file`), or whether it names a file inside the folder that is not there, or is
    // refused.
    static Outcome resolve(const QUrl &url, const QString &folder, QString *file);

    // What a mail address of a page's link hands to the desktop's mail program: the addresses, the
    // subject, the body and the copy only. Fields that name a file to attach ("attach",
    // "attachment"), hidden copies and anything else stay behind.
    static QUrl mailAddress(const QUrl &url);

    // What the view shows in place of a document of the content folder that is not there, and of
    // one it may not show (outside the folder, not a plain file).
    static QByteArray missingPage(const QString &fileName);
    static QByteArray refusedPage(const QString &fileName);

    // What the view shows in place of a file that is neither markup nor text.
    static QString notAPageTitle();
    static QByteArray notAPage(const QString &fileName);
    // What the view shows when the process that showed a page has ended (out of memory, a crash).
    static QByteArray endedPage(const QString &fileName);
    // The same when the program ended it for the memory it took.
    static QByteArray tooLargePage(const QString &fileName);
};

} // namespace Veloris
