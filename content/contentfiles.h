#pragma once

#include <QString>
#include <QStringList>

namespace Veloris {

// The numbering of the content folder: which file name means what. The pages of the table of
// contents are numbered by PageNumberForIndex.
namespace ContentFiles {

inline constexpr char16_t Folder[] = u"htdoc";

QString page(int number);
QString testFile();
QString userGuide();

// The melodies in the order of the "Выбрать" menu; the first is played at start-up.
QStringList melodies();

inline constexpr int SlideShowCount = 31;
// Slide show n, 1 … SlideShowCount.
QString slideShow(int number);

} // namespace ContentFiles

} // namespace Veloris
