#pragma once

#include "checker/finding.h"

#include <QString>

namespace Veloris {

// Everything in a content folder that a student would stumble on, found with the program's own
// rules: the pages of the table of contents and the user guide with their links, the test file,
// the melodies and the slide shows, then the files nothing reaches and the very large ones.
class ContentChecker final
{
public:
    struct Options
    {
        bool decodeMelodies = true; // else only whether each opens
        bool machineChecks = true;  // what depends on the checking machine (its presentation program)
    };

    ContentChecker(const QString &folder, Options options);

    Findings run();

    // A file larger than this is named: a page that size loads slowly, and any such file weighs on
    // the package.
    static constexpr qint64 LargeFileBytes = 64 * 1024 * 1024;

private:
    QString m_folder;
    Options m_options;
};

} // namespace Veloris
