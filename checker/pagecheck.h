#pragma once

#include "checker/finding.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

class QUrl;

namespace Veloris {

class ContentFolder;

// The pages as the program's web view gets them: served by the program's own rules of what a page
// may reach (PageAccess) and typed by its own typing (PageType), with every link, picture, script,
// style sheet and frame followed the same way. Pages reached only by links are checked too.
class PageCheck final
{
public:
    PageCheck(ContentFolder &folder, Findings &findings);

    // A page the program opens itself: an entry's page or the user guide. `subject` names it in the
    // genitive ("страницы пункта 5 содержания «…»").
    void checkOpenedPage(const QString &name, const QString &subject, bool userGuide);
    // The pages that only links reach, until none is left.
    void checkLinkedPages();
    // Each missing file once, with the places that lead to it and a file of a near name.
    void reportMissing();

    int pagesChecked() const { return int(m_checked.size()); }

private:
    struct Link
    {
        QString tag; // "url" for a style's url(...)
        QString value;
        int line = 0;
        int column = 0;
    };
    struct StyleUrl
    {
        QString value;
        qsizetype offset = 0;
    };
    struct MissingLink
    {
        QString file;
        Link link;
        bool document = false;
    };
    struct Missing
    {
        QString opened; // the subject of a page the program opens itself, or empty
        QList<MissingLink> links;
    };

    void checkDocument(const QString &file, const QString &subject, bool userGuide);
    void checkLinks(const QString &file, const QString &text, bool userGuide);
    void checkLink(const QString &file, const QUrl &base, const Link &link, bool userGuide);
    void checkStyleSheet(const QString &file);
    static QList<Link> linksOf(const QString &text);
    static QList<StyleUrl> urlsOf(QStringView style);
    // " Есть файл «20.html»: …" for a file of a near name beside a missing one, or empty.
    static QString nearName(const QString &missing, QString *near);
    void add(const QString &file, int line, Finding::Severity severity, const QString &text, const char *code, int column = 0);
    void add(const QString &file, const Link &link, Finding::Severity severity, const QString &text, const char *code);

    ContentFolder &m_folder;
    Findings &m_findings;
    QSet<QString> m_checked;          // canonical paths of the pages checked
    QStringList m_linked;             // pages that links reach, still to check
    QMap<QString, Missing> m_missing; // by the missing file's path
};

} // namespace Veloris
