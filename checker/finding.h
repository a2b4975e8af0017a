#pragma once

#include <QList>
#include <QString>

// One thing the checker found in a content folder, at a file of it and, where it has one, a line.
struct Finding
{
    // An error fails a student; a note is worth a look; information is what the checker measured.
    enum class Severity { Error, Note, Information };

    QString file; // relative to the content folder
    int line = 0; // 0: the file as a whole
    Severity severity = Severity::Error;
    QString text;
};

using Findings = QList<Finding>;
