#include "reference/Unit2.h"

#include "common/design.h"
#include "common/errorreport.h"
#include "common/picture.h"
#include "common/windowframe.h"
#include "reference/credits.h"

#include <QLabel>
#include <QPushButton>

namespace Veloris {

TForm2 *Form2 = nullptr;

TForm2::TForm2()
{
    setObjectName(QStringLiteral("Form2"));
    WindowFrame::define(this, QStringLiteral("Заказчик"), {222, 171});
    const Credits &credits = Credits::textbook();

    Image1 = new Picture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 28, 185, 277);
    Image1->setFit(Picture::Fit::ScaleDown);
    Image1->setImageFile(credits.customerPhoto, Picture::Reading::WhenDrawn);

    // Created in the design's order: where boxes overlap, the later label covers the earlier.
    const QFont fontC = Design::calibri(24, true, true);
    const QFont fontD = Design::comicSans(19);
    using Design::label;
    using Design::rule;
    Label1 = label(this, "Label1", {272, 104}, fontC, credits.customerName);
    Label2 = label(this, "Label2", {323, 128}, fontC, credits.customerPatronymic);
    Label4 = label(this, "Label4", {208, 184}, fontD, QStringLiteral("Должность: Заведующая кафедрой теории "));
    Label7 = label(this, "Label7", {8, 0}, fontD, credits.institution);
    Label8 = label(this, "Label8", {328, 280}, fontD, credits.customerPlaceAndYear);
    Label3 = rule(this, "Label3", {200, 216}, fontD, 35);
    Label9 = rule(this, "Label9", {203, 256}, fontD, 35);
    Label10 = rule(this, "Label10", {203, 152}, fontD, 35);
    Label11 = rule(this, "Label11", {203, 80}, fontD, 35);
    Label12 = label(this, "Label12", {200, 32}, fontD, QStringLiteral("ББК 67.91  я73"));
    Label6 = label(this, "Label6", {208, 208}, fontD, credits.customerPositionEnd);
    Label13 = label(this, "Label13", {200, 64}, fontD, credits.customerAuthorMark);

    Button1 = Design::button(this, "Button1", QStringLiteral("Ок"), {368, 248, 81, 25});

    Image1->setAccessibleName(QStringLiteral("Фотография заказчика"));

    connect(Button1, &QPushButton::clicked, this, ErrorReport::handler(this, &TForm2::Button1Click));
}

void TForm2::FormCreate()
{
    WindowFrame::setDialogFrame(this, {631, 351});
}

void TForm2::Button1Click()
{
    close();
}

} // namespace Veloris
