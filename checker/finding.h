#pragma once

#include <QList>
#include <QString>

namespace Veloris {

// One thing the checker found in a content folder, at a file of it and, where it has one, a line
// and a column; or, with no file, a remark about the checking machine itself.
struct Finding
{
    // An error fails a student; a note is worth a look; information is what the checker measured.
    enum class Severity { Error, Note, Information }; // in this order in the report's word tables

    QString file; // relative to the content folder; empty for a remark about this machine
    int line = 0; // 0: the file as a whole
    Severity severity = Severity::Error;
    QString text;
    QString code;   // the kind of finding, one of Checks::all()
    int column = 0; // 0: the line as a whole

    bool aboutMachine() const { return file.isEmpty(); }
};

using Findings = QList<Finding>;

} // namespace Veloris
