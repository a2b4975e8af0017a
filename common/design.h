#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The controls of the dialogs as designed: fonts by face and character height, labels placed at
// their top-left corner that size themselves to their text, push buttons at their place.
namespace Design {

// The design's faces come from a Windows desktop; each is followed by look-alikes that a Linux
// desktop may have, then by faces with Cyrillic of about the design's width (the condensed one
// keeps the texts within their designed boxes).
QFont comicSans(int pixelSize, bool bold = false);
QFont calibri(int pixelSize, bool bold, bool italic);

// A label at its design place, sized to its text. It fills its box with the window's colour, so a
// label created later covers the ones it overlaps.
QLabel *label(QWidget *window, const char *name, QPoint topLeft, const QFont &font, const QString &text);

// A push button in the window's font.
QPushButton *button(QWidget *window, const char *name, const QString &caption, QRect place);

} // namespace Design
