// The six windows, the main menu and its shortcuts, on the real window set, on a desktop with a
// window manager: the shortcuts typed and the windows moved and closed through the X server, each
// modal window met once it has taken the focus.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "common/windowframe.h"
#include "presentations/Unit6.h"
#include "reference/Unit2.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"
#include "selftest/Unit3.h"
#include "testsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>

using namespace Veloris;

using TestSupport::Dismiss;
using TestSupport::pressKey;
using TestSupport::StudentAnswers;

namespace {

QWidget *window(const QString &name)
{
    const QMap<QString, QWidget *> windows{{QStringLiteral("Form1"), Form1}, {QStringLiteral("Form2"), Form2},
                                           {QStringLiteral("Form3"), Form3}, {QStringLiteral("Form4"), Form4},
                                           {QStringLiteral("Form5"), Form5}, {QStringLiteral("Form6"), Form6}};
    return windows.value(name);
}

// A menu entry as the student sees it: caption, shortcut, state.
QString describe(QAction *action)
{
    if (action->isSeparator())
        return QStringLiteral("---");
    QString text = action->text();
    if (!action->shortcut().isEmpty())
        text += QStringLiteral(" [") + action->shortcut().toString() + QLatin1Char(']');
    if (!action->isEnabled())
        text += QStringLiteral(" (disabled)");
    if (action->isCheckable())
        text += action->isChecked() ? QStringLiteral(" (checked)") : QStringLiteral(" (unchecked)");
    return text;
}

QStringList describe(const QList<QAction *> &actions)
{
    QStringList lines;
    for (QAction *action : actions)
        lines << describe(action);
    return lines;
}

// Drags the window by its title bar through the X server, as a student moves it: the button goes
// down on the title, clear of the frame's buttons, and up once the pointer has moved by `by`.
bool dragByTheTitleBar(QWidget *window, QPoint by)
{
    const QRect client = TestSupport::nativeClientArea(window);
    const QPoint grip(client.left() + 60, client.top() - TestSupport::frameExtents(window).top() / 2);
    bool pressed = false, released = false;
    const bool there = TestSupport::movePointer(grip);
    TestSupport::xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}, &pressed);
    const bool moved = TestSupport::movePointer(grip + by / 2) && TestSupport::movePointer(grip + by);
    TestSupport::xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}, &released);
    return there && pressed && moved && released;
}

} // namespace

