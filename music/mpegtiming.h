#pragma once

#include <QtGlobal>

#include <optional>

class QIODevice;

// Where a moment of an MPEG audio track (an .mp3 file) lies in the file: after the ID3v2 tag, at the
// average number of bytes per second of its frames, as the first frame states it (its bit rate, or
// the frame and byte counts of a VBR "Xing"/"Info" header). The player feeds the track from there
// when it has to go on from the middle on a new output.
class MpegTiming
{
public:
    // Reads the start of the file and leaves its position where it was; nothing when the file does
    // not start with an MPEG audio frame (after a tag).
    static std::optional<MpegTiming> read(QIODevice &file);

    // The byte at which the frame playing at the given moment begins, or near it: the decoder finds
    // the next frame by its header.
    qint64 byteAt(qint64 ms) const;

private:
    MpegTiming(qint64 audioStart, double bytesPerMs);

    qint64 m_audioStart;
    double m_bytesPerMs;
};
