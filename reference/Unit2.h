#pragma once

#include "common/dialog.h"

// The credits window of the customer who commissioned the textbook; opened modally from the "Справка" menu.
class TForm2 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm2)

public:
    TForm2();

    void FormCreate();
};

extern TForm2 *Form2;
