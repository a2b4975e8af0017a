#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace Veloris {

// The windows' sizes are designed as outer sizes on a Windows XP desktop at 96 dpi (sizing frame 4,
// dialog frame 3, title bar 26 and menu bar 20 pixels). What must stay exact is the client area
// where the controls sit, so each window keeps that and lets the running desktop add its own frame.
namespace WindowFrame {

constexpr int SizingFrame = 4;
constexpr int DialogFrame = 3;
constexpr int TitleBar = 26;
constexpr int MenuBar = 20;

constexpr QSize mainClientSize(QSize outer)
{
    return {outer.width() - 2 * SizingFrame, outer.height() - 2 * SizingFrame - TitleBar - MenuBar};
}

constexpr QSize dialogClientSize(QSize outer)
{
    return {outer.width() - 2 * DialogFrame, outer.height() - 2 * DialogFrame - TitleBar};
}

// The window's place and look as designed: title, first position of its frame's top-left corner,
// the design font.
void define(QWidget *window, const QString &title, QPoint position);

// A fixed-size dialog frame: a title bar with a close button only; moved but never resized.
void setDialogFrame(QWidget *window, QSize outer);

} // namespace WindowFrame

} // namespace Veloris
