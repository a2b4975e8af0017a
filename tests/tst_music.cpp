// The background music through the real audio stack: the main window's player and "Мелодия" menu,
// playing short MP3 files into the PulseAudio null sink that the test command starts. On a desktop
// with a window manager, the melodies whose error boxes come up are chosen from the menu with clicks
// through the X server, and each box is answered once it has taken the focus.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "soundserver.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QMetaEnum>
#include <QTemporaryDir>

using namespace Veloris;

using TestSupport::Dismiss;
using TestSupport::musicState;
using TestSupport::streamState;
using TestSupport::StudentAnswers;
using Notice = MediaPlayer::Notice;

namespace {

qint64 position()
{
    return TestSupport::audioBackend()->position();
}

QStringList marks()
{
    QStringList checked;
    for (QAction *melody : Form1->N15->actions())
        checked << (melody->isChecked() ? QStringLiteral("x") : QStringLiteral("-"));
    return checked;
}

} // namespace

class TestMusic : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_content;
    QString m_startDir;
    std::unique_ptr<QSignalSpy> m_notices;

    QList<Notice> noticesSoFar() const
    {
        QList<Notice> kinds;
        for (const auto &args : *m_notices)
            kinds.append(args.at(0).value<Notice>());
        return kinds;
    }

    // The notices so far by name, so that a failed comparison shows them.
    QString noticeNames() const
    {
        const QMetaEnum names = QMetaEnum::fromType<Notice>();
        QStringList kinds;
        for (Notice kind : noticesSoFar())
            kinds << QString::fromLatin1(names.valueToKey(int(kind)));
        return kinds.join(u' ');
    }

    // A melody chosen as a student chooses it: "Мелодия", "Выбрать", then the melody, clicked in
    // the active main window.
    static void chooseFromTheMenu(QAction *melody)
    {
        TestSupport::activate(Form1);
        QVERIFY(TestSupport::clickMenuItem(Form1->MainMenu1, {Form1->N13->menuAction(), Form1->N15->menuAction(), melody}));
    }

    // The box answered, the focus back in the main window and the menus closed.
    static void waitForTheMainWindow()
    {
        QVERIFY(TestSupport::waitForFocus(Form1));
        QVERIFY(!Form1->N13->isVisible());
        QVERIFY(!Form1->N15->isVisible());
    }

