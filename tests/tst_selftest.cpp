// The self-test on the real window set, as a student meets it on a desktop with a window manager:
// "Тест" from the main window, the test window driven with keys and clicks through the X server,
// boxes and modal windows dismissed once they have taken the focus, the music through the real
// audio stack, test files on disk.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "common/errorreport.h"
#include "reference/Unit5.h"
#include "selftest/Unit3.h"
#include "soundserver.h"
#include "testsupport.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

using namespace Veloris;

using TestSupport::cp1251;
using TestSupport::Dismiss;
using TestSupport::pressKey;
using TestSupport::StudentAnswers;

namespace {

const QString Result = QStringLiteral("Тестирование завершено.\nПравильных ответов    %1 из    %2.\n");
const QString Question1 = QStringLiteral("Сколько членов в Совете Безопасности ООН?");
const QString Question2 = QStringLiteral("Где находится Международный Суд ООН?");
const QString Question3 = QStringLiteral("Год Устава ООН?");

// Three questions; the right answers are 2, 3 and 1.
const QString ThreeQuestions =
    QStringLiteral("Проверка знаний\r\n"
                   "Сколько членов в Совете Безопасности ООН?\r\n5\r\n0\r\n15\r\n1\r\n10\r\n0\r\n21\r\n0\r\n"
                   "Где находится Международный Суд ООН?\r\nВ Женеве\r\n0\r\nВ Нью-Йорке\r\n0\r\nВ Гааге\r\n1\r\nВ Вене\r\n0\r\n"
                   "Год Устава ООН?\r\n1945\r\n1\r\n1919\r\n0\r\n1948\r\n0\r\n1955\r\n0\r\n");

// What may come up over the open test window.
enum class Route {
    ScoreErrorFirstBlock, // a score line of question 1 is invalid: the box comes as the test starts
    ScoreErrorLaterBlock, // a score line of question 2 is invalid: the box comes on "Далее"
    GuideAlert,           // the closed guide's page asks for its boxes while the test is open: none comes
    GuideConfirm,
    GuidePrompt,
    TitlePageAlert, // the main window's page, hidden behind the test
    F1,             // the main menu's shortcuts open their modal windows
    CtrlZ,
    CtrlR,
};

GstAudioBackend::State music()
{
    return TestSupport::musicState();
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

void addDismissRows(const char *what, int route)
{
    for (Dismiss how : {Dismiss::Button, Dismiss::Enter, Dismiss::Escape, Dismiss::CloseBox})
        QTest::addRow("%s, closed by %s", what, qPrintable(TestSupport::dismissName(how))) << route << int(how);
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

    // The three questions with one score line changed.
    void writeTestFileWith(const QString &lines, const QString &replacement)
    {
        QByteArray bytes = cp1251(ThreeQuestions);
        QVERIFY(bytes.contains(cp1251(lines)));
        writeTestFile(bytes.replace(cp1251(lines), cp1251(replacement)));
    }

    // "Тест" by its shortcut, typed into the active main window. The test starts as the window
    // takes the focus.
    void openTest()
    {
        TestSupport::activate(Form1);
        QVERIFY(pressKey(QStringLiteral("ctrl+t")));
        QTRY_VERIFY_WITH_TIMEOUT(Form3->isVisible(), 10000);
        QVERIFY(TestSupport::waitForFocus(Form3));
    }

    void waitForQuestion(const QString &question)
    {
        QTRY_COMPARE_WITH_TIMEOUT(Form3->Label1->text(), question, 10000);
        QVERIFY(TestSupport::waitForFocus(Form3));
    }

    void choose(int answer)
    {
        QRadioButton *button = answers().at(answer - 1);
        QVERIFY(TestSupport::click(button, QPoint(8, button->height() / 2)));
        QTRY_COMPARE_WITH_TIMEOUT(chosen(), answer, 10000);
    }

    void pressButton() { QVERIFY(TestSupport::click(Form3->Button1)); }

    void waitUntilClosed()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!Form3->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Form1->isVisible(), 10000);
    }

