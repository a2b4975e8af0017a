#pragma once

// This program's music: the player under the main window's melody, and what the sound server that
// the test command starts says of the stream.

#include "app/Unit1.h"
#include "music/gstaudiobackend.h"

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The back end under the main window's melody, and whether its pipeline plays.
inline Veloris::GstAudioBackend *audioBackend()
{
    return static_cast<Veloris::GstAudioBackend *>(Veloris::Form1->MediaPlayer1->backend());
}

inline Veloris::GstAudioBackend::State musicState()
{
    return audioBackend()->state();
}

// "playing", "corked" (paused) or "none", for the stream of the given process (this one by default).
inline QString streamState(qint64 pid = QCoreApplication::applicationPid())
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(5000))
        return QStringLiteral("no answer");
    const QString out = QString::fromUtf8(pactl.readAllStandardOutput());
    const QStringList inputs = out.split(QStringLiteral("Sink Input #"), Qt::SkipEmptyParts);
    for (const QString &input : inputs) {
        if (!input.contains(QStringLiteral("application.process.id = \"%1\"").arg(pid)))
            continue;
        return input.contains(QStringLiteral("Corked: yes")) ? QStringLiteral("corked") : QStringLiteral("playing");
    }
    return QStringLiteral("none");
}

} // namespace TestSupport
