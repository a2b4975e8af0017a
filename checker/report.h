#pragma once

#include "checker/finding.h"

#include <QString>
#include <QStringList>

// The findings as lines an editor can jump to, "PATH:LINE: severity: text", with PATH built from
// the folder as the user gave it, and a summary line; and the exit status they call for.
class Report final
{
public:
    Report(const QString &folderAsGiven, Findings findings);

    QStringList lines() const;
    QString summary() const;

    // 0 when nothing would fail a student, 1 when something would.
    int exitStatus() const { return m_errors > 0 ? 1 : 0; }

    // The checker cannot check at all.
    static constexpr int CannotCheck = 2;

private:
    QString m_folder;
    Findings m_findings;
    int m_errors = 0;
    int m_notes = 0;
};
