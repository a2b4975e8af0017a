#include "content/pagetools.h"

#include "content/pagefind.h"
#include "content/pagezoom.h"

#include <QPointer>
#include <QWebEngineView>

namespace Veloris {

void PageTools::install(QWebEngineView *view, QWidget *findScope, QWidget *zoomScope)
{
    PageZoom::install(view, zoomScope);
    auto *find = new PageFind(view, findScope);
    // Keys of a scope that already holds the bar would be there twice, and neither would act.
    const QPointer<QWidget> scope = zoomScope;
    QObject::connect(find, &PageFind::opened, view, [scope](QWidget *bar) {
        if (scope && !scope->isAncestorOf(bar))
            PageZoom::addKeys(bar);
    });
}

} // namespace Veloris
