#pragma once

#include "music/audiobackend.h"

class QAudioOutput;
class QMediaPlayer;

// The audio back end of the platform: QMediaPlayer with an audio output.
class QtAudioBackend final : public AudioBackend
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QtAudioBackend)

public:
    QtAudioBackend();
    ~QtAudioBackend() override;

    void load(const QString &path) override;
    void unload() override;
    void play() override;
    void pause() override;

    QMediaPlayer *mediaPlayer() const { return m_player; }

private:
    void onStatus();
    void onError();

    QAudioOutput *m_output;
    QMediaPlayer *m_player;
    QString m_path;
    bool m_loaded = false;  // the back end has read the track's header
    bool m_failed = false;  // a failure of this track was already reported
};
