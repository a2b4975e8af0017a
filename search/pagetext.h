#pragma once

#include <QString>

#include <optional>

namespace Veloris {

// The text a student sees on a page file: read in the character set the program serves it in,
// without its markup, scripts and styles.
namespace PageText {

// Readies the HTML parser before threads read pages side by side.
void prepare();

// Nothing for a file that is missing, not a plain file, too large, or not a page at all.
std::optional<QString> read(const QString &path);

// The visible text of markup already decoded.
QString ofMarkup(const QString &html);

} // namespace PageText

} // namespace Veloris
