#include "content/contentfiles.h"

namespace Veloris {

QString ContentFiles::page(int number)
{
    return QString::number(number);
}

QString ContentFiles::testFile()
{
    return QStringLiteral("128");
}

QString ContentFiles::userGuide()
{
    return QStringLiteral("130");
}

QStringList ContentFiles::melodies()
{
    return {QStringLiteral("129.mp3"), QStringLiteral("131.mp3"), QStringLiteral("132.mp3"), QStringLiteral("133.mp3"),
            QStringLiteral("134.mp3")};
}

QString ContentFiles::slideShow(int number)
{
    return QString::number(number) + QStringLiteral(".pps");
}

} // namespace Veloris
