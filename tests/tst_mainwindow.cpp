// The main window on the real window set: splash screen, fade-in, tool-tip, layouts, and the table
// of contents driving the real web view over the sample content. Each test function makes the state
// it starts from: a window set made anew where the one there has left the state it needs, the
// layout, the current entry and its page.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "common/picture.h"
#include "common/programstyle.h"
#include "common/windowframe.h"
#include "content/tableofcontents.h"
#include "content/toctree.h"
#include "testsupport.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace Veloris;

using TestSupport::evaluate;
using TestSupport::pageName;

namespace {

QString normalised(QString text)
{
    return text.simplified();
}

QString currentIndex()
{
    return QString::number(Form1->TreeView1->absoluteIndex(Form1->TreeView1->currentItem()));
}

QString pageOf(int entry)
{
    return QString::number(PageNumberForIndex(entry).value());
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    QList<int> m_alphaSteps;
    std::unique_ptr<QSignalSpy> m_navigations;
    std::unique_ptr<QSignalSpy> m_loadsEnded;

    // The page shown, and every load started so far ended. The view says it is no longer loading
    // before it emits the load's end from the event loop, so a spy made just after would still
    // count that end.
    void waitForPage(const QString &page)
    {
        QTRY_COMPARE_WITH_TIMEOUT(pageName(Form1->WebBrowser1), page, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->WebBrowser1->page()->isLoading() && m_loadsEnded->size() == m_navigations->size(), 15000);
    }

    void pressInTree(Qt::Key key) { QTest::keyClick(Form1->TreeView1, key); }

    // The window set as the program creates it: the one there, unless `usable` says it has left
    // the state a test needs, then one made anew. The fade's steps and the view's navigations are
    // recorded from its creation on.
    void windowSet(const std::function<bool()> &usable = {})
    {
        if (Form1 && (!usable || usable()))
            return;
        if (Form1)
            WindowSet::destroy();
        m_alphaSteps.clear();
        WindowSet::create();
        // Recorded after each tick's own handler, from the very first tick.
        connect(Form1->Timer1, &QTimer::timeout, this, [this] { m_alphaSteps.append(Form1->alphaBlendValue()); });
        m_navigations = std::make_unique<QSignalSpy>(Form1->WebBrowser1, &QWebEngineView::loadStarted);
        m_loadsEnded = std::make_unique<QSignalSpy>(Form1->WebBrowser1, &QWebEngineView::loadFinished);
    }

    // The splash screen shown, by a window set that has not left it and passes `usable`.
    void splashShown(const std::function<bool()> &usable = {})
    {
        windowSet([&] { return !Form1->Button1->isHidden() && (!usable || usable()); });
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    // The reading layout shown: "Войти" pressed unless it has been.
    void readingShown()
    {
        windowSet();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        if (!Form1->Button1->isHidden())
            QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(Form1->Button1->isHidden());
    }

    // The entry current with its page loaded; an entry already current is left and chosen again,
    // so that its own page is shown whatever a link had loaded.
    void goToEntry(int entry)
    {
        QTreeWidgetItem *item = Form1->TreeView1->itemAtIndex(entry);
        if (Form1->TreeView1->currentItem() == item) {
            const int other = entry == 0 ? 1 : 0;
            Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(other));
            waitForPage(pageOf(other));
        }
        Form1->TreeView1->setCurrentItem(item);
        waitForPage(pageOf(entry));
    }

    // Whatever the view was asked before has reached it: its page answers a script sent after.
    static void waitForTheView() { QVERIFY(evaluate(Form1->WebBrowser1, QStringLiteral("true")).toBool()); }

private slots:
    void initTestCase() { windowSet(); }

    void afterCreation_theWindowIsTheTransparentSplashScreen()
    {
        // Shown by its creation, its splash on the screen before the web engine starts; its fade not
        // yet begun.
        windowSet([this] { return m_alphaSteps.isEmpty() && Form1->alphaBlendValue() == 0; });
        QVERIFY(Form1->isVisible());
        QCOMPARE(Form1->alphaBlendValue(), 0);
        QCOMPARE(Form1->windowOpacity(), 0.0);
        QVERIFY(Form1->Timer1->isActive());
        QCOMPARE(Form1->Timer1->interval(), 100);
        QCOMPARE(Form1->pos(), QPoint(0, 0));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Электронное пособие \"Велорис\""));
        const Qt::WindowFlags flags = Form1->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QCOMPARE(Form1->minimumSize(), Form1->maximumSize());
        QVERIFY(Form1->N2->menuAction()->isEnabled() == false);
        // Shown, the window has made its first entry current.
        QCOMPARE(currentIndex(), QStringLiteral("0"));
        QVERIFY(Form1->Image1->toolTip().isEmpty());
        // Held, so that the test that presses "Войти" during the fade finds it still to come after
        // the splash tests, which can outlast the 2.5 s fade on a slow machine (the sanitizer
        // build), and needs no window set of its own.
        Form1->Timer1->stop();
    }

    void entryZero_isCurrent_andPageOneLoaded_beforeAnythingIsPressed()
    {
        windowSet([this] { return m_navigations->size() <= 1 && m_loadsEnded->size() <= 1; });
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCOMPARE(currentIndex(), QStringLiteral("0"));
        // The client area is exact; the pinned size adds this desktop's menu bar to it.
        QCOMPARE(Form1->centralWidget()->size(), WindowFrame::mainClientSize({1085, 726}));
        QCOMPARE(Form1->centralWidget()->size(), QSize(1077, 672));
        QCOMPARE(Form1->size(), QSize(1077, 672 + Form1->MainMenu1->height()));
        waitForPage(QStringLiteral("1"));
        QVERIFY(Form1->WebBrowser1->url().path().endsWith(QStringLiteral("/htdoc/1")));
        QCOMPARE(normalised(Form1->WebBrowser1->title()), normalised(TableOfContents::caption(0)));
        QCOMPARE(evaluate(Form1->WebBrowser1, QStringLiteral("document.contentType")).toString(), QStringLiteral("text/html"));
        QCOMPARE(m_navigations->size(), 1);
        // The title page's emblem comes through the same handler as the page.
        QTRY_VERIFY(evaluate(Form1->WebBrowser1, QStringLiteral("document.images.length > 0 && "
                                                                "document.images[0].naturalWidth > 0"))
                        .toBool());
        // The keyboard focus is in the tree as the window first takes the focus.
        TestSupport::activate(Form1);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form1->TreeView1));
    }

    void splashLayout_hasThePictureAndButton_andTheControlsOutOfSight()
    {
        splashShown();
        QVERIFY(Form1->Image1->isVisible());
        QCOMPARE(Form1->Image1->geometry(), QRect(0, 0, 1073, 655));
        QVERIFY(Form1->Button1->isVisible());
        QCOMPARE(Form1->Button1->geometry(), QRect(520, 616, 75, 25));
        QCOMPARE(Form1->Button1->text(), QStringLiteral("Войти"));
        QVERIFY(Form1->Button1->font().bold() && Form1->Button1->font().italic());
        QCOMPARE(Form1->Button1->font().pixelSize(), 13);
        QCOMPARE(Form1->Button1->palette().color(QPalette::ButtonText), QColor(Qt::red));
        QCOMPARE(Form1->TreeView1->geometry(), QRect(-1000, 0, 353, 657));
        QCOMPARE(Form1->WebBrowser1->geometry(), QRect(-1000, 0, 713, 657));
        QVERIFY(Form1->TreeView1->isVisible() && Form1->TreeView1->isEnabled());
        QVERIFY(Form1->WebBrowser1->isVisible());
        QCOMPARE(Form1->Image1->image().size(), QSize(1280, 960));
        QVERIFY(!Form1->N5->isChecked());
        QVERIFY(Form1->N6->isChecked());
    }

    void pictureToolTip_appearsOnlyAfterTheMouseMoves_withItsDelays()
    {
        splashShown([] { return Form1->Image1->toolTip().isEmpty(); });
        QVERIFY(Form1->Image1->toolTip().isEmpty());
        const QString hint = QStringLiteral("Начните работу с пособием нажав на кнопку \"Войти\"");
        QTest::mouseMove(Form1->Image1, QPoint(200, 200));
        QTRY_COMPARE(Form1->Image1->toolTip(), hint);
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
        QTest::mouseClick(Form1->Image1, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
        QCOMPARE(Form1->Image1->toolTip(), hint);
        QTest::mouseMove(Form1->Image1, QPoint(220, 210));
        QTRY_COMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    }

    void downArrowFromEntryZero_loadsPages2_3_20_outOfSight()
    {
        windowSet();
        TestSupport::activate(Form1);
        Form1->TreeView1->collapseAll();
        goToEntry(0);
        Form1->TreeView1->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(Form1->TreeView1));
        const QStringList expected{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("20")};
        for (const QString &page : expected) {
            const qsizetype before = m_navigations->size();
            pressInTree(Qt::Key_Down);
            waitForPage(page);
            QCOMPARE(m_navigations->size(), before + 1);
        }
        QCOMPARE(currentIndex(), QStringLiteral("19"));
        QCOMPARE(normalised(Form1->WebBrowser1->title()), QStringLiteral("Лекции"));
    }

    void enterButtonDuringTheFade_showsThePageAlreadyLoaded_withoutNavigating()
    {
        // The fade far from its end, held while the page loads.
        splashShown([] { return Form1->alphaBlendValue() <= 100; });
        Form1->Timer1->stop();
        goToEntry(19);
        const qsizetype before = m_navigations->size();
        const qsizetype ticks = m_alphaSteps.size();
        Form1->Timer1->start();
        QTRY_VERIFY_WITH_TIMEOUT(m_alphaSteps.size() > ticks, 10000);
        QVERIFY2(Form1->Timer1->isActive(), "the window has already faded in");
        QTest::mouseClick(Form1->Button1, Qt::LeftButton);
        QVERIFY(!Form1->Image1->isVisible());
        QVERIFY(!Form1->Button1->isVisible());
        QCOMPARE(Form1->TreeView1->geometry(), QRect(0, 0, 353, 657));
        QCOMPARE(Form1->WebBrowser1->geometry(), QRect(360, 0, 713, 657));
        waitForTheView();
        QCOMPARE(m_navigations->size(), before);
        QCOMPARE(pageName(Form1->WebBrowser1), QStringLiteral("20"));
    }

    void fadeIn_takes25Ticks_andEndsAt253()
    {
        // Any window set: its steps are recorded from its creation. A fade held before its end
        // goes on.
        windowSet();
        if (!Form1->Timer1->isActive() && Form1->alphaBlendValue() < 250)
            Form1->Timer1->start();
        QTRY_VERIFY_WITH_TIMEOUT(!Form1->Timer1->isActive(), 10000);
        QList<int> expected;
        for (int step = 10; step <= 240; step += 10)
            expected.append(step);
        expected.append(253);
        QCOMPARE(m_alphaSteps, expected);
        // Stopped, not merely between ticks: none comes while the window handles input after.
        TestSupport::activate(Form1);
        QVERIFY(TestSupport::waitForInputHandled());
        QVERIFY(!Form1->Timer1->isActive());
        QCOMPARE(m_alphaSteps.size(), 25);
        QCOMPARE(Form1->alphaBlendValue(), 253);
        QVERIFY(qAbs(Form1->windowOpacity() - 253 / 255.0) < 0.01);
    }

    void viewMenu_switchesBetweenTheReadingLayouts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QRect>("tree");
        QTest::addColumn<QRect>("view");
        QTest::addColumn<bool>("hideMarked");
        QTest::addColumn<bool>("showMarked");
        const QRect treeShown(0, 0, 353, 657), viewBeside(360, 0, 713, 657);
        const QRect treeCollapsed(0, 0, 0, 657), viewWhole(0, 0, 1075, 657);
        QTest::newRow("hide") << QStringLiteral("N5") << treeCollapsed << viewWhole << true << false;
        QTest::newRow("hide again") << QStringLiteral("N5") << treeCollapsed << viewWhole << true << false;
        QTest::newRow("show") << QStringLiteral("N6") << treeShown << viewBeside << false << true;
        QTest::newRow("show again") << QStringLiteral("N6") << treeShown << viewBeside << false << true;
        QTest::newRow("hide once more") << QStringLiteral("N5") << treeCollapsed << viewWhole << true << false;
        QTest::newRow("and back") << QStringLiteral("N6") << treeShown << viewBeside << false << true;
    }

    void viewMenu_switchesBetweenTheReadingLayouts()
    {
        QFETCH(QString, command);
        QFETCH(QRect, tree);
        QFETCH(QRect, view);
        QFETCH(bool, hideMarked);
        QFETCH(bool, showMarked);
        readingShown();
        if (currentIndex() != QStringLiteral("19"))
            goToEntry(19);
        const qsizetype before = m_navigations->size();
        Form1->findChild<QAction *>(command)->trigger();
        QCOMPARE(Form1->TreeView1->geometry(), tree);
        QCOMPARE(Form1->WebBrowser1->geometry(), view);
        QCOMPARE(Form1->N5->isChecked(), hideMarked);
        QCOMPARE(Form1->N6->isChecked(), showMarked);
        QVERIFY(Form1->N2->menuAction()->isEnabled());
        QVERIFY(!Form1->Image1->isVisible());
        // The tree only collapses: its entries and its current entry stay, and no page loads.
        QVERIFY(Form1->TreeView1->isVisible());
        QCOMPARE(currentIndex(), QStringLiteral("19"));
        QCOMPARE(m_navigations->size(), before);
    }

    void expandingCollapsingOrClickingTheCurrentEntry_loadsNothing()
    {
        readingShown();
        TestSupport::activate(Form1);
        QTreeWidgetItem *lectures = Form1->TreeView1->itemAtIndex(19);
        Form1->TreeView1->collapseItem(lectures);
        if (currentIndex() != QStringLiteral("19"))
            goToEntry(19);
        const qsizetype before = m_navigations->size();
        QTest::keyClick(Form1->TreeView1, Qt::Key_Right); // expands the current group
        QVERIFY(lectures->isExpanded());
        Form1->TreeView1->collapseItem(lectures);
        Form1->TreeView1->expandItem(lectures);
        const QRect current = Form1->TreeView1->visualItemRect(lectures);
        QTest::mouseClick(Form1->TreeView1->viewport(), Qt::LeftButton, {}, current.center());
        QTest::keyClick(Form1->TreeView1, Qt::Key_Left); // collapses it
        QVERIFY(!lectures->isExpanded());
        waitForTheView();
        QCOMPARE(m_navigations->size(), before);
        QCOMPARE(currentIndex(), QStringLiteral("19"));
    }

    void groupsAndEntriesOfEqualCaption_openTheirOwnPages_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("page");
        QTest::newRow("group 2") << 2 << QStringLiteral("3");
        QTest::newRow("group 58") << 58 << QStringLiteral("59");
        QTest::newRow("group 120") << 120 << QStringLiteral("121");
        QTest::newRow("group 163") << 163 << QStringLiteral("173");
        QTest::newRow("last of the first run") << 125 << QStringLiteral("126");
        QTest::newRow("first of the second run") << 126 << QStringLiteral("136");
        QTest::newRow("equal caption 136") << 136 << QStringLiteral("146");
        QTest::newRow("equal caption 142") << 142 << QStringLiteral("152");
        QTest::newRow("last entry") << 167 << QStringLiteral("177");
    }

    void groupsAndEntriesOfEqualCaption_openTheirOwnPages()
    {
        QFETCH(int, entry);
        QFETCH(QString, page);
        readingShown();
        if (currentIndex() == QString::number(entry))
            goToEntry(0);
        const qsizetype before = m_navigations->size();
        Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(entry));
        waitForPage(page);
        QCOMPARE(m_navigations->size(), before + 1);
        QCOMPARE(normalised(Form1->WebBrowser1->title()), normalised(TableOfContents::caption(entry)));
        QCOMPARE(normalised(evaluate(Form1->WebBrowser1, QStringLiteral("document.querySelector('h1').textContent")).toString()),
                 normalised(TableOfContents::caption(entry)));
    }

    void linkInsideAPage_leavesTheCurrentEntry_andClickingItLoadsNothing()
    {
        readingShown();
        goToEntry(2);
        evaluate(Form1->WebBrowser1, QStringLiteral("document.querySelector('ol.contents a').click(); true"));
        waitForPage(QStringLiteral("4"));
        QCOMPARE(currentIndex(), QStringLiteral("2"));
        const qsizetype before = m_navigations->size();
        Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(2));
        waitForTheView();
        QCOMPARE(m_navigations->size(), before);
        QCOMPARE(pageName(Form1->WebBrowser1), QStringLiteral("4"));
    }

    void missingPages_showTheProgramsOwnErrorPage_withoutMessageBox()
    {
        // Away from the first entry, so that choosing it loads its page from the folder below.
        readingShown();
        goToEntry(2);
        // A content folder with only some of its pages, found through the current directory.
        QTemporaryDir content;
        QVERIFY(QDir(content.path()).mkdir(QStringLiteral("htdoc")));
        for (const char *page : {"1", "3"})
            QVERIFY(QFile::copy(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/") + QLatin1String(page),
                                content.filePath(QStringLiteral("htdoc/")) + QLatin1String(page)));
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(content.path()));
        const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });

        Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(0));
        waitForPage(QStringLiteral("1"));
        QSignalSpy finished(Form1->WebBrowser1, &QWebEngineView::loadFinished);
        Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(1));
        QVERIFY(finished.wait(15000));
        QVERIFY(!QApplication::activeModalWidget());
        // The program's own page, in Russian, naming the page that is missing.
        QCOMPARE(Form1->WebBrowser1->title(), QStringLiteral("Страница не может быть показана"));
        QCOMPARE(TestSupport::evaluate(Form1->WebBrowser1, QStringLiteral("document.body.innerText")).toString().simplified(),
                 QStringLiteral("Страница не может быть показана Страницы «2» нет в папке пособия."));

        Form1->TreeView1->setCurrentItem(Form1->TreeView1->itemAtIndex(2));
        waitForPage(QStringLiteral("3"));
        QCOMPARE(normalised(Form1->WebBrowser1->title()), normalised(TableOfContents::caption(2)));
    }

    void arrowKeysHeldDown_endOnThePageOfTheCurrentEntry_data()
    {
        QTest::addColumn<int>("presses");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("8 at once") << 8 << 0;
        QTest::newRow("8, 30 ms apart") << 8 << 30;
        QTest::newRow("5, 120 ms apart") << 5 << 120;
        QTest::newRow("12, 60 ms apart") << 12 << 60;
    }

    void arrowKeysHeldDown_endOnThePageOfTheCurrentEntry()
    {
        QFETCH(int, presses);
        QFETCH(int, pauseMs);
        readingShown();
        TestSupport::activate(Form1);
        Form1->TreeView1->collapseAll();
        goToEntry(2);
        Form1->TreeView1->expandItem(Form1->TreeView1->itemAtIndex(2));
        Form1->TreeView1->setFocus();
        QSignalSpy finished(Form1->WebBrowser1, &QWebEngineView::loadFinished);
        const qsizetype before = m_navigations->size();
        for (int i = 0; i < presses; ++i) {
            pressInTree(Qt::Key_Down);
            if (pauseMs)
                QTest::qWait(pauseMs);
        }
        const int entry = currentIndex().toInt();
        QCOMPARE(entry, 2 + presses);
        const QString page = pageOf(entry);
        waitForPage(page);
        // Every load the presses started has ended: none can replace the page after.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), m_navigations->size() - before, 15000);
        QCOMPARE(pageName(Form1->WebBrowser1), page);
        QCOMPARE(normalised(evaluate(Form1->WebBrowser1, QStringLiteral("document.querySelector('h1').textContent")).toString()),
                 normalised(TableOfContents::caption(entry)));
    }

    void cleanupTestCase()
    {
        if (Form1)
            WindowSet::destroy();
    }
};

VELORIS_GUI_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
