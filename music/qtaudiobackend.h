#pragma once

#include "music/audiobackend.h"
#include "music/outputwatch.h"

#include <QTimer>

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
    // Where the current track is, in milliseconds from its start.
    qint64 position() const;
    // Goes on from the current position on a new output; the watch does so when the output stalls.
    void replaceOutput();

private:
    QString start(qint64 fromMs = 0); // the failure, if any
    bool restart(qint64 fromMs);      // on a new pipeline; false, with the failure reported, if none
    void onStatus();
    void onError();
    void onLook();

    QAudioOutput *m_output;
    QMediaPlayer *m_player;
    QString m_path;
    std::unique_ptr<QFile> m_file;      // the current track, open while it is
    std::unique_ptr<TrackFeed> m_feed;  // its bytes on their way to the back end
    qint64 m_startMs = 0;               // the moment of the track at which the feed began
    OutputWatch m_watch;
    QTimer m_looks;
    bool m_loaded = false;  // the back end has read the track's header
    bool m_linked = false;  // the back end's output is linked to the current pipe
    bool m_playWhenLinked = false;
    bool m_failed = false;  // a failure of this track was already reported
};
