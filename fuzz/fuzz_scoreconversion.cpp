// Feeds one score line at a time to the score conversion, as the reader hands it over: Windows-1251
// text without its line end. Short inputs run fast, so the limits of the 32-bit range, the signs
// and the prefixes get many more tries than inside whole test files.

#include "fuzz/scorecheck.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QStringDecoder decoder("windows-1251");
    ScoreCheck::check(decoder.decode(QByteArrayView(data, qsizetype(size))));
    return 0;
}
