#include "common/design.h"

#include <QLabel>
#include <QPushButton>

namespace {

QFont font(const QStringList &families, int pixelSize, bool bold, bool italic)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

QFont Design::comicSans(int pixelSize, bool bold)
{
    return font({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans Condensed"),
                 QStringLiteral("DejaVu Sans")},
                pixelSize, bold, false);
}

QFont Design::calibri(int pixelSize, bool bold, bool italic)
{
    return font({QStringLiteral("Calibri"), QStringLiteral("Carlito"), QStringLiteral("DejaVu Sans Condensed"),
                 QStringLiteral("DejaVu Sans")},
                pixelSize, bold, italic);
}

QLabel *Design::label(QWidget *window, const char *name, QPoint topLeft, const QFont &font, const QString &text)
{
    auto *label = new QLabel(text, window);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setBackgroundRole(window->backgroundRole());
    label->setAutoFillBackground(true);
    label->move(topLeft);
    label->adjustSize();
    return label;
}

QPushButton *Design::button(QWidget *window, const char *name, const QString &caption, QRect place)
{
    auto *button = new QPushButton(caption, window);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    return button;
}
