#pragma once

#include <QString>

namespace Veloris {

// What the test window tells the student when a test cannot start, in its own message box.
namespace TestFileMessage {

QString missing();
QString unreadable(const QString &path);

} // namespace TestFileMessage

} // namespace Veloris
