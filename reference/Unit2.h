#pragma once

#include "common/dialog.h"

class QLabel;
class QPushButton;

namespace Veloris {

class Picture;

// The credits window of the customer who commissioned the textbook, laid out like the imprint page
// of a printed textbook; opened modally from the "Справка" menu.
class TForm2 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm2)

public:
    TForm2();

    void FormCreate();

    Picture *Image1;
    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label4;
    QLabel *Label7;
    QLabel *Label8;
    QLabel *Label3;
    QLabel *Label9;
    QLabel *Label10;
    QLabel *Label11;
    QLabel *Label12;
    QLabel *Label6;
    QLabel *Label13;
    QPushButton *Button1;

private:
    void Button1Click();
};

extern TForm2 *Form2;

} // namespace Veloris
