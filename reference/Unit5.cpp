#include "reference/Unit5.h"

#include "common/design.h"
#include "common/errorreport.h"
#include "common/windowframe.h"
#include "content/contentfiles.h"
#include "content/contentpage.h"
#include "content/contentpath.h"
#include "content/pagescheme.h"
#include "content/pagetools.h"

#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QWebEngineView>

#include <utility>

namespace Veloris {

TForm5 *Form5 = nullptr;

TForm5::TForm5()
{
    setObjectName(QStringLiteral("Form5"));
    WindowFrame::define(this, QStringLiteral("Руководство пользователя"), {92, 150});

    Button1 = Design::button(this, "Button1", QStringLiteral("Ок"), {328, 512, 75, 25});
    // Created after the button, the view lies above it: as designed it reaches down over the
    // button's row until the first activation shortens it.
    WebBrowser1 = newContentView(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    WebBrowser1->setGeometry(0, -2, 713, 657);
    setTabOrder(Button1, WebBrowser1);
    WebBrowser1->setAccessibleName(QStringLiteral("Страница руководства"));
    PageTools::install(WebBrowser1, this, this);

    connect(Button1, &QPushButton::clicked, this, ErrorReport::handler(this, &TForm5::Button1Click));
}

void TForm5::FormCreate()
{
    WindowFrame::setDialogFrame(this, {746, 586});
    // A view that has loaded nothing holds no page process of its own: the request waits for the
    // window's first showing, which loads it before the window is on the screen.
    m_requested = ContentPath(ContentFiles::userGuide());
    // Until the student opens the guide, its page waits, as it does whenever the window is closed.
    if (auto *page = qobject_cast<ContentPage *>(WebBrowser1->page()))
        page->rest();
}

void TForm5::FormActivate()
{
    WebBrowser1->resize(WebBrowser1->width(), 491);
    WebBrowser1->resize(737, WebBrowser1->height());
}

// Each opening starts with the keyboard on «Ок», since the view can take the focus by itself while the window is hidden (seen
// after a reload) and Enter would then go to the page; a window brought back from the taskbar keeps the keyboard where it was.
void TForm5::showEvent(QShowEvent *event)
{
    if (!m_requested.isEmpty())
        navigate(WebBrowser1, std::exchange(m_requested, QString()));
    if (auto *page = qobject_cast<ContentPage *>(WebBrowser1->page()))
        page->wake();
    Dialog::showEvent(event);
    if (!event->spontaneous())
        Button1->setFocus();
}

// The guide's page runs only while the window is open: a closed guide takes no processor time and
// shows no box over the main window.
void TForm5::hideEvent(QHideEvent *event)
{
    Dialog::hideEvent(event);
    if (auto *page = qobject_cast<ContentPage *>(WebBrowser1->page()); page && !event->spontaneous())
        page->rest();
}

void TForm5::Button1Click()
{
    close();
}

} // namespace Veloris
