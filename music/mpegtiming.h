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

    // The byte at which the frame playing at the given moment begins, or near it.
    qint64 byteAt(qint64 ms) const;
    // Where the first whole frame at or after byteAt(ms) begins, read from the file, whose position
    // stays where it was; byteAt(ms) when none is found near it. A track fed from there starts on a
    // frame: the back end tells what a stream holds from its first bytes, and the middle of a frame
    // can pass for something else (a "[" for a lyrics file, say), which it then never plays.
    qint64 frameStart(QIODevice &file, qint64 ms) const;

private:
    MpegTiming(qint64 audioStart, double bytesPerMs);

    qint64 m_audioStart;
    double m_bytesPerMs;
};
