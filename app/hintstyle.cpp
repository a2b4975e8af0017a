#include "app/hintstyle.h"

#include <QStyleFactory>

namespace {
int hintPauseMs = 500; // the toolkit's usual delay until the picture sets its own
}

HintStyle::HintStyle(const QString &baseStyle)
    : QProxyStyle(QStyleFactory::create(baseStyle))
{
}

void HintStyle::setHintPause(int milliseconds)
{
    hintPauseMs = milliseconds;
}

int HintStyle::hintPause()
{
    return hintPauseMs;
}

int HintStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return hintPauseMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
