#pragma once

#include <QString>

#include <gst/gst.h>

#include <memory>

namespace Veloris {

// A melody's way through GStreamer, for the player and the content checker: the file's ID3 tags taken off, the rest decoded as
// MPEG audio only, so that a playlist or manifest fails here instead of opening another source, file or address.
namespace GstMelody {

struct Unref
{
    void operator()(gpointer object) const
    {
        if (object)
            gst_object_unref(object);
    }
};
using Element = std::unique_ptr<GstElement, Unref>;
using Bus = std::unique_ptr<GstBus, Unref>;
using Pad = std::unique_ptr<GstPad, Unref>;

// Starts GStreamer once per process; the reason when it cannot.
QString start();

// The pipeline from the file to `sink`, which it takes over; null, with the reason in `error`,
// when GStreamer lacks one of the elements.
Element pipeline(const QString &path, GstElement *sink, QString *error);

// The pad on which the decoded sound leaves the decoder, for watching what passes.
Pad decodedPad(GstElement *pipeline);
// Whether the decoder has found sound in the file (its output has a format).
bool hasDecodedSound(GstElement *pipeline);

// The text of an error message of the bus (GStreamer's own, in English).
QString errorText(GstMessage *message);

} // namespace GstMelody

} // namespace Veloris
