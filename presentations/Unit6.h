#pragma once

#include "common/dialog.h"

class QComboBox;

// The presentations window: the list of slide shows, opened modally from "Мультимедиа".
class TForm6 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm6)

public:
    TForm6();

    void FormCreate();

    QComboBox *ComboBox1;
};

extern TForm6 *Form6;
