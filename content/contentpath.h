#pragma once

#include <QString>

namespace Veloris {

// Where the textbook's content files are looked up. Pages, the user guide, the test file and the
// melodies follow the process's current directory at the moment of each call; the slide shows are
// always taken from beside the program file.
QString ContentPath(const QString &name);
QString PresentationPath(int number);

// Whether the file at `path` (as ContentPath or PresentationPath builds it) lies inside its content folder once symbolic
// links and ".." are followed, so that the test file, the guide and the slide shows reach no file of the student's either.
bool IsInsideContentFolder(const QString &path);
// The same for a file of the folder `folder`, whatever its name (the content checker's).
bool IsInsideFolder(const QString &path, const QString &folder);

} // namespace Veloris
