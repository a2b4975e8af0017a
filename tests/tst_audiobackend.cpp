// The audio back end on the sound server that the test command starts: MPEG audio played, halted,
// resumed and started over; every file that is not MPEG audio refused at its opening with
// GStreamer's own description; and a player loaded, played, stopped and let go over and over, as
// a student who keeps choosing melodies makes it, with every start heard and none locking up.

#include "common/apperror.h"
#include "music/gstaudiobackend.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Veloris;

namespace {

const QString Fixtures = QStringLiteral(VELORIS_FIXTURES);
using State = GstAudioBackend::State;

QByteArray fixture(const QString &name)
{
    QFile file(Fixtures + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ID3v2.3 tag holding one text frame of the given bytes, as tagging programs write before the sound.
QByteArray id3Tag(const QByteArray &text)
{
    QByteArray frame = "TIT2";
    const QByteArray body = '\0' + text;
    for (int shift = 24; shift >= 0; shift -= 8)
        frame.append(char((body.size() >> shift) & 0xFF));
    frame.append(2, '\0');
    frame += body;
    QByteArray tag = QByteArray("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        tag.append(char((frame.size() >> shift) & 0x7F));
    return tag + frame;
}

QByteArray png()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The message with which the back end refuses the file, or nothing when it opens it.
QString refusal(GstAudioBackend &backend, const QString &path)
{
    try {
        backend.load(path);
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestAudioBackend : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void mpegAudio_plays_haltsInPlace_andResumesFromThere_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray mp3 = fixture(QStringLiteral("long.mp3"));
        QTest::newRow("bare frames") << mp3;
        QTest::newRow("after an ID3v2 tag") << id3Tag("Аврелин") + mp3;
        QTest::newRow("with an ID3v1 tag at the end") << mp3 + "TAG" + QByteArray(125, ' ');
    }

    void mpegAudio_plays_haltsInPlace_andResumesFromThere()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_dir.filePath(QStringLiteral("track.mp3"));
        QVERIFY(write(path, bytes));
        GstAudioBackend backend;
        QSignalSpy failures(&backend, &AudioBackend::playFailed);
        backend.load(path);
        QCOMPARE(backend.state(), State::Paused);
        QCOMPARE(backend.position(), 0);
        backend.play();
        QTRY_VERIFY_WITH_TIMEOUT(backend.state() == State::Playing && backend.position() > 1000, 10000);
        backend.pause();
        QTRY_COMPARE_WITH_TIMEOUT(backend.state(), State::Paused, 3000);
        const qint64 halted = backend.position();
        // A span of time, not an event: none of it may be played.
        QTest::qWait(500);
        QVERIFY(qAbs(backend.position() - halted) < 100);
        backend.play();
        QTRY_VERIFY2_WITH_TIMEOUT(backend.position() > halted + 300,
                                  qPrintable(QStringLiteral("halted at %1 ms, now at %2 ms, %3")
                                                 .arg(halted)
                                                 .arg(backend.position())
                                                 .arg(QVariant::fromValue(backend.state()).toString())),
                                  5000);
        QVERIFY(backend.position() < halted + 2000);
        QCOMPARE(failures.count(), 0);
    }

    // A melody that has ended starts over from its start, again and again.
    void endedMelody_startsOverWhenPlayed()
    {
        GstAudioBackend backend;
        QSignalSpy ended(&backend, &AudioBackend::ended);
        backend.load(Fixtures + QStringLiteral("/short-a.mp3"));
        for (int time = 1; time <= 3; ++time) {
            backend.play();
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), time, 20000);
            QCOMPARE(backend.state(), State::Stopped);
        }
        backend.play();
        QTRY_COMPARE_WITH_TIMEOUT(backend.state(), State::Playing, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(backend.position() > 0 && backend.position() < 1000, 5000);
    }

    // Only MPEG audio is decoded: nothing in a file chooses another format, a playlist, another
    // file or an address. Each file is refused at its opening, with GStreamer's words for it.
    void notMpegAudio_isRefusedAtItsOpening_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // GStreamer's
        const QString noFrames = QStringLiteral("No valid frames found before end of stream");
        QByteArray random(20000, '\0');
        QRandomGenerator generator(29);
        for (char &byte : random)
            byte = char(generator.bounded(256));
        const QByteArray mp3 = fixture(QStringLiteral("long.mp3"));
        QTest::newRow("empty") << QByteArray() << QStringLiteral("Could not get stream size");
        QTest::newRow("text") << fixture(QStringLiteral("not-audio.mp3")) << noFrames;
        QTest::newRow("HTML") << QByteArray("<!DOCTYPE html><html><head><title>x</title></head><body><p>Текст</p></body></html>\n")
                              << noFrames;
        QTest::newRow("picture") << png() << noFrames;
        QTest::newRow("random bytes") << random << QStringLiteral("No valid frames decoded before end of stream");
        QTest::newRow("truncated to its tag") << id3Tag("Аврелин") << QStringLiteral("No data in file");
        QTest::newRow("truncated to 100 bytes") << mp3.left(100) << noFrames;
        QTest::newRow("HLS playlist") << QByteArray(
            "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nhttp://127.0.0.1:9/x.ts\n#EXT-X-ENDLIST\n")
                                      << noFrames;
        QTest::newRow("DASH manifest") << QByteArray(
            "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
            "mediaPresentationDuration=\"PT10S\"><Period><AdaptationSet mimeType=\"audio/mp4\">"
            "<Representation id=\"a\" bandwidth=\"64000\"><BaseURL>http://127.0.0.1:9/a.mp4</BaseURL>"
            "</Representation></AdaptationSet></Period></MPD>\n")
                                       << noFrames;
    }

    void notMpegAudio_isRefusedAtItsOpening()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString path = m_dir.filePath(QStringLiteral("bad.mp3"));
        QVERIFY(write(path, bytes));
        GstAudioBackend backend;
        QCOMPARE(refusal(backend, path), QStringLiteral("Cannot play %1: %2").arg(path, reason));
        QCOMPARE(backend.state(), State::Stopped);
        backend.play(); // with nothing loaded, nothing happens
        QCOMPARE(backend.state(), State::Stopped);
    }

