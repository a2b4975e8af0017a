#pragma once

class QWebEngineView;
class QWidget;

namespace Veloris {

// Find in the page (PageFind) and the size of its text (PageZoom) for a view of the content: Ctrl+F
// acts in `findScope`, the zoom keys in `zoomScope`, and in the find bar as well.
namespace PageTools {

void install(QWebEngineView *view, QWidget *findScope, QWidget *zoomScope);

} // namespace PageTools

} // namespace Veloris
