#include "common/design.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QtMath>

namespace Veloris {

namespace {

struct Face
{
    QString name;
    // The free faces that stand in for it, closest first; DejaVu (on every desktop) last.
    QStringList standIns;
    // The design face's ascent per pixel of character height (its Windows ascent over its em), which
    // places the baseline within a label's box.
    double ascent;
};

// Chosen by measuring the designed labels' widths (and Wine's MS Sans Serif at 8 points): Liberation Sans sets the captions
// within 3 pixels of MS Sans Serif, Andika every label within 2 % of Comic Sans MS (Comic Neue has no Cyrillic), and Carlito
// has Calibri's widths.
const Face Faces[] = {
    {QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("DejaVu Sans")}, 1.0},
    {QStringLiteral("Comic Sans MS"),
     {QStringLiteral("Andika"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")},
     2257.0 / 2048.0},
    {QStringLiteral("Calibri"),
     {QStringLiteral("Carlito"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")},
     1950.0 / 2048.0},
};

QFont font(const QString &face, int pixelSize, bool bold, bool italic)
{
    QFont font(face);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// How far the face in use sets its baseline below the design face's.
int baselineDrop(const QFont &font)
{
    for (const Face &face : Faces) {
        if (font.families().value(0) == face.name)
            return QFontMetrics(font).ascent() - qRound(font.pixelSize() * face.ascent);
    }
    return 0;
}

} // namespace

void Design::installFontStandIns()
{
    for (const Face &face : Faces)
        QFont::insertSubstitutions(face.name, face.standIns);
}

QFont Design::msSansSerif(int pixelSize)
{
    return font(QStringLiteral("MS Sans Serif"), pixelSize, false, false);
}

QFont Design::comicSans(int pixelSize, bool bold, bool italic)
{
    return font(QStringLiteral("Comic Sans MS"), pixelSize, bold, italic);
}

QFont Design::calibri(int pixelSize, bool bold, bool italic)
{
    return font(QStringLiteral("Calibri"), pixelSize, bold, italic);
}

QLabel *Design::label(QWidget *window, const char *name, QPoint topLeft, const QFont &font, const QString &text)
{
    auto *label = new QLabel(text, window);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setBackgroundRole(window->backgroundRole());
    label->setAutoFillBackground(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A stand-in face with a taller ascent would push the text and its box into the labels below, so the text sits on the
    // design's baseline through negative margins, which hold only where the safe area does not bound them.
    label->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    const QFontMetricsF metrics(font);
    const int lineGap = label->sizeHint().height() - qCeil(metrics.ascent() + metrics.descent());
    label->setContentsMargins(0, -qMax(0, baselineDrop(font)), 0, -qMax(0, lineGap));
    label->move(topLeft);
    label->adjustSize();
    return label;
}

QLabel *Design::rule(QWidget *window, const char *name, QPoint topLeft, const QFont &font, int length)
{
    QLabel *rule = label(window, name, topLeft, font, QString(length, QLatin1Char('_')));
    rule->setAccessibleName(QStringLiteral("Черта"));
    return rule;
}

QPushButton *Design::button(QWidget *window, const char *name, const QString &caption, QRect place)
{
    auto *button = new QPushButton(caption, window);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}

} // namespace Veloris
