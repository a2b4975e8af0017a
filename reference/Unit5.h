#pragma once

#include "common/dialog.h"

class QWebEngineView;

// The user guide window: the guide page of the content folder in a web view; opened modally.
class TForm5 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm5)

public:
    TForm5();

    void FormCreate();

    QWebEngineView *WebBrowser1;
};

extern TForm5 *Form5;
