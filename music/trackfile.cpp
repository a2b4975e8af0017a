#include "music/trackfile.h"

#include <QDir>
#include <QFileInfo>

QString TrackFile::openProblem(const QString &path)
{
    const QFileInfo file(path);
    QString problem;
    if (!file.exists() && file.isRelative() && QDir::currentPath().isEmpty())
        problem = QStringLiteral("the current folder no longer exists");
    else if (!file.exists())
        problem = QStringLiteral("file not found");
    else if (!file.isFile())
        problem = QStringLiteral("not a file");
    else if (!file.isReadable())
        problem = QStringLiteral("permission denied");
    if (problem.isEmpty())
        return {};
    return QStringLiteral("Cannot open %1: %2").arg(path, problem);
}

QString TrackFile::noAudio(const QString &path)
{
    return cannotPlay(path, QStringLiteral("the file holds no audio"));
}

QString TrackFile::cannotPlay(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot play %1: %2").arg(path, reason);
}
