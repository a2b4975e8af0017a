#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace Veloris {

// A score line of the test file as a 32-bit signed integer: spaces only before the sign, at most
// one sign, then a decimal number within the 32-bit range or a hexadecimal one ($, x, X, 0x, 0X)
// taken as a 32-bit pattern, and nothing after the number.
namespace ScoreConversion {

// Converts a line fed to it in pieces, keeping nothing of them: a line of any length is judged
// whole, and a long run of blanks or leading zeros costs nothing.
class Scanner
{
public:
    void feed(QStringView piece);
    std::optional<qint32> result() const;
    // The result, or the error the error report shows, naming the line as `shown`:
    // "'…' is not a valid integer value".
    qint32 score(const QString &shown) const;

private:
    enum class Stage { Blanks, Signed, Zero, HexStart, Digits, Invalid };

    void digit(QChar c);

    Stage m_stage = Stage::Blanks;
    bool m_negative = false;
    int m_base = 10;
    quint64 m_value = 0;
};

std::optional<qint32> convert(QStringView line);

// The same, raising the error the error report shows.
qint32 toScore(const QString &line);

} // namespace ScoreConversion

} // namespace Veloris
