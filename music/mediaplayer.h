#pragma once

#include "music/audiobackend.h"

#include <QObject>
#include <QString>

#include <memory>

namespace Veloris {

// The main window's music player: open, play and stop a track by file name, and a completion
// notice for every play, delivered through the event loop. Its rules:
// - open closes the open track first and leaves the new one at its start;
// - play at the end of the track starts it over; a play while playing goes on without a jump and
//   supersedes the notice of the earlier play;
// - stop halts and keeps the position, and the interrupted play's notice is aborted;
// - with no track open, play and stop do nothing, so the windows that pause the music still open.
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
