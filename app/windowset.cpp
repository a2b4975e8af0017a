#include "app/windowset.h"

#include "app/Unit1.h"
#include "common/errorreport.h"
#include "common/freedmemory.h"
#include "presentations/Unit6.h"
#include "reference/Unit2.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "selftest/Unit3.h"

#include <QWebEngineView>

namespace Veloris {

namespace {

template<typename Form>
void createForm(Form *&reference)
{
    reference = new Form;
    ErrorReport::run([&] { reference->FormCreate(); });
}

template<typename Form>
void destroyForm(Form *&reference)
{
    delete reference;
    reference = nullptr;
}

} // namespace

void WindowSet::create()
{
    createForm(Form1);
    // The splash is on the screen before the web engine starts (half the time to the first page),
    // and the views have their pages before anything outside the window set can reach them.
    Form1->ShowSplash();
    Form1->GivePage();
    createForm(Form2);
    createForm(Form3);
    createForm(Form4);
    createForm(Form5);
    createForm(Form6);
    // What the start freed (decoded pictures, the web engine's own start) stays with the allocator
    // unless handed back once the first page is in.
    QObject::connect(
        Form1->WebBrowser1, &QWebEngineView::loadFinished, Form1, [] { giveBackFreedMemory(); }, Qt::SingleShotConnection);
}

void WindowSet::destroy()
{
    destroyForm(Form1);
    destroyForm(Form2);
    destroyForm(Form3);
    destroyForm(Form4);
    destroyForm(Form5);
    destroyForm(Form6);
}

} // namespace Veloris
