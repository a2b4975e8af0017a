#pragma once

#include <QString>

namespace Veloris {

// Russian wording of the checker's texts.
namespace Wording {

// A number with its noun in the right form: 1 строка, 2 строки, 5 строк, 11 строк, 21 строка.
QString count(qint64 n, const char *one, const char *few, const char *many);

// A text of the system (errno's, GStreamer's), which is English, set inside a Russian sentence.
QString systemSays(const QString &text);

} // namespace Wording

} // namespace Veloris