    // The window as it stood, then the next "Далее" goes on with the question after it.
    void checkUnchanged(const QString &question, int answer, qint32 score, qint32 count)
    {
        QVERIFY(TestSupport::waitForFocus(Form3));
        QVERIFY(TestSupport::waitForInputHandled());
        QCOMPARE(Form3->Label1->text(), question);
        QCOMPARE(chosen(), answer);
        QVERIFY(Form3->Button1->isEnabled());
        QCOMPARE(Form3->test().testScore(), score);
        QCOMPARE(Form3->test().questionCount(), count);
    }

    // "Далее" goes on to the last question, with the counters given and no further box.
    void goOnToQuestion3(qint32 score, qint32 count, const StudentAnswers &boxes)
    {
        pressButton();
        waitForQuestion(Question3);
        QCOMPARE(Form3->test().testScore(), score);
        QCOMPARE(Form3->test().questionCount(), count);
        QCOMPARE(boxes.seen(), 1);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_content.path()).mkdir(QStringLiteral("htdoc")));
        QVERIFY(QFile::copy(QStringLiteral(VELORIS_FIXTURES "/long.mp3"), m_content.filePath(QStringLiteral("htdoc/129.mp3"))));
        // The guide's page and the title page, whose boxes may come up while the test is open.
        for (const char *page : {"1", "130"}) {
            QVERIFY(TestSupport::writeFile(m_content.filePath(QStringLiteral("htdoc/") + QLatin1String(page)),
                                           "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Страница</title></head>"
                                           "<body><h1>Страница</h1></body></html>"));
        }
        m_startDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_content.path()));
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QTRY_COMPARE_WITH_TIMEOUT(music(), GstAudioBackend::State::Playing, 10000);
    }

    void init() { writeTestFile(cp1251(ThreeQuestions)); }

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
        waitForQuestion(Question1);
        QVERIFY(!Form1->isVisible());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Проверка знаний"));
        QCOMPARE(Form3->windowTitle(), QStringLiteral("Тест"));
        QTRY_COMPARE_WITH_TIMEOUT(music(), GstAudioBackend::State::Paused, 10000);
        QCOMPARE(captions(), (QStringList{QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("10"), QStringLiteral("21")}));
        QCOMPARE(chosen(), 0);
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Далее"));
        QVERIFY(!Form3->Button1->isEnabled());

        // Question 1 by mouse: the right answer; changing one's mind leaves one answer chosen.
        choose(1);
        QVERIFY(Form3->Button1->isEnabled());
        choose(2);
        pressButton();
        waitForQuestion(Question2);
        QCOMPARE(chosen(), 0);
        QVERIFY(!Form3->Button1->isEnabled());

        // Question 2 by keyboard: Space on the answer that has the focus, the arrow keys to the
        // third, then Tab to the button and Space.
        int at = int(answers().indexOf(qobject_cast<QRadioButton *>(QApplication::focusWidget()))) + 1;
        QVERIFY2(at > 0, "no answer has the focus");
        QVERIFY(pressKey(QStringLiteral("space")));
        QTRY_COMPARE_WITH_TIMEOUT(chosen(), at, 10000);
        for (; at < 3; ++at)
            QVERIFY(pressKey(QStringLiteral("Down")));
        for (; at > 3; --at)
            QVERIFY(pressKey(QStringLiteral("Up")));
        QTRY_COMPARE_WITH_TIMEOUT(chosen(), 3, 10000);
        QVERIFY(pressKey(QStringLiteral("Tab")));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(Form3->Button1), 10000);
        QVERIFY(pressKey(QStringLiteral("space")));
        waitForQuestion(Question3);

        // Question 3 wrong.
        choose(4);
        pressButton();
        QTRY_COMPARE_WITH_TIMEOUT(Form3->Label1->text(), Result.arg(2).arg(3), 10000);
        QCOMPARE(Form3->Button1->text(), QStringLiteral("Завершить"));
        QVERIFY(Form3->Button1->isEnabled());
        for (QRadioButton *answer : answers())
            QVERIFY(!answer->isVisible());
        // Both lines of the result show, none cut.
        QVERIFY(Form3->Label1->height() >= 2 * Form3->Label1->fontMetrics().height());

        pressButton();
        waitUntilClosed();
        QTRY_COMPARE_WITH_TIMEOUT(music(), GstAudioBackend::State::Playing, 10000);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Проверка знаний"));

        openTest();
        waitForQuestion(Question1);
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
        waitForQuestion(Question1);
        choose(1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form3->RadioButton1));
        QVERIFY(!Form3->Button1->isDefault());
        // The window has no default button: Enter on an answer moves nothing on.
        QVERIFY(pressKey(QStringLiteral("Return")));
        QVERIFY(pressKey(QStringLiteral("KP_Enter")));
        QVERIFY(TestSupport::waitForInputHandled());
        QCOMPARE(Form3->Label1->text(), Question1);
        QCOMPARE(Form3->test().questionCount(), 1);

        QVERIFY(pressKey(QStringLiteral("Tab")));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(Form3->Button1), 10000);
        QVERIFY(pressKey(QStringLiteral("Return")));
        waitForQuestion(Question2);
        QCOMPARE(Form3->test().questionCount(), 2);
        QVERIFY(!Form3->Button1->isDefault());
    }

    void closingMidTest_bringsTheMainWindowAndMusicBack_andTheNextOpeningStartsAnew()
    {
        openTest();
        waitForQuestion(Question1);
        choose(2);
        pressButton();
        waitForQuestion(Question2);
        // Escape does not end the test.
        QVERIFY(pressKey(QStringLiteral("Escape")));
        QVERIFY(TestSupport::waitForInputHandled());
        QVERIFY(Form3->isVisible());
        // The close box does, through the window's close handler.
        QVERIFY(TestSupport::clickCloseBox(Form3));
        waitUntilClosed();
        QTRY_COMPARE_WITH_TIMEOUT(music(), GstAudioBackend::State::Playing, 10000);
        QVERIFY(TestSupport::waitForFocus(Form1));
        openTest();
        waitForQuestion(Question1);
        QCOMPARE(Form3->test().testScore(), 0);
        QCOMPARE(Form3->test().questionCount(), 1);
    }

    void muted_theMusicStaysOffAfterTheTest()
    {
        TestSupport::activate(Form1);
        Form1->N14->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(music(), GstAudioBackend::State::Paused, 10000);
        openTest();
        waitForQuestion(Question1);
        QVERIFY(TestSupport::clickCloseBox(Form3));
        waitUntilClosed();
        // Closing asked the player for nothing: it stands as it was, and so does the menu.
        QVERIFY(!Form1->MediaPlayer1->isPlaying());
        QCOMPARE(music(), GstAudioBackend::State::Paused);
        QVERIFY(Form1->N14->isChecked());
        QVERIFY(!Form1->N15->menuAction()->isEnabled());
    }

    void withNoMelodyOpen_theTestStillOpens()
    {
        Form1->MediaPlayer1->close();
        StudentAnswers boxes;
        openTest();
        // A failure to stop the music would have come before the test window.
        waitForQuestion(Question1);
        QVERIFY(TestSupport::clickCloseBox(Form3));
        waitUntilClosed();
        QCOMPARE(boxes.seen(), 0);
        // The melody back for the tests that follow.
        Form1->N16->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(music(), GstAudioBackend::State::Playing, 10000);
    }

    void testFileProblem_isReportedOnce_andTheWindowCloses_data()
    {
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("how");
        for (Dismiss how : {Dismiss::Button, Dismiss::Enter, Dismiss::Escape, Dismiss::CloseBox}) {
            const QByteArray by = TestSupport::dismissName(how).toUtf8();
            QTest::addRow("no test file, closed by %s", by.constData()) << true << int(how);
            QTest::addRow("test file that cannot be opened, closed by %s", by.constData()) << false << int(how);
        }
    }

    void testFileProblem_isReportedOnce_andTheWindowCloses()
    {
        QFETCH(bool, missing);
        QFETCH(int, how);
        QFile::remove(testFilePath());
        if (!missing)
            QVERIFY(QDir().mkdir(testFilePath())); // a folder cannot be opened as a file, not even by root
        const QString title = Form1->windowTitle();
        QString boxTitle;
        QMessageBox::Icon icon = QMessageBox::Critical;
        int buttons = 0;
        StudentAnswers boxes(Dismiss(how), [&](QWidget *window) {
            auto *box = qobject_cast<QMessageBox *>(window);
            QVERIFY(box);
            boxTitle = box->windowTitle();
            icon = box->icon();
            buttons = int(box->buttons().size());
        });
        TestSupport::activate(Form1);
        QVERIFY(pressKey(QStringLiteral("ctrl+t")));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
        waitUntilClosed();
        QVERIFY(TestSupport::waitForFocus(Form1));
        QTRY_COMPARE_WITH_TIMEOUT(music(), GstAudioBackend::State::Playing, 10000);
        QVERIFY(TestSupport::waitForInputHandled());
        QCOMPARE(boxes.said(), QStringList{missing ? QStringLiteral("не найден файл теста")
                                                   : QStringLiteral("Ошибка обращения к файлу теста: ") + QDir::currentPath()
                                                         + QStringLiteral("/htdoc/128")});
        QCOMPARE(boxTitle, ErrorReport::applicationTitle());
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(buttons, 1);
        QCOMPARE(Form1->windowTitle(), title);
        QVERIFY(!Form3->isVisible());
    }

    void afterARefusedScoreLine_theNextPressScoresNothingOfTheHalfReadQuestion_data()
    {
        QTest::addColumn<int>("firstAnswer");
        QTest::addColumn<qint32>("firstScore");
        // Question 1's answer 3 is wrong; question 2's answer 3, read in its place before the
        // refused line, is right: scored against it, the press would count one point.
        QTest::newRow("wrong answer where the next question's right one is read") << 3 << qint32(0);
        QTest::newRow("right answer where the next question's wrong one is read") << 2 << qint32(1);
    }

    // The answer still chosen after a refused score line was the answer to the question before, and
    // was scored as it was given: the next "Далее" adds nothing for it against the scores of the
    // question half read in its place, goes on with question 3, and the result counts the questions
    // loaded whole.
    void afterARefusedScoreLine_theNextPressScoresNothingOfTheHalfReadQuestion()
    {
        QFETCH(int, firstAnswer);
        QFETCH(qint32, firstScore);
        // The last score line of question 2, after its answer 3 and score.
        writeTestFileWith(QStringLiteral("В Вене\r\n0\r\n"), QStringLiteral("В Вене\r\n1.0\r\n"));
        StudentAnswers boxes;
        openTest();
        waitForQuestion(Question1);
        choose(firstAnswer);
        pressButton();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
        checkUnchanged(Question2, firstAnswer, firstScore, 1);
        QCOMPARE(Form3->RadioButton3->text(), QStringLiteral("В Гааге"));
        QCOMPARE(Form3->RadioButton3->property("Tag").toInt(), 1);
        goOnToQuestion3(firstScore, 2, boxes);
        choose(1);
        pressButton();
        QTRY_COMPARE_WITH_TIMEOUT(Form3->Label1->text(), Result.arg(firstScore + 1).arg(2), 10000);
        QCOMPARE(boxes.seen(), 1);
        pressButton();
        waitUntilClosed();
    }

    void whatComesUpOverTheTest_goesAgain_andTheTestGoesOnWhereItWas_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<int>("how");
        addDismissRows("invalid score line of question 1", int(Route::ScoreErrorFirstBlock));
        addDismissRows("invalid score line of question 2", int(Route::ScoreErrorLaterBlock));
        addDismissRows("the guide page's alert", int(Route::GuideAlert));
        addDismissRows("the guide page's confirm", int(Route::GuideConfirm));
        addDismissRows("the guide page's prompt", int(Route::GuidePrompt));
        addDismissRows("the title page's alert", int(Route::TitlePageAlert));
        addDismissRows("F1", int(Route::F1));
        addDismissRows("Ctrl+Z", int(Route::CtrlZ));
        addDismissRows("Ctrl+R", int(Route::CtrlR));
    }

    // A box or modal window over the test window closes, and the focus comes back to the test
    // without a new start: the same question, answer and counters, and the next "Далее" goes on.
    void whatComesUpOverTheTest_goesAgain_andTheTestGoesOnWhereItWas()
    {
        QFETCH(int, route);
        QFETCH(int, how);
        const Route what = Route(route);
        if (what == Route::ScoreErrorFirstBlock)
            writeTestFileWith(QStringLiteral("21\r\n0\r\n"), QStringLiteral("21\r\n0 \r\n"));
        if (what == Route::ScoreErrorLaterBlock)
            writeTestFileWith(QStringLiteral("В Вене\r\n0\r\n"), QStringLiteral("В Вене\r\n1.0\r\n"));
        QWebEngineView *page = what == Route::TitlePageAlert ? Form1->WebBrowser1 : Form5->WebBrowser1;
        const bool guide = what == Route::GuideAlert || what == Route::GuideConfirm || what == Route::GuidePrompt;
        // The closed guide's page is frozen, and loads nothing until the guide opens: only the
        // title page's boxes come.
        if (what == Route::TitlePageAlert) {
            // A page's boxes in quick succession count as a script's run of them; a page just
            // loaded may open its first.
            QSignalSpy loaded(page, &QWebEngineView::loadFinished);
            page->reload();
            QVERIFY(loaded.wait(20000));
        }

        QString boxTitle, boxText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        StudentAnswers boxes(Dismiss(how), [&](QWidget *window) {
            boxTitle = window->windowTitle();
            if (auto *box = qobject_cast<QMessageBox *>(window)) {
                boxText = box->text();
                icon = box->icon();
            }
        });

        if (what == Route::ScoreErrorFirstBlock) {
            openTest();
            QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
            QCOMPARE(boxText, QStringLiteral("'0 ' is not a valid integer value."));
            QCOMPARE(boxTitle, ErrorReport::applicationTitle());
            QCOMPARE(icon, QMessageBox::Critical);
            // The first question in place but for its last score; nothing counted yet.
            QVERIFY(TestSupport::waitForFocus(Form3));
            QVERIFY(TestSupport::waitForInputHandled());
            QCOMPARE(Form3->Label1->text(), Question1);
            QCOMPARE(captions(), (QStringList{QStringLiteral("5"), QStringLiteral("15"), QStringLiteral("10"), QStringLiteral("21")}));
            QCOMPARE(Form3->test().questionCount(), 0);
            QCOMPARE(Form3->test().testScore(), 0);
            QCOMPARE(boxes.seen(), 1);
            // The next "Далее" loads from the line after the failing one: question 2.
            choose(2);
            pressButton();
            waitForQuestion(Question2);
            choose(3);
            goOnToQuestion3(1, 2, boxes);
            return;
        }

        openTest();
        waitForQuestion(Question1);
        choose(2);
        pressButton();
        if (what == Route::ScoreErrorLaterBlock) {
            QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
            QCOMPARE(boxText, QStringLiteral("'1.0' is not a valid integer value."));
            QCOMPARE(icon, QMessageBox::Critical);
            // Question 2 partly in place, the answer to question 1 still chosen, the button as
            // it was; the answer counted once.
            checkUnchanged(Question2, 2, 1, 1);
            QCOMPARE(captions(), (QStringList{QStringLiteral("В Женеве"), QStringLiteral("В Нью-Йорке"), QStringLiteral("В Гааге"),
                                              QStringLiteral("В Вене")}));
            goOnToQuestion3(1, 2, boxes);
            return;
        }

        waitForQuestion(Question2);
        choose(3);
        // The guide's page asks only while it is out of sight: what it asked for while frozen runs
        // when the guide opens, and must not come over a later opening.
        const QString whileHidden = QStringLiteral("setTimeout(() => { if (document.visibilityState === 'hidden') %1; }, 0)");
        switch (what) {
        case Route::TitlePageAlert:
            page->page()->runJavaScript(QStringLiteral("setTimeout(() => alert('Сообщение страницы'), 0)"));
            break;
        case Route::GuideAlert:
            page->page()->runJavaScript(whileHidden.arg(QStringLiteral("alert('Сообщение страницы')")));
            break;
        case Route::GuideConfirm:
            page->page()->runJavaScript(whileHidden.arg(QStringLiteral("confirm('Продолжить?')")));
            break;
        case Route::GuidePrompt:
            page->page()->runJavaScript(whileHidden.arg(QStringLiteral("prompt('Ваше имя?', 'Студент')")));
            break;
        case Route::F1:
            QVERIFY(pressKey(QStringLiteral("F1")));
            break;
        case Route::CtrlZ:
            QVERIFY(pressKey(QStringLiteral("ctrl+z")));
            break;
        case Route::CtrlR:
            QVERIFY(pressKey(QStringLiteral("ctrl+r")));
            break;
        default:
            break;
        }
        if (guide) {
            // What the closed guide's page asks for waits until the guide opens: no box comes over
            // the test, which goes on. Nothing marks that none comes.
            QTest::qWait(2000);
            QCOMPARE(boxes.seen(), 0);
            checkUnchanged(Question2, 3, 1, 2);
            pressButton();
            waitForQuestion(Question3);
            QCOMPARE(Form3->test().testScore(), 2);
            QCOMPARE(Form3->test().questionCount(), 3);
            QCOMPARE(boxes.seen(), 0);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(boxes.answered(), 1, 20000);
        const QMap<Route, QString> said{{Route::GuideAlert, QStringLiteral("Сообщение страницы")},
                                        {Route::TitlePageAlert, QStringLiteral("Сообщение страницы")},
                                        {Route::GuideConfirm, QStringLiteral("Продолжить?")},
                                        {Route::GuidePrompt, QStringLiteral("Ваше имя?")},
                                        {Route::F1, QStringLiteral("Form5")},
                                        {Route::CtrlZ, QStringLiteral("Form2")},
                                        {Route::CtrlR, QStringLiteral("Form4")}};
        QCOMPARE(boxes.said(), QStringList{said.value(what)});
        checkUnchanged(Question2, 3, 1, 2);
        goOnToQuestion3(2, 3, boxes);
    }

    void ctrlTInTheOpenWindow_startsNothing_andLeavesTheResult()
    {
        openTest();
        waitForQuestion(Question1);
        choose(2);
        QVERIFY(pressKey(QStringLiteral("ctrl+t")));
        QVERIFY(TestSupport::waitForInputHandled());
        QCOMPARE(chosen(), 2);
        QVERIFY(Form3->Button1->isEnabled());
        QCOMPARE(Form3->test().questionCount(), 1);
        pressButton();
        waitForQuestion(Question2);
        choose(3);
        pressButton();
        waitForQuestion(Question3);
        choose(1);
        pressButton();
        QTRY_COMPARE_WITH_TIMEOUT(Form3->Label1->text(), Result.arg(3).arg(3), 10000);
        QVERIFY(pressKey(QStringLiteral("ctrl+t")));
        QVERIFY(TestSupport::waitForInputHandled());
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
        waitForQuestion(Question1);
        QVERIFY(TestSupport::clickCloseBox(Form3));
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
        QVERIFY(pressKey(QStringLiteral("alt+o")));
        QTRY_COMPARE_WITH_TIMEOUT(chosen(), 2, 10000);
        QVERIFY(Form3->Button1->isEnabled());
    }

    void cleanupTestCase()
    {
        WindowSet::destroy();
        QDir::setCurrent(m_startDir);
    }
};

VELORIS_DESKTOP_TEST_MAIN(TestSelfTest)
#include "tst_selftest.moc"
