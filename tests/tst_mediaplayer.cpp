// The music player's rules, against a back end that only records what it is told.

#include "common/apperror.h"
#include "music/mediaplayer.h"

#include <QSignalSpy>
#include <QTest>

using namespace Veloris;

namespace {

// Checks the player's rules without sound or files, by standing a recording back end behind it.
// Commands go to the player, which drives the fake; the tests then read the fake's fields and call
// log. In the other direction a test plays the part of the audio device by emitting the back end's
// signals, and the player turns them into notices. Those notices come through the event loop, so
// they must be collected with a helper that runs it first.
class FakeBackend final : public AudioBackend
{
public:
    void load(const QString &path) override
    {
        // Thrown before any field changes, so a failed load leaves the state and the log as the
        // call before it left them.
        if (path.contains(QStringLiteral("missing")))
            throw AppError(QStringLiteral("Cannot open %1: file not found").arg(path));
        loaded = path;
        position = 0;
        playing = false;
        log << QStringLiteral("load");
    }
    void unload() override
    {
        loaded.clear();
        playing = false;
        log << QStringLiteral("unload");
    }
    void play() override
    {
        // Only a track that ran out is rewound: after reachEnd() the position goes from 100 to 0,
        // while after pause() at 55 it stays 55.
        if (atEnd) {
            position = 0;
            atEnd = false;
        }
        playing = true;
        log << QStringLiteral("play");
    }
    void pause() override
    {
        playing = false;
        log << QStringLiteral("pause");
    }

    // What the real back end does at the end of a track.
    void reachEnd()
    {
        playing = false;
        atEnd = true;
        position = 100;
        emit ended();
    }

    QString loaded;
    int position = 0;
    bool playing = false;
    bool atEnd = false;
    QStringList log;
};

using Notice = MediaPlayer::Notice;

} // namespace

class TestMediaPlayer : public QObject
{
    Q_OBJECT

private:
    // Not owned: the player holds the back end, so this pointer is good only as long as m_player
    // is.
    FakeBackend *m_backend = nullptr;
    std::unique_ptr<MediaPlayer> m_player;
    std::unique_ptr<QSignalSpy> m_notices;

    // Delivers what is queued, then returns every notice since init(). The spy is not emptied, so
    // a second call in one test repeats the earlier notices before the new ones.
    QList<Notice> notices()
    {
        QCoreApplication::processEvents();
        QList<Notice> kinds;
        for (const auto &args : *m_notices)
            kinds.append(args.at(0).value<Notice>());
        return kinds;
    }

    void openTrack(const QString &path = QStringLiteral("/htdoc/129.mp3"))
    {
        m_player->setFileName(path);
        m_player->open();
    }

private slots:
    // Qt Test runs this before each test function, so no track, log entry or notice carries over.
    void init()
    {
        auto backend = std::make_unique<FakeBackend>();
        // Taken before the move below, which leaves the local pointer empty.
        m_backend = backend.get();
        m_player = std::make_unique<MediaPlayer>(std::move(backend));
        m_notices = std::make_unique<QSignalSpy>(m_player.get(), &MediaPlayer::notify);
    }

    void open_loadsTheNamedFile_atItsStart()
    {
        openTrack();
        QVERIFY(m_player->isOpen());
        QCOMPARE(m_backend->loaded, QStringLiteral("/htdoc/129.mp3"));
        QCOMPARE(m_player->fileName(), QStringLiteral("/htdoc/129.mp3"));
        QVERIFY(!m_backend->playing);
        QVERIFY(notices().isEmpty());
    }

    void open_ofAFileThatCannotBeOpened_throws_andLeavesNoTrackOpen()
    {
        openTrack();
        m_player->play();
        m_player->setFileName(QStringLiteral("/htdoc/missing.mp3"));
        QVERIFY_THROWS_EXCEPTION(AppError, m_player->open());
        QVERIFY(!m_player->isOpen());
        // The fake's load() threw without touching this field, so only an unload() can have
        // emptied it.
        QVERIFY(m_backend->loaded.isEmpty()); // the earlier track was closed first
        QCOMPARE(notices(), QList<Notice>{Notice::Aborted});
    }

