#pragma once

#include <QString>

// Decodes a melody file to its end through GStreamer, the media stack the program plays it with,
// picking the decoders by rank as the player's pipeline does, and as fast as the machine allows.
class MelodyDecoder final
{
public:
    struct Result
    {
        bool decoded = false;     // the stream ran to its end without an error
        bool hasAudio = false;    // a decoded stream was sound
        qint64 lengthMs = 0;      // the end of the last decoded sound
        qint64 statedMs = -1;     // the length the stream itself gives (from its size), if any
        QString error;            // GStreamer's text when not decoded
    };

    static Result decode(const QString &path);

    // How long a file may take before it counts as not decodable.
    static constexpr int TimeoutSeconds = 120;
};
