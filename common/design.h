#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace Veloris {

// The controls of the windows as designed: fonts by face and character height, labels placed at
// their top-left corner that size themselves to their text, push buttons at their place.
namespace Design {

// The design's faces come from a Windows desktop and are missing from Linux desktops. Each design
// face is named by its own name and stands for the closest free face when it is missing; the table
// of stand-ins lives in design.cpp and takes effect here, at start-up, before any window exists.
void installFontStandIns();

QFont msSansSerif(int pixelSize);
QFont comicSans(int pixelSize, bool bold = false, bool italic = false);
QFont calibri(int pixelSize, bool bold, bool italic);

// A label at its design place, sized to its text, its baseline where the design face puts it. It
// fills its box with the window's colour, so a label created later covers the ones it overlaps.
QLabel *label(QWidget *window, const char *name, QPoint topLeft, const QFont &font, const QString &text);

// A line to write on, drawn as a label of underscores as designed. A screen reader calls it a rule
// instead of reading it out underscore by underscore.
QLabel *rule(QWidget *window, const char *name, QPoint topLeft, const QFont &font, int length);

// A push button in the window's font.
QPushButton *button(QWidget *window, const char *name, const QString &caption, QRect place);

} // namespace Design

} // namespace Veloris
