#include "reference/Unit4.h"

#include "common/windowframe.h"

TForm4 *Form4 = nullptr;

TForm4::TForm4()
{
    setObjectName(QStringLiteral("Form4"));
    WindowFrame::define(this, QStringLiteral("Разработчик"), {188, 253});
}

void TForm4::FormCreate()
{
    WindowFrame::setDialogFrame(this, {511, 263});
}
