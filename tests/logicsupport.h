#pragma once

// Helpers of every test, the tests of the logic without widgets among them: Qt Core only, so that
// a test of the logic that includes this links no window library.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QtGlobal>

#include <sys/stat.h>

namespace TestSupport {

// The test library ends the program, naming the case, when one case runs for longer than this:
// a hang shows as a failure, not as a test run that never ends. A limit set from outside holds.
inline void limitEachCase(qint64 ms)
{
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(ms));
}

// Text as the content's files hold it: in Windows-1251.
inline QByteArray cp1251(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

// Whether the file now holds exactly these bytes.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A named pipe in place of a content file: opening it for reading waits for a writer that never comes.
inline bool makeFifo(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

// Two symbolic links, the path and the path with ".other", each pointing at the other.
inline bool makeLinkLoop(const QString &path)
{
    const QString other = path + QStringLiteral(".other");
    return QFile::link(other, path) && QFile::link(path, other);
}

} // namespace TestSupport
