#pragma once

#include "content/contentfiles.h"

#include <QStringList>

#include <optional>

namespace Veloris {

// The 31 topics of the slide shows, in the order of the presentations list. The list is not sorted:
// item i opens the slide show numbered i + 1.
namespace Topics {

constexpr int Count = ContentFiles::SlideShowCount;

const QStringList &all();

// The number of the slide show that list item `item` opens; none for "no item chosen" (-1) or an
// item outside the list.
std::optional<int> slideShowNumber(int item);

} // namespace Topics

} // namespace Veloris
