/*
 * Checks the fixed table of contents, the mapping from entry index to page number, and the tree
 * widget that displays the table. The table is a flat pre-order list in which only each entry's
 * level tells the hierarchy, so the tests rebuild parents and children from the levels and compare
 * them with literal lists. The same index then ties everything together: it selects a caption,
 * yields a page number and must match the item's position in the widget. Expected values are
 * written out here, so a change to the table's content or order has to be repeated in them.
 */
#include "content/tableofcontents.h"
#include "content/toctree.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

using namespace Veloris;

namespace {

// Children of an entry, read from the levels of the pre-order list.
QList<int> childrenOf(int parent)
{
    // Descendants follow their parent directly, so the scan ends at the first entry that is not
    // deeper. For parent 19 (level 0) it takes 20 and 21, passes over 22 to 31 at level 2, takes
    // 32, passes over 33 to 57 and stops at 58. A leaf gives an empty list.
    QList<int> children;
    const int level = TableOfContents::level(parent);
    // The bound is tested first, so level() is not asked for an index past the end when the last
    // group reaches the end of the table.
    for (int i = parent + 1; i < TableOfContents::EntryCount && TableOfContents::level(i) > level; ++i) {
        if (TableOfContents::level(i) == level + 1)
            children.append(i);
    }
    return children;
}

// Both ends are included: range(110, 113) gives four entries. The list is empty if last is less
// than first.
QList<int> range(int first, int last)
{
    QList<int> list;
    for (int i = first; i <= last; ++i)
        list.append(i);
    return list;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the rows for the slot of
// the same name without that ending, which then runs once per row.
class TestTableOfContents : public QObject
{
    Q_OBJECT

private slots:
    void tree_hasItsNineRootsAndLevelCounts()
    {
        QCOMPARE(int(TableOfContents::entries().size()), 168);
        QList<int> roots;
        int perLevel[3] = {0, 0, 0};
        for (int i = 0; i < TableOfContents::EntryCount; ++i) {
            const int level = TableOfContents::level(i);
            // A failed QVERIFY returns from the test, so the level is known to be a valid index
            // into perLevel before it is used below.
            QVERIFY(level >= 0 && level <= 2);
            // An entry may go at most one level deeper than the one before it. A jump from 0 to 2
            // would leave an entry that childrenOf() reports for no parent.
            if (i > 0)
                QVERIFY(level <= TableOfContents::level(i - 1) + 1);
            ++perLevel[level];
            if (level == 0)
                roots.append(i);
        }
        QCOMPARE(roots, (QList<int>{0, 1, 2, 19, 58, 120, 162, 163, 167}));
        // The three counts add up to the whole table: 9 + 73 + 86 = 168.
        QCOMPARE(perLevel[0], 9);
        QCOMPARE(perLevel[1], 73);
        QCOMPARE(perLevel[2], 86);
    }

    void groups_holdTheirChildrenInOrder_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QList<int>>("children");
        QTest::newRow("2") << 2 << range(3, 18);
        QTest::newRow("19") << 19 << QList<int>{20, 21, 32};
        QTest::newRow("21") << 21 << range(22, 31);
        QTest::newRow("32") << 32 << range(33, 57);
        QTest::newRow("58") << 58 << QList<int>{59, 85, 99, 109, 114, 115, 116, 117, 118, 119};
        QTest::newRow("59") << 59 << range(60, 84);
        QTest::newRow("85") << 85 << range(86, 98);
        QTest::newRow("99") << 99 << range(100, 108);
        QTest::newRow("109") << 109 << range(110, 113);
        QTest::newRow("120") << 120 << range(121, 161);
        QTest::newRow("163") << 163 << QList<int>{164, 165, 166};
    }

    void groups_holdTheirChildrenInOrder()
    {
        QFETCH(int, entry);
        QFETCH(QList<int>, children);
        QCOMPARE(childrenOf(entry), children);
    }

    void onlyTheListedEntriesAreGroups()
    {
        // Checked in both directions: a listed entry without children fails, and so does an
        // unlisted entry that has some.
        const QList<int> groups{2, 19, 21, 32, 58, 59, 85, 99, 109, 120, 163};
        for (int i = 0; i < TableOfContents::EntryCount; ++i)
            QCOMPARE(!childrenOf(i).isEmpty(), groups.contains(i));
    }

    void unusualCaptions_areKeptCharacterForCharacter_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("caption");
        QTest::newRow("quotes in the title") << 0 << QStringLiteral("Электронное пособие \"Велорис\"");
        QTest::newRow("doubled space 14") << 14 << QStringLiteral("Тема 12  Международное воздушное право");
        QTest::newRow("no space before quote 21") << 21 << QStringLiteral("Велорис конспект лекции\"Курс лекций\" Зелмарова Л.Д.");
        QTest::newRow("doubled space 25") << 25 << QStringLiteral("Лекция 3 Субъекты международного  права");
        QTest::newRow("doubled spaces 28") << 28 << QStringLiteral("Лекция 6 Международно - правовая  ответственность");
        QTest::newRow("trailing space 30") << 30 << QStringLiteral("Глоссарий ");
        QTest::newRow("doubled space 44") << 44 << QStringLiteral("Лекция 12: Ответственность в МП  Ответственность в МП");
        QTest::newRow("doubled space 52") << 52
                                          << QStringLiteral(
                                                 "Лекция 20. Международное морское право  . Особенности международного морского права");
        QTest::newRow("leading quote 59") << 59 << QStringLiteral("\"МЕЖДУНАРОДНОЕ ПРАВО\" учебное пособие Ружевский С.Т.");
        QTest::newRow("section sign 100") << 100 << QStringLiteral("§ 1. Понятие международного права");
        QTest::newRow("guillemets 119") << 119 << QStringLiteral("Анализ проектов Законов «О противодействии экстремистской деятельности»");
        QTest::newRow("dash 138")
            << 138
            << QStringLiteral(
                   "Руководящие принципы, касающиеся правосудия в вопросах, связанных с участием детей — жертв и свидетелей преступлений");
        QTest::newRow("numero 164") << 164 << QStringLiteral("Рубежный контроль №1 - коллоквиум");
        QTest::newRow("last") << 167 << QStringLiteral("Тесты по Велорис");
    }

