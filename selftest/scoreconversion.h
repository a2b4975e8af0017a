#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A score line of the test file as a 32-bit signed integer: spaces only before the sign, at most
// one sign, then a decimal number within the 32-bit range or a hexadecimal one ($, x, X, 0x, 0X)
// taken as a 32-bit pattern, and nothing after the number.
namespace ScoreConversion {

std::optional<qint32> convert(QStringView line);

// The same, raising the error the error report shows: "'…' is not a valid integer value".
qint32 toScore(const QString &line);

} // namespace ScoreConversion
