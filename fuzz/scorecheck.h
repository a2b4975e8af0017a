#pragma once

// The score conversion checked against a second reading of its rules: a pattern for the shape,
// then the range. Aborts, so that the fuzzer keeps the input, on any disagreement.

#include "common/apperror.h"
#include "selftest/scoreconversion.h"

#include <QRegularExpression>

#include <cstdlib>
#include <optional>

namespace ScoreCheck {

inline std::optional<qint32> expected(const QString &line)
{
    // \z, not $: a line feed at the end is a character like any other.
    static const QRegularExpression shape(QStringLiteral("^ *([+-]?)(?:([0-9]+)|(?:\\$|0[xX]|[xX])([0-9A-Fa-f]+))\\z"));
    const auto match = shape.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    const bool hex = match.capturedLength(3) > 0;
    QString digits = hex ? match.captured(3) : match.captured(2);
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (digits.size() > (hex ? 8 : 10))
        return std::nullopt;
    const qulonglong value = digits.toULongLong(nullptr, hex ? 16 : 10);
    if (!hex && value > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    const quint32 pattern = negative ? 0u - quint32(value) : quint32(value);
    return qint32(pattern);
}

inline void check(const QString &line)
{
    const auto score = Veloris::ScoreConversion::convert(line);
    if (score != expected(line))
        std::abort();
    // A line read in pieces converts the same, wherever it is split.
    Veloris::ScoreConversion::Scanner halves;
    halves.feed(QStringView(line).first(line.size() / 2));
    halves.feed(QStringView(line).sliced(line.size() / 2));
    if (halves.result() != score)
        std::abort();
    if (!score) {
        try {
            Veloris::ScoreConversion::toScore(line);
            std::abort();
        } catch (const Veloris::AppError &error) {
            if (!error.message().endsWith(QLatin1String("' is not a valid integer value")))
                std::abort();
        }
    }
}

} // namespace ScoreCheck
