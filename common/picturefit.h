#pragma once

#include <QSize>

namespace Veloris {

// The size at which a picture is drawn in a box that only scales down: whole, with its proportions
// kept (rounded down to whole pixels), and never enlarged.
inline QSize scaledDownToFit(QSize picture, QSize box)
{
    if (picture.isEmpty() || box.isEmpty())
        return {0, 0};
    if (picture.width() <= box.width() && picture.height() <= box.height())
        return picture;
    return picture.scaled(box, Qt::KeepAspectRatio);
}

} // namespace Veloris
