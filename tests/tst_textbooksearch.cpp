// Search across the textbook on the real window set, under the window manager, driven by keys
// through the X server: Ctrl+Shift+F, a query, the list of pages, a result chosen with Enter (the
// tree's current entry and the page shown, the matched words marked), Escape back to where the
// keyboard was; the windows' own layout, menus and keys as they were.

#include "app/Unit1.h"
#include "app/windowset.h"
#include "content/tableofcontents.h"
#include "content/toctree.h"
#include "search/indexbuilder.h"
#include "search/searchpanel.h"
#include "search/textbooksearch.h"
#include "testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>

using namespace Veloris;

using TestSupport::evaluate;
using TestSupport::pageName;
using TestSupport::pressKey;

namespace {

TextbookSearch *search()
{
    return Form1->findChild<TextbookSearch *>();
}

SearchPanel *panel()
{
    return Form1->findChild<SearchPanel *>();
}

int currentEntry()
{
    return Form1->TreeView1->absoluteIndex(Form1->TreeView1->currentItem());
}

QString pageOf(int entry)
{
    return QString::number(PageNumberForIndex(entry).value());
}

// What the student sees of the main window's own controls and menus.
QString layoutOf()
{
    QStringList parts;
    for (QWidget *control : {static_cast<QWidget *>(Form1->TreeView1), static_cast<QWidget *>(Form1->WebBrowser1)}) {
        const QRect r = control->geometry();
        parts << QStringLiteral("%1 %2,%3 %4x%5").arg(control->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    parts << QStringLiteral("window %1x%2").arg(Form1->width()).arg(Form1->height());
    QList<QAction *> items = Form1->MainMenu1->actions();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QAction *item = items[i];
        parts << QStringLiteral("%1 %2 %3 %4").arg(item->objectName(), item->text(), item->shortcut().toString()).arg(item->isEnabled());
        if (item->menu())
            items += item->menu()->actions();
    }
    parts << QStringLiteral("shortcuts %1").arg(Form1->findChildren<QShortcut *>().size());
    return parts.join(QLatin1Char('\n'));
}

bool keyboardIn(QWidget *control)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

} // namespace

class TestTextbookSearch : public QObject
{
    Q_OBJECT

private:
    void windowSetOnCurrentFolder()
    {
        if (Form1)
            WindowSet::destroy();
        WindowSet::create();
        TestSupport::activate(Form1);
        QTRY_COMPARE_WITH_TIMEOUT(pageName(Form1->WebBrowser1), QStringLiteral("1"), 15000);
    }

    void enter()
    {
        QVERIFY(TestSupport::click(Form1->Button1));
        QTRY_VERIFY(Form1->Button1->isHidden());
        QVERIFY(TestSupport::waitForFocus(Form1));
    }

    // Types a query into the open search's field and presses Enter.
    void query(const QString &text)
    {
        QTRY_VERIFY(panel() && panel()->field()->hasFocus());
        QVERIFY(TestSupport::typeText(text));
        QTRY_COMPARE(panel()->field()->text(), text);
        QVERIFY(pressKey(QStringLiteral("Return")));
        QVERIFY(TestSupport::waitForInputHandled());
    }

private slots:
    void initTestCase()
    {
        // Russian letters on the keyboard beside the Latin ones, as a student's desktop has them,
        // so that xdotool types them without remapping keys under the program's feet.
        QCOMPARE(QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us,ru")}), 0);
        windowSetOnCurrentFolder();
    }

    void cleanupTestCase() { QProcess::execute(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), QStringLiteral("us")}); }

    void ctrlShiftF_onTheSplashScreen_opensNothing()
    {
        QVERIFY(!Form1->Button1->isHidden());
        QVERIFY(pressKey(QStringLiteral("ctrl+shift+f")));
        // Shows that nothing opens: every key sent has been handled by now.
        QVERIFY(TestSupport::waitForInputHandled());
        QVERIFY(!panel());
        QCOMPARE(currentEntry(), 0);
    }

