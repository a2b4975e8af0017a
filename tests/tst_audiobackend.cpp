// The platform's audio back end on the sound server that the test command starts: a track's bytes
// on their way through the pipe, and a player loaded, played, stopped and let go over and over, as
// a student who keeps choosing melodies makes it, with every start heard and none locking up.

#include "music/processend.h"
#include "music/qtaudiobackend.h"
#include "music/trackfeed.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <future>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Fixtures = QStringLiteral(VELORIS_FIXTURES);

// Everything the pipe gives until it ends, read on another thread with a pause after each read, as
// a decoder that is slower than the writer does.
std::future<QByteArray> readToEnd(int fd, int pauseMs)
{
    return std::async(std::launch::async, [fd, pauseMs] {
        QByteArray all;
        char buffer[16 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return all;
            all.append(buffer, n);
            if (pauseMs)
                QThread::msleep(pauseMs);
        }
    });
}

int pipeOf(const TrackFeed &feed)
{
    const QByteArray text = feed.source().toEncoded();
    if (!text.startsWith("fd://"))
        return -1;
    return text.mid(5).split('.').first().toInt();
}

} // namespace

class TestAudioBackend : public QObject
{
    Q_OBJECT

private slots:
    void feed_givesTheWholeFileInOrder_thenEnds_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("pauseMs");
        QFile mp3(Fixtures + QStringLiteral("/long.mp3"));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        QByteArray large;
        for (int i = 0; large.size() < 3 * 1024 * 1024; ++i)
            large += QByteArray::number(i).rightJustified(8, '0');
        QTest::newRow("an empty file") << QByteArray() << 0;
        QTest::newRow("a melody") << mp3.readAll() << 0;
        QTest::newRow("more than the pipe holds, read slowly") << large << 1;
    }

    void feed_givesTheWholeFileInOrder_thenEnds()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, pauseMs);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("track.mp3")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        file.close();
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.read(100); // a restart reads from the start again

        TrackFeed feed(file);
        QVERIFY2(feed.problem().isEmpty(), qPrintable(feed.problem()));
        const int fd = pipeOf(feed);
        struct stat info {};
        QVERIFY(::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode));

        auto received = readToEnd(fd, pauseMs);
        feed.start();
        QTRY_VERIFY_WITH_TIMEOUT(received.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 20000);
        const QByteArray got = received.get();
        QCOMPARE(got.size(), content.size());
        QVERIFY(got == content);
    }

    // The back end is handed the pipe before a byte is in it, so that it decodes nothing before it
    // has taken the source.
    void feed_writesNothingBeforeItIsStarted()
    {
        QFile file(Fixtures + QStringLiteral("/short-a.mp3"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        TrackFeed feed(file);
        const int fd = pipeOf(feed);
        QTest::qWait(100);
        pollfd readable{fd, POLLIN, 0};
        QCOMPARE(::poll(&readable, 1, 0), 0);

        feed.start();
        QTRY_VERIFY_WITH_TIMEOUT(::poll(&readable, 1, 0) == 1, 5000);
    }

    // Loads and lets go at every moment of a start, the moments when the back end links its output
    // among them: the player of a student who keeps choosing melodies. Each start that is waited
    // for plays, and the player never locks up (a lock-up leaves this test hanging until the test
    // command stops it).
    void loadPlayAndLetGo_overAndOver_playsEachTime()
    {
        QtAudioBackend backend;
        QSignalSpy failures(&backend, &AudioBackend::loadFailed);
        QSignalSpy playFailures(&backend, &AudioBackend::playFailed);
        const QStringList tracks{Fixtures + QStringLiteral("/short-a.mp3"), Fixtures + QStringLiteral("/short-b.mp3"),
                                 Fixtures + QStringLiteral("/long.mp3")};
        QMediaPlayer *player = backend.mediaPlayer();
        int heard = 0;
        for (int round = 0; round < 120; ++round) {
            backend.load(tracks.at(round % tracks.size()));
            backend.play();
            if (round % 4 == 0) {
                QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 5000);
                QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0, 5000);
                ++heard;
            } else {
                QTest::qWait(QRandomGenerator::global()->bounded(40));
            }
            if (round % 3 == 0)
                backend.pause();
        }
        backend.unload();
        QCOMPARE(heard, 30);
        QCOMPARE(failures.count(), 0);
        QCOMPARE(playFailures.count(), 0);
    }

    // A new output, as the player makes one when its output stalls, goes on where the melody was:
    // every position it gives lies between there and the track's end, and the track ends no sooner
    // than its rest takes to play. How much later it ends says little: a new output reports no
    // movement for its first second or so, and it may stall in its turn and be replaced again.
    void replacedOutput_goesOnWhereTheMelodyWas()
    {
        QtAudioBackend backend;
        QSignalSpy ended(&backend, &AudioBackend::ended);
        QSignalSpy failures(&backend, &AudioBackend::playFailed);
        backend.load(Fixtures + QStringLiteral("/long.mp3")); // 8 s
        backend.play();
        QTRY_VERIFY_WITH_TIMEOUT(backend.position() > 4000, 15000);
        const qint64 at = backend.position();
        QSignalSpy sources(backend.mediaPlayer(), &QMediaPlayer::sourceChanged);
        QElapsedTimer clock;
        clock.start();
        backend.replaceOutput();

        qint64 lowest = at;
        qint64 highest = at;
        QTimer looks;
        connect(&looks, &QTimer::timeout, [&] {
            lowest = qMin(lowest, backend.position());
            highest = qMax(highest, backend.position());
        });
        looks.start(20);
        const auto seen = [&] {
            return QStringLiteral("replaced at %1 ms, then from %2 to %3 ms in %4 ms, %5 outputs, player %6/%7")
                .arg(at).arg(lowest).arg(highest).arg(clock.elapsed()).arg(sources.count() / 2)
                .arg(backend.mediaPlayer()->playbackState()).arg(backend.mediaPlayer()->mediaStatus())
                .toUtf8();
        };
        // Long enough for the watch to replace a new output that stalls, and the next two too.
        QTRY_VERIFY2_WITH_TIMEOUT(ended.count() == 1, seen().constData(), 60000);
        const qint64 took = clock.elapsed();
        looks.stop();
        QVERIFY2(lowest >= at, seen().constData());                     // never back towards the start
        QVERIFY2(highest > 7000 && highest < 8600, seen().constData()); // on to the end, not past it
        QVERIFY2(took > 8000 - at - 1000, seen().constData());          // nothing of the rest skipped
        QCOMPARE(failures.count(), 0);
    }

    // A melody that has ended starts over, on a new pipe each time.
    void endedMelody_startsOverWhenPlayed()
    {
        QtAudioBackend backend;
        QSignalSpy ended(&backend, &AudioBackend::ended);
        backend.load(Fixtures + QStringLiteral("/short-a.mp3"));
        for (int time = 1; time <= 3; ++time) {
            backend.play();
            QTRY_COMPARE_WITH_TIMEOUT(ended.count(), time, 20000);
        }
        backend.play();
        QTRY_COMPARE_WITH_TIMEOUT(backend.mediaPlayer()->playbackState(), QMediaPlayer::PlayingState, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(backend.mediaPlayer()->position() > 0, 5000);
    }

    // The end of a process that used the audio stack: its exit code and what it wrote stay, and the
    // libraries' exit-time teardown, where the sound server's connection could crash it, never runs.
    void endProcess_keepsTheCodeAndTheOutput_andLeavesOutTheExitTimeTeardown_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::newRow("success") << 0;
        QTest::newRow("failures") << 3;
    }

    void endProcess_keepsTheCodeAndTheOutput_andLeavesOutTheExitTimeTeardown()
    {
        QFETCH(int, exitCode);
        QProcess probe;
        probe.start(QStringLiteral(VELORIS_PROCESSEND_PROBE), {QString::number(exitCode)});
        QVERIFY(probe.waitForFinished(10000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), exitCode);
        QCOMPARE(probe.readAllStandardOutput(), QByteArray("written"));
        QVERIFY(!probe.readAllStandardError().contains("torn down"));
    }
};

// Ends as the program does, for the same audio stack's sake.
int main(int argc, char *argv[])
{
    int failures = 0;
    {
        QCoreApplication app(argc, argv);
        TestAudioBackend test;
        failures = QTest::qExec(&test, argc, argv);
    }
    endProcess(failures);
}
#include "tst_audiobackend.moc"
