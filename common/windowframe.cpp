#include "common/windowframe.h"

#include <QFont>
#include <QWidget>

void WindowFrame::define(QWidget *window, const QString &title, QPoint position)
{
    window->setWindowTitle(title);
    window->move(position);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    window->setFont(font);
}

void WindowFrame::setDialogFrame(QWidget *window, QSize outer)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    window->setFixedSize(dialogClientSize(outer));
}
