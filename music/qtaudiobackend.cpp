#include "music/qtaudiobackend.h"

#include "common/apperror.h"
#include "music/trackfile.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

QtAudioBackend::QtAudioBackend()
    : m_output(new QAudioOutput(this))
    , m_player(new QMediaPlayer(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtAudioBackend::onStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtAudioBackend::onError);
}

QtAudioBackend::~QtAudioBackend()
{
    m_player->stop();
}

void QtAudioBackend::load(const QString &path)
{
    const QString problem = TrackFile::openProblem(path);
    if (!problem.isEmpty())
        throw AppError(problem);

    m_path = path;
    m_loaded = false;
    m_failed = false;
    m_player->setSource(QUrl::fromLocalFile(path));
}

void QtAudioBackend::unload()
{
    m_player->stop();
    m_player->setSource(QUrl());
    m_path.clear();
}

void QtAudioBackend::play()
{
    // A melody that has ended starts over on a fresh pipeline. The back end's own rewind, a
    // flushing seek after the end of the stream, can leave the PulseAudio clock running wild on a
    // busy machine, and the melody then halts for good a moment after it has started again.
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
        const QUrl source = m_player->source();
        m_player->setSource(QUrl());
        m_player->setSource(source);
    }
    m_player->play();
}

void QtAudioBackend::pause()
{
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

void QtAudioBackend::onStatus()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        m_loaded = true;
        break;
    case QMediaPlayer::EndOfMedia:
        // A file with no sound in it (a picture named .mp3, say) ends the moment it starts; left
        // alone it would start over without pause.
        if (!m_player->hasAudio()) {
            m_failed = true;
            emit loadFailed(TrackFile::noAudio(m_path));
            return;
        }
        emit ended();
        break;
    case QMediaPlayer::InvalidMedia:
        onError();
        break;
    default:
        break;
    }
}

void QtAudioBackend::onError()
{
    if (m_failed || m_path.isEmpty())
        return; // the back end reports one failure more than once
    m_failed = true;
    QString reason = m_player->errorString();
    if (reason.isEmpty())
        reason = QStringLiteral("the file cannot be played");
    const QString message = TrackFile::cannotPlay(m_path, reason);
    if (m_loaded)
        emit playFailed(message);
    else
        emit loadFailed(message);
}
