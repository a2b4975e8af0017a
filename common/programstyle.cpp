#include "common/programstyle.h"

#include <QStyleFactory>

namespace {
int hintPauseMs = 500; // the toolkit's usual delay until the picture sets its own
}

ProgramStyle::ProgramStyle(const QString &baseStyle)
    : QProxyStyle(QStyleFactory::create(baseStyle))
{
}

void ProgramStyle::setHintPause(int milliseconds)
{
    hintPauseMs = milliseconds;
}

int ProgramStyle::hintPause()
{
    return hintPauseMs;
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                         QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay)
        return hintPauseMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
