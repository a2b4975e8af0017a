#include "music/gstaudiobackend.h"

#include "common/apperror.h"
#include "music/gstmelody.h"
#include "music/trackfile.h"

namespace {

// How long a track may take to be ready to play: far longer than any file takes on a busy machine.
constexpr GstClockTime PrerollTimeout = 20 * GST_SECOND;

} // namespace

GstAudioBackend::~GstAudioBackend()
{
    unload();
}

void GstAudioBackend::load(const QString &path)
{
    const QString problem = TrackFile::openProblem(path);
    if (!problem.isEmpty())
        throw AppError(problem);
    unload();

    QString error = GstMelody::start();
    GstMelody::Element pipeline;
    if (error.isEmpty()) {
        // The desktop's own output: PulseAudio (or PipeWire's server for it), else whatever plays.
        GstElement *output = gst_element_factory_make("autoaudiosink", nullptr);
        pipeline = GstMelody::pipeline(TrackFile::realPath(path), output, &error);
    }
    if (!pipeline)
        throw AppError(TrackFile::cannotPlay(path, error));

    // The pipeline runs on the system's clock, not on the one the sound server's output offers:
    // on that one, after a halt and a resume on a busy machine, the melody now and then stood at
    // 0 ms for seconds while the pipeline played (README, workarounds).
    GstClock *clock = gst_system_clock_obtain();
    gst_pipeline_use_clock(GST_PIPELINE(pipeline.get()), clock);
    gst_object_unref(clock);

    const GstMelody::Bus bus(gst_element_get_bus(pipeline.get()));
    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    GstMessage *message =
        gst_bus_timed_pop_filtered(bus.get(), PrerollTimeout, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE));
    if (!message)
        error = QStringLiteral("the file was not ready to play after %1 s").arg(PrerollTimeout / GST_SECOND);
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        error = GstMelody::errorText(message);
    else if (!GstMelody::hasDecodedSound(pipeline.get()))
        error = TrackFile::noAudioReason();
    if (message)
        gst_message_unref(message);
    if (!error.isEmpty()) {
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        throw AppError(TrackFile::cannotPlay(path, error));
    }

    m_pipeline = pipeline.release();
    m_watch = gst_bus_add_watch(bus.get(), &GstAudioBackend::onBusMessage, this);
    m_path = path;
}

void GstAudioBackend::unload()
{
    if (!m_pipeline)
        return;
    if (m_watch)
        g_source_remove(m_watch);
    m_watch = 0;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
    m_path.clear();
    m_playing = false;
    m_ended = false;
    m_failed = false;
    m_position = 0;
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
    }
    m_playing = true;
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE && !m_failed) {
        m_failed = true;
        emit playFailed(TrackFile::cannotPlay(m_path, QStringLiteral("the sound output cannot play")));
    }
}

void GstAudioBackend::pause()
{
    if (!m_pipeline)
        return;
    position(); // where it halts, should the pipeline not tell while it changes state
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
