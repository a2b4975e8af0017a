/*
 * Judges the melodies one by one and adds at most one finding for each. Decoding, when asked for,
 * is started first, on a thread for each file that can be opened; the results are then collected
 * in list order. A file passes through the tests from opening to length, and the first that fails
 * ends its turn, so later tests may rely on earlier ones. Only the calling thread touches the
 * findings and the folder, which therefore need no lock.
 */
#include "checker/melodycheck.h"

#include "checker/contentfolder.h"
#include "checker/melodydecoder.h"
#include "checker/wording.h"
#include "common/errortext.h"
#include "content/contentfiles.h"
#include "music/trackfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

#include <algorithm>
#include <future>
#include <map>

namespace Veloris {

namespace {

using Severity = Finding::Severity;

QString minutes(qint64 ms)
{
    // Rounded to the nearest second before splitting: 59600 ms becomes 60 s and shows as "1:00",
    // not "0:60".
    const qint64 seconds = (ms + 500) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// What a file that is no sound is, in the student's words, told from its bytes; empty when it is
// none of the kinds a publisher mixes up with a melody.
QString whatItIs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Judged by content alone, so a page saved under the name 129.mp3 is still seen as a page.
    const QMimeType type = QMimeDatabase().mimeTypeForData(file.peek(64 * 1024));
    static const QStringList playlists{QStringLiteral("audio/x-mpegurl"), QStringLiteral("application/vnd.apple.mpegurl"),
                                       QStringLiteral("audio/x-scpls"),   QStringLiteral("application/xspf+xml"),
                                       QStringLiteral("audio/x-ms-asx"),  QStringLiteral("audio/x-ms-wax")};
    for (const QString &playlist : playlists) {
        if (type.inherits(playlist))
            return QStringLiteral("список воспроизведения");
    }
    if (type.inherits(QStringLiteral("text/html")) || type.inherits(QStringLiteral("application/xhtml+xml")))
        return QStringLiteral("страница HTML");
    if (type.name().startsWith(QLatin1String("image/")))
        return QStringLiteral("картинка");
    // Has to come after the playlists and HTML: inherits() follows parent types, and HTML, for
    // one, is a kind of plain text.
    if (type.inherits(QStringLiteral("text/plain")))
        return QStringLiteral("текст");
    return {};
}

// The length a Xing or Info frame at the start of an MPEG audio file gives (its frame count at the
// first frame's samples per frame and rate), or -1. GStreamer's parser drops that length as soon as
// the file is shorter than the frame says, which is just when it tells the loss.
qint64 xingLengthMs(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(64 * 1024);
    // Reads past the end give 0, so the fields below need no bounds checks of their own.
    const auto byte = [&](qsizetype i) { return i < head.size() ? quint32(quint8(head[i])) : 0u; };
    qsizetype at = 0;
    if (head.startsWith("ID3") && head.size() >= 10) {
        // An ID3v2 size holds seven bits in each byte: 0, 0, 2, 1 mean 2 * 128 + 1 = 257, and with
        // the 10-byte header the sound starts at 267. Flag 0x10 announces a footer of 10 more
        // bytes.
        at = 10 + qsizetype((byte(6) << 21) | (byte(7) << 14) | (byte(8) << 7) | byte(9));
        if (byte(5) & 0x10)
            at += 10;
    }
    // A frame starts with eleven set bits.
    while (at + 4 <= head.size() && !(byte(at) == 0xFF && (byte(at + 1) & 0xE0) == 0xE0))
        ++at;
    if (at + 4 > head.size())
        return -1;
    const quint32 version = (byte(at + 1) >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const quint32 layer = (byte(at + 1) >> 1) & 3;   // 3: layer I, 2: II, 1: III
    const quint32 rateIndex = (byte(at + 2) >> 2) & 3;
    // Reserved values; rate index 3 would also read beyond the table below.
    if (version == 1 || layer == 0 || rateIndex == 3)
        return -1;
    static constexpr int Rates[] = {44100, 48000, 32000};
    // The table is for MPEG-1; MPEG-2 has half of each rate and MPEG-2.5 a quarter: 44100, 22050,
    // 11025.
    const int rate = Rates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    const int samples = layer == 3 ? 384 : (layer == 2 || version == 3) ? 1152 : 576;
    // indexOf gives -1 for the word that is absent, so the larger is the one found. It must lie
    // close behind the frame's header, or it is just bytes of the sound.
    const qsizetype tag = std::max(head.indexOf("Xing", at), head.indexOf("Info", at));
    if (tag < 0 || tag > at + 64)
        return -1;
    const quint32 flags = (byte(tag + 4) << 24) | (byte(tag + 5) << 16) | (byte(tag + 6) << 8) | byte(tag + 7);
    // Bit 0 says that a frame count follows.
    if (!(flags & 1))
        return -1;
    const quint32 frames = (byte(tag + 8) << 24) | (byte(tag + 9) << 16) | (byte(tag + 10) << 8) | byte(tag + 11);
    // 10000 frames of 1152 samples at 44100 Hz give 261224 ms. The product outgrows 32 bits, hence
    // qint64.
    return qint64(frames) * samples * 1000 / rate;
}

} // namespace

MelodyCheck::MelodyCheck(ContentFolder &folder, Findings &findings)
    : m_folder(folder)
    , m_findings(findings)
{
}

void MelodyCheck::add(const QString &name, Severity severity, const QString &text, const char *code)
{
    m_findings.append({name, 0, severity, text, QLatin1String(code)});
}

void MelodyCheck::run(bool decode)
{
    const QStringList melodies = ContentFiles::melodies();
    // Decoding is most of a check's time and each melody has a pipeline of its own: all at once.
    std::map<QString, std::future<MelodyDecoder::Result>> decoded;
    if (decode) {
        for (const QString &name : melodies) {
            const QString path = m_folder.filePath(name);
            // A file that fails here gets no entry, and the loop below reports it by the same two
            // tests.
            if (TrackFile::openProblem(path).isEmpty() && ContentFolder::unreadableByMode(QFileInfo(path)).isEmpty())
                decoded[name] = std::async(std::launch::async, MelodyDecoder::decode, path);
        }
    }
    for (qsizetype i = 0; i < melodies.size(); ++i) {
        const QString &name = melodies[i];
        const QString path = m_folder.filePath(name);
        const QString when = i == 0 ? QStringLiteral("при запуске программы") : QStringLiteral("при выборе этой мелодии");
        // Judged by its bits alike whether the check runs as root, who may read it, or not.
        const QString mode = QFileInfo(path).isFile() ? ContentFolder::unreadableByMode(QFileInfo(path)) : QString();
        // The permission bits come first, as openProblem may see no trouble when root runs the
        // check. What is no plain file has no mode to judge and goes straight to openProblem.
        const QString problem = mode.isEmpty() ? TrackFile::openProblem(path) : QString();
        if (!problem.isEmpty()) {
            add(name, Severity::Error,
                QStringLiteral("Мелодия не откроется: %1 студент увидит сообщение «%2», и музыки не будет.")
                    .arg(when, ErrorReport::withFinalFullStop(problem)),
                "melody-unopenable");
            continue;
        }
        if (!mode.isEmpty()) {
            add(name, Severity::Error,
                QStringLiteral("Мелодия не откроется: её права доступа (%1) не дают студенту прочесть файл; %2 он увидит "
                               "сообщение «%3», и музыки не будет.")
                    .arg(mode, when, ErrorReport::withFinalFullStop(TrackFile::cannotPlay(path, QStringLiteral("permission denied")))),
                "melody-unopenable");
            continue;
        }
        // Marked before the sound is judged: a broken melody is still one the program opens.
        m_folder.reach(path);
        const auto future = decoded.find(name);
        if (future == decoded.end())
            continue;
        // Waits for this file's thread; get() may be called only once on a future.
        const MelodyDecoder::Result result = future->second.get();
        const QString kind = whatItIs(path);
        // Recognised content outweighs the decoder's verdict. When only the decoder objects, its
        // type is not empty, since an unknown type leaves mpeg true.
        if (!kind.isEmpty() || !result.mpeg) {
            const QString what = !kind.isEmpty() ? kind : QStringLiteral("файл типа %1").arg(result.type);
            add(name, Severity::Error,
                QStringLiteral("Это не звук MPEG, а %1: программа играет только звук MPEG (MP3), и %2 студент увидит "
                               "окно с сообщением об ошибке звука, а музыки не будет. Сохраните мелодию в MP3.")
                    .arg(what, when),
                "melody-not-mpeg");
            continue;
        }
        if (!result.decoded) {
            add(name, Severity::Error,
                QStringLiteral("Мелодия не декодируется (GStreamer, которым её играет программа, %1): %2 студент увидит "
                               "сообщение об ошибке, и музыки не будет.")
                    .arg(Wording::systemSays(result.error), when),
                "melody-undecodable");
            continue;
        }
        if (!result.hasAudio) {
            add(name, Severity::Error,
                QStringLiteral("В файле нет звука: %1 студент увидит сообщение «%2», и музыки не будет.")
                    .arg(when, ErrorReport::withFinalFullStop(TrackFile::noAudio(path))),
                "melody-no-audio");
            continue;
        }
        // The longest length the file states for itself: its tag's, its Xing/Info frame's or its size's.
        const qint64 xing = xingLengthMs(path);
        // An unknown length is -1, so if none is known the test for stated > 0 skips the
        // comparison. On a tie the tag is named first, then the Xing/Info frame.
        const qint64 stated = std::max({result.taggedMs, result.statedMs, xing});
        const QString byWhom = stated == result.taggedMs ? QStringLiteral("его тег ID3 (TLEN)")
                             : stated == xing            ? QStringLiteral("его заголовок (кадр Xing/Info)")
                                                         : QStringLiteral("его размер");
        // With 180000 ms stated, 179200 decoded passes (800 missing), while 178500 is an error
        // (1500 missing).
        if (stated > 0 && stated - result.lengthMs > MissingMsTolerated) {
            add(name, Severity::Error,
                QStringLiteral("Декодируется только %1 из %2, которые называет %3: дальше файл оборван или повреждён, и "
                               "мелодия будет начинаться заново после %1.")
                    .arg(minutes(result.lengthMs), minutes(stated), byWhom),
                "melody-truncated");
            continue;
        }
        add(name, Severity::Information, QStringLiteral("Мелодия длится %1.").arg(minutes(result.lengthMs)), "melody-length");
    }
}

} // namespace Veloris
