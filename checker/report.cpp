/*
 * Turns raw findings into the printed report. The constructor does all the work once, grouping the
 * findings by file and counting errors and notes; the text methods and the exit status only read
 * the result. Information is printed but not counted.
 */
#include "checker/report.h"

#include <QHash>

#include <algorithm>

namespace {

// There is no default, so a compiler can warn when a new severity has no text.
QString severityText(Finding::Severity severity)
{
    switch (severity) {
    case Finding::Severity::Error:
        return QStringLiteral("ошибка");
    case Finding::Severity::Note:
        return QStringLiteral("замечание");
    case Finding::Severity::Information:
        break;
    }
    return QStringLiteral("сведения");
}

} // namespace

Report::Report(const QString &folderAsGiven, Findings findings)
    : m_folder(folderAsGiven)
    , m_findings(std::move(findings))
{
    // Each file's findings together, in the order the files were checked, and by line within it.
    QHash<QString, int> order;
    for (const Finding &finding : std::as_const(m_findings))
        order.insert(finding.file, order.value(finding.file, int(order.size())));
    std::stable_sort(m_findings.begin(), m_findings.end(), [&](const Finding &a, const Finding &b) {
        const int fileA = order.value(a.file);
        const int fileB = order.value(b.file);
        return fileA != fileB ? fileA < fileB : a.line < b.line;
    });
    for (const Finding &finding : std::as_const(m_findings)) {
        m_errors += finding.severity == Finding::Severity::Error;
        m_notes += finding.severity == Finding::Severity::Note;
    }
}

QStringList Report::lines() const
{
    // Avoids a double slash: "htdoc" and "htdoc/" both give "htdoc/".
    const QString prefix = m_folder.endsWith(QLatin1Char('/')) ? m_folder : m_folder + QLatin1Char('/');
    QStringList lines;
    for (const Finding &finding : m_findings) {
        QString line = prefix + finding.file + QLatin1Char(':');
        // A whole-file finding prints no line number, as 0 is no line an editor could jump to.
        if (finding.line > 0)
            line += QString::number(finding.line) + QLatin1Char(':');
        lines.append(line + QLatin1Char(' ') + severityText(finding.severity) + QStringLiteral(": ") + finding.text);
    }
    return lines;
}

QString Report::summary() const
{
    return QStringLiteral("Итог: ошибок %1, замечаний %2%3.")
        .arg(m_errors)
        .arg(m_notes)
        .arg(m_errors > 0 ? QStringLiteral(": студент на них споткнётся") : QStringLiteral(": студенту ничто не помешает"));
}
