#include "music/mpegtiming.h"

#include <QByteArray>
#include <QIODevice>

#include <array>

namespace {

// How far after the tag the first frame is looked for.
constexpr qint64 searchBytes = 8 * 1024;

quint32 bigEndian(const QByteArray &bytes, qsizetype at)
{
    quint32 value = 0;
    for (qsizetype i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

// The size of the ID3v2 tag at the start of the file, header and footer included; 0 without one.
qint64 tagSize(const QByteArray &head)
{
    if (head.size() < 10 || !head.startsWith("ID3"))
        return 0;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i) {
        if (quint8(head.at(i)) & 0x80)
            return 0; // not a synchsafe size: not a tag
        size = (size << 7) | quint8(head.at(i));
    }
    const bool footer = quint8(head.at(5)) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

struct Frame
{
    bool mpeg1 = true;
    bool mono = false;
    int kbps = 0;
    int sampleRate = 0;
    int length = 0; // in bytes, header included
};

// A Layer III frame header at the given place, the one kind of frame that .mp3 files hold.
std::optional<Frame> frameAt(const QByteArray &bytes, qsizetype at)
{
    if (at + 4 > bytes.size())
        return std::nullopt;
    const quint8 b1 = quint8(bytes.at(at + 1)), b2 = quint8(bytes.at(at + 2)), b3 = quint8(bytes.at(at + 3));
    if (quint8(bytes.at(at)) != 0xFF || (b1 & 0xE0) != 0xE0)
        return std::nullopt;
    const int version = (b1 >> 3) & 3; // 0: MPEG 2.5, 1: reserved, 2: MPEG 2, 3: MPEG 1
    const int layer = (b1 >> 1) & 3;   // 1: Layer III
    const int rateIndex = b2 >> 4;
    const int frequencyIndex = (b2 >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 0 || rateIndex == 15 || frequencyIndex == 3)
        return std::nullopt;
    static constexpr std::array<int, 15> mpeg1Rates{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr std::array<int, 15> mpeg2Rates{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    static constexpr std::array<int, 3> mpeg1Frequencies{44100, 48000, 32000};
    Frame frame;
    frame.mpeg1 = version == 3;
    frame.mono = (b3 >> 6) == 3;
    frame.kbps = (frame.mpeg1 ? mpeg1Rates : mpeg2Rates).at(rateIndex);
    frame.sampleRate = mpeg1Frequencies.at(frequencyIndex) >> (frame.mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int padding = (b2 >> 1) & 1;
    frame.length = (frame.mpeg1 ? 144 : 72) * frame.kbps * 1000 / frame.sampleRate + padding;
    return frame;
}

// A frame at the given place that is one: bytes that only look like a header are not followed by
// the next frame (unless the bytes end before it).
std::optional<Frame> wholeFrameAt(const QByteArray &bytes, qsizetype at)
{
    const std::optional<Frame> frame = frameAt(bytes, at);
    if (!frame)
        return std::nullopt;
    const qsizetype next = at + frame->length;
    if (next + 4 <= bytes.size() && !frameAt(bytes, next))
        return std::nullopt;
    return frame;
}

// Where in the bytes the first whole frame begins.
std::optional<qsizetype> firstWholeFrame(const QByteArray &bytes)
{
    for (qsizetype at = 0; at + 4 <= bytes.size(); ++at) {
        if (wholeFrameAt(bytes, at))
            return at;
    }
    return std::nullopt;
}

// Bytes per millisecond from the VBR header that an encoder writes into the first frame, if any.
std::optional<double> vbrRate(const QByteArray &bytes, qsizetype frameAt, const Frame &frame)
{
    const int sideInfo = frame.mpeg1 ? (frame.mono ? 17 : 32) : (frame.mono ? 9 : 17);
    const qsizetype at = frameAt + 4 + sideInfo;
    if (at + 16 > bytes.size())
        return std::nullopt;
    const QByteArray id = bytes.mid(at, 4);
    if (id != "Xing" && id != "Info")
        return std::nullopt;
    const quint32 flags = bigEndian(bytes, at + 4);
    if ((flags & 3) != 3) // both the frame count and the byte count are needed
        return std::nullopt;
    const quint32 frames = bigEndian(bytes, at + 8);
    const quint32 total = bigEndian(bytes, at + 12);
    if (frames == 0 || total == 0)
        return std::nullopt;
    return total / (double(frames) * (frame.mpeg1 ? 1152 : 576) * 1000.0 / frame.sampleRate);
}

} // namespace

MpegTiming::MpegTiming(qint64 audioStart, double bytesPerMs)
    : m_audioStart(audioStart)
    , m_bytesPerMs(bytesPerMs)
{
}

std::optional<MpegTiming> MpegTiming::read(QIODevice &file)
{
    const qint64 was = file.pos();
    const qint64 start = tagSize(file.peek(10));
    std::optional<MpegTiming> timing;
    if (file.seek(start)) {
        const QByteArray head = file.read(searchBytes);
        if (const std::optional<qsizetype> at = firstWholeFrame(head)) {
            const Frame frame = *frameAt(head, *at);
            timing = MpegTiming(start + *at, vbrRate(head, *at, frame).value_or(frame.kbps / 8.0));
        }
    }
    file.seek(was);
    return timing;
}

qint64 MpegTiming::byteAt(qint64 ms) const
{
    return m_audioStart + qint64(qMax<qint64>(ms, 0) * m_bytesPerMs);
}

qint64 MpegTiming::frameStart(QIODevice &file, qint64 ms) const
{
    const qint64 from = byteAt(ms);
    const qint64 was = file.pos();
    qint64 start = from;
    if (file.seek(from))
        start += firstWholeFrame(file.read(searchBytes)).value_or(0);
    file.seek(was);
    return start;
}
