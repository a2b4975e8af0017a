#include "reference/Unit4.h"

#include "common/design.h"
#include "common/errorreport.h"
#include "common/picture.h"
#include "common/windowframe.h"
#include "reference/credits.h"

#include <QLabel>
#include <QPushButton>

namespace Veloris {

TForm4 *Form4 = nullptr;

TForm4::TForm4()
{
    setObjectName(QStringLiteral("Form4"));
    WindowFrame::define(this, QStringLiteral("Разработчик"), {188, 253});
    const Credits &credits = Credits::textbook();

    // Created in the design's order: where boxes overlap, the later label covers the earlier.
    const QFont fontC = Design::calibri(24, true, true);
    const QFont fontE = Design::comicSans(16, true);
    const QFont fontF = Design::comicSans(13);
    using Design::label;
    using Design::rule;
    Label4 = label(this, "Label4", {247, 56}, fontE, QStringLiteral("студент 2-го курса "));
    Label8 = rule(this, "Label8", {175, 29}, fontF, 40);
    Label7 = rule(this, "Label7", {199, 85}, fontE, 26);
    Label6 = rule(this, "Label6", {199, 133}, fontE, 26);
    Label3 = label(this, "Label3", {231, 120}, fontE, QStringLiteral("E-mail: ") + credits.developerEmail);
    Label1 = label(this, "Label1", {176, 8}, fontC, credits.developerName);
    Label2 = label(this, "Label2", {231, 80}, fontE, QStringLiteral("специальности ВТ и ПО"));
    Label5 = label(this, "Label5", {255, 160}, fontE, credits.developerPlaceAndYear);

    Image1 = new Picture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 8, 161, 217);
    Image1->setFit(Picture::Fit::ScaleDown);
    Image1->setImageFile(credits.developerPhoto, Picture::Reading::WhenDrawn);

    Button1 = Design::button(this, "Button1", QStringLiteral("Ок"), {288, 192, 75, 25});

    Image1->setAccessibleName(QStringLiteral("Фотография разработчика"));

    connect(Button1, &QPushButton::clicked, this, ErrorReport::handler(this, &TForm4::Button1Click));
}

void TForm4::FormCreate()
{
    WindowFrame::setDialogFrame(this, {511, 263});
}

void TForm4::Button1Click()
{
    close();
}

} // namespace Veloris
