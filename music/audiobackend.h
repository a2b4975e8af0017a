#pragma once

#include <QObject>
#include <QString>

namespace Veloris {

// What the music player needs of an audio back end: one track at a time, played from its current
// position, halted in place, and reports of its end and of failures.
class AudioBackend : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioBackend)

public:
    AudioBackend() = default;
    ~AudioBackend() override = default;

    // Makes the file the current track, positioned at its start. Throws AppError when the file
    // cannot be opened or played; a back end that finds a file unplayable only later reports it
    // by loadFailed.
    virtual void load(const QString &path) = 0;
    virtual void unload() = 0;
    // Plays from the current position; at the end of the track, from its start again.
    virtual void play() = 0;
    // Halts, keeping the position.
    virtual void pause() = 0;

signals:
    void ended();
    void loadFailed(const QString &message);
    void playFailed(const QString &message);
};

} // namespace Veloris
