#include "checker/contentfolder.h"

#include <QDir>
#include <QFileInfo>

ContentFolder::ContentFolder(const QString &path)
    : m_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
    , m_canonical(QFileInfo(m_path).canonicalFilePath())
{
}

QString ContentFolder::filePath(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}

QString ContentFolder::relative(const QString &file) const
{
    const QString clean = QDir::cleanPath(file);
    if (!m_canonical.isEmpty() && clean.startsWith(m_canonical + QLatin1Char('/')))
        return clean.mid(m_canonical.size() + 1);
    return QDir(m_path).relativeFilePath(clean);
}

void ContentFolder::reach(const QString &file)
{
    const QString canonical = QFileInfo(file).canonicalFilePath();
    if (!canonical.isEmpty())
        m_reached.insert(canonical);
}

bool ContentFolder::isReached(const QString &file) const
{
    return m_reached.contains(QFileInfo(file).canonicalFilePath());
}
