#include "selftest/testfilemessage.h"

namespace Veloris {

QString TestFileMessage::missing()
{
    return QStringLiteral("не найден файл теста");
}

QString TestFileMessage::unreadable(const QString &path)
{
    return QStringLiteral("Ошибка обращения к файлу теста: ") + path;
}

} // namespace Veloris
