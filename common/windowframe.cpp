#include "common/windowframe.h"

#include "common/design.h"

#include <QWidget>

namespace Veloris {

void WindowFrame::define(QWidget *window, const QString &title, QPoint position)
{
    window->setWindowTitle(title);
    window->move(position);
    window->setFont(Design::msSansSerif(11));
}

void WindowFrame::setDialogFrame(QWidget *window, QSize outer)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setFixedSize(dialogClientSize(outer));
}

} // namespace Veloris
