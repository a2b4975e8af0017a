/*
 * Looks up each numbered slide show in the content folder and appends at most one finding for it,
 * trying the faults in a fixed order: absent, not a plain file, leading outside the folder, empty.
 * A file that passes the first three is also passed to the folder's reach(). After the loop, and
 * only when asked, the desktop is queried once for a program, and its absence becomes a remark
 * with no file name.
 */
#include "checker/slideshowcheck.h"

#include "checker/contentfolder.h"
#include "content/contentfiles.h"
#include "content/contentpath.h"
#include "presentations/topics.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

namespace Veloris {

namespace {

using Severity = Finding::Severity;

} // namespace

SlideShowCheck::SlideShowCheck(ContentFolder &folder, Findings &findings)
    : m_folder(folder)
    , m_findings(findings)
{
}

// Runs xdg-mime as a child process and blocks until it answers. An empty result covers several
// cases alike: no xdg-mime on the path, no answer in time, and no application named.
QString SlideShowCheck::desktopApplication(const QString &mimeType)
{
    // The desktop's "open" goes through xdg-open, which asks the same question.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return {};
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // The wait is limited to 10000 ms so that a hanging tool cannot hold up the check. After the
    // kill, the second wait lets the process end before the QProcess is destroyed.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished();
        return {};
    }
    // Trimming takes off the line end after the name, so an answer of a bare line end also counts
    // as none.
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

void SlideShowCheck::run(bool machineChecks)
{
    const QStringList topics = Topics::all();
    for (int number = 1; number <= ContentFiles::SlideShowCount; ++number) {
        const QString name = ContentFiles::slideShow(number);
        // Slide shows count from 1 and the list from 0: number 1 takes topic 0. value() gives an
        // empty topic where the list is shorter, so the finding is still made.
        const QString topic = topics.value(number - 1);
        const QFileInfo file(m_folder.filePath(name));
        if (!file.exists()) {
            m_findings.append({name, 0, Severity::Error,
                               QStringLiteral("Нет презентации темы «%1»: по кнопке «Просмотр» ничего не откроется.").arg(topic),
                               QStringLiteral("slides-missing")});
        } else if (!file.isFile()) {
            m_findings.append(
                {name, 0, Severity::Error,
                 QStringLiteral("Презентация темы «%1» не обычный файл: по кнопке «Просмотр» ничего не откроется.").arg(topic),
                 QStringLiteral("slides-not-regular")});
        } else if (!IsInsideFolder(file.filePath(), m_folder.path())) {
            m_findings.append({name, 0, Severity::Error,
                               QStringLiteral("Презентация темы «%1» ведёт за пределы папки пособия: по кнопке «Просмотр» "
                                              "ничего не откроется.")
                                   .arg(topic),
                               QStringLiteral("slides-outside")});
        } else {
            m_folder.reach(file.filePath());
            if (file.size() == 0)
                m_findings.append({name, 0, Severity::Error,
                                   QStringLiteral("Презентация темы «%1» пуста: программа показа её не откроет.").arg(topic),
                                   QStringLiteral("slides-empty")});
        }
    }
    // Everything below depends on the computer the check runs on, so a caller that wants the same
    // findings everywhere passes false.
    if (!machineChecks)
        return;
    // A remark about this machine, not about a file: the student's desktop is another one.
    const QString type = QMimeDatabase().mimeTypeForFile(ContentFiles::slideShow(1), QMimeDatabase::MatchExtension).name();
    // The type was taken from the first slide show's name by its extension alone, so this works
    // even when that file is absent.
    if (desktopApplication(type).isEmpty())
        m_findings.append({QString(), 0, Severity::Note,
                           QStringLiteral("На этом компьютере нет программы для презентаций (%1): проверить, как они "
                                          "откроются, здесь нельзя. У студента такая программа должна быть, например "
                                          "LibreOffice Impress.")
                               .arg(type),
                           QStringLiteral("machine-no-slide-show-program")});
}

} // namespace Veloris
