#include "selftest/scoreconversion.h"

#include "common/apperror.h"

namespace Veloris {

namespace ScoreConversion {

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

bool isHexMark(QChar c)
{
    return c == u'x' || c == u'X';
}

} // namespace

void Scanner::feed(QStringView piece)
{
    for (const QChar c : piece) {
        switch (m_stage) {
        case Stage::Invalid:
            return;
        case Stage::Blanks:
            if (c == u' ')
                break;
            if (c == u'+' || c == u'-') {
                m_negative = c == u'-';
                m_stage = Stage::Signed;
                break;
            }
            [[fallthrough]];
        case Stage::Signed:
            if (c == u'$' || isHexMark(c)) {
                m_base = 16;
                m_stage = Stage::HexStart;
            } else if (c == u'0') {
                m_stage = Stage::Zero;
            } else {
                digit(c);
            }
            break;
        case Stage::Zero:
            if (isHexMark(c)) {
                m_base = 16;
                m_stage = Stage::HexStart;
            } else {
                digit(c);
            }
            break;
        case Stage::HexStart:
        case Stage::Digits:
            digit(c);
            break;
        }
    }
}

void Scanner::digit(QChar c)
{
    // Decimal: up to 2^31 (for the minus sign); hexadecimal: any 32-bit pattern.
    const quint64 limit = m_base == 16 ? 0xFFFFFFFFu : (m_negative ? 0x80000000u : 0x7FFFFFFFu);
    const int value = digitValue(c, m_base);
    if (value < 0) {
        m_stage = Stage::Invalid;
        return;
    }
    m_value = m_value * m_base + quint64(value);
    m_stage = m_value > limit ? Stage::Invalid : Stage::Digits;
}

std::optional<qint32> Scanner::result() const
{
    if (m_stage != Stage::Digits && m_stage != Stage::Zero)
        return std::nullopt;
    // The pattern is taken as it stands and a minus sign negates it, both modulo 2^32.
    const quint32 pattern = m_negative ? 0u - quint32(m_value) : quint32(m_value);
    return qint32(pattern);
}

qint32 Scanner::score(const QString &shown) const
{
    if (const auto value = result())
        return *value;
    throw AppError(QLatin1Char('\'') + shown + QStringLiteral("' is not a valid integer value"));
}

std::optional<qint32> convert(QStringView line)
{
    Scanner scanner;
    scanner.feed(line);
    return scanner.result();
}

qint32 toScore(const QString &line)
{
    Scanner scanner;
    scanner.feed(line);
    return scanner.score(line);
}

} // namespace ScoreConversion

} // namespace Veloris
