#include "music/trackfile.h"

#include <QDir>
#include <QFileInfo>

namespace Veloris {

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
    else if (realPath(path).isEmpty())
        problem = QStringLiteral("the file lies outside the content folder");
    if (problem.isEmpty())
        return {};
    return QStringLiteral("Cannot open %1: %2").arg(path, problem);
}

QString TrackFile::realPath(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString real = file.canonicalFilePath();
    if (folder.isEmpty() || !real.startsWith(folder + QLatin1Char('/')))
        return {};
    return real;
}

QString TrackFile::noAudioReason()
{
    return QStringLiteral("the file holds no audio");
}

QString TrackFile::noAudio(const QString &path)
{
    return cannotPlay(path, noAudioReason());
}

QString TrackFile::cannotPlay(const QString &path, const QString &reason)
{
    return QStringLiteral("Cannot play %1: %2").arg(path, reason);
}

} // namespace Veloris
