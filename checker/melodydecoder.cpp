#include "checker/melodydecoder.h"

#include <QFile>

#include <gst/gst.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct Probe
{
    GstElement *pipeline = nullptr;
    bool hasAudio = false;
    GstClockTime end = 0;
    std::mutex typeLock; // the type is found on a streaming thread and read on the caller's
    QString type;

    QString foundType()
    {
        const std::lock_guard lock(typeLock);
        return type;
    }
};

// The player takes MPEG audio only, behind an ID3 or APE tag or none.
bool isMpegAudio(const QString &type)
{
    return type == u"audio/mpeg" || type == u"application/x-id3" || type == u"application/x-apetag";
}

void onHaveType(GstElement *, guint, GstCaps *caps, gpointer data)
{
    auto *probe = static_cast<Probe *>(data);
    const GstStructure *format = gst_caps_get_structure(caps, 0);
    QString type = QString::fromUtf8(gst_structure_get_name(format));
    gint version = 1;
    if (type == u"audio/mpeg" && gst_structure_get_int(format, "mpegversion", &version) && version != 1)
        type += QStringLiteral(", mpegversion=%1").arg(version);
    const std::lock_guard lock(probe->typeLock);
    probe->type = type;
}

GstPadProbeReturn onBuffer(GstPad *, GstPadProbeInfo *info, gpointer data)
{
    auto *probe = static_cast<Probe *>(data);
    GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (GST_BUFFER_PTS_IS_VALID(buffer)) {
        GstClockTime end = GST_BUFFER_PTS(buffer);
        if (GST_BUFFER_DURATION_IS_VALID(buffer))
            end += GST_BUFFER_DURATION(buffer);
        probe->end = std::max(probe->end, end);
    }
    return GST_PAD_PROBE_OK;
}

// Every stream the decoder finds goes to a sink that swallows it at once; only the sound is timed.
void onPadAdded(GstElement *, GstPad *pad, gpointer data)
{
    auto *probe = static_cast<Probe *>(data);
    GstElement *sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(probe->pipeline), sink);
    gst_element_sync_state_with_parent(sink);
    GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);

    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const GstStructure *format = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    if (format && g_str_has_prefix(gst_structure_get_name(format), "audio/")) {
        probe->hasAudio = true;
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onBuffer, probe, nullptr);
    }
    if (caps)
        gst_caps_unref(caps);
}

struct Unref
{
    void operator()(gpointer object) const { gst_object_unref(object); }
};

} // namespace

MelodyDecoder::Result MelodyDecoder::decode(const QString &path)
{
    Result result;
    GError *initError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &initError)) {
        result.error = QString::fromUtf8(initError ? initError->message : "GStreamer cannot start");
        g_clear_error(&initError);
        return result;
    }
    GstElement *source = gst_element_factory_make("filesrc", nullptr);
    GstElement *typefind = gst_element_factory_make("typefind", nullptr);
    GstElement *decoder = gst_element_factory_make("decodebin", nullptr);
    if (!source || !typefind || !decoder) {
        result.error = QStringLiteral("GStreamer's base elements are missing (filesrc, typefind, decodebin)");
        for (GstElement *element : {source, typefind, decoder}) {
            if (element)
                gst_object_unref(element);
        }
        return result;
    }
    const std::unique_ptr<GstElement, Unref> pipeline(gst_pipeline_new(nullptr));
    Probe probe;
    probe.pipeline = pipeline.get();
    g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, typefind, decoder, nullptr);
    gst_element_link_many(source, typefind, decoder, nullptr);
    g_signal_connect(typefind, "have-type", G_CALLBACK(onHaveType), &probe);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(onPadAdded), &probe);

    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    const std::unique_ptr<GstBus, Unref> bus(gst_element_get_bus(pipeline.get()));
    const GstClockTime deadline = gst_util_get_timestamp() + GstClockTime(TimeoutSeconds) * GST_SECOND;
    GstMessage *message = nullptr;
    for (;;) {
        const GstClockTime now = gst_util_get_timestamp();
        message = now < deadline ? gst_bus_timed_pop_filtered(bus.get(), deadline - now,
                                                              GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_EOS
                                                                             | GST_MESSAGE_TAG | GST_MESSAGE_ASYNC_DONE))
                                 : nullptr;
        if (!message || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR || GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
            break;
        const QString type = probe.foundType();
        if (!type.isEmpty() && !isMpegAudio(type)) {
            // The player would refuse the file here; what GStreamer could still make of it is beside the point.
            result.mpeg = false;
            break;
        }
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
    result.type = probe.foundType();
    if (!result.mpeg) {
        result.error = QStringLiteral("not MPEG audio");
    } else if (!message) {
        result.error = QStringLiteral("decoding took longer than %1 s").arg(TimeoutSeconds);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError *error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        result.error = QString::fromUtf8(error ? error->message : "unknown error");
        g_clear_error(&error);
    } else {
        result.decoded = true;
        // Damaged frames that the decoder passes over silently show as sound missing from the
        // length the parser estimates at the end, from the file's size and bit rate.
        gint64 stated = -1;
        if (gst_element_query_duration(pipeline.get(), GST_FORMAT_TIME, &stated) && stated >= 0)
            result.statedMs = std::max(result.statedMs, qint64(stated / GST_MSECOND));
    }
    if (message)
        gst_message_unref(message);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    result.hasAudio = probe.hasAudio;
    result.lengthMs = qint64(probe.end / GST_MSECOND);
    return result;
}
