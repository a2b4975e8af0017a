#include "checker/melodydecoder.h"

#include "music/gstmelody.h"

#include <QFile>

#include <gst/base/gsttypefindhelper.h>

#include <algorithm>
#include <atomic>

namespace Veloris {

namespace {

// The player takes MPEG audio only, behind an ID3 or APE tag or none.
bool isMpegAudio(const QString &type)
{
    return type == u"audio/mpeg" || type == u"application/x-id3" || type == u"application/x-apetag";
}

// What GStreamer takes the file's start for ("text/html", "audio/mpeg"…), to name a file the
// player refused; empty when it finds nothing.
QString typeOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = file.read(64 * 1024);
    GstCaps *caps =
        gst_type_find_helper_for_data(nullptr, reinterpret_cast<const guint8 *>(start.constData()), gsize(start.size()), nullptr);
    if (!caps)
        return {};
    const GstStructure *format = gst_caps_get_structure(caps, 0);
    QString type = QString::fromUtf8(gst_structure_get_name(format));
    gint version = 1;
    if (type == u"audio/mpeg" && gst_structure_get_int(format, "mpegversion", &version) && version != 1)
        type += QStringLiteral(", mpegversion=%1").arg(version);
    gst_caps_unref(caps);
    return type;
}

// The end of the last decoded sound, written on the streaming thread.
GstPadProbeReturn onBuffer(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *end = static_cast<std::atomic<GstClockTime> *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (GST_BUFFER_PTS_IS_VALID(buffer)) {
        GstClockTime last = GST_BUFFER_PTS(buffer);
        if (GST_BUFFER_DURATION_IS_VALID(buffer))
            last += GST_BUFFER_DURATION(buffer);
        GstClockTime seen = end->load();
        while (last > seen && !end->compare_exchange_weak(seen, last)) {
        }
    }
    return GST_PAD_PROBE_OK;
}

} // namespace

MelodyDecoder::Result MelodyDecoder::decode(const QString &path)
{
    Result result;
    if (const QString reason = GstMelody::start(); !reason.isEmpty()) {
        result.error = reason;
        return result;
    }
    // The player's own way through GStreamer, into a sink that takes the sound as fast as it comes.
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    if (sink)
        g_object_set(sink, "sync", FALSE, nullptr);
    const GstMelody::Element pipeline = GstMelody::pipeline(path, sink, &result.error);
    if (!pipeline)
        return result;
    std::atomic<GstClockTime> end = 0;
    if (const GstMelody::Pad decoded = GstMelody::decodedPad(pipeline.get()))
        gst_pad_add_probe(decoded.get(), GST_PAD_PROBE_TYPE_BUFFER, onBuffer, &end, nullptr);

    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const GstMelody::Bus bus(gst_element_get_bus(pipeline.get()));
    const GstClockTime deadline = gst_util_get_timestamp() + GstClockTime(TimeoutSeconds) * GST_SECOND;
    GstMessage *message = nullptr;
    for (;;) {
        const GstClockTime now = gst_util_get_timestamp();
        message =
            now < deadline ? gst_bus_timed_pop_filtered(
                bus.get(), deadline - now, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS | GST_MESSAGE_TAG | GST_MESSAGE_ASYNC_DONE))
                           : nullptr;
        if (!message || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
            break;
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_TAG) {
            // An ID3 tag's TLEN, which id3demux gives as the duration tag.
            GstTagList *tags = nullptr;
            gst_message_parse_tag(message, &tags);
            guint64 duration = 0;
            if (tags && gst_tag_list_get_uint64(tags, GST_TAG_DURATION, &duration) && duration > 0)
                result.taggedMs = qint64(duration / GST_MSECOND);
            if (tags)
                gst_tag_list_unref(tags);
        } else if (result.statedMs < 0) {
            // Prerolled: the parser gives the length its first frame states, a Xing/Info frame's
            // frame count or, failing that, the file's size at its bit rate.
            gint64 stated = -1;
            if (gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &stated) && stated >= 0)
                result.statedMs = qint64(stated / GST_MSECOND);
        }
        gst_message_unref(message);
        message = nullptr;
    }
    result.hasAudio = GstMelody::hasDecodedSound(pipeline.get());
    if (!message) {
        result.error = QStringLiteral("decoding took longer than %1 s").arg(TimeoutSeconds);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        result.error = GstMelody::errorText(message);
        // Refused by the player's pipeline: say what the file is, when it is not MPEG audio at all.
        result.type = typeOf(path);
        result.mpeg = result.type.isEmpty() || isMpegAudio(result.type);
    } else {
        result.decoded = true;
        result.type = QStringLiteral("audio/mpeg");
        // Damaged frames that the decoder passes over silently show as sound missing from the
        // length the parser estimates at the end, from the file's size and bit rate.
        gint64 stated = -1;
        if (gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &stated) && stated >= 0)
            result.statedMs = std::max(result.statedMs, qint64(stated / GST_MSECOND));
    }
    if (message)
        gst_message_unref(message);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    result.lengthMs = qint64(end.load() / GST_MSECOND);
    return result;
}

} // namespace Veloris