    void query_listsPages_andEnterOpensTheEntry_withTheWordsMarked()
    {
        // The splash screen has no use for the index, which is not held while it shows: the build
        // starts once "Войти" has shown the pages.
        QTRY_VERIFY_WITH_TIMEOUT(evaluate(Form1->WebBrowser1, QStringLiteral("document.readyState === 'complete'")).toBool()
                                     && !Form1->WebBrowser1->page()->isLoading(),
                                 15000);
        QVERIFY(!search()->builder()->started());
        enter();
        QVERIFY(search()->builder()->started());
        QTRY_VERIFY_WITH_TIMEOUT(search()->builder()->finished(), 60000);
        QVERIFY(search()->builder()->index());
        Form1->TreeView1->setFocus();
        const QString before = layoutOf();

        QVERIFY(pressKey(QStringLiteral("ctrl+shift+f")));
        QTRY_VERIFY(panel() && panel()->isVisible() && panel()->field()->hasFocus());
        QCOMPARE(panel()->field()->accessibleName(), QStringLiteral("Поиск по пособию"));
        QCOMPARE(panel()->results()->accessibleName(), QStringLiteral("Найденные страницы"));
        QCOMPARE(layoutOf(), before);

        // A form that no page of the sample has: every page found has some form of the word.
        query(QStringLiteral("договорами"));
        QListWidget *list = panel()->results();
        QTRY_VERIFY(list->count() > 3);
        QVERIFY(!panel()->message()->isVisible());
        // Each page found under its entry's caption; the passages of those in view, with the word
        // marked, and of the others as they scroll into view.
        const auto passageShown = [list](int row) {
            QListWidgetItem *item = list->item(row);
            const int entry = item->data(SearchPanel::EntryRole).toInt();
            const QString passage = item->data(SearchPanel::PassageRole).toString();
            return item->text() == TableOfContents::caption(entry) && passage.contains(QStringLiteral("<b>договор"), Qt::CaseInsensitive)
                && item->data(Qt::AccessibleTextRole).toString().startsWith(TableOfContents::caption(entry) + QStringLiteral(". "));
        };
        for (int row = 0; row < 3; ++row)
            QVERIFY2(passageShown(row), qPrintable(list->item(row)->data(SearchPanel::PassageRole).toString()));
        const int last = list->count() - 1;
        QVERIFY(list->item(last)->data(SearchPanel::PassageRole).toString().isEmpty());
        list->scrollToBottom();
        QTRY_VERIFY(passageShown(last));
        list->scrollToTop();

        // Down into the list, Down to the second page found, Enter.
        const int chosen = list->item(1)->data(SearchPanel::EntryRole).toInt();
        QVERIFY(chosen != currentEntry());
        QSignalSpy marked(search(), &TextbookSearch::pageMarked);
        QVERIFY(pressKey(QStringLiteral("Down")));
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(pressKey(QStringLiteral("Down")));
        QTRY_COMPARE(list->currentRow(), 1);
        QVERIFY(pressKey(QStringLiteral("Return")));
        QTRY_COMPARE(currentEntry(), chosen);
        QTRY_COMPARE_WITH_TIMEOUT(pageName(Form1->WebBrowser1), pageOf(chosen), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!marked.isEmpty(), 15000);
        QCOMPARE(marked.last().at(0).toInt(), chosen);
        QVERIFY(marked.last().at(1).toInt() > 0);
        // The page itself shows the marks, each on a form of the word, the first one in view.
        QCOMPARE(evaluate(Form1->WebBrowser1, QStringLiteral("document.querySelectorAll('mark.veloris-found').length")).toInt(),
                 marked.last().at(1).toInt());
        QVERIFY(evaluate(Form1->WebBrowser1, QStringLiteral("Array.from(document.querySelectorAll('mark.veloris-found'))"
                                                            ".every(m => /^договор[а-я]*$/i.test(m.textContent))"))
                    .toBool());
        QTRY_VERIFY(
            evaluate(Form1->WebBrowser1, QStringLiteral("(() => { const r = document.querySelector('mark.veloris-found')"
                                                        ".getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight; })()"))
                .toBool());
        QCOMPARE(layoutOf(), before);

        QVERIFY(pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY(!panel());
        QTRY_VERIFY(keyboardIn(Form1->TreeView1));
        QCOMPARE(currentEntry(), chosen);
        QCOMPARE(layoutOf(), before);
    }

    void phrase_isMarkedOnlyWhereItsWordsStandTogether_data()
    {
        QTest::addColumn<QString>("phrase");
        // Each mark's text: the phrase in some form, in one piece.
        QTest::addColumn<QString>("mark");
        // Words of the phrase that the page also holds apart from it, and that stay unmarked there.
        QTest::addColumn<QString>("alone");
        QTest::newRow("as written") << QStringLiteral("\"международного права\"")
                                    << QStringLiteral("^международн[а-яё]*[^а-яё]+прав[а-яё]*$")
                                    << QStringLiteral("(?<![а-яё])прав[а-яё]*");
        QTest::newRow("other forms") << QStringLiteral("\"международное право\"")
                                     << QStringLiteral("^международн[а-яё]*[^а-яё]+прав[а-яё]*$")
                                     << QStringLiteral("(?<![а-яё])прав[а-яё]*");
    }

    void phrase_isMarkedOnlyWhereItsWordsStandTogether()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, mark);
        QFETCH(QString, alone);
        Form1->TreeView1->setFocus();
        QVERIFY(pressKey(QStringLiteral("ctrl+shift+f")));
        // A row that fails leaves the next test the window as it found it.
        const auto closed = qScopeGuard([] {
            if (panel())
                search()->close();
        });
        query(phrase);
        QListWidget *list = panel()->results();
        QTRY_VERIFY(list->count() > 0);
        const int chosen = list->item(0)->data(SearchPanel::EntryRole).toInt();
        QSignalSpy marked(search(), &TextbookSearch::pageMarked);
        QVERIFY(pressKey(QStringLiteral("Down")));
        QTRY_VERIFY(list->hasFocus());
        QVERIFY(pressKey(QStringLiteral("Return")));
        QTRY_COMPARE(currentEntry(), chosen);
        QTRY_VERIFY_WITH_TIMEOUT(!marked.isEmpty() && marked.last().at(0).toInt() == chosen, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(pageName(Form1->WebBrowser1), pageOf(chosen), 15000);
        const int marks = marked.last().at(1).toInt();
        QVERIFY(marks > 0);
        const QString marksText = QStringLiteral("Array.from(document.querySelectorAll('mark.veloris-found')).map(m => m.textContent)");
        QCOMPARE(evaluate(Form1->WebBrowser1, marksText + QStringLiteral(".length")).toInt(), marks);
        QVERIFY2(evaluate(Form1->WebBrowser1, marksText + QStringLiteral(".every(t => /%1/iu.test(t))").arg(mark)).toBool(),
                 qPrintable(evaluate(Form1->WebBrowser1, marksText + QStringLiteral(".join(' | ')")).toString()));
        // The page holds the phrase's word apart as well: more of it in the text than in the marks.
        const QString count = QStringLiteral("(text => (text.match(/%1/giu) || []).length)").arg(alone);
        const int inPage = evaluate(Form1->WebBrowser1, count + QStringLiteral("(document.body.innerText)")).toInt();
        const int inMarks = evaluate(Form1->WebBrowser1, count + QStringLiteral("(%1.join(' '))").arg(marksText)).toInt();
        QVERIFY2(inPage > inMarks, qPrintable(QStringLiteral("%1 in the page, %2 marked").arg(inPage).arg(inMarks)));
        QVERIFY(pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY(!panel());
    }

    void nothingFound_saysSo_andEscapeGivesTheKeyboardBackToThePage()
    {
        QVERIFY(TestSupport::click(Form1->WebBrowser1, {200, 600}));
        QTRY_VERIFY(keyboardIn(Form1->WebBrowser1));
        QVERIFY(pressKey(QStringLiteral("ctrl+shift+f")));
        QTRY_VERIFY(panel() && panel()->field()->hasFocus());
        query(QStringLiteral("qqqzzzxxx"));
        QTRY_COMPARE(panel()->message()->text(), QStringLiteral("Ничего не найдено"));
        QVERIFY(panel()->message()->isVisible());
        QCOMPARE(panel()->results()->count(), 0);
        QVERIFY(pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY(!panel());
        QTRY_VERIFY(keyboardIn(Form1->WebBrowser1));
    }

    void withTheTreeHidden_theSearchOpens_andLeavesTheLayout()
    {
        QVERIFY(TestSupport::clickMenuItem(Form1->MainMenu1, {Form1->N2->menuAction(), Form1->N4->menuAction(), Form1->N5}));
        QTRY_COMPARE(Form1->WebBrowser1->width(), 1075);
        QVERIFY(TestSupport::waitForFocus(Form1));
        const QString before = layoutOf();
        QVERIFY(pressKey(QStringLiteral("ctrl+shift+f")));
        query(QStringLiteral("\"jus cogens\""));
        QTRY_VERIFY(panel()->results()->count() > 0);
        QVERIFY(panel()->results()->item(0)->data(SearchPanel::PassageRole).toString().contains(QStringLiteral("<b>jus cogens</b>")));
        QCOMPARE(layoutOf(), before);
        QVERIFY(pressKey(QStringLiteral("Escape")));
        QTRY_VERIFY(!panel());
        QCOMPARE(layoutOf(), before);
    }

    // A page large enough that the index is still being built when the student asks.
    void askedBeforeTheIndexIsBuilt_saysItIsBeingBuilt_thenAnswers()
    {
        QTemporaryDir content;
        QVERIFY(QDir(content.path()).mkdir(QStringLiteral("htdoc")));
        const QString htdoc = content.filePath(QStringLiteral("htdoc/"));
        QVERIFY(
            TestSupport::writeFile(htdoc + QStringLiteral("1"), QByteArrayLiteral("<!DOCTYPE html><meta charset=\"utf-8\"><p>Титул</p>")));
        QVERIFY(TestSupport::writeFile(htdoc + QStringLiteral("2"),
                                       QStringLiteral("<!DOCTYPE html><meta charset=\"utf-8\"><p>Консульские ошибки</p>").toUtf8()));
        QByteArray large = QByteArrayLiteral("<!DOCTYPE html><meta charset=\"utf-8\"><p>");
        for (int i = 0; large.size() < 24 * 1024 * 1024; ++i)
            large += QStringLiteral("слово%1 и ещё одно предложение о праве, ").arg(i % 50000).toUtf8();
        QVERIFY(TestSupport::writeFile(htdoc + QStringLiteral("3"), large));
        QVERIFY(QFile::copy(QStringLiteral(VELORIS_SOURCE_DIR "/htdoc/129.mp3"), htdoc + QStringLiteral("129.mp3")));
        const QString sample = QDir::currentPath();
        QVERIFY(QDir::setCurrent(content.path()));
        const auto back = qScopeGuard([&] {
            QDir::setCurrent(sample);
            WindowSet::destroy();
        });
        windowSetOnCurrentFolder();
        enter();
        QVERIFY(pressKey(QStringLiteral("ctrl+shift+f")));
        query(QStringLiteral("ошибок"));
        QVERIFY(!search()->builder()->finished());
        QCOMPARE(panel()->message()->text(), QStringLiteral("Указатель пособия строится, поиск начнётся, как только он будет готов…"));
        QVERIFY(panel()->message()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(panel()->results()->count() == 1, 120000);
        QCOMPARE(panel()->results()->item(0)->data(SearchPanel::EntryRole).toInt(), 1);
        QVERIFY(!panel()->message()->isVisible());
    }
};

VELORIS_DESKTOP_TEST_MAIN(TestTextbookSearch)
#include "tst_textbooksearch.moc"
