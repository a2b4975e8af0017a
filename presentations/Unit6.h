#pragma once

#include "common/dialog.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace Veloris {

// The presentations window: the list of slide shows, opened modally from "Мультимедиа". A chosen
// slide show opens in the desktop's application for its type, outside the textbook.
class TForm6 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm6)

public:
    TForm6();

    void FormCreate();

    QLabel *Label1;
    QLabel *Label2;
    QLabel *Label3;
    QLabel *Label4;
    QLabel *Label5;
    QLabel *Label6;
    QComboBox *ComboBox1;
    QPushButton *Button1;
    QPushButton *Button2;

protected:
    void FormClose() override;

private:
    void Button1Click();
    void Button2Click();
};

extern TForm6 *Form6;

} // namespace Veloris
