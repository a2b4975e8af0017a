#include "selftest/Unit3.h"

#include "common/mainwindow.h"
#include "common/windowframe.h"

TForm3 *Form3 = nullptr;

TForm3::TForm3()
{
    setObjectName(QStringLiteral("Form3"));
    WindowFrame::define(this, QStringLiteral("Тест"), {139, 209});
    addActions(MainWindow::instance()->shortcutActions());
}

void TForm3::FormCreate()
{
    WindowFrame::setDialogFrame(this, {676, 216});
}
