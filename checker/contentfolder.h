#pragma once

#include <QSet>
#include <QString>

class QFileInfo;

namespace Veloris {

// The content folder being checked, and which of its files the program reaches.
class ContentFolder final
{
public:
    explicit ContentFolder(const QString &path);

    // The folder, absolute, as the program names it (not with its links followed).
    const QString &path() const { return m_path; }
    QString filePath(const QString &name) const;
    // A file of the folder by its name relative to the folder, links followed or not.
    QString relative(const QString &file) const;

    void reach(const QString &file);
    bool isReached(const QString &file) const;

    // Why a student could not read the file by its permission bits ("права r--------, владелец
    // root"), or an empty text. Judged by the mode as well as by trying, so that a check run as
    // root, which may read anything, still sees a file no student may read.
    static QString unreadableByMode(const QFileInfo &file);

private:
    QString m_path;
    QString m_canonical;
    QSet<QString> m_reached; // canonical paths
};

} // namespace Veloris
