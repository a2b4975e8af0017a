#pragma once

// What the sound server that the test command starts says of this program's stream.

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// "playing", "corked" (paused) or "none".
inline QString streamState()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return QStringLiteral("no answer");
    const QString out = QString::fromUtf8(pactl.readAllStandardOutput());
    const qint64 pid = QCoreApplication::applicationPid();
    const QStringList inputs = out.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts);
    for (const QString &input : inputs) {
        if (!input.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
            continue;
        return input.contains(QStringLiteral("Corked: yes")) ? QStringLiteral("corked") : QStringLiteral("playing");
    }
    return QStringLiteral("none");
}

} // namespace TestSupport
