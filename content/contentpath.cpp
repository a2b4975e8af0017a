#include "content/contentpath.h"

#include "content/contentfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Veloris {

namespace {

const QString ContentFolder = QString::fromUtf16(ContentFiles::Folder) + QLatin1Char('/');

// A root directory already ends in a separator; doubling it would turn "/" + "/htdoc" into a
// network-style path ("//htdoc/…") that names another place.
QString under(const QString &dir, const QString &rest)
{
    return dir.endsWith(QLatin1Char('/')) ? dir + rest : dir + QLatin1Char('/') + rest;
}

} // namespace

QString ContentPath(const QString &name)
{
    // A deleted current directory has no path any more; a path relative to it still names the
    // place the content was looked up in, and finds nothing there, instead of a folder at the root.
    const QString current = QDir::currentPath();
    if (current.isEmpty())
        return ContentFolder + name;
    return under(current, ContentFolder + name);
}

QString PresentationPath(int number)
{
    return under(QCoreApplication::applicationDirPath(), ContentFolder + ContentFiles::slideShow(number));
}

bool IsInsideContentFolder(const QString &path)
{
    // The folder is the one the path was built on, whatever its file name says ("../x").
    const qsizetype at = path.lastIndexOf(QLatin1Char('/') + ContentFolder);
    return at >= 0 && IsInsideFolder(path, path.left(at + ContentFolder.size()));
}

bool IsInsideFolder(const QString &path, const QString &folder)
{
    const QString real = QFileInfo(path).canonicalFilePath();
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    return !real.isEmpty() && !realFolder.isEmpty() && real.startsWith(realFolder + QLatin1Char('/'));
}

} // namespace Veloris
