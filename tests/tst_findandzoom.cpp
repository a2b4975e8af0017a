// Find in the page and the size of the page's text, in the main window's view and in the user
// guide's, on the real window set on a desktop with a window manager, with keys and the wheel
// through the X server: the find bar's count and its steps round the page, the highlight drawn and
// cleared, the keyboard given back; the zoom keys and Ctrl with the wheel held between 50 % and
// 300 %, the same on every page and in both views.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "content/pagescheme.h"
#include "content/pagezoom.h"
#include "content/toctree.h"
#include "reference/Unit5.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QWebEngineFindTextResult>
#include <QWebEngineView>

using namespace Veloris;

using TestSupport::Dismiss;
using TestSupport::evaluate;
using TestSupport::pressKey;
using TestSupport::pressKeys;
using TestSupport::StudentAnswers;
using TestSupport::xdotool;

namespace {

constexpr int JusEntry = 33;

QLineEdit *findField(QWidget *window)
{
    auto *field = window->findChild<QLineEdit *>(QStringLiteral("FindField"));
    return field && field->isVisible() ? field : nullptr;
}

QString findCount(QWidget *window)
{
    auto *count = window->findChild<QLabel *>(QStringLiteral("FindCount"));
    return count ? count->text() : QString();
}

// The view as the X server shows it.
QImage viewOnScreen(QWebEngineView *view)
{
    QWidget *window = view->window();
    const QRect client = TestSupport::nativeClientArea(window);
    const QPoint at = client.topLeft() + view->mapTo(window, QPoint(0, 0));
    const QRect area = QRect(at, view->size()).intersected(client);
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Pixels in the colours the engine marks matches with: yellow, and orange for the active one.
int markedPixels(QWebEngineView *view)
{
    const QImage shot = viewOnScreen(view).convertToFormat(QImage::Format_RGB32);
    int marked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const bool yellow = c.red() > 230 && c.green() > 230 && c.blue() < 60;
            const bool orange = c.red() > 230 && c.green() > 120 && c.green() < 180 && c.blue() < 90;
            marked += yellow || orange;
        }
    return marked;
}

// How often the page's visible text holds the word, in any letter case.
int occurrences(QWebEngineView *view, const QString &word)
{
    return evaluate(view, QStringLiteral("document.body.innerText.toLowerCase().split('%1').length - 1").arg(word.toLower())).toInt();
}

qreal pageScale(QWebEngineView *view)
{
    return evaluate(view, QStringLiteral("window.devicePixelRatio")).toReal() / view->devicePixelRatioF();
}

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() + QLatin1Char(':') + QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none");
}

// Ctrl with the wheel turned `steps` notches over the view's centre (up for a positive count).
bool ctrlWheel(QWebEngineView *view, int steps)
{
    QWidget *window = view->window();
    const QPoint centre = view->mapTo(window, view->rect().center());
    if (!TestSupport::movePointer(QPointF(TestSupport::nativeClientArea(window).topLeft() + centre)))
        return false;
    bool down = false;
    bool turned = false;
    bool up = false;
    xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")}, &down);
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(qAbs(steps)), QStringLiteral("--delay"),
             QStringLiteral("30"), steps > 0 ? QStringLiteral("4") : QStringLiteral("5")},
            &turned);
    xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")}, &up);
    return down && turned && up;
}

