#include "reference/Unit2.h"

#include "common/windowframe.h"

TForm2 *Form2 = nullptr;

TForm2::TForm2()
{
    setObjectName(QStringLiteral("Form2"));
    WindowFrame::define(this, QStringLiteral("Заказчик"), {222, 171});
}

void TForm2::FormCreate()
{
    WindowFrame::setDialogFrame(this, {631, 351});
}
