// The self-test on the real window set: "Тест" from the main window, the test window driven with
// real keys and mouse clicks, the music through the real audio stack, test files on disk.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "common/errorreport.h"
#include "reference/Unit2.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "selftest/Unit3.h"
#include "soundserver.h"
#include "testsupport.h"

#include <QAccessible>
#include <QLabel>
#include <QMediaPlayer>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using TestSupport::cp1251;
using TestSupport::ModalWatch;

namespace {

const QString Result = QStringLiteral("Тестирование завершено.\nПравильных ответов    %1 из    %2.\n");

// Three questions; the right answers are 2, 3 and 1.
const QString ThreeQuestions = QStringLiteral(
    "Проверка знаний\r\n"
    "Сколько членов в Совете Безопасности ООН?\r\n5\r\n0\r\n15\r\n1\r\n10\r\n0\r\n21\r\n0\r\n"
    "Где находится Международный Суд ООН?\r\nВ Женеве\r\n0\r\nВ Нью-Йорке\r\n0\r\nВ Гааге\r\n1\r\nВ Вене\r\n0\r\n"
    "Год Устава ООН?\r\n1945\r\n1\r\n1919\r\n0\r\n1948\r\n0\r\n1955\r\n0\r\n");

QMediaPlayer::PlaybackState music()
{
    return TestSupport::qtPlayer()->playbackState();
}

QList<QRadioButton *> answers()
{
    return {Form3->RadioButton1, Form3->RadioButton2, Form3->RadioButton3, Form3->RadioButton4};
}

QStringList captions()
{
    QStringList texts;
    for (QRadioButton *answer : answers())
        texts << answer->text();
    return texts;
}

int chosen()
{
    const auto all = answers();
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i)->isChecked())
            return i + 1;
    }
    return 0;
}

} // namespace

class TestSelfTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_content;
    QString m_startDir;

    QString testFilePath() const { return m_content.filePath(QStringLiteral("htdoc/128")); }

    void writeTestFile(const QByteArray &bytes)
    {
        QFile::remove(testFilePath());
        QDir(testFilePath()).removeRecursively();
        QFile file(testFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // "Тест" by its shortcut from the active main window, as the student opens it. The test
    // starts as the window takes the focus, from the event loop.
    void openTest()
    {
        TestSupport::activate(Form1);
        QTest::keyClick(Form1, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(QTest::qWaitForWindowActive(Form3, 10000));
        QTest::qWait(200);
    }

    void waitForQuestion(const QString &question)
    {
        QTRY_COMPARE_WITH_TIMEOUT(Form3->Label1->text(), question, 10000);
        QVERIFY(QTest::qWaitForWindowActive(Form3, 10000));
    }

    void choose(int answer)
    {
        QRadioButton *button = answers().at(answer - 1);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    void pressButton()
    {
        QTest::mouseClick(Form3->Button1, Qt::LeftButton);
    }

    void waitUntilClosed()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!Form3->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isVisible(), 10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_content.path()).mkdir(QStringLiteral("htdoc")));
        QVERIFY(QFile::copy(QStringLiteral(VELORIS_FIXTURES "/long.mp3"), m_content.filePath(QStringLiteral("htdoc/129.mp3"))));
        m_startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_content.path()));
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTRY_COMPARE_WITH_TIMEOUT(music(), QMediaPlayer::PlayingState, 10000);
    }

    void init()
    {
        writeTestFile(cp1251(ThreeQuestions));
    }

    void cleanup()
    {
        // Whatever a test left open, close it through the window's own handler.
        if (Form3->isVisible())
            Form3->close();
        if (Form1->N14->isChecked())
            Form1->N14->trigger();
        Form1->show();
    }

    void window_hasItsControls_asDesigned()
    {
        QCOMPARE(Form3->Label1->pos(), QPoint(19, 8));
        QCOMPARE(Form3->Label1->font().pixelSize(), 13);
        QCOMPARE(Form3->Label1->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(Form3->Label1->focusPolicy(), Qt::NoFocus);
        QVERIFY(!Form3->Label1->wordWrap());
        const QList<QPoint> places{{16, 48}, {16, 72}, {16, 96}, {16, 120}};
        for (int i = 0; i < 4; ++i) {
            QRadioButton *answer = answers().at(i);
            QCOMPARE(answer->objectName(), QStringLiteral("RadioButton%1").arg(i + 1));
            QCOMPARE(answer->geometry(), QRect(places.at(i), QSize(641, 17)));
            QCOMPARE(answer->font().pixelSize(), 11);
            QCOMPARE(answer->parentWidget(), Form3);
            QVERIFY(answer->autoExclusive());
        }
        QCOMPARE(Form3->Button1->geometry(), QRect(296, 152, 75, 25));
        QCOMPARE(Form3->Button1->font().pixelSize(), 11);
        QVERIFY(!Form3->Button1->isDefault());
        // Tab order: the four answers, then the button.
        QWidget *widget = Form3->RadioButton1;
        QStringList order;
        for (int i = 0; i < 5; ++i, widget = widget->nextInFocusChain())
            order << widget->objectName();
        QCOMPARE(order, (QStringList{QStringLiteral("RadioButton1"), QStringLiteral("RadioButton2"), QStringLiteral("RadioButton3"),
                                     QStringLiteral("RadioButton4"), QStringLiteral("Button1")}));
    }

    void openAnswerFinishAndReopen_startsAnewFromTheFirstQuestion()
    {
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Проверка знаний"));
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Тест"));
        QTRY_COMPARE_WITH_TIMEOUT(music(), QMediaPlayer::PausedState, 10000);
        QCOMPARE(captions(), (QStringList{QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("10"), QStringLiteral("21")}));
        QCOMPARE(chosen(), 0);
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Далее"));
        QVERIFY(!Form3->Button1->isEnabled());

        // Question 1 by mouse: the right answer; changing one's mind leaves one answer chosen.
        choose(1);
        QVERIFY(Form3->Button1->isEnabled());
        choose(2);
        QCOMPARE(chosen(), 2);
        pressButton();
        waitForQuestion(QStringLiteral("Где находится Международный Суд ООН?"));
        QCOMPARE(chosen(), 0);
        QVERIFY(!Form3->Button1->isEnabled());

        // Question 2 by keyboard: to the first answer, down twice, then the button with Space.
        Form3->RadioButton1->setFocus();
        QTest::keyClick(Form3->RadioButton1, Qt::Key_Space);
        QCOMPARE(chosen(), 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(chosen(), 3);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form3->Button1);
        QTest::keyClick(Form3->Button1, Qt::Key_Space);
        waitForQuestion(QStringLiteral("Год Устава ООН?"));

        // Question 3 wrong.
        choose(4);
        pressButton();
        QTRY_COMPARE(Form3->Label1->text(), Result.arg(2).arg(3));
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Завершить"));
        QVERIFY(Form3->Button1->isEnabled());
        for (QRadioButton *answer : answers())
            QVERIFY(!answer->isVisible());
        // Both lines of the result show, none cut.
        QVERIFY(Form3->Label1->height() >= 2 * Form3->Label1->fontMetrics().height());

        pressButton();
        waitUntilClosed();
        QTRY_COMPARE_WITH_TIMEOUT(music(), QMediaPlayer::PlayingState, 10000);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Проверка знаний"));

        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        QCOMPARE(Form3->test().testScore(), 0);
        QCOMPARE(Form3->test().questionCount(), 1);
        for (QRadioButton *answer : answers())
            QVERIFY(answer->isVisible());
        QCOMPARE(chosen(), 0);
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Далее"));
        QVERIFY(!Form3->Button1->isEnabled());
    }

    void enterKey_pressesTheButtonOnlyWhileItHasTheFocus()
    {
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        choose(1);
        QCOMPARE(QApplication::focusWidget(), Form3->RadioButton1);
        QVERIFY(!Form3->Button1->isDefault());
        // The window has no default button: Enter on an answer moves nothing on.
        QTest::keyClick(Form3->RadioButton1, Qt::Key_Return);
        QTest::keyClick(Form3->RadioButton1, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::qWait(300);
        QCOMPARE(Form3->Label1->text(), QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        QCOMPARE(Form3->test().questionCount(), 1);

        QTest::keyClick(Form3->RadioButton1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Form3->Button1);
        QTest::keyClick(Form3->Button1, Qt::Key_Return);
        waitForQuestion(QStringLiteral("Где находится Международный Суд ООН?"));
        QVERIFY(!Form3->Button1->isDefault());
    }

    void closingMidTest_bringsTheMainWindowAndMusicBack_andTheNextOpeningStartsAnew()
    {
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        choose(2);
        pressButton();
        waitForQuestion(QStringLiteral("Где находится Международный Суд ООН?"));
        // Escape does not end the test; the close path does, with the window's close handler.
        QTest::keyClick(Form3, Qt::Key_Escape);
        QVERIFY(Form3->isVisible());
        Form3->close();
        waitUntilClosed();
        QTRY_COMPARE_WITH_TIMEOUT(music(), QMediaPlayer::PlayingState, 10000);
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        QCOMPARE(Form3->test().testScore(), 0);
    }

    void muted_theMusicStaysOffAfterTheTest()
    {
        TestSupport::activate(Form1);
        Form1->N14->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(music(), QMediaPlayer::PausedState, 10000);
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        Form3->close();
        waitUntilClosed();
        QTest::qWait(500);
        QCOMPARE(music(), QMediaPlayer::PausedState);
        QVERIFY(Form1->N14->isChecked());
        QVERIFY(!Form1->N15->menuAction()->isEnabled());
    }

    void withNoMelodyOpen_theTestStillOpens()
    {
        Form1->MediaPlayer1->close();
        ModalWatch noError([](QWidget *) {});
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        Form3->close();
        waitUntilClosed();
        QTest::qWait(300);
        QVERIFY(!noError.seen());
        // The melody back for the tests that follow.
        Form1->N16->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(music(), QMediaPlayer::PlayingState, 10000);
    }

    void testFileProblem_isReportedOnce_andTheWindowCloses_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::newRow("no test file") << true;
        QTest::newRow("test file that cannot be opened") << false;
    }

    void testFileProblem_isReportedOnce_andTheWindowCloses()
    {
        QFETCH(bool, missing);
        QFile::remove(testFilePath());
        if (!missing)
            QVERIFY(QDir().mkdir(testFilePath())); // a folder cannot be opened as a file, not even by root
        const QString title = Form1->windowTitle();
        QString text, boxTitle;
        QMessageBox::Icon icon = QMessageBox::Critical;
        int buttons = 0;
        ModalWatch watch([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            text = box->text();
            boxTitle = box->windowTitle();
            icon = box->icon();
            buttons = box->buttons().size();
        });
        openTest();
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen(), 10000);
        QCOMPARE(text, missing ? QStringLiteral("не найден файл теста")
                               : QStringLiteral("Ошибка обращения к файлу теста: ") + QDir::currentPath() + QStringLiteral("/htdoc/128"));
        QCOMPARE(boxTitle, ErrorReport::applicationTitle());
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
        waitUntilClosed();
        QTRY_COMPARE_WITH_TIMEOUT(music(), QMediaPlayer::PlayingState, 10000);
        QCOMPARE(Form1->windowTitle(), title);
        ModalWatch further([](QWidget *) {});
        QTest::qWait(800);
        QVERIFY(!further.seen());
    }

    void modalWindowsOverTheTest_returnWithoutANewStart_data()
    {
        TestSupport::addReferenceShortcutRows();
    }

    void modalWindowsOverTheTest_returnWithoutANewStart()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, opened);
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        choose(2);
        pressButton();
        waitForQuestion(QStringLiteral("Где находится Международный Суд ООН?"));
        choose(3);
        QString modalName;
        ModalWatch watch([&](QWidget *modal) { modalName = modal->objectName(); });
        QTest::keyClick(Form3, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen(), 10000);
        QCOMPARE(modalName, opened);
        QVERIFY(QTest::qWaitForWindowActive(Form3, 10000));
        QTest::qWait(300);
        QCOMPARE(Form3->Label1->text(), QStringLiteral("Где находится Международный Суд ООН?"));
        QCOMPARE(chosen(), 3);
        QCOMPARE(Form3->test().testScore(), 1);
        QCOMPARE(Form3->test().questionCount(), 2);
    }

    void invalidScoreLine_isReported_andAFurtherPressDoesNotCountTheAnswerTwice()
    {
        QByteArray bytes = cp1251(ThreeQuestions);
        // The last score line of question 2 becomes invalid.
        bytes.replace(cp1251(QStringLiteral("В Вене\r\n0\r\n")), cp1251(QStringLiteral("В Вене\r\n1.0\r\n")));
        writeTestFile(bytes);
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        choose(2);
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalWatch watch([&](QWidget *modal) {
            text = qobject_cast<QMessageBox *>(modal)->text();
            icon = qobject_cast<QMessageBox *>(modal)->icon();
        });
        pressButton();
        QTRY_VERIFY_WITH_TIMEOUT(watch.seen(), 10000);
        QCOMPARE(text, QStringLiteral("'1.0' is not a valid integer value."));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(QTest::qWaitForWindowActive(Form3, 10000));
        // The question partly replaced, the answer still chosen, the button as it was.
        QCOMPARE(Form3->Label1->text(), QStringLiteral("Где находится Международный Суд ООН?"));
        QCOMPARE(captions(), (QStringList{QStringLiteral("В Женеве"), QStringLiteral("В Нью-Йорке"), QStringLiteral("В Гааге"),
                                          QStringLiteral("В Вене")}));
        QCOMPARE(chosen(), 2);
        QVERIFY(Form3->Button1->isEnabled());
        QCOMPARE(Form3->test().testScore(), 1);
        pressButton();
        waitForQuestion(QStringLiteral("Год Устава ООН?"));
        choose(1);
        pressButton();
        QTRY_COMPARE(Form3->Label1->text(), Result.arg(2).arg(2));
    }

    void ctrlTInTheOpenWindow_startsNothing_andLeavesTheResult()
    {
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        choose(2);
        QTest::keyClick(Form3, Qt::Key_T, Qt::ControlModifier);
        QTest::qWait(300);
        QCOMPARE(chosen(), 2);
        QVERIFY(Form3->Button1->isEnabled());
        QCOMPARE(Form3->test().questionCount(), 1);
        pressButton();
        waitForQuestion(QStringLiteral("Где находится Международный Суд ООН?"));
        choose(3);
        pressButton();
        waitForQuestion(QStringLiteral("Год Устава ООН?"));
        choose(1);
        pressButton();
        QTRY_COMPARE(Form3->Label1->text(), Result.arg(3).arg(3));
        QTest::keyClick(Form3, Qt::Key_T, Qt::ControlModifier);
        QTest::qWait(300);
        QCOMPARE(Form3->Label1->text(), Result.arg(3).arg(3));
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Завершить"));
        for (QRadioButton *answer : answers())
            QVERIFY(!answer->isVisible());
        pressButton();
        waitUntilClosed();
        QCOMPARE(Form3->test().testScore(), 3);
    }

    void titleWithoutQuestions_showsAFinishedTestOfNone()
    {
        // Left in the middle of a question first, so that stale texts would show.
        openTest();
        waitForQuestion(QStringLiteral("Сколько членов в Совете Безопасности ООН?"));
        Form3->close();
        waitUntilClosed();
        writeTestFile(cp1251(QStringLiteral("Пустой тест\r\n")));
        openTest();
        QTRY_COMPARE_WITH_TIMEOUT(Form3->Label1->text(), Result.arg(0).arg(0), 10000);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Пустой тест"));
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Завершить"));
        QVERIFY(Form3->Button1->isEnabled());
        for (QRadioButton *answer : answers())
            QVERIFY(!answer->isVisible());
        pressButton();
        waitUntilClosed();
    }

    void ampersands_markMnemonics_andTwoShowOne()
    {
        writeTestFile(cp1251(QStringLiteral("T\r\nВопрос && ответ\r\n&Yes\r\n1\r\nN&o\r\n0\r\nA && B\r\n0\r\nD\r\n0\r\n")));
        openTest();
        QTRY_VERIFY_WITH_TIMEOUT(Form3->Label1->text().startsWith(QStringLiteral("Вопрос")), 10000);
        const auto name = [](QWidget *widget) { return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name); };
        QCOMPARE(name(Form3->RadioButton1), QStringLiteral("Yes"));
        QCOMPARE(name(Form3->RadioButton2), QStringLiteral("No"));
        QCOMPARE(name(Form3->RadioButton3), QStringLiteral("A & B"));
        // Alt and the marked letter choose that answer.
        QTest::keyClick(Form3, Qt::Key_O, Qt::AltModifier);
        QTRY_COMPARE(chosen(), 2);
        QVERIFY(Form3->Button1->isEnabled());
    }

    void cleanupTestCase()
    {
        WindowSet::destroy();
        QDir::setCurrent(m_startDir);
    }
};

VELORIS_GUI_TEST_MAIN(TestSelfTest)
#include "tst_selftest.moc"
