#include "checker/contentfolder.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace Veloris {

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

QString ContentFolder::unreadableByMode(const QFileInfo &file)
{
    const QFile::Permissions mode = file.permissions();
    // A student is not root: the owner's bits count for them only when the owner is not root.
    const bool student = mode.testFlag(QFile::ReadOther) || (mode.testFlag(QFile::ReadGroup) && file.groupId() != 0)
                      || (mode.testFlag(QFile::ReadOwner) && file.ownerId() != 0);
    const bool readable = geteuid() == 0 ? student : file.isReadable();
    if (readable)
        return {};
    QString bits;
    const QFile::Permission flags[] = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,   QFile::ReadGroup, QFile::WriteGroup,
                                       QFile::ExeGroup,  QFile::ReadOther,  QFile::WriteOther, QFile::ExeOther};
    for (int i = 0; i < 9; ++i)
        bits += mode.testFlag(flags[i]) ? QLatin1Char("rwx"[i % 3]) : QLatin1Char('-');
    return QStringLiteral("права %1, владелец %2").arg(bits, file.owner().isEmpty() ? QString::number(file.ownerId()) : file.owner());
}

} // namespace Veloris
