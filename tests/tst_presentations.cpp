// The presentations window on the real window set: the fixed list of topics, "Просмотр" handing the
// chosen slide show to the desktop's "open" (a recording xdg-open first in PATH stands for the
// desktop's handler), and the music paused while the window is open. On a desktop with a window
// manager, the window is opened from the menu and used with keys and clicks through the X server,
// and closed as a student closes it once it has taken the focus.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "content/contentpath.h"
#include "presentations/Unit6.h"
#include "presentations/topics.h"
#include "soundserver.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

using namespace Veloris;

using TestSupport::click;
using TestSupport::Dismiss;
using TestSupport::pressKey;
using TestSupport::streamState;
using TestSupport::StudentAnswers;

class TestPresentations : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_desktop; // the recording handler and what it was given

    QString recordFile() const { return m_desktop.filePath(QStringLiteral("opened")); }

    // The documents the desktop was asked to open, as local paths.
    QStringList opened() const
    {
        QFile file(recordFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList paths;
        for (const QByteArray &line : file.readAll().split('\n'))
            if (!line.isEmpty())
                paths << QUrl::fromEncoded(line).toLocalFile();
        return paths;
    }

    // Opens the window from the active main window's menu, "Мультимедиа" then "Открыть...", runs
    // `inside` once it has taken the focus, then closes it the given way. Returns whether it came up
    // once and was closed, and the focus went back to the main window.
    static bool whileOpen(Dismiss how, const std::function<void(TForm6 *)> &inside)
    {
        TestSupport::activate(Form1);
        QWidget *opened = nullptr;
        StudentAnswers student(how, [&](QWidget *window) {
            opened = window;
            if (window == Form6)
                inside(Form6);
        });
        if (!TestSupport::clickMenuItem(Form1->MainMenu1, {Form1->N21->menuAction(), Form1->N22}))
            return false;
        if (!QTest::qWaitFor([&] { return student.answered() == 1; }, 30000))
            return false;
        return opened == Form6 && student.seen() == 1 && !Form6->isVisible() && TestSupport::waitForFocus(Form1);
    }

    // Picks a topic as a student does: opens the list from the keyboard, walks down to the item
    // and takes it with Enter.
    static void pick(QComboBox *list, int item)
    {
        if (!list->hasFocus()) {
            QVERIFY(click(list->lineEdit()));
            QTRY_VERIFY(list->hasFocus());
        }
        QVERIFY(pressKey(QStringLiteral("alt+Down")));
        QAbstractItemView *popup = list->view();
        QTRY_VERIFY(popup->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(popup->window()));
        QVERIFY(TestSupport::pressKeys(QStringList{QStringLiteral("Home")} + QStringList(item, QStringLiteral("Down"))
                                       + QStringList{QStringLiteral("Return")}));
        QTRY_VERIFY(!popup->isVisible());
        QTRY_COMPARE(list->currentIndex(), item);
    }

private slots:
    void initTestCase()
    {
        // The desktop's "open" runs xdg-open; this one only notes the document it is given.
        const QString handler = m_desktop.filePath(QStringLiteral("xdg-open"));
        QFile script(handler);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + recordFile().toUtf8() + "'\n");
        script.close();
        QVERIFY(script.setPermissions(script.permissions() | QFileDevice::ExeOwner));
        qputenv("PATH", m_desktop.path().toUtf8() + ':' + qgetenv("PATH"));

        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void window_showsItsInstruction_andTheFixedListWithNothingChosen()
    {
        QCOMPARE(Form6->Label1->text(), QStringLiteral("Для просмотра призентаий на вашем компьютере ниобходимо "));
        QCOMPARE(Form6->Label6->text(), QStringLiteral(" для  просмотра призентаций, в противном случаее нажмите на кнопку ок.  "));
        QCOMPARE(Form6->Label5->text(), QStringLiteral("Призентации: "));
        QCOMPARE(Form6->Button1->text(), QStringLiteral("Просмотр"));
        QCOMPARE(Form6->Button2->text(), QStringLiteral("Ок"));
        // Font A for the instruction, font B for the caption of the list's row.
        const QList<std::tuple<QLabel *, QPoint, int>> labels{{Form6->Label1, {16, 16}, 16}, {Form6->Label2, {8, 40}, 16},
                                                              {Form6->Label3, {8, 64}, 16},  {Form6->Label4, {16, 88}, 16},
                                                              {Form6->Label5, {8, 144}, 13}, {Form6->Label6, {8, 112}, 16}};
        for (const auto &[label, place, height] : labels) {
            QCOMPARE(label->pos(), place);
            QCOMPARE(label->font().pixelSize(), height);
            QCOMPARE(label->font().families().value(0), QStringLiteral("Comic Sans MS"));
            QVERIFY(label->geometry().right() < Form6->width());
        }
        QCOMPARE(Form6->ComboBox1->geometry(), QRect(8, 168, 369, 21));
        QCOMPARE(Form6->Button1->geometry(), QRect(384, 168, 145, 25));
        QCOMPARE(Form6->Button2->geometry(), QRect(536, 168, 75, 25));
        QComboBox *list = Form6->ComboBox1;
        QCOMPARE(list->count(), Topics::Count);
        for (int item = 0; item < list->count(); ++item)
            QCOMPARE(list->itemText(item), Topics::all().at(item));
        QCOMPARE(list->itemText(7), QStringLiteral("Международное право \u2013 особая правовая система"));
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), QStringLiteral("Выбрать...."));
    }

    void everyTopic_hasItsSampleSlideShow()
    {
        // PowerPoint 97 files are OLE compound documents that keep their texts in UTF-16.
        for (int item = 0; item < Topics::Count; ++item) {
            const QString name = QStringLiteral("%1.pps").arg(*Topics::slideShowNumber(item));
            QFile file(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/") + name);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
            const QByteArray content = file.readAll();
            QVERIFY2(content.startsWith(QByteArray::fromHex("d0cf11e0a1b11ae1")), qPrintable(name));
            const QString topic = Topics::all().at(item);
            const QByteArray title(reinterpret_cast<const char *>(topic.utf16()), topic.size() * 2);
            QVERIFY2(content.contains(title), qPrintable(name + QStringLiteral(": ") + topic));
        }
    }

    void typingIntoTheList_andViewingWithNothingChosen_changeNothing()
    {
        QFile::remove(recordFile());
        bool stayedOpen = false;
        QVERIFY(whileOpen(Dismiss::Button, [&](TForm6 *window) {
            QVERIFY(click(window->ComboBox1->lineEdit()));
            QVERIFY(TestSupport::typeText(QStringLiteral("Interpol")));
            QVERIFY(TestSupport::pressKeys({QStringLiteral("BackSpace"), QStringLiteral("Return")}));
            QVERIFY(TestSupport::waitForInputHandled());
            QCOMPARE(window->ComboBox1->currentText(), QStringLiteral("Выбрать...."));
            QCOMPARE(window->ComboBox1->currentIndex(), -1);
            QCOMPARE(window->ComboBox1->count(), Topics::Count);
            QVERIFY(click(window->Button1));
            QVERIFY(TestSupport::waitForInputHandled());
            QVERIFY(window->isVisible());
            // Then a topic viewed: its slide show is the one handed over, after whatever the first
            // click had started.
            pick(window->ComboBox1, 0);
            QVERIFY(click(window->Button1));
            QTRY_VERIFY_WITH_TIMEOUT(!opened().isEmpty(), 10000);
            stayedOpen = window->isVisible();
        }));
        QVERIFY(stayedOpen);
        QCOMPARE(opened(), QStringList{PresentationPath(1)});
    }

    void slideShowOfTheChosenTopic_opensBesideTheProgram_whateverTheCurrentDirectory_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("file");
        QTest::newRow("first") << 0 << QStringLiteral("1.pps");
        QTest::newRow("сношений") << 17 << QStringLiteral("18.pps");
        QTest::newRow("снощений") << 18 << QStringLiteral("19.pps");
        QTest::newRow("last") << 30 << QStringLiteral("31.pps");
    }

    void slideShowOfTheChosenTopic_opensBesideTheProgram_whateverTheCurrentDirectory()
    {
        QFETCH(int, item);
        QFETCH(QString, file);
        QFile::remove(recordFile());
        QTemporaryDir elsewhere;
        const QString startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        bool stayedOpen = false;
        const bool closed = whileOpen(Dismiss::CloseBox, [&](TForm6 *window) {
            pick(window->ComboBox1, item);
            QCOMPARE(window->ComboBox1->currentText(), Topics::all().at(item));
            QVERIFY(click(window->Button1));
            QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, 10000);
            stayedOpen = window->isVisible();
        });
        QDir::setCurrent(startDir);
        QVERIFY(closed);
        QVERIFY(stayedOpen);
        QCOMPARE(opened(), QStringList{QCoreApplication::applicationDirPath() + QStringLiteral("/htdoc/") + file});
    }

    void choice_staysForTheNextOpening()
    {
        QFile::remove(recordFile());
        QString shown;
        QVERIFY(whileOpen(Dismiss::Escape, [&](TForm6 *window) {
            shown = window->ComboBox1->currentText();
            QVERIFY(click(window->Button1));
            QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, 10000);
        }));
        QCOMPARE(shown, QStringLiteral("Экологическое право"));
        QCOMPARE(opened(), QStringList{PresentationPath(31)});
    }

    // A slide show that is a link to a desktop entry elsewhere: the desktop would start what the
    // entry names. It is not handed on; one beside it that links inside the folder is.
    void slideShowLinkedOutOfTheFolder_isNotHandedOn()
    {
        QTemporaryDir elsewhere;
        const QString entry = elsewhere.filePath(QStringLiteral("probe.desktop"));
        QFile desktopEntry(entry);
        QVERIFY(desktopEntry.open(QIODevice::WriteOnly));
        desktopEntry.write("[Desktop Entry]\nType=Application\nName=probe\nExec=touch " + elsewhere.filePath(QStringLiteral("ran")).toUtf8()
                           + "\n");
        desktopEntry.close();
        // The slide shows lie beside the program, here the test's build folder.
        const QDir programDir(QCoreApplication::applicationDirPath());
        const bool madeFolder = !programDir.exists(QStringLiteral("htdoc"));
        QVERIFY(!madeFolder || programDir.mkdir(QStringLiteral("htdoc")));
        const QString outward = PresentationPath(2);
        const QString inward = PresentationPath(3);
        const QString target = PresentationPath(4);
        const auto cleanup = qScopeGuard([&] {
            for (const QString &made : {outward, inward, target})
                QFile::remove(made);
            if (madeFolder)
                QDir(programDir).rmdir(QStringLiteral("htdoc"));
        });
        QVERIFY(!QFileInfo::exists(outward) && !QFileInfo::exists(inward) && !QFileInfo::exists(target));
        QVERIFY(QFile::link(entry, outward));
        QVERIFY(QFile::copy(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/4.pps"), target));
        QVERIFY(QFile::link(QStringLiteral("4.pps"), inward));
        QFile::remove(recordFile());
        QVERIFY(whileOpen(Dismiss::Button, [&](TForm6 *window) {
            pick(window->ComboBox1, 1);
            QVERIFY(click(window->Button1));
            QVERIFY(TestSupport::waitForInputHandled());
            pick(window->ComboBox1, 2);
            QVERIFY(click(window->Button1));
            QTRY_COMPARE_WITH_TIMEOUT(opened().size(), 1, 10000);
            // What the first click might still set off comes within this time.
            QTest::qWait(1000);
        }));
        QCOMPARE(opened(), QStringList{inward});
    }

    void music_pausesWhileTheWindowIsOpen_andComesBackOnEveryWayOfClosing_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("muted");
        QTest::newRow("Ок") << int(Dismiss::Button) << false;
        QTest::newRow("close box") << int(Dismiss::CloseBox) << false;
        QTest::newRow("Escape") << int(Dismiss::Escape) << false;
        QTest::newRow("Ок, muted") << int(Dismiss::Button) << true;
        QTest::newRow("close box, muted") << int(Dismiss::CloseBox) << true;
    }

    void music_pausesWhileTheWindowIsOpen_andComesBackOnEveryWayOfClosing()
    {
        QFETCH(int, how);
        QFETCH(bool, muted);
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("playing"), 10000);
        if (muted) {
            Form1->N14->trigger();
            QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("corked"), 10000);
        }
        QString whileOpenState;
        QVERIFY(whileOpen(Dismiss(how), [&](TForm6 *) {
            QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("corked"), 10000);
            whileOpenState = streamState();
        }));
        QCOMPARE(whileOpenState, QStringLiteral("corked"));
        if (muted) {
            // Closing asked for no play, and the sound server still holds the stream.
            QVERIFY(!Form1->MediaPlayer1->isPlaying());
            QCOMPARE(streamState(), QStringLiteral("corked"));
            QVERIFY(Form1->N14->isChecked());
            Form1->N14->trigger();
        }
        QTRY_COMPARE_WITH_TIMEOUT(streamState(), QStringLiteral("playing"), 10000);
    }

    void cleanupTestCase() { WindowSet::destroy(); }
};

VELORIS_DESKTOP_TEST_MAIN(TestPresentations)
#include "tst_presentations.moc"
