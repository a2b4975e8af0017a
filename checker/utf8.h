#pragma once

#include <QByteArrayView>

namespace Veloris {

// Telling UTF-8 from the single-byte Cyrillic of the content's text files. Russian text in
// Windows-1251 is almost never valid UTF-8, while UTF-8 Cyrillic read as Windows-1251 turns into
// pairs like "Рџ", so text that is valid UTF-8 with bytes above 127 was saved in UTF-8.
namespace Utf8 {

// The offset of the first byte that is not valid UTF-8, or -1. A character cut by the end of the
// bytes counts as invalid.
qsizetype firstInvalid(QByteArrayView bytes);

bool looksLikeUtf8(QByteArrayView bytes);

} // namespace Utf8

} // namespace Veloris
