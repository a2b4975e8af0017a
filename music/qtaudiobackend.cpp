#include "music/qtaudiobackend.h"

#include "common/apperror.h"
#include "music/mpegtiming.h"
#include "music/trackfeed.h"
#include "music/trackfile.h"

#include <QAudioOutput>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QUrl>

// Outputs replaced because they stopped taking the melody; silent unless QT_LOGGING_RULES turns it
// on ("veloris.music.output.info=true").
Q_LOGGING_CATEGORY(musicOutput, "veloris.music.output", QtWarningMsg)

QtAudioBackend::QtAudioBackend()
    : m_output(new QAudioOutput(this))
    , m_player(new QMediaPlayer(this))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &QtAudioBackend::onStatus);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtAudioBackend::onError);
    m_looks.setInterval(OutputWatch::lookMs);
    connect(&m_looks, &QTimer::timeout, this, &QtAudioBackend::onLook);
}

QtAudioBackend::~QtAudioBackend()
{
    unload();
}

void QtAudioBackend::load(const QString &path)
{
    const QString problem = TrackFile::openProblem(path);
    if (!problem.isEmpty())
        throw AppError(problem);

    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw AppError(TrackFile::cannotPlay(path, file->errorString()));

    unload();
    m_path = path;
    m_file = std::move(file);
    m_loaded = false;
    m_failed = false;
    const QString failure = start();
    if (!failure.isEmpty())
        throw AppError(failure);
}

void QtAudioBackend::unload()
{
    m_looks.stop();
    m_playWhenLinked = false;
    m_player->stop();
    m_player->setSource(QUrl()); // lets go of the pipe before it is closed
    m_feed.reset();
    m_file.reset();
    m_path.clear();
    m_startMs = 0;
}

QString QtAudioBackend::start(qint64 fromMs)
{
    // The back end reads the track from a pipe that this thread fills, not from the file's address,
    // and is told to play only once it has linked its output. Qt 6.4's GStreamer back end links the
    // output on a decoding thread of its own when the first bytes are decoded; a seek from this
    // thread meanwhile (setSource seeks to the start, stopping seeks back) can lock up with it for
    // good (seen under load). Through the pipe nothing is decoded before setSource has returned, and
    // until the output is linked the back end stays stopped, so that stopping it seeks nothing.
    // A track goes on from the middle only where its file says where the middle lies, which is
    // read only then: a melody seldom needs it.
    const std::optional<MpegTiming> timing = fromMs > 0 ? MpegTiming::read(*m_file) : std::nullopt;
    m_startMs = timing ? fromMs : 0;
    m_feed = std::make_unique<TrackFeed>(*m_file, timing ? timing->frameStart(*m_file, fromMs) : 0);
    if (!m_feed->problem().isEmpty())
        return TrackFile::cannotPlay(m_path, m_feed->problem());
    m_linked = false;
    m_player->setSource(m_feed->source());
    m_feed->start();
    return {};
}

void QtAudioBackend::play()
{
    // A melody that has ended starts over on a fresh pipeline. The back end's own rewind, a
    // flushing seek after the end of the stream, can leave the PulseAudio clock running wild on a
    // busy machine, and the melody then halts for good a moment after it has started again.
    if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia && !restart(0))
        return;
    m_watch.begin();
    m_looks.start();
    if (m_linked)
        m_player->play();
    else
        m_playWhenLinked = true;
}

void QtAudioBackend::pause()
{
    m_looks.stop();
    m_playWhenLinked = false;
    if (m_player->playbackState() == QMediaPlayer::PlayingState)
        m_player->pause();
}

qint64 QtAudioBackend::position() const
{
    return m_startMs + m_player->position();
}

void QtAudioBackend::replaceOutput()
{
    if (restart(position()))
        m_playWhenLinked = true;
}

bool QtAudioBackend::restart(qint64 fromMs)
{
    m_player->setSource(QUrl());
    const QString failure = start(fromMs);
    if (failure.isEmpty())
        return true;
    m_looks.stop();
    m_failed = true;
    emit playFailed(failure);
    return false;
}

void QtAudioBackend::onLook()
{
    // A new output plays only once it is linked; until then there is nothing to look at.
    const qint64 at = position();
    if (m_player->playbackState() != QMediaPlayer::PlayingState || !m_watch.stalled(at))
        return;
    replaceOutput();
    qCInfo(musicOutput) << "the sound output stopped taking" << m_path << "at" << at << "ms; a new output goes on from"
                        << m_startMs << "ms";
}

void QtAudioBackend::onStatus()
{
    switch (m_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        m_loaded = true;
        m_linked = true;
        if (m_playWhenLinked) {
            m_playWhenLinked = false;
            m_player->play();
        }
        break;
    case QMediaPlayer::EndOfMedia:
        m_looks.stop();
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
    m_looks.stop();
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