// The whole find sequence in the view's window, the keyboard first in `start`; `word` is on the
// page at least three times.
void findInPage(QWebEngineView *view, QWidget *start, const QString &word)
{
    QWidget *window = view->window();
    const QRect windowPlace = window->geometry();
    const QRect viewPlace = view->geometry();
    const int total = occurrences(view, word);
    QVERIFY2(total >= 3, qPrintable(QString::number(total)));
    QCOMPARE(QApplication::focusWidget(), start);
    QCOMPARE(markedPixels(view), 0);

    QVERIFY(pressKey(QStringLiteral("ctrl+f")));
    QTRY_VERIFY_WITH_TIMEOUT(findField(window) && findField(window)->hasFocus(), 10000);
    QLineEdit *field = findField(window);
    QCOMPARE(field->accessibleName(), QStringLiteral("Найти на странице"));
    QVERIFY(TestSupport::typeText(word));
    const QString of = QStringLiteral(" из %1").arg(total);
    QTRY_COMPARE_WITH_TIMEOUT(findCount(window), QStringLiteral("1") + of, 10000);
    QCOMPARE(field->accessibleDescription(), QStringLiteral("1") + of);
    QTRY_VERIFY_WITH_TIMEOUT(markedPixels(view) > 20, 10000);

    // Forward with Enter and F3, back with Shift, round both ends of the page.
    const QList<std::pair<QString, int>> steps{
        {QStringLiteral("Return"), 2},           {QStringLiteral("F3"), 3},
        {QStringLiteral("shift+F3"), 2},         {QStringLiteral("shift+Return"), 1},
        {QStringLiteral("shift+Return"), total}, {QStringLiteral("F3"), 1},
    };
    for (const auto &[keys, active] : steps) {
        QVERIFY(pressKey(keys));
        QTRY_COMPARE_WITH_TIMEOUT(findCount(window), QString::number(active) + of, 10000);
    }
    // F3 steps on from the page too, where the keyboard may go by a click; the engine then goes
    // on from the place clicked.
    QVERIFY(TestSupport::click(view, {40, view->height() - 40}));
    QTRY_VERIFY_WITH_TIMEOUT(view->isAncestorOf(QApplication::focusWidget()), 10000);
    QSignalSpy found(view->page(), &QWebEnginePage::findTextFinished);
    QVERIFY(pressKey(QStringLiteral("F3")));
    QTRY_VERIFY_WITH_TIMEOUT(!found.isEmpty(), 10000);
    QVERIFY(findCount(window).endsWith(of));
    const int fromClick = findCount(window).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY(pressKey(QStringLiteral("F3")));
    QTRY_COMPARE_WITH_TIMEOUT(findCount(window), QString::number(fromClick % total + 1) + of, 10000);
    QVERIFY(pressKey(QStringLiteral("ctrl+f")));
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 10000);
    QCOMPARE(field->selectedText(), word);

    QVERIFY(TestSupport::typeText(QStringLiteral("qxzqxz")));
    QTRY_COMPARE_WITH_TIMEOUT(findCount(window), QStringLiteral("Нет совпадений"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(markedPixels(view), 0, 10000);
    QVERIFY(pressKeys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
    QVERIFY(TestSupport::typeText(word));
    QTRY_VERIFY_WITH_TIMEOUT(findCount(window).endsWith(of), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(markedPixels(view) > 20, 10000);

    // Nothing of the window moved while the bar was there.
    QCOMPARE(window->geometry(), windowPlace);
    QCOMPARE(view->geometry(), viewPlace);

    // Escape closes the bar only, clears the marks and gives the keyboard back.
    QVERIFY(pressKey(QStringLiteral("Escape")));
    QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QLineEdit *>(QStringLiteral("FindField")), 10000);
    QVERIFY(window->isVisible());
    QTRY_VERIFY2_WITH_TIMEOUT(QApplication::focusWidget() == start, qPrintable(focusName()), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(markedPixels(view), 0, 10000);
    QCOMPARE(window->geometry(), windowPlace);
    QCOMPARE(view->geometry(), viewPlace);
}

// The zoom keys and the wheel in the view's window, held at both ends.
void zoomKeys(QWebEngineView *view)
{
    QVERIFY(pressKey(QStringLiteral("ctrl+0")));
    QTRY_COMPARE_WITH_TIMEOUT(view->zoomFactor(), 1.0, 10000);
    const QList<std::tuple<QString, int, qreal>> rows{
        {QStringLiteral("ctrl+plus"), 1, 1.1},   {QStringLiteral("ctrl+equal"), 1, 1.25},      {QStringLiteral("ctrl+minus"), 2, 1.0},
        {QStringLiteral("ctrl+KP_Add"), 1, 1.1}, {QStringLiteral("ctrl+plus"), 20, 3.0},       {QStringLiteral("ctrl+minus"), 1, 2.5},
        {QStringLiteral("ctrl+minus"), 20, 0.5}, {QStringLiteral("ctrl+KP_Subtract"), 1, 0.5}, {QStringLiteral("ctrl+0"), 1, 1.0},
    };
    for (const auto &[keys, times, factor] : rows) {
        QVERIFY(pressKeys(QStringList(times, keys)));
        QTRY_COMPARE_WITH_TIMEOUT(view->zoomFactor(), factor, 10000);
        QCOMPARE(PageZoom::factor(), factor);
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(pageScale(view) - factor) < 0.02,
                                  qPrintable(QStringLiteral("%1 after %2").arg(pageScale(view)).arg(keys)), 10000);
    }
    QVERIFY(ctrlWheel(view, 2));
    QTRY_COMPARE_WITH_TIMEOUT(view->zoomFactor(), 1.25, 10000);
    QVERIFY(ctrlWheel(view, 20));
    QTRY_COMPARE_WITH_TIMEOUT(view->zoomFactor(), 3.0, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageScale(view) - 3.0) < 0.02, 10000);
    // Held at its largest, the wheel with Ctrl neither zooms on nor scrolls the page.
    const qreal before = evaluate(view, QStringLiteral("window.scrollY")).toReal();
    QVERIFY(ctrlWheel(view, 5));
    QVERIFY(TestSupport::waitForInputHandled());
    QCOMPARE(view->zoomFactor(), 3.0);
    QCOMPARE(evaluate(view, QStringLiteral("window.scrollY")).toReal(), before);
    QVERIFY(ctrlWheel(view, -30));
    QTRY_COMPARE_WITH_TIMEOUT(view->zoomFactor(), 0.5, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageScale(view) - 0.5) < 0.02, 10000);
    QVERIFY(pressKey(QStringLiteral("ctrl+0")));
    QTRY_COMPARE_WITH_TIMEOUT(view->zoomFactor(), 1.0, 10000);
}

} // namespace

