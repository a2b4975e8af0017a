#include "selftest/scoreconversion.h"

#include "common/apperror.h"

namespace {

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= u'0' && u <= u'9')
        value = u - u'0';
    else if (u >= u'a' && u <= u'f')
        value = u - u'a' + 10;
    else if (u >= u'A' && u <= u'F')
        value = u - u'A' + 10;
    return value < base ? value : -1;
}

} // namespace

std::optional<qint32> ScoreConversion::convert(QStringView line)
{
    qsizetype i = 0;
    while (i < line.size() && line[i] == u' ')
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == u'+' || line[i] == u'-')) {
        negative = line[i] == u'-';
        ++i;
    }
    int base = 10;
    const QStringView rest = line.mid(i);
    if (rest.startsWith(u'$') || rest.startsWith(u'x') || rest.startsWith(u'X')) {
        base = 16;
        i += 1;
    } else if (rest.startsWith(u"0x") || rest.startsWith(u"0X")) {
        base = 16;
        i += 2;
    }
    if (i >= line.size())
        return std::nullopt;

    // Decimal: up to 2^31 (for the minus sign); hexadecimal: any 32-bit pattern.
    const quint64 limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    quint64 value = 0;
    for (; i < line.size(); ++i) {
        const int digit = digitValue(line[i], base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    // The pattern is taken as it stands and a minus sign negates it, both modulo 2^32.
    const quint32 pattern = negative ? 0u - quint32(value) : quint32(value);
    return qint32(pattern);
}

qint32 ScoreConversion::toScore(const QString &line)
{
    if (const auto score = convert(line))
        return *score;
    throw AppError(QLatin1Char('\'') + line + QStringLiteral("' is not a valid integer value"));
}
