#include "music/mediaplayer.h"

namespace Veloris {

MediaPlayer::MediaPlayer(std::unique_ptr<AudioBackend> backend, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
    connect(m_backend.get(), &AudioBackend::ended, this, &MediaPlayer::onEnded);
    connect(m_backend.get(), &AudioBackend::loadFailed, this, &MediaPlayer::onLoadFailed);
    connect(m_backend.get(), &AudioBackend::playFailed, this, &MediaPlayer::onPlayFailed);
}

MediaPlayer::~MediaPlayer()
{
    if (m_open)
        m_backend->unload();
}

void MediaPlayer::open()
{
    close();
    m_backend->load(m_fileName);
    m_open = true;
}

void MediaPlayer::close()
{
    if (!m_open)
        return;
    endPendingPlay(Notice::Aborted);
    m_backend->unload();
    m_open = false;
    m_playing = false;
}

void MediaPlayer::play()
{
    if (!m_open)
        return;
    endPendingPlay(Notice::Superseded);
    m_backend->play();
    m_playing = true;
    m_noticePending = true;
}

void MediaPlayer::stop()
{
    if (!m_open || !m_playing)
        return;
    m_backend->pause();
    m_playing = false;
    endPendingPlay(Notice::Aborted);
}

void MediaPlayer::endPendingPlay(Notice kind)
{
    if (!m_noticePending)
        return;
    m_noticePending = false;
    QMetaObject::invokeMethod(
        this, [this, kind] { emit notify(kind); }, Qt::QueuedConnection);
}

void MediaPlayer::onEnded()
{
    m_playing = false;
    endPendingPlay(Notice::Successful);
}

void MediaPlayer::onLoadFailed(const QString &message)
{
    endPendingPlay(Notice::Failed);
    close();
    emit openFailed(message);
}

void MediaPlayer::onPlayFailed()
{
    m_playing = false;
    endPendingPlay(Notice::Failed);
}

} // namespace Veloris