class TestWindowSet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WindowSet::create();
        QVERIFY(Form1->Timer1->isActive());
        // The fade waits for its test, so that a slow start leaves it room to go on.
        Form1->Timer1->stop();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void fadeInGoesOn_behindAModalWindow()
    {
        TestSupport::activate(Form1);
        QVERIFY2(Form1->alphaBlendValue() == 0, "the fade has begun before its test");
        int atOpening = -1;
        int aWhileLater = -1;
        StudentAnswers student(Dismiss::Button, [&](QWidget *) {
            atOpening = Form1->alphaBlendValue();
            QVERIFY(Form1->Timer1->isActive());
            QTRY_VERIFY_WITH_TIMEOUT(Form1->alphaBlendValue() >= atOpening + 20, 5000);
            aWhileLater = Form1->alphaBlendValue();
        });
        Form1->Timer1->start();
        QVERIFY(pressKey(QStringLiteral("ctrl+z")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QCOMPARE(student.said(), QStringList{QStringLiteral("Form2")});
        QVERIFY2(atOpening < 253, "the fade had ended before the window came up");
        QVERIFY2(aWhileLater >= atOpening + 20, qPrintable(QStringLiteral("%1 → %2").arg(atOpening).arg(aWhileLater)));
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    void everyWindow_carriesTheProgramIcon()
    {
        const QIcon icon = QApplication::windowIcon();
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
        const QImage picture(QStringLiteral(":/veloris.png"));
        QCOMPARE(picture.size(), QSize(32, 32));
        QVERIFY(picture.colorCount() > 0 && picture.colorCount() <= 16);
        for (const char *name : {"Form1", "Form2", "Form3", "Form4", "Form5", "Form6"})
            QCOMPARE(window(QLatin1String(name))->windowIcon().cacheKey(), icon.cacheKey());
    }

    void everyWindowExistsOnce_andOnlyTheMainWindowIsShown()
    {
        for (const char *name : {"Form1", "Form2", "Form3", "Form4", "Form5", "Form6"}) {
            QWidget *form = window(QLatin1String(name));
            QVERIFY2(form, name);
            QCOMPARE(form->objectName(), QLatin1String(name));
            QCOMPARE(form->isVisible(), form == Form1);
            QVERIFY(form->isWindow());
        }
    }

    void laterWindows_haveTheirTitleFrameAndPlace_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("outer");
        QTest::newRow("Form2") << QStringLiteral("Form2") << QStringLiteral("Заказчик") << QPoint(222, 171) << QSize(631, 351);
        QTest::newRow("Form3") << QStringLiteral("Form3") << QStringLiteral("Тест") << QPoint(139, 209) << QSize(676, 216);
        QTest::newRow("Form4") << QStringLiteral("Form4") << QStringLiteral("Разработчик") << QPoint(188, 253) << QSize(511, 263);
        QTest::newRow("Form5") << QStringLiteral("Form5") << QStringLiteral("Руководство пользователя") << QPoint(92, 150)
                               << QSize(746, 586);
        QTest::newRow("Form6") << QStringLiteral("Form6") << QStringLiteral("Мультимедиа призентации") << QPoint(186, 169)
                               << QSize(626, 237);
    }

    void laterWindows_haveTheirTitleFrameAndPlace()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QPoint, position);
        QFETCH(QSize, outer);
        QWidget *form = window(name);
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(form->pos(), position);
        const QSize client = WindowFrame::dialogClientSize(outer);
        QCOMPARE(client, outer - QSize(6, 32));
        QCOMPARE(form->size(), client);
        QCOMPARE(form->minimumSize(), client);
        QCOMPARE(form->maximumSize(), client);
        const Qt::WindowFlags flags = form->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    }

    // The guide's page, requested at creation, loads as the guide first opens.
    void creationHandlers_requestTheGuidePage_andMakeTheListReadOnly()
    {
        QVERIFY(Form5->WebBrowser1->url().isEmpty());
        QString page;
        QString title;
        StudentAnswers student(Dismiss::Button, [&](QWidget *) {
            QTRY_VERIFY_WITH_TIMEOUT(Form5->WebBrowser1->url().path().endsWith(QStringLiteral("/htdoc/130")), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(Form5->WebBrowser1->title(), QStringLiteral("Руководство пользователя"), 10000);
            page = Form5->WebBrowser1->url().path();
            title = Form5->WebBrowser1->title();
        });
        TestSupport::activate(Form1);
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QVERIFY2(page.endsWith(QStringLiteral("/htdoc/130")), qPrintable(page));
        QCOMPARE(title, QStringLiteral("Руководство пользователя"));
        QVERIFY(Form6->ComboBox1->isEditable());
        QVERIFY(Form6->ComboBox1->lineEdit()->isReadOnly());
    }

    void mainMenu_hasEveryItemInOrder_withItsShortcutAndState()
    {
        QCOMPARE(describe(Form1->MainMenu1->actions()),
                 (QStringList{QStringLiteral("Файл"), QStringLiteral("Вид (disabled)"), QStringLiteral("Мелодия"),
                              QStringLiteral("Мультимедиа"), QStringLiteral("Справка")}));
        QCOMPARE(describe(Form1->A1->actions()),
                 (QStringList{QStringLiteral("Тест [Ctrl+T]"), QStringLiteral("---"), QStringLiteral("Выход [Alt+F4]")}));
        QCOMPARE(describe(Form1->N2->actions()), QStringList{QStringLiteral("Дерево")});
        QCOMPARE(describe(Form1->N4->actions()),
                 (QStringList{QStringLiteral("Спрятать (unchecked)"), QStringLiteral("Показать (checked)")}));
        QCOMPARE(describe(Form1->N13->actions()), (QStringList{QStringLiteral("Отключить (unchecked)"), QStringLiteral("Выбрать")}));
        QCOMPARE(describe(Form1->N15->actions()),
                 (QStringList{QStringLiteral("Аврелин (checked)"), QStringLiteral("Борсель (unchecked)"),
                              QStringLiteral("Вестрамов (unchecked)"), QStringLiteral("Гильмарно (unchecked)"),
                              QStringLiteral("Дорфенский (unchecked)")}));
        QCOMPARE(describe(Form1->N21->actions()), QStringList{QStringLiteral("Открыть...")});
        QCOMPARE(describe(Form1->N3->actions()),
                 (QStringList{QStringLiteral("Руководство пользователя [F1]"), QStringLiteral("---"), QStringLiteral("Заказчик [Ctrl+Z]"),
                              QStringLiteral("Разработчик [Ctrl+R]")}));
    }

    void menuItems_carryTheirDesignNames()
    {
        const QStringList names{QStringLiteral("A1"),  QStringLiteral("N8"),  QStringLiteral("N9"),  QStringLiteral("N1"),
                                QStringLiteral("N2"),  QStringLiteral("N4"),  QStringLiteral("N5"),  QStringLiteral("N6"),
                                QStringLiteral("N13"), QStringLiteral("N14"), QStringLiteral("N15"), QStringLiteral("N16"),
                                QStringLiteral("N17"), QStringLiteral("N18"), QStringLiteral("N19"), QStringLiteral("N20"),
                                QStringLiteral("N21"), QStringLiteral("N22"), QStringLiteral("N3"),  QStringLiteral("N11"),
                                QStringLiteral("N12"), QStringLiteral("N7"),  QStringLiteral("N10")};
        for (const QString &name : names)
            QVERIFY2(Form1->findChild<QAction *>(name), qPrintable(name));
        QCOMPARE(Form1->findChild<QAction *>(QStringLiteral("N7"))->text(), QStringLiteral("Заказчик"));
    }

    void shortcutsOfTheReferenceWindows_openThemModally_data() { TestSupport::addReferenceShortcutRows(); }

    void shortcutsOfTheReferenceWindows_openThemModally()
    {
        QFETCH(QString, keys);
        QFETCH(QString, opened);
        TestSupport::activate(Form1);
        QWidget *inside = nullptr;
        bool othersOpenedInside = true;
        bool mainStillOpen = false;
        bool closeBoxLeftItOpen = false;
        StudentAnswers student(Dismiss::Button, [&](QWidget *modal) {
            inside = modal;
            // None of the shortcuts acts while a modal window is open, and the main window stays.
            QVERIFY(TestSupport::pressKeys({QStringLiteral("F1"), QStringLiteral("ctrl+z"), QStringLiteral("ctrl+r")}));
            QVERIFY(TestSupport::waitForInputHandled());
            othersOpenedInside =
                (Form2->isVisible() && modal != Form2) || (Form4->isVisible() && modal != Form4) || (Form5->isVisible() && modal != Form5);
            // The main window's close box, which the toolkit holds back while the modal window
            // is open; and a close asked of the window itself, which its own handler refuses.
            QVERIFY(TestSupport::clickCloseBox(Form1));
            QVERIFY(TestSupport::waitForFocus(modal));
            QVERIFY(TestSupport::waitForInputHandled());
            closeBoxLeftItOpen = Form1->isVisible() && modal->isVisible();
            Form1->close();
            mainStillOpen = Form1->isVisible();
        });
        QVERIFY(pressKey(keys));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QCOMPARE(student.seen(), 1);
        QCOMPARE(inside, window(opened));
        QVERIFY(!inside->isVisible());
        QVERIFY(!othersOpenedInside);
        QVERIFY(closeBoxLeftItOpen);
        QVERIFY(mainStillOpen);
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    void windowMovedAndClosed_reopensWhereItWasLeft()
    {
        TestSupport::activate(Form1);
        QPoint firstPlace, movedTo, secondPlace;
        {
            // Gone before the second opening, which it would answer too.
            StudentAnswers first(Dismiss::Button, [&](QWidget *modal) {
                firstPlace = modal->pos();
                QVERIFY(dragByTheTitleBar(modal, QPoint(300, 320) - firstPlace));
                QTRY_COMPARE_WITH_TIMEOUT(modal->pos(), QPoint(300, 320), 10000);
                movedTo = modal->pos();
            });
            QVERIFY(pressKey(QStringLiteral("ctrl+z")));
            QTRY_COMPARE_WITH_TIMEOUT(first.answered(), 1, 20000);
        }
        QVERIFY(TestSupport::waitForFocus(Form1));
        StudentAnswers second(Dismiss::CloseBox, [&](QWidget *modal) { secondPlace = modal->pos(); });
        QVERIFY(pressKey(QStringLiteral("ctrl+z")));
        QTRY_COMPARE_WITH_TIMEOUT(second.answered(), 1, 20000);
        QCOMPARE(second.seen(), 1);
        QCOMPARE(firstPlace, QPoint(222, 171));
        QCOMPARE(movedTo, QPoint(300, 320));
        QCOMPARE(secondPlace, QPoint(300, 320));
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    void shortcutsAct_fromTheTestWindow_whileItHidesTheMainWindow()
    {
        TestSupport::activate(Form1);
        QVERIFY(pressKey(QStringLiteral("ctrl+t")));
        QTRY_VERIFY_WITH_TIMEOUT(Form3->isVisible() && !Form1->isVisible(), 10000);
        QVERIFY(TestSupport::waitForFocus(Form3));
        StudentAnswers student(Dismiss::Escape);
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QCOMPARE(student.said(), QStringList{QStringLiteral("Form5")});
        QVERIFY(TestSupport::waitForFocus(Form3));
        QVERIFY(!Form1->isVisible());
        QVERIFY(TestSupport::clickCloseBox(Form3));
        QTRY_VERIFY_WITH_TIMEOUT(!Form3->isVisible() && Form1->isVisible(), 10000);
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    void shortcutsAct_whileThePageHasTheFocus()
    {
        TestSupport::activate(Form1);
        Form1->WebBrowser1->setFocus();
        QTRY_VERIFY(Form1->WebBrowser1->focusProxy() ? Form1->WebBrowser1->focusProxy()->hasFocus() : Form1->WebBrowser1->hasFocus());
        StudentAnswers student(Dismiss::Enter);
        QVERIFY(pressKey(QStringLiteral("ctrl+z")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 20000);
        QCOMPARE(student.said(), QStringList{QStringLiteral("Form2")});
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    void cleanupTestCase() { WindowSet::destroy(); }
};

VELORIS_DESKTOP_TEST_MAIN(TestWindowSet)
#include "tst_windowset.moc"
