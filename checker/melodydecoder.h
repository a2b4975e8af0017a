#pragma once

#include <QString>

namespace Veloris {

// Decodes a melody file to its end through GStreamer, the media stack the program plays it with,
// as MPEG audio only, as the player takes it, and as fast as the machine allows. Several files may
// be decoded at once, each on a thread of its own.
class MelodyDecoder final
{
public:
    struct Result
    {
        bool decoded = false;  // the stream ran to its end without an error
        bool mpeg = true;      // the file's type, as GStreamer finds it, is MPEG audio
        QString type;          // that type ("audio/mpeg", "text/html"…), when found
        bool hasAudio = false; // a decoded stream was sound
        qint64 lengthMs = 0;   // the end of the last decoded sound
        qint64 statedMs = -1;  // the length its first frame gives (a Xing/Info frame, or its bit rate and size)
        qint64 taggedMs = -1;  // the length its ID3 tag gives (TLEN)
        QString error;         // GStreamer's text when not decoded
    };

    static Result decode(const QString &path);

    // How long a file may take before it counts as not decodable.
    static constexpr int TimeoutSeconds = 120;
};

} // namespace Veloris
