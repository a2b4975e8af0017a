#pragma once

#include "common/dialog.h"

class QPushButton;
class QWebEngineView;

namespace Veloris {

// The user guide window: the guide page of the content folder in a web view; opened modally. The
// page is requested once, at creation, so a page the student reaches by a link stays for the next
// opening; the view loads it as the window first shows, as only then can the student see it.
class TForm5 final : public Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm5)

public:
    TForm5();

    void FormCreate();

    QPushButton *Button1;
    QWebEngineView *WebBrowser1;

protected:
    void FormActivate() override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Button1Click();

    // The page requested at creation and not loaded yet: the path as it was built then.
    QString m_requested;
};

extern TForm5 *Form5;

} // namespace Veloris
