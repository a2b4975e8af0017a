/*
 * Builds Russian phrases for the findings.
 */
#include "checker/wording.h"

namespace Veloris {

QString Wording::count(qint64 n, const char *one, const char *few, const char *many)
{
    const qint64 tens = n % 100;
    const qint64 units = n % 10;
    const char *noun = many;
    // 11 to 14 take the many form whatever their last digit: 21 takes one, 22 few, 11 and 112
    // many.
    if (tens < 11 || tens > 14) {
        if (units == 1)
            noun = one;
        else if (units >= 2 && units <= 4)
            noun = few;
    }
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(noun);
}

QString Wording::systemSays(const QString &text)
{
    QString said = text.trimmed();
    // Drops all final full stops, so none stands before the closing quote.
    while (said.endsWith(QLatin1Char('.')))
        said.chop(1);
    return QStringLiteral("система отвечает «%1»").arg(said);
}

} // namespace Veloris
