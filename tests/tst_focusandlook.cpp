// What a student meets in the first minute, driven through the X server with real keys and mouse
// clicks: where the keyboard focus goes, the tab order, and how the tree and the menus are drawn.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "content/toctree.h"
#include "testsupport.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

using namespace Veloris;

using TestSupport::click;
using TestSupport::evaluate;
using TestSupport::pageName;
using TestSupport::pressKey;

namespace {

// Which of the main window's three controls holds the keyboard focus.
QString focusedControl()
{
    const QWidget *focus = QApplication::focusWidget();
    for (QWidget *control :
         {static_cast<QWidget *>(Form1->TreeView1), static_cast<QWidget *>(Form1->WebBrowser1), static_cast<QWidget *>(Form1->Button1)}) {
        if (focus && (focus == control || control->isAncestorOf(focus)))
            return control->objectName();
    }
    return focus ? QStringLiteral("other: ") + QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none");
}

// Pixels of the screen as the X server shows them.
QImage screenArea(const QRect &global)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, global.x(), global.y(), global.width(), global.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int pixelsUnlike(const QImage &image, QRgb background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) != background;
    return count;
}

} // namespace

class TestFocusAndLook : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_content;

    void waitForPage(const QString &page)
    {
        QTRY_COMPARE_WITH_TIMEOUT(pageName(Form1->WebBrowser1), page, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->WebBrowser1->page()->isLoading(), 15000);
    }

    void tabsGo(const QString &key, const QStringList &expected)
    {
        for (const QString &control : expected) {
            QVERIFY(pressKey(key));
            QTRY_COMPARE_WITH_TIMEOUT(focusedControl(), control, 5000);
        }
    }

