#pragma once

#include "common/dialog.h"

// The self-test window. Not modal: while it is open the main window is hidden, and the main menu's
// shortcuts act from here.
class TForm3 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm3)

public:
    TForm3();

    void FormCreate();
};

extern TForm3 *Form3;
