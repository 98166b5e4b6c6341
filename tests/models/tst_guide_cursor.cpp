/*
 * Checks two functions over one row of programmes: which programme holds a given second, and where
 * a cursor lands after one step. Both take times as seconds from a common origin and treat a
 * programme as running from its start up to, but not including, its stop. Each data table feeds
 * the test of the same name, one case at a time.
 */
#include "guide_cursor.h"

#include <QTest>

#include <vector>

namespace {
struct Span {
    qint64 start;
    qint64 stop;
};
// A row of the grid: 20:00–20:30, 20:30–21:45, a gap, 22:00–23:00 (as seconds past 20:00).
const std::vector<Span> row{{0, 1800}, {1800, 6300}, {7200, 10800}};
constexpr qint64 first = -86400, last = 86400;
} // namespace

// The guide grid's cursor: Left and Right walk the programmes of the row by their starts, and
// step half an hour over gaps and past either end, within the grid's days.
class TestGuideCursor : public QObject {
    Q_OBJECT
private slots:
    void programmeAt_data() {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<int>("programme");
        QTest::newRow("its start") << qint64(0) << 0;
        QTest::newRow("inside") << qint64(1799) << 0;
        QTest::newRow("its end is the next one's") << qint64(1800) << 1;
        QTest::newRow("a gap") << qint64(6300) << -1;
        QTest::newRow("before the row") << qint64(-1) << -1;
        QTest::newRow("after the row") << qint64(10800) << -1;
    }
    void programmeAt() {
        QFETCH(qint64, at);
        QTEST(::programmeAt(row, at), "programme");
    }

    void moves_data() {
        QTest::addColumn<qint64>("at");
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("to");
        QTest::newRow("right: the next start") << qint64(600) << 1 << qint64(1800);
        // 2400 lies in the programme begun at 1800; that start is skipped and the cursor goes to
        // 0.
        QTest::newRow("left from inside: the previous start, not its own")
            << qint64(2400) << -1 << qint64(0);
        QTest::newRow("right across a gap: the next start") << qint64(1800) << 1 << qint64(7200);
        // The next start, 7200, is only ten minutes off, yet a step from a gap adds 1800 to 6600
        // and lands at 8400, inside the last programme.
        QTest::newRow("in a gap: half an hour") << qint64(6600) << 1 << qint64(8400);
        QTest::newRow("left of the first: half an hour back") << qint64(0) << -1 << qint64(-1800);
        QTest::newRow("right of the last: half an hour on") << qint64(7200) << 1 << qint64(9000);
        // The full step would give -86340 - 1800 = -88140, so the result is held at first, -86400.
        QTest::newRow("kept within the grid's start") << first + 60 << -1 << first;
        QTest::newRow("kept within the grid's end") << last - 60 << 1 << last;
    }
    void moves() {
        QFETCH(qint64, at);
        QFETCH(int, step);
        QTEST(cursorMoved(row, at, step, first, last), "to");
    }

    void anEmptyRowStepsByHalfHours() {
        const std::vector<Span> none;
        QCOMPARE(::programmeAt(none, 0), -1);
        QCOMPARE(cursorMoved(none, 100, 1, first, last), qint64(1900));
        QCOMPARE(cursorMoved(none, 100, -1, first, last), qint64(-1700));
    }
};

QTEST_APPLESS_MAIN(TestGuideCursor)
#include "tst_guide_cursor.moc"
