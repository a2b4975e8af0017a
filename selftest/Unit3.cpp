#include "selftest/Unit3.h"

#include "app/Unit1.h"
#include "app/windowframe.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3()
{
    setObjectName(QStringLiteral("Form3"));
    WindowFrame::define(this, QStringLiteral("Тест"), {139, 209});
    addActions(Form1->shortcutActions());
}

void TForm3::FormCreate()
{
    WindowFrame::setDialogFrame(this, {676, 216});
}
