#include "checker/contentchecker.h"

#include "checker/contentfolder.h"
#include "checker/melodycheck.h"
#include "checker/pagecheck.h"
#include "checker/slideshowcheck.h"
#include "checker/testfilecheck.h"
#include "content/contentfiles.h"
#include "content/tableofcontents.h"

#include <QDirIterator>
#include <QFileInfo>

namespace Veloris {

namespace {

using Severity = Finding::Severity;

QString megabytes(qint64 bytes)
{
    return QString::number((bytes + 512 * 1024) / (1024 * 1024));
}

// The folder's files, each once, in a stable order; links to files count as the files they are.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

} // namespace

ContentChecker::ContentChecker(const QString &folder, Options options)
    : m_folder(folder)
    , m_options(options)
{
}

Findings ContentChecker::run()
{
    Findings findings;
    ContentFolder folder(m_folder);

    PageCheck pages(folder, findings);
    for (int index = 0; index < TableOfContents::EntryCount; ++index) {
        const int page = *PageNumberForIndex(index);
        pages.checkOpenedPage(ContentFiles::page(page),
                              QStringLiteral("страницы пункта %1 содержания «%2»").arg(index).arg(TableOfContents::caption(index)), false);
    }
    pages.checkOpenedPage(ContentFiles::userGuide(), QStringLiteral("руководства пользователя"), true);
    pages.checkLinkedPages();
    pages.reportMissing();

    TestFileCheck(folder, findings).run();
    MelodyCheck(folder, findings).run(m_options.decodeMelodies);
    SlideShowCheck(folder, findings).run(m_options.machineChecks);

    // A file already named as an error (a link out of the folder in place of a page, say) is not
    // named again as one nothing reaches.
    QSet<QString> named;
    for (const Finding &finding : std::as_const(findings)) {
        if (finding.severity == Severity::Error && !finding.aboutMachine())
            named.insert(finding.file);
    }
    for (const QString &file : filesIn(folder.path())) {
        const QFileInfo info(file);
        const QString name = QDir(folder.path()).relativeFilePath(file);
        if (!folder.isReached(file) && !named.contains(name))
            findings.append({name, 0, Severity::Note,
                             QStringLiteral("Ни пункт содержания, ни страница, ни меню программы не ведут к этому файлу: "
                                            "студент его не увидит."),
                             QStringLiteral("file-unreached")});
        if (info.size() > LargeFileBytes)
            findings.append(
                {name, 0, Severity::Note,
                 QStringLiteral("Очень большой файл (%1 МБ): он долго загружается и утяжеляет пакет.").arg(megabytes(info.size())),
                 QStringLiteral("file-large")});
    }
    return findings;
}

} // namespace Veloris
