#pragma once

#include <QProxyStyle>

// Carries the application-wide tool-tip delay, which the toolkit reads from the style.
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
};
