#pragma once

#include <QString>

namespace Veloris {

// The texts of the error report, which the content checker quotes as a student would read them.
namespace ErrorReport {

// The title the program runs under: the program file's name without its folder and without
// everything from its first full stop on, every letter after the first in lower case.
QString applicationTitle(const QString &programFile);
QString applicationTitle();

// A full stop is added when the last character's code is above that of the full stop: after a
// letter or a digit, not after ".", "!", "," or a space.
QString withFinalFullStop(const QString &message);

} // namespace ErrorReport

} // namespace Veloris
