#include "music/gstaudiobackend.h"

#include "common/apperror.h"
#include "music/gstmelody.h"
#include "music/trackfile.h"

#include <QLoggingCategory>

namespace Veloris {

// Pipelines replaced because their output stopped taking the melody; silent unless QT_LOGGING_RULES
// turns it on ("veloris.music.output.info=true").
Q_LOGGING_CATEGORY(musicOutput, "veloris.music.output", QtWarningMsg)

namespace {

// How long a track may take to be ready to play: far longer than any file takes on a busy machine.
constexpr GstClockTime PrerollTimeout = 20 * GST_SECOND;
// How often a playing track's position is looked at, and how many looks without a move make a stall.
constexpr int LookMs = 1000;
constexpr int StallLooks = 3;

} // namespace

GstAudioBackend::GstAudioBackend()
{
    m_looks.setInterval(LookMs);
    connect(&m_looks, &QTimer::timeout, this, &GstAudioBackend::onLook);
}

GstAudioBackend::~GstAudioBackend()
{
    unload();
}

GstElement *GstAudioBackend::prerolled(const QString &path, qint64 fromMs, QString *error)
{
    *error = GstMelody::start();
    GstMelody::Element pipeline;
    if (error->isEmpty()) {
        // The desktop's own output: PulseAudio (or PipeWire's server for it), else whatever plays.
        GstElement *output = gst_element_factory_make("autoaudiosink", nullptr);
        pipeline = GstMelody::pipeline(TrackFile::realPath(path), output, error);
    }
    if (!pipeline)
        return nullptr;
    // The pipeline runs on the system's clock, not on the one the sound server's output offers:
    // on that one, after a halt and a resume on a busy machine, the melody now and then stood at
    // 0 ms for seconds while the pipeline played (README, workarounds).
    GstClock *clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline.get()), clock);
    gst_object_unref(clock);

    const GstMelody::Bus bus(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    GstMessage *message = gst_bus_timed_pop_filtered(bus.get(), PrerollTimeout, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE));
    if (!message)
        *error = QStringLiteral("the file was not ready to play after %1 s").arg(PrerollTimeout / GST_SECOND);
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        *error = GstMelody::errorText(message);
    else if (!GstMelody::hasDecodedSound(pipeline.get()))
        *error = TrackFile::noAudioReason();
    if (message)
        gst_message_unref(message);
    if (error->isEmpty() && fromMs > 0) {
        gst_element_seek_simple(pipeline.get(), GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                fromMs * GST_MSECOND);
        if (gst_element_get_state(pipeline.get(), nullptr, nullptr, PrerollTimeout) == GST_STATE_CHANGE_FAILURE)
            *error = QStringLiteral("the file cannot be played on from %1 ms").arg(fromMs);
    }
    if (!error->isEmpty()) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        return nullptr;
    }
    return pipeline.release();
}

void GstAudioBackend::load(const QString &path)
{
    const QString problem = TrackFile::openProblem(path);
    if (!problem.isEmpty())
        throw AppError(problem);
    unload();
    QString error;
    GstElement *pipeline = prerolled(path, 0, &error);
    if (!pipeline)
        throw AppError(TrackFile::cannotPlay(path, error));
    take(pipeline);
    m_path = path;
}

void GstAudioBackend::take(GstElement *pipeline)
{
    m_pipeline = pipeline;
    GstBus *bus = gst_element_get_bus(m_pipeline);
    m_watch = gst_bus_add_watch(bus, &GstAudioBackend::onBusMessage, this);
    gst_object_unref(bus);
}

void GstAudioBackend::drop()
{
    if (m_watch)
        g_source_remove(m_watch);
    m_watch = 0;
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    m_pipeline = nullptr;
}

void GstAudioBackend::unload()
{
    m_looks.stop();
    if (!m_pipeline)
        return;
    drop();
    m_path.clear();
    m_playing = false;
    m_ended = false;
    m_failed = false;
    m_position = 0;
    m_haltedAt = 0;
}

void GstAudioBackend::play()
{
    if (!m_pipeline)
        return;
    if (m_ended) {
        // Starting over is a seek to the start of the same pipeline.
        gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
        m_ended = false;
        m_position = 0;
        m_haltedAt = 0;
    }
    m_playing = true;
    m_lastLook = -1;
    m_stillLooks = 0;
    m_looks.start();
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE && !m_failed) {
        m_failed = true;
        emit playFailed(TrackFile::cannotPlay(m_path, QStringLiteral("the sound output cannot play")));
    }
}

void GstAudioBackend::pause()
{
    if (!m_pipeline)
        return;
    m_looks.stop();
    m_haltedAt = position(); // where it halts, should the pipeline not tell while it changes state
    m_playing = false;
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
}

GstAudioBackend::State GstAudioBackend::state() const
{
    if (!m_pipeline || m_ended)
        return State::Stopped;
    GstState current = GST_STATE_NULL;
    gst_element_get_state(m_pipeline, &current, nullptr, 0);
    return m_playing && current == GST_STATE_PLAYING ? State::Playing : State::Paused;
}

qint64 GstAudioBackend::position() const
{
    gint64 at = 0;
    if (m_pipeline && gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &at) && at >= 0)
        m_position = qint64(at / GST_MSECOND);
    return m_position;
}

void GstAudioBackend::onLook()
{
    if (!m_pipeline || !m_playing || m_ended)
        return;
    const qint64 at = position();
    if (at != m_lastLook) {
        m_lastLook = at;
        m_stillLooks = 0;
        return;
    }
    if (++m_stillLooks < StallLooks)
        return;
    // The sound server's output has stopped taking the melody: a new pipeline goes on from where
    // it was (never from before the last halt, which a stalled pipeline may report).
    m_stillLooks = 0;
    const qint64 from = qMax(at, m_haltedAt);
    QString error;
    GstElement *pipeline = prerolled(m_path, from, &error);
    if (!pipeline) {
        m_looks.stop();
        if (!m_failed) {
            m_failed = true;
            emit playFailed(TrackFile::cannotPlay(m_path, error));
        }
        return;
    }
    qCInfo(musicOutput) << "the sound output stopped taking" << m_path << "at" << at << "ms; a new one goes on from" << from;
    drop();
    take(pipeline);
    m_position = from;
    gst_element_set_state(m_pipeline, GST_STATE_PLAYING);
}

gboolean GstAudioBackend::onBusMessage(GstBus *, GstMessage *message, gpointer self)
{
    static_cast<GstAudioBackend *>(self)->onMessage(message);
    return G_SOURCE_CONTINUE;
}

void GstAudioBackend::onMessage(GstMessage *message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        position();
        m_looks.stop();
        m_ended = true;
        emit ended();
        break;
    case GST_MESSAGE_ERROR:
        if (!m_failed) { // one failure is reported by several elements
            m_failed = true;
            emit playFailed(TrackFile::cannotPlay(m_path, GstMelody::errorText(message)));
        }
        break;
    default:
        break;
    }
}

} // namespace Veloris
