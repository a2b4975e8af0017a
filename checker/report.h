#pragma once

#include "checker/finding.h"

#include <QString>
#include <QStringList>

namespace Veloris {

// The findings as text ("PATH:LINE:COLUMN: ошибка: text"), gcc (the words editors' problem matchers know), JSON or SARIF 2.1.0,
// with PATH as the user gave the folder, and the exit status they call for; remarks on the checking machine are never counted.
class Report final
{
public:
    enum class Format { Text, Gcc, Json, Sarif };
    struct Options
    {
        Format format = Format::Text;
        bool errorsOnly = false; // only the errors are shown
        bool strict = false;     // notes fail the run as errors do
    };

    Report(const QString &folderAsGiven, const QString &folderPath, Findings findings, Options options);

    // The whole output, each line ended.
    QString output() const;

    // 0 when nothing would fail a student, 1 when something would.
    int exitStatus() const { return m_errors > 0 || (m_options.strict && m_notes > 0) ? 1 : 0; }

    // "ошибка", "замечание" or "сведения".
    static QString severityWord(Finding::Severity severity);

    // The checker cannot check at all.
    static constexpr int CannotCheck = 2;

private:
    QString path(const Finding &finding) const;
    QStringList lines(bool gccWords) const;
    QString summary() const;
    QString json() const;
    QString sarif() const;

    QString m_folder;
    QString m_folderPath; // absolute
    Options m_options;
    Findings m_findings; // about the folder's files, in order
    Findings m_machine;  // about the checking machine
    int m_errors = 0;
    int m_notes = 0;
};

} // namespace Veloris
