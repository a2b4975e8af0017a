#pragma once

#include "common/dialog.h"

// The credits window of the student who developed the textbook; opened modally from the "Справка" menu.
class TForm4 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm4)

public:
    TForm4();

    void FormCreate();
};

extern TForm4 *Form4;
