// Where a moment of an .mp3 track lies in its file: after the tag, at the rate its first frame
// states, so that a melody can go on from the middle on a new output.

#include "music/mpegtiming.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

namespace {

// Frames of the given header, each followed by silence to its full length.
QByteArray frames(const QByteArray &header, int length, int count = 3)
{
    QByteArray frame = header;
    frame.append(length - header.size(), '\0');
    return frame.repeated(count);
}

const QByteArray Mpeg1At128 = QByteArray::fromHex("fffb9064"); // 44.1 kHz, joint stereo: 417 bytes
const QByteArray Mpeg2At64 = QByteArray::fromHex("fff380c4");  // 22.05 kHz, mono: 208 bytes

QByteArray tag(int size, bool footer = false)
{
    // A synchsafe size: seven bits a byte.
    QByteArray header("ID3\x04\x00", 5);
    header.append(char(footer ? 0x10 : 0x00));
    for (int shift : {21, 14, 7, 0})
        header.append(char((size >> shift) & 0x7F));
    return header + QByteArray(size + (footer ? 10 : 0), 'T');
}

// A first frame carrying a VBR header that counts the track's frames and bytes.
QByteArray vbrFrame(const char *id, quint32 frameCount, quint32 byteCount)
{
    QByteArray frame = QByteArray::fromHex("fffb9004") + QByteArray(32, '\0'); // stereo: 32 bytes of side information
    frame.append(id, 4);
    for (quint32 value : {3u, frameCount, byteCount})
        for (int shift : {24, 16, 8, 0})
            frame.append(char((value >> shift) & 0xFF));
    frame.append(417 - frame.size(), '\0');
    return frame;
}

} // namespace

class TestMpegTiming : public QObject
{
    Q_OBJECT

private slots:
    void byteOfAMoment_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("byte");
        QTest::newRow("the start") << frames(Mpeg1At128, 417) << qint64(0) << qint64(0);
        QTest::newRow("128 kbps, one second in") << frames(Mpeg1At128, 417) << qint64(1000) << qint64(16000);
        QTest::newRow("MPEG-2 at 64 kbps") << frames(Mpeg2At64, 208) << qint64(2500) << qint64(20000);
        QTest::newRow("after an ID3v2 tag") << tag(257) + frames(Mpeg1At128, 417) << qint64(500) << qint64(267 + 8000);
        QTest::newRow("after a tag with a footer") << tag(100, true) + frames(Mpeg1At128, 417) << qint64(0) << qint64(120);
        QTest::newRow("after bytes that are no frame") << QByteArray("\0\0\xff\xfb\x90", 5) + frames(Mpeg1At128, 417)
                                                       << qint64(1000) << qint64(5 + 16000);
        // 100 frames of 1152 samples at 44.1 kHz last 2612.24 ms: 76.5625 bytes a millisecond.
        QTest::newRow("VBR, Xing") << vbrFrame("Xing", 100, 200000) + frames(Mpeg1At128, 417) << qint64(1000) << qint64(76562);
        QTest::newRow("CBR, Info") << vbrFrame("Info", 100, 200000) + frames(Mpeg1At128, 417) << qint64(1000) << qint64(76562);
        QTest::newRow("a moment before the start") << frames(Mpeg1At128, 417) << qint64(-5) << qint64(0);
    }

    void byteOfAMoment()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, ms);
        QFETCH(qint64, byte);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        buffer.seek(7);
        const std::optional<MpegTiming> timing = MpegTiming::read(buffer);
        QVERIFY(timing);
        QCOMPARE(timing->byteAt(ms), byte);
        QCOMPARE(buffer.pos(), qint64(7)); // the track is still read from where it was
    }

    void fileThatIsNoMp3_hasNoTiming_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("Это не мелодия, а текст.\n").repeated(40);
        QTest::newRow("a tag and nothing after it") << tag(300);
        QTest::newRow("Layer II frames") << frames(QByteArray::fromHex("fffd9064"), 417);
        QTest::newRow("a header whose next frame is missing") << Mpeg1At128 + QByteArray(900, 'x');
    }

    void fileThatIsNoMp3_hasNoTiming()
    {
        QFETCH(QByteArray, file);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QVERIFY(!MpegTiming::read(buffer));
    }

    void frameStart_isTheFirstWholeFrameFromTheMoment_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("byte");
        QTest::newRow("on a frame") << frames(Mpeg1At128, 417, 60) << qint64(0) << qint64(0);
        // 16000 is 154 bytes into frame 38, which begins at 15846.
        QTest::newRow("inside a frame") << frames(Mpeg1At128, 417, 60) << qint64(1000) << qint64(39 * 417);
        // Each frame holds, 100 bytes in, a header of a 208-byte frame that no frame follows.
        QByteArray decoy = Mpeg1At128 + QByteArray(96, '\0') + QByteArray::fromHex("fffb5064");
        decoy.append(417 - decoy.size(), '\0');
        QTest::newRow("past bytes that only look like a header") << decoy.repeated(60) << qint64(1045) << qint64(41 * 417);
        QTest::newRow("no frame near the moment") << frames(Mpeg1At128, 417) + QByteArray(20000, 'x') << qint64(1000)
                                                  << qint64(16000);
    }

    void frameStart_isTheFirstWholeFrameFromTheMoment()
    {
        QFETCH(QByteArray, file);
        QFETCH(qint64, ms);
        QFETCH(qint64, byte);
        QBuffer buffer(&file);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const std::optional<MpegTiming> timing = MpegTiming::read(buffer);
        QVERIFY(timing);
        buffer.seek(7);
        QCOMPARE(timing->frameStart(buffer, ms), byte);
        QCOMPARE(buffer.pos(), qint64(7));
    }

    // The melody that the player tests go on with after 4020 ms: there the estimate lands inside a
    // frame on a "[", which the back end took for a lyrics file and never played.
    void frameStart_inARealTrack_beginsWithAFrameHeader_data()
    {
        QTest::addColumn<qint64>("ms");
        for (qint64 ms : {0, 1000, 4020, 6500})
            QTest::addRow("%lld ms", ms) << ms;
    }

    void frameStart_inARealTrack_beginsWithAFrameHeader()
    {
        QFETCH(qint64, ms);
        QFile file(QStringLiteral(VELORIS_FIXTURES "/long.mp3"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::optional<MpegTiming> timing = MpegTiming::read(file);
        QVERIFY(timing);
        const qint64 start = timing->frameStart(file, ms);
        QVERIFY(start >= timing->byteAt(ms) && start < timing->byteAt(ms) + 1441); // within the longest frame
        QVERIFY(file.seek(start));
        const QByteArray header = file.read(2);
        QCOMPARE(quint8(header.at(0)), quint8(0xFF));
        QCOMPARE(quint8(header.at(1)) & 0xE0, 0xE0);
    }
};

QTEST_APPLESS_MAIN(TestMpegTiming)
#include "tst_mpegtiming.moc"
