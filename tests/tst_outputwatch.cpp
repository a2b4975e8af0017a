// When the player takes its sound output for stalled: the melody's position, looked at once a
// second, has not moved for three looks, and for twice as many after each stall until it moves.

#include "music/outputwatch.h"

#include <QTest>

namespace {

// The looks, at the given positions, after which the watch said "stalled".
QList<int> stallsAmong(OutputWatch &watch, const QList<qint64> &positions)
{
    QList<int> stalls;
    for (int look = 0; look < positions.size(); ++look)
        if (watch.stalled(positions.at(look)))
            stalls << look;
    return stalls;
}

QList<qint64> still(int looks, qint64 at)
{
    return QList<qint64>(looks, at);
}

} // namespace

class TestOutputWatch : public QObject
{
    Q_OBJECT

private slots:
    void movingMelody_neverStalls()
    {
        OutputWatch watch;
        watch.begin();
        QList<qint64> positions;
        for (qint64 ms = 0; ms < 60000; ms += 1000)
            positions << ms;
        // Starting over at the end of the track is a move too.
        positions << 0 << 1000;
        QCOMPARE(stallsAmong(watch, positions), QList<int>());
    }

    // The start of a new output, which may not report a position for a second or two, is no stall.
    void stillForTwoSeconds_isNoStall_threeIsOne()
    {
        OutputWatch watch;
        watch.begin();
        QCOMPARE(stallsAmong(watch, {131, 131, 131, 1400, 2400}), QList<int>());
        watch.begin();
        QCOMPARE(stallsAmong(watch, still(4, 1620)), QList<int>{3});
    }

    void everyStall_waitsTwiceAsLong_untilTheMelodyMoves()
    {
        OutputWatch watch;
        watch.begin();
        // The first look after each stall is of the new output.
        QCOMPARE(stallsAmong(watch, still(4 + 7 + 13 + 25 + 49 + 49, 1620)), (QList<int>{3, 10, 23, 48, 97, 146}));
        // Once it moves, three still looks are a stall again.
        QCOMPARE(stallsAmong(watch, QList<qint64>{1700, 2700} + still(3, 2700)), QList<int>{4});
    }

    void playAskedFor_startsPatienceAnew()
    {
        OutputWatch watch;
        watch.begin();
        QCOMPARE(stallsAmong(watch, still(4, 500)), QList<int>{3});
        watch.begin();
        QCOMPARE(stallsAmong(watch, still(4, 500)), QList<int>{3});
    }
};

QTEST_APPLESS_MAIN(TestOutputWatch)
#include "tst_outputwatch.moc"