    void unusualCaptions_areKeptCharacterForCharacter()
    {
        QFETCH(int, entry);
        QFETCH(QString, caption);
        // The comparison is exact, so trimming or collapsing spaces in the table would fail the
        // rows with doubled or trailing ones.
        QCOMPARE(TableOfContents::caption(entry), caption);
    }

    void longestCaption_has233Characters()
    {
        qsizetype longest = 0;
        for (int i = 0; i < TableOfContents::EntryCount; ++i)
            longest = std::max(longest, TableOfContents::caption(i).size());
        QCOMPARE(longest, qsizetype(233));
        // Pins the maximum to a particular entry; the loop alone would accept any caption of that
        // length.
        QCOMPARE(TableOfContents::caption(150).size(), qsizetype(233));
    }

    void pageNumberForIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("page"); // 0: no page
        QTest::newRow("below the first") << -1 << 0;
        QTest::newRow("title entry") << 0 << 1;
        QTest::newRow("group 2") << 2 << 3;
        QTest::newRow("group 19") << 19 << 20;
        QTest::newRow("group 58") << 58 << 59;
        QTest::newRow("group 120") << 120 << 121;
        QTest::newRow("group 163") << 163 << 173;
        // The offset changes here: up to 125 the page is index + 1, from 126 on it is index + 10.
        // So 125 gives 126 and 126 gives 136, which skips pages 127 to 135.
        QTest::newRow("last of the first run") << 125 << 126;
        QTest::newRow("first of the second run") << 126 << 136;
        QTest::newRow("equal captions 18") << 18 << 19;
        QTest::newRow("equal captions 31") << 31 << 32;
        QTest::newRow("equal captions 136") << 136 << 146;
        QTest::newRow("equal captions 142") << 142 << 152;
        QTest::newRow("last entry") << 167 << 177;
        QTest::newRow("past the last") << 168 << 0;
    }

    void pageNumberForIndex()
    {
        QFETCH(int, index);
        QFETCH(int, page);
        // An index outside the table has no page and compares as 0, so one int column covers both
        // cases.
        QCOMPARE(PageNumberForIndex(index).value_or(0), page);
    }

    void noEntryOpensTheNumbersOfOtherContent()
    {
        QSet<int> pages;
        for (int i = 0; i < TableOfContents::EntryCount; ++i) {
            const int page = PageNumberForIndex(i).value();
            QVERIFY2(page < 127 || page > 135, qPrintable(QString::number(i)));
            pages.insert(page);
        }
        // The set drops duplicates, so reaching 168 means that no two entries share a page.
        QCOMPARE(pages.size(), 168);
    }

    void treeControl_showsTheTableCollapsed_withItsSettings()
    {
        TocTree tree;
        QCOMPARE(tree.topLevelItemCount(), 9);
        QCOMPARE(tree.indentation(), 19);
        QCOMPARE(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(tree.rootIsDecorated());
        QVERIFY(!tree.isSortingEnabled());
        QCOMPARE(tree.dragDropMode(), QAbstractItemView::NoDragDrop);
        QCOMPARE(tree.selectionMode(), QAbstractItemView::SingleSelection);
        int count = 0;
        // The iterator walks in pre-order and also visits children of collapsed items, so count
        // runs in step with the table index.
        for (QTreeWidgetItemIterator it(&tree); *it; ++it, ++count) {
            QCOMPARE(tree.absoluteIndex(*it), count);
            QCOMPARE((*it)->text(0), TableOfContents::caption(count));
            QVERIFY(!(*it)->isExpanded());
            QVERIFY(!((*it)->flags() & Qt::ItemIsEditable));
        }
        QCOMPARE(count, 168);
        QCOMPARE(tree.absoluteIndex(nullptr), -1);
        QCOMPARE(tree.itemAtIndex(19)->text(0), QStringLiteral("Лекции"));
        QCOMPARE(tree.itemAtIndex(22)->parent(), tree.itemAtIndex(21));
    }

    void captionCutOffByTheTreesWidth_isShownWholeInAToolTip()
    {
        TocTree tree;
        // The width decides the outcome: the caption of entry 1 must be cut off while that of
        // entry 19 still fits.
        tree.resize(353, 657);
        tree.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tree));
        const auto askForTip = [&tree](int entry) {
            // visualItemRect() is in viewport coordinates, hence the event goes to the viewport.
            // Both entries used are top-level, so they have a visible rectangle while the tree is
            // collapsed.
            const QPoint at = tree.visualItemRect(tree.itemAtIndex(entry)).center();
            QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
            QApplication::sendEvent(tree.viewport(), &help);
        };
        askForTip(1); // "Методические рекомендации по изучению дисциплины" does not fit
        // Polled, because a tooltip need not appear or vanish at once. It must be showing before
        // entry 19 is tried, otherwise the later check for hiding would prove nothing.
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), TableOfContents::caption(1));
        askForTip(19); // "Лекции" fits
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

// Supplies main() with the application object that the widget tests need. The moc output is
// included after it because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestTableOfContents)
#include "tst_tableofcontents.moc"
