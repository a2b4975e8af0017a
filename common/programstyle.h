#pragma once

#include <QProxyStyle>

class QStyleOptionMenuItem;

namespace Veloris {

// The program's look over the toolkit's style: the tool-tip delay (which the toolkit reads from the style), trees with
// connecting lines and boxed expand buttons, and a plain tick as a menu item's check mark.
class ProgramStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgramStyle)

public:
    explicit ProgramStyle(const QString &baseStyle);

    static void setHintPause(int milliseconds);
    static int hintPause();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget = nullptr) const override;

private:
    void drawBranch(const QStyleOption *option, QPainter *painter) const;
    void drawMenuItem(const QStyleOptionMenuItem *item, QPainter *painter, const QWidget *widget) const;
};

} // namespace Veloris
