#pragma once

#include "checker/finding.h"

#include <QSet>
#include <QString>
#include <QStringList>

class ContentFolder;
class QUrl;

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

    int pagesChecked() const { return int(m_checked.size()); }

private:
    struct Link
    {
        QString tag;
        QString value;
        int line = 0;
    };

    void checkDocument(const QString &file, const QString &subject, bool userGuide);
    void checkLinks(const QString &file, const QString &text, bool userGuide);
    void checkLink(const QString &file, const QUrl &base, const Link &link, bool userGuide);
    static QList<Link> linksOf(const QString &text);
    void add(const QString &file, int line, Finding::Severity severity, const QString &text);

    ContentFolder &m_folder;
    Findings &m_findings;
    QSet<QString> m_checked; // canonical paths of the pages checked
    QStringList m_linked;    // pages that links reach, still to check
};
