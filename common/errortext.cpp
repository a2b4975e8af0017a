#include "common/errortext.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Veloris {

QString ErrorReport::applicationTitle(const QString &programFile)
{
    const QString name = QFileInfo(programFile).fileName().section(QLatin1Char('.'), 0, 0);
    return name.left(1) + name.mid(1).toLower();
}

QString ErrorReport::applicationTitle()
{
    return applicationTitle(QCoreApplication::applicationFilePath());
}

QString ErrorReport::withFinalFullStop(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

} // namespace Veloris