class TestFindAndZoom : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
        WindowSet::create();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // The guide's page loads as the guide first opens, not before: opened once here, the guide
        // is as the student finds it from then on.
        QVERIFY(Form5->WebBrowser1->url().isEmpty());
        QVERIFY(TestSupport::openAndClose(Form1, QStringLiteral("F1"), [](QWidget *) {
            QTRY_COMPARE_WITH_TIMEOUT(Form5->WebBrowser1->title(), QStringLiteral("Руководство пользователя"), 20000);
        }));
        TestSupport::activate(Form1);
        // On the splash screen the page is out of sight: nothing to find in.
        QVERIFY(pressKey(QStringLiteral("ctrl+f")));
        QVERIFY(TestSupport::waitForInputHandled());
        QVERIFY(!findField(Form1));
        QVERIFY(TestSupport::click(Form1->Button1));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->Button1->isHidden(), 10000);
    }

    void init()
    {
        TestSupport::activate(Form1);
        // Whatever a failed test left: the bar open, the zoom changed.
        if (QLineEdit *field = findField(Form1)) {
            field->setFocus();
            QVERIFY(pressKey(QStringLiteral("Escape")));
            QTRY_VERIFY_WITH_TIMEOUT(!findField(Form1), 10000);
        }
        PageZoom::setFactor(1.0);
        // A lecture that names "jus cogens" and "jus gentium".
        if (Form1->TreeView1->currentItem() != Form1->TreeView1->itemAtIndex(JusEntry)) {
            Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(JusEntry));
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::pageName(Form1->WebBrowser1), QString::number(JusEntry + 1), 15000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->WebBrowser1->page()->isLoading(), 15000);
        Form1->TreeView1->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(Form1->TreeView1), 10000);
    }

    void mainWindow_findsInThePage_andGivesTheKeyboardBackToTheTree()
    {
        findInPage(Form1->WebBrowser1, Form1->TreeView1, QStringLiteral("jus"));
    }

    // The search across the textbook's key is not this one.
    void mainWindow_ctrlShiftF_opensNoFindBar()
    {
        QVERIFY(pressKey(QStringLiteral("ctrl+shift+f")));
        QVERIFY(TestSupport::waitForInputHandled());
        QVERIFY(!findField(Form1));
    }

    void guide_findsInThePage_andItsEscapeStillClosesIt()
    {
        StudentAnswers student(Dismiss::Escape, [&](QWidget *) {
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(Form5->Button1), 10000);
            findInPage(Form5->WebBrowser1, Form5->Button1, QStringLiteral("Ctrl"));
        });
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 30000);
        QVERIFY(!Form5->isVisible());
    }

    // The bar's own close button, then «Ок»: the keyboard is back in the main window, whose
    // shortcuts act again.
    void guide_findBarClosedByItsButton_leavesTheMainWindowsShortcuts()
    {
        {
            StudentAnswers student(Dismiss::Button, [&](QWidget *) {
                QVERIFY(pressKey(QStringLiteral("ctrl+f")));
                QTRY_VERIFY_WITH_TIMEOUT(findField(Form5) && findField(Form5)->hasFocus(), 10000);
                auto *close = Form5->findChild<QWidget *>(QStringLiteral("FindClose"));
                QVERIFY(close);
                QVERIFY(TestSupport::click(close));
                QTRY_VERIFY_WITH_TIMEOUT(!Form5->findChild<QLineEdit *>(QStringLiteral("FindField")), 10000);
                QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form5->Button1));
            });
            QVERIFY(pressKey(QStringLiteral("F1")));
            QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 30000);
        }
        QVERIFY(TestSupport::waitForFocus(Form1));
        StudentAnswers student(Dismiss::Button);
        QVERIFY(pressKey(QStringLiteral("ctrl+z")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 30000);
        QCOMPARE(student.said(), QStringList{QStringLiteral("Form2")});
    }

    void mainWindow_zoomKeysAndWheel_holdBetweenHalfAndThreeTimes()
    {
        QVERIFY(TestSupport::click(Form1->WebBrowser1, {40, Form1->WebBrowser1->height() - 40}));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->WebBrowser1->isAncestorOf(QApplication::focusWidget()), 10000);
        zoomKeys(Form1->WebBrowser1);
    }

    void guide_zoomKeysAndWheel_holdBetweenHalfAndThreeTimes()
    {
        StudentAnswers student(Dismiss::Button, [&](QWidget *) { zoomKeys(Form5->WebBrowser1); });
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 60000);
    }

    // The table of contents keeps its own keys: Ctrl+Minus there is the tree's.
    void mainWindow_zoomKeysInTheTree_leaveTheZoom()
    {
        QVERIFY(pressKeys({QStringLiteral("ctrl+plus"), QStringLiteral("ctrl+minus"), QStringLiteral("ctrl+minus")}));
        QVERIFY(TestSupport::waitForInputHandled());
        QCOMPARE(PageZoom::factor(), 1.0);
        QCOMPARE(Form1->WebBrowser1->zoomFactor(), 1.0);
    }

    // One zoom for every page until the program ends: the next page, the guide, and back.
    void zoom_holdsForTheNextPage_andTheGuide()
    {
        QVERIFY(TestSupport::click(Form1->WebBrowser1, {40, Form1->WebBrowser1->height() - 40}));
        QTRY_VERIFY_WITH_TIMEOUT(Form1->WebBrowser1->isAncestorOf(QApplication::focusWidget()), 10000);
        QVERIFY(pressKeys({QStringLiteral("ctrl+plus"), QStringLiteral("ctrl+plus"), QStringLiteral("ctrl+plus")}));
        QTRY_COMPARE_WITH_TIMEOUT(Form1->WebBrowser1->zoomFactor(), 1.5, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageScale(Form1->WebBrowser1) - 1.5) < 0.02, 10000);

        for (const QString &page : {QString::number(JusEntry + 2), QStringLiteral("1"), QStringLiteral("2")}) {
            // Through the tree, with real keys: down to the next page, Home to the first, down again.
            Form1->TreeView1->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(Form1->TreeView1), 10000);
            QSignalSpy loaded(Form1->WebBrowser1, &QWebEngineView::loadFinished);
            QVERIFY(pressKey(page == QStringLiteral("1") ? QStringLiteral("Home") : QStringLiteral("Down")));
            QTRY_COMPARE_WITH_TIMEOUT(TestSupport::pageName(Form1->WebBrowser1), page, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty() && !Form1->WebBrowser1->page()->isLoading(), 15000);
            QCOMPARE(Form1->WebBrowser1->zoomFactor(), 1.5);
            QTRY_VERIFY2_WITH_TIMEOUT(qAbs(pageScale(Form1->WebBrowser1) - 1.5) < 0.02,
                                      qPrintable(QString::number(pageScale(Form1->WebBrowser1))), 10000);
        }

        // A page that is missing shows the program's own error page, and the textbook's next page
        // comes after it.
        QSignalSpy loaded(Form1->WebBrowser1, &QWebEngineView::loadFinished);
        navigate(Form1->WebBrowser1, QDir::current().filePath(QStringLiteral("htdoc/nosuchpage")));
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 15000);
        QCOMPARE(Form1->WebBrowser1->title(), QStringLiteral("Страница не может быть показана"));
        QCOMPARE(Form1->WebBrowser1->zoomFactor(), 1.5);
        Form1->TreeView1->setFocus();
        QVERIFY(pressKey(QStringLiteral("Down")));
        QTRY_COMPARE_WITH_TIMEOUT(TestSupport::pageName(Form1->WebBrowser1), QStringLiteral("3"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->WebBrowser1->page()->isLoading(), 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(qAbs(pageScale(Form1->WebBrowser1) - 1.5) < 0.02,
                                  qPrintable(QString::number(pageScale(Form1->WebBrowser1))), 10000);

        qreal inGuide = 0;
        StudentAnswers student(Dismiss::Button, [&](QWidget *) {
            QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageScale(Form5->WebBrowser1) - 1.5) < 0.02, 10000);
            QVERIFY(pressKey(QStringLiteral("ctrl+minus")));
            QTRY_COMPARE_WITH_TIMEOUT(Form5->WebBrowser1->zoomFactor(), 1.25, 10000);
            inGuide = pageScale(Form5->WebBrowser1);
        });
        QVERIFY(pressKey(QStringLiteral("F1")));
        QTRY_COMPARE_WITH_TIMEOUT(student.answered(), 1, 30000);
        QVERIFY(qAbs(inGuide - 1.25) < 0.02);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(pageScale(Form1->WebBrowser1) - 1.25) < 0.02, 10000);
        PageZoom::setFactor(1.0);
    }
};

VELORIS_DESKTOP_TEST_MAIN(TestFindAndZoom)
#include "tst_findandzoom.moc"
