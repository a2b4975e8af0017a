#pragma once

#include "common/dialog.h"

class QLabel;
class QPushButton;

namespace Veloris {

class Picture;

// The credits window of the student who developed the textbook; opened modally from the "Справка"
// menu.
class TForm4 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm4)

public:
    TForm4();

    void FormCreate();

    QLabel *Label4;
    QLabel *Label8;
    QLabel *Label7;
    QLabel *Label6;
    QLabel *Label3;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label5;
    Picture *Image1;
    QPushButton *Button1;

private:
    void Button1Click();
};

extern TForm4 *Form4;

} // namespace Veloris