private slots:
    void initTestCase()
    {
        // Pages without anything focusable inside, so that a Tab into the page leaves it with the next Tab.
        QVERIFY(QDir(m_content.path()).mkdir(QStringLiteral("htdoc")));
        for (const char *page : {"1", "2"}) {
            QFile file(m_content.filePath(QStringLiteral("htdoc/") + QLatin1String(page)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + page
                       + QByteArrayLiteral("</title></head><body><p>Страница без ссылок.</p></body></html>"));
        }
        QVERIFY(QFile::copy(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/129.mp3"), m_content.filePath(QStringLiteral("htdoc/129.mp3"))));
        QDir::setCurrent(m_content.path());

        WindowSet::create();
        TestSupport::activate(Form1);
        waitForPage(QStringLiteral("1"));
    }

    void cleanupTestCase() { WindowSet::destroy(); }

    void splash_tabAndShiftTab_followTheTree_thePage_theButton()
    {
        QTRY_COMPARE(focusedControl(), QStringLiteral("TreeView1"));
        tabsGo(QStringLiteral("Tab"), {QStringLiteral("WebBrowser1"), QStringLiteral("Button1"), QStringLiteral("TreeView1")});
        tabsGo(QStringLiteral("shift+Tab"), {QStringLiteral("Button1"), QStringLiteral("WebBrowser1"), QStringLiteral("TreeView1")});
    }

    // On the sample content: page "1" has links, and the first of them must not take the focus
    // (and scroll the page to itself) when "Войти" hides the button.
    void enter_leavesTheFocusInTheTree_thePageAtItsTop_andDownLoadsPage2()
    {
        QDir::setCurrent(QStringLiteral(VELORIS_SOURCE_DIR));
        QVERIFY(pressKey(QStringLiteral("Down")));
        waitForPage(QStringLiteral("2"));
        QVERIFY(pressKey(QStringLiteral("Up")));
        waitForPage(QStringLiteral("1"));
        QVERIFY(evaluate(Form1->WebBrowser1, QStringLiteral("document.links.length")).toInt() > 0);
        QVERIFY(click(Form1->Button1, Form1->Button1->rect().center(), 100));
        QTRY_VERIFY(!Form1->Button1->isVisible());
        QTRY_COMPARE(focusedControl(), QStringLiteral("TreeView1"));
        // The click and all it set going in the window handled; the page is asked after that.
        QVERIFY(TestSupport::waitForInputHandled());
        QCOMPARE(evaluate(Form1->WebBrowser1, QStringLiteral("window.scrollY")).toInt(), 0);
        QCOMPARE(evaluate(Form1->WebBrowser1, QStringLiteral("document.activeElement === document.body")).toBool(), true);
        QVERIFY(pressKey(QStringLiteral("Down")));
        waitForPage(QStringLiteral("2"));
        QCOMPARE(Form1->TreeView1->absoluteIndex(Form1->TreeView1->currentItem()), 1);
    }

    void reading_tabAndShiftTab_skipTheHiddenButton()
    {
        QDir::setCurrent(m_content.path());
        QVERIFY(pressKey(QStringLiteral("Up")));
        waitForPage(QStringLiteral("1"));
        QCOMPARE(focusedControl(), QStringLiteral("TreeView1"));
        tabsGo(QStringLiteral("Tab"), {QStringLiteral("WebBrowser1"), QStringLiteral("TreeView1")});
        tabsGo(QStringLiteral("shift+Tab"), {QStringLiteral("WebBrowser1"), QStringLiteral("TreeView1")});
    }

    // The connecting lines run in the branch column left of the captions, at the root too: the
    // cells of root entries without children hold nothing else.
    void theTree_drawsItsConnectingLines()
    {
        TocTree *tree = Form1->TreeView1;
        QTRY_VERIFY(tree->isVisible());
        const QRgb base = tree->palette().color(QPalette::Base).rgb();
        for (int entry : {1, 167}) {
            QTreeWidgetItem *item = tree->itemAtIndex(entry);
            QVERIFY(item->childCount() == 0 && !item->parent() && item != tree->currentItem());
            const QRect row = tree->visualItemRect(item);
            const QRect cell(tree->viewport()->mapToGlobal(QPoint(0, row.top())), QSize(row.left(), row.height()));
            QVERIFY(cell.width() >= 10);
            const int inked = pixelsUnlike(screenArea(cell), base);
            QVERIFY2(inked >= 6, qPrintable(QStringLiteral("entry %1: %2 pixels of line").arg(entry).arg(inked)));
        }
    }

    // "Отключить" and four of the five melodies carry no mark: nothing is drawn in the mark's
    // place. "Аврелин" carries its tick.
    void menuItemsWithoutTheirMark_showNothingInItsPlace()
    {
        QVERIFY(click(Form1->MainMenu1, Form1->MainMenu1->actionGeometry(Form1->N13->menuAction()).center(), 100));
        QTRY_VERIFY(Form1->N13->isVisible());
        QMenu *choose = Form1->N15;
        QVERIFY(click(Form1->N13, Form1->N13->actionGeometry(choose->menuAction()).center(), 100));
        QTRY_VERIFY(choose->isVisible());

        const auto markPlace = [](QMenu *menu, QAction *item) {
            const QRect row = menu->actionGeometry(item);
            return screenArea(QRect(menu->mapToGlobal(row.topLeft()) + QPoint(2, 2), QSize(22, row.height() - 4)));
        };
        // The rows looked at stand on the screen as their menus paint them.
        const auto drawn = [](QMenu *menu, QAction *item) {
            const QRect row = menu->actionGeometry(item);
            return screenArea(QRect(menu->mapToGlobal(row.topLeft()), row.size()))
                == menu->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
        };
        QTRY_VERIFY(drawn(Form1->N13, Form1->N14) && drawn(choose, Form1->N16) && drawn(choose, Form1->N17) && drawn(choose, Form1->N18)
                    && drawn(choose, Form1->N19) && drawn(choose, Form1->N20));
        const QImage muteMark = markPlace(Form1->N13, Form1->N14);
        QCOMPARE(pixelsUnlike(muteMark, muteMark.pixel(0, 0)), 0);
        for (QAction *melody : {Form1->N17, Form1->N18, Form1->N19, Form1->N20}) {
            const QImage mark = markPlace(choose, melody);
            QVERIFY2(pixelsUnlike(mark, mark.pixel(0, 0)) == 0, qPrintable(melody->text()));
        }
        const QImage tick = markPlace(choose, Form1->N16);
        QVERIFY(pixelsUnlike(tick, tick.pixel(0, 0)) > 10);

        QVERIFY(pressKey(QStringLiteral("Escape")));
        QVERIFY(pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY(!Form1->N13->isVisible());
    }
};

VELORIS_GUI_TEST_MAIN(TestFocusAndLook)
#include "tst_focusandlook.moc"
