#pragma once

#include <QString>

// Where the textbook's content files are looked up. Pages, the user guide, the test file and the
// melodies follow the process's current directory at the moment of each call; the slide shows are
// always taken from beside the program file.
QString ContentPath(const QString &name);
QString PresentationPath(int number);
