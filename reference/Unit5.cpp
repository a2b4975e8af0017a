#include "reference/Unit5.h"

#include "common/windowframe.h"
#include "content/contentpath.h"
#include "content/pagescheme.h"

#include <QWebEngineView>

TForm5 *Form5 = nullptr;

TForm5::TForm5()
    : WebBrowser1(newContentView(this))
{
    setObjectName(QStringLiteral("Form5"));
    WindowFrame::define(this, QStringLiteral("Руководство пользователя"), {92, 150});
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(0, -2, 713, 657);
}

void TForm5::FormCreate()
{
    WindowFrame::setDialogFrame(this, {746, 586});
    navigate(WebBrowser1, ContentPath(QStringLiteral("130")));
}
