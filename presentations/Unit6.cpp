#include "presentations/Unit6.h"

#include "common/windowframe.h"

#include <QComboBox>

TForm6 *Form6 = nullptr;

TForm6::TForm6()
    : ComboBox1(new QComboBox(this))
{
    setObjectName(QStringLiteral("Form6"));
    WindowFrame::define(this, QStringLiteral("Мультимедиа призентации"), {186, 169});
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(8, 168, 369, 21);
    ComboBox1->setEditable(true);
}

void TForm6::FormCreate()
{
    WindowFrame::setDialogFrame(this, {626, 237});
    ComboBox1->setEditable(false);
}