    void noticesArriveThroughTheEventLoop_notDuringTheCommand()
    {
        openTrack();
        m_player->play();
        m_player->stop();
        // Read from the spy directly, since notices() would run the event loop and deliver the
        // notice.
        QCOMPARE(m_notices->size(), 0);
        QCOMPARE(notices(), QList<Notice>{Notice::Aborted});
    }

    void trackRunningToItsEnd_givesSuccessful_andPlayThenStartsOver()
    {
        openTrack();
        m_player->play();
        m_backend->reachEnd();
        QCOMPARE(notices(), QList<Notice>{Notice::Successful});
        QVERIFY(!m_player->isPlaying());
        m_player->play();
        QCOMPARE(m_backend->position, 0);
        QVERIFY(m_backend->playing);
    }

    void playWhilePlaying_goesOnWithoutAJump_andSupersedesTheEarlierNotice()
    {
        openTrack();
        m_player->play();
        m_backend->position = 40;
        m_player->play();
        // A restart would show as 0 here; the second play costs the first its notice, not its
        // place.
        QCOMPARE(m_backend->position, 40);
        QVERIFY(m_backend->playing);
        QCOMPARE(notices(), QList<Notice>{Notice::Superseded});
        m_backend->reachEnd();
        // One new notice only: the list still begins with the one collected above.
        QCOMPARE(notices(), (QList<Notice>{Notice::Superseded, Notice::Successful}));
    }

    void stop_keepsThePosition_abortsTheNotice_andPlayResumes()
    {
        openTrack();
        m_player->play();
        m_backend->position = 55;
        m_player->stop();
        QVERIFY(!m_backend->playing);
        QCOMPARE(m_backend->position, 55);
        m_player->stop(); // stopping a stopped track changes nothing
        QCOMPARE(notices(), QList<Notice>{Notice::Aborted});
        m_player->play();
        QCOMPARE(m_backend->position, 55);
        QVERIFY(m_backend->playing);
    }

    void openingAnotherTrack_abortsThePlayOfTheFormer()
    {
        openTrack();
        m_player->play();
        openTrack(QStringLiteral("/htdoc/131.mp3"));
        QCOMPARE(m_backend->loaded, QStringLiteral("/htdoc/131.mp3"));
        QCOMPARE(m_backend->log,
                 (QStringList{QStringLiteral("load"), QStringLiteral("play"), QStringLiteral("unload"), QStringLiteral("load")}));
        QCOMPARE(notices(), QList<Notice>{Notice::Aborted});
    }

    void withNoTrackOpen_playAndStopDoNothing_andReportNothing()
    {
        m_player->play();
        m_player->stop();
        QVERIFY(!m_player->isPlaying());
        QVERIFY(m_backend->log.isEmpty());
        QVERIFY(notices().isEmpty());
    }

    void trackFoundUnplayableAfterOpening_isClosed_andReported()
    {
        QSignalSpy failures(m_player.get(), &MediaPlayer::openFailed);
        openTrack();
        m_player->play();
        emit m_backend->loadFailed(QStringLiteral("Cannot play /htdoc/129.mp3: Could not determine type of stream."));
        QVERIFY(!m_player->isOpen());
        // Counted before notices() runs the event loop, so this signal has to arrive during the
        // emit itself.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(notices(), QList<Notice>{Notice::Failed});
        m_player->play(); // nothing open: nothing happens
        QVERIFY(!m_backend->playing);
    }

    void failureDuringPlay_givesFailed_andTheTrackStaysOpen()
    {
        openTrack();
        m_player->play();
        emit m_backend->playFailed(QStringLiteral("device lost"));
        QCOMPARE(notices(), QList<Notice>{Notice::Failed});
        QVERIFY(m_player->isOpen());
        // The fake's own flag is still true, as emitting the signal does not clear it; the player
        // must have noted the failure itself.
        QVERIFY(!m_player->isPlaying());
    }
};

// Supplies a QCoreApplication, whose event loop the queued notices need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
