#pragma once

#include "music/audiobackend.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Veloris {

// The main window's music player, with a notice for every play through the event loop: open leaves the new track at its start,
// play at the end starts over, play while playing supersedes the earlier notice, stop keeps the position and aborts it; with
// no track open play and stop do nothing, so the windows that pause the music still open.
class MediaPlayer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaPlayer)

public:
    enum class Notice { Successful, Superseded, Aborted, Failed };
    Q_ENUM(Notice)

    explicit MediaPlayer(std::unique_ptr<AudioBackend> backend, QObject *parent = nullptr);
    ~MediaPlayer() override;

    void setFileName(const QString &path) { m_fileName = path; }
    QString fileName() const { return m_fileName; }

    void open();
    void close();
    void play();
    void stop();

    bool isOpen() const { return m_open; }
    bool isPlaying() const { return m_playing; }
    AudioBackend *backend() const { return m_backend.get(); }

signals:
    // Delivered through the event loop, after the command that caused it has returned.
    void notify(MediaPlayer::Notice kind);
    // The open track turned out not to be playable; it is closed.
    void openFailed(const QString &message);

private:
    void endPendingPlay(Notice kind);
    void onEnded();
    void onLoadFailed(const QString &message);
    void onPlayFailed();

    std::unique_ptr<AudioBackend> m_backend;
    QString m_fileName;
    bool m_open = false;
    bool m_playing = false;
    bool m_noticePending = false;
};

} // namespace Veloris
