#pragma once

#include "music/audiobackend.h"

#include <memory>

class QAudioOutput;
class QFile;
class QMediaPlayer;
class TrackFeed;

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
    QString start(); // the failure, if any
    void onStatus();
    void onError();

    QAudioOutput *m_output;
    QMediaPlayer *m_player;
    QString m_path;
    std::unique_ptr<QFile> m_file;      // the current track, open while it is
    std::unique_ptr<TrackFeed> m_feed;  // its bytes on their way to the back end
    bool m_loaded = false;  // the back end has read the track's header
    bool m_linked = false;  // the back end's output is linked to the current pipe
    bool m_playWhenLinked = false;
    bool m_failed = false;  // a failure of this track was already reported
};