private slots:
    void initTestCase()
    {
        // 129: 1.5 s, 131: 2 s, 132: not audio, 133: 8 s, 134: missing.
        QVERIFY(QDir(m_content.path()).mkdir(QStringLiteral("htdoc")));
        const QString fixtures = QStringLiteral(VELORIS_FIXTURES "/");
        const QString htdoc = m_content.filePath(QStringLiteral("htdoc/"));
        QVERIFY(QFile::copy(fixtures + QStringLiteral("short-a.mp3"), htdoc + QStringLiteral("129.mp3")));
        QVERIFY(QFile::copy(fixtures + QStringLiteral("short-b.mp3"), htdoc + QStringLiteral("131.mp3")));
        QVERIFY(QFile::copy(fixtures + QStringLiteral("not-audio.mp3"), htdoc + QStringLiteral("132.mp3")));
        QVERIFY(QFile::copy(fixtures + QStringLiteral("long.mp3"), htdoc + QStringLiteral("133.mp3")));
        m_startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_content.path()));

        WindowSet::create();
        m_notices = std::make_unique<QSignalSpy>(Form1->MediaPlayer1, &MediaPlayer::notify);
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void startupMelody_playsAndStartsOverAtItsEnd()
    {
        QVERIFY(Form1->MediaPlayer1->isOpen());
        QVERIFY(Form1->MediaPlayer1->fileName().endsWith(QStringLiteral("/htdoc/129.mp3")));
        QCOMPARE(marks(),
                 (QStringList{QStringLiteral("x"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")}));
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("playing"), 5000);
        // The 1.5 s track ends four times, and each time it starts over and plays to its end again.
        // The wait is generous: a loaded machine stretches the back end's restarts, not what is
        // checked.
        QTRY_VERIFY2_WITH_TIMEOUT(noticesSoFar().count(Notice::Successful) >= 4,
                                  qPrintable(QStringLiteral("notices %1, at %2 ms, %3")
                                                 .arg(noticeNames())
                                                 .arg(position())
                                                 .arg(QVariant::fromValue(musicState()).toString())),
                                  25000);
        QTRY_VERIFY_WITH_TIMEOUT(musicState() == GstAudioBackend::State::Playing && position() > 200, 10000);
        QVERIFY(position() < 1500);
    }

    void choosingAMelody_startsItFromItsBeginning_andTheFormerNeverReturns()
    {
        m_notices->clear();
        Form1->N19->trigger(); // the 8 s melody
        QCOMPARE(marks(),
                 (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("x"), QStringLiteral("-")}));
        QVERIFY(Form1->MediaPlayer1->fileName().endsWith(QStringLiteral("/htdoc/133.mp3")));
        // The start-up melody's play ends as aborted. Its notice comes from the event loop, and the
        // back end may still give the former track's position for a moment, so the new melody is
        // known to have played 1.5 s only once the notice has come.
        QTRY_COMPARE_WITH_TIMEOUT(noticeNames(), QStringLiteral("Aborted"), 3000);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 1500, 5000);
        m_notices->clear();
        // Choosing the checked melody again starts it over.
        Form1->N19->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(musicState() == GstAudioBackend::State::Playing, 3000);
        QTRY_VERIFY_WITH_TIMEOUT(position() > 0 && position() < 1200, 3000);
        // Whatever the back end still had to report of the former play comes before the new one
        // has moved on for a while.
        const qint64 early = position();
        QTRY_VERIFY_WITH_TIMEOUT(position() > early + 300, 5000);
        QCOMPARE(noticeNames(), QStringLiteral("Aborted"));
        QVERIFY(Form1->MediaPlayer1->fileName().endsWith(QStringLiteral("/htdoc/133.mp3")));
    }

    void switchingOffAndOn_resumesWhereTheMelodyHalted()
    {
        QTRY_VERIFY_WITH_TIMEOUT(position() > 1000, 5000);
        Form1->N14->trigger();
        QVERIFY(Form1->N14->isChecked());
        QVERIFY(!Form1->N15->menuAction()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Paused, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("corked"), 5000);
        const qint64 halted = position();
        // A span of time, not an event: what is checked is that none of it is played.
        QTest::qWait(600);
        QVERIFY(qAbs(position() - halted) < 100);

        Form1->N14->trigger();
        QVERIFY(!Form1->N14->isChecked());
        QVERIFY(Form1->N15->menuAction()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("playing"), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(position() > halted + 200,
                                  qPrintable(QStringLiteral("halted at %1 ms, now at %2 ms").arg(halted).arg(position())), 5000);
        QVERIFY(position() < halted + 2500); // went on, did not start over
    }

    void pausingWindows_stopAndResume_unlessMuted()
    {
        // Halted well before the 8 s melody's end, so that it cannot end and start over meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(position() > 300 && position() < 5000, 15000);
        Form1->StopMusic();
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Paused, 3000);
        const qint64 halted = position();
        Form1->ResumeMusicUnlessMuted();
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 3000);
        QVERIFY2(position() >= halted - 100, qPrintable(QStringLiteral("halted at %1 ms, now at %2 ms").arg(halted).arg(position())));

        // Muted, the music stays off through a pausing window and after it: no play was asked
        // for, and the sound server holds the stream.
        Form1->N14->trigger();
        Form1->StopMusic();
        Form1->ResumeMusicUnlessMuted();
        QVERIFY(!Form1->MediaPlayer1->isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("corked"), 5000);
        QCOMPARE(musicState(), GstAudioBackend::State::Paused);
        QVERIFY(Form1->N14->isChecked());
        QVERIFY(!Form1->N15->menuAction()->isEnabled());
        Form1->N14->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 3000);
    }

    void melodyThatIsNotAudio_givesItsError_andNoMusic_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("text file") << QStringLiteral("not-audio.mp3");
        QTest::newRow("picture") << QStringLiteral("picture");
    }

    void melodyThatIsNotAudio_givesItsError_andNoMusic()
    {
        QFETCH(QString, fixture);
        // The file is looked up anew at each opening, so the third melody can be replaced here.
        const QString melody = m_content.filePath(QStringLiteral("htdoc/132.mp3"));
        QFile::remove(melody);
        if (fixture == QStringLiteral("picture")) {
            QImage picture(64, 64, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QVERIFY(picture.save(melody, "PNG"));
        } else {
            QVERIFY(QFile::copy(QStringLiteral(VELORIS_FIXTURES "/") + fixture, melody));
        }
        Form1->N19->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 3000);

        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QStringList marksWhileShown;
        StudentAnswers boxes(Dismiss::Button, [&](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            QVERIFY(box);
            text = box->text();
            icon = box->icon();
            marksWhileShown = marks();
        });
        chooseFromTheMenu(Form1->N18);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
        QCOMPARE(marksWhileShown,
                 (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("x"), QStringLiteral("-"), QStringLiteral("-")}));
        QVERIFY2(text.startsWith(QStringLiteral("Cannot play ")) && text.contains(QStringLiteral("/htdoc/132.mp3")), qPrintable(text));
        QCOMPARE(icon, QMessageBox::Critical);
        waitForTheMainWindow();
        QCOMPARE(marks(), marksWhileShown);
        QVERIFY(!Form1->MediaPlayer1->isOpen());
        QTRY_VERIFY_WITH_TIMEOUT(streamState() != QStringLiteral("playing"), 5000);
        // One failure, one box: a late second report would otherwise wait for the student. The
        // next melody plays only after all that the back end had to say of this one.
        chooseFromTheMenu(Form1->N19);
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("playing"), 10000);
        QVERIFY2(boxes.seen() == 1, qPrintable(boxes.said().join(QLatin1Char('\n'))));
    }

    void missingMelody_givesItsError_andTheOtherCommandsStillWork()
    {
        Form1->N19->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 3000);
        StudentAnswers boxes(Dismiss::Enter);
        chooseFromTheMenu(Form1->N20); // 134.mp3 is missing
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
        QCOMPARE(boxes.said(), QStringList{QStringLiteral("Cannot open %1/htdoc/134.mp3: file not found.").arg(QDir::currentPath())});
        waitForTheMainWindow();
        QCOMPARE(marks(),
                 (QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("x")}));
        QVERIFY(!Form1->MediaPlayer1->isOpen());
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Stopped, 3000);

        // With no track open, switching off and on and the pausing steps report nothing.
        Form1->N14->trigger();
        QVERIFY(Form1->N14->isChecked());
        QVERIFY(!Form1->N15->menuAction()->isEnabled());
        Form1->N14->trigger();
        QVERIFY(!Form1->N14->isChecked());
        QVERIFY(Form1->N15->menuAction()->isEnabled());
        Form1->StopMusic();
        Form1->ResumeMusicUnlessMuted();

        // Choosing a melody whose file is there brings the music back, and no box came before.
        chooseFromTheMenu(Form1->N17);
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("playing"), 10000);
        QCOMPARE(boxes.seen(), 1);
    }

    void deletedCurrentDirectory_isReported_notLookedUpAtTheRoot()
    {
        {
            QTemporaryDir gone;
            QVERIFY(QDir::setCurrent(gone.path()));
        }
        StudentAnswers boxes(Dismiss::CloseBox);
        chooseFromTheMenu(Form1->N19);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
        QCOMPARE(boxes.said(), QStringList{QStringLiteral("Cannot open htdoc/133.mp3: the current folder no longer exists.")});
        waitForTheMainWindow();
        QVERIFY(!Form1->MediaPlayer1->isOpen());
        QVERIFY(QDir::setCurrent(m_content.path()));
        chooseFromTheMenu(Form1->N17);
        QTRY_COMPARE_WITH_TIMEOUT(musicState(), GstAudioBackend::State::Playing, 10000);
        QCOMPARE(boxes.seen(), 1);
    }

    void cleanupTestCase()
    {
        WindowSet::destroy();
        QDir::setCurrent(m_startDir);
    }
};

VELORIS_DESKTOP_TEST_MAIN(TestMusic)
#include "tst_music.moc"
