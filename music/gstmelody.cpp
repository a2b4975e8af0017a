/*
 * Builds a decoding chain around a caller's sink and inspects it afterwards. GStreamer must be
 * initialised through start() before anything else here is called. The chain is a bin parsed from
 * text, joined to the sink inside a new pipeline. Two element names in that text let later code
 * find the file reader and the converter whose output shows whether decoding has produced a
 * format.
 */
#include "music/gstmelody.h"

#include <QFile>

namespace Veloris {

namespace {

// The decoder's element inside the pipeline, and the one that reads the file.
constexpr char DecodedName[] = "decoded";
constexpr char FileName[] = "file";

} // namespace

namespace GstMelody {

QString start()
{
    GError *error = nullptr;
    if (gst_init_check(nullptr, nullptr, &error))
        return {};
    const QString reason = QString::fromUtf8(error ? error->message : "GStreamer cannot start");
    g_clear_error(&error);
    return reason;
}

Element pipeline(const QString &path, GstElement *sink, QString *error)
{
    if (!sink) {
        *error = QStringLiteral("GStreamer's sound output element is missing");
        return nullptr;
    }
    // id3demux passes on a file without a tag as it is; its output pad appears only once it has
    // read the start, which the parser links as it comes.
    GError *parseError = nullptr;
    // TRUE exposes the unlinked output of audioresample as a pad of the bin, which the link to the
    // sink below needs. With the fatal flag a missing element gives null, not a partial bin.
    GstElement *decoder = gst_parse_bin_from_description_full(
        "filesrc name=file ! id3demux ! mpegaudioparse ! mpg123audiodec ! audioconvert name=decoded ! audioresample", TRUE, nullptr,
        GST_PARSE_FLAG_FATAL_ERRORS, &parseError);
    if (!decoder) {
        *error = QString::fromUtf8(parseError ? parseError->message : "GStreamer's MP3 elements are missing");
        g_clear_error(&parseError);
        // Sinking a floating reference and then dropping it frees a sink that no pipeline has
        // adopted.
        gst_object_unref(gst_object_ref_sink(sink));
        return nullptr;
    }
    GstElement *source = gst_bin_get_by_name(GST_BIN(decoder), FileName);
    // Set as a property, the path is never parsed as pipeline syntax, so spaces or "!" in it do no
    // harm.
    g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
    gst_object_unref(source);

    Element whole(gst_pipeline_new(nullptr));
    // The pipeline owns both from here, so the failure return below frees them too. Elements must
    // share a parent before they can be linked.
    gst_bin_add_many(GST_BIN(whole.get()), decoder, sink, nullptr);
    if (!gst_element_link(decoder, sink)) {
        *error = QStringLiteral("the sound output does not take the decoded sound");
        return nullptr;
    }
    return whole;
}

Pad decodedPad(GstElement *pipeline)
{
    GstIterator *elements = gst_bin_iterate_recurse(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    Pad pad;
    while (!pad && gst_iterator_next(elements, &item) == GST_ITERATOR_OK) {
        auto *element = GST_ELEMENT(g_value_get_object(&item));
        if (g_strcmp0(GST_OBJECT_NAME(element), DecodedName) == 0)
            pad.reset(gst_element_get_static_pad(element, "src"));
        // Drops the reference to this element and readies the value for the next.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(elements);
    return pad;
}

bool hasDecodedSound(GstElement *pipeline)
{
    const Pad pad = decodedPad(pipeline);
    GstCaps *caps = pad ? gst_pad_get_current_caps(pad.get()) : nullptr;
    if (!caps)
        return false;
    gst_caps_unref(caps);
    return true;
}

QString errorText(GstMessage *message)
{
    GError *error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    const QString text = QString::fromUtf8(error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
    return text;
}

} // namespace GstMelody

} // namespace Veloris