    // A melody is a file of its own folder: a link out of it is refused, one inside it plays.
    void linkedMelody_playsOnlyFromInsideItsFolder()
    {
        QTemporaryDir outside;
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("htdoc"))));
        QVERIFY(QFile::copy(Fixtures + QStringLiteral("/short-a.mp3"), outside.filePath(QStringLiteral("a.mp3"))));
        QVERIFY(QFile::copy(Fixtures + QStringLiteral("/short-b.mp3"), m_dir.filePath(QStringLiteral("htdoc/131.mp3"))));
        const QString out = m_dir.filePath(QStringLiteral("htdoc/129.mp3"));
        const QString in = m_dir.filePath(QStringLiteral("htdoc/132.mp3"));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("a.mp3")), out));
        QVERIFY(QFile::link(QStringLiteral("131.mp3"), in));
        GstAudioBackend backend;
        QCOMPARE(refusal(backend, out), QStringLiteral("Cannot open %1: the file lies outside the content folder").arg(out));
        QCOMPARE(backend.state(), State::Stopped);
        QCOMPARE(refusal(backend, in), QString());
        backend.play();
        QTRY_VERIFY_WITH_TIMEOUT(backend.state() == State::Playing && backend.position() > 0, 5000);
    }

    // Loads and lets go at every moment of a start: the player of a student who keeps choosing
    // melodies. Each start that is waited for plays, and the player never locks up (a lock-up
    // leaves this test hanging until the test command stops it).
    void loadPlayAndLetGo_overAndOver_playsEachTime()
    {
        GstAudioBackend backend;
        QSignalSpy playFailures(&backend, &AudioBackend::playFailed);
        const QStringList tracks{Fixtures + QStringLiteral("/short-a.mp3"), Fixtures + QStringLiteral("/short-b.mp3"),
                                 Fixtures + QStringLiteral("/long.mp3")};
        int heard = 0;
        for (int round = 0; round < 120; ++round) {
            backend.load(tracks.at(round % tracks.size()));
            backend.play();
            if (round % 4 == 0) {
                QTRY_COMPARE_WITH_TIMEOUT(backend.state(), State::Playing, 5000);
                QTRY_VERIFY_WITH_TIMEOUT(backend.position() > 0, 5000);
                ++heard;
            } else {
                QTest::qWait(QRandomGenerator::global()->bounded(40));
            }
            if (round % 3 == 0)
                backend.pause();
        }
        backend.unload();
        QCOMPARE(backend.state(), State::Stopped);
        QCOMPARE(heard, 30);
        QCOMPARE(playFailures.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAudioBackend)
#include "tst_audiobackend.moc"
