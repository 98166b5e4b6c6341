/*
 * Feeds lengths in seconds to playTime and compares the text it returns, in which an hours field
 * appears from 3600 seconds on. Each row of shown_data is one run of shown.
 */
#include "play_time.h"

#include <QTest>

#include <cmath>

// Positions and lengths as the player shows them, including what an engine reports before it
// knows them.
class TestPlayTime : public QObject {
    Q_OBJECT

private slots:
    void shown_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shown");
        QTest::newRow("start") << 0.0 << "0:00";
        QTest::newRow("fractions round down") << 59.99 << "0:59";
        QTest::newRow("a minute") << 60.0 << "1:00";
        QTest::newRow("under an hour") << 3599.0 << "59:59";
        QTest::newRow("an hour") << 3600.0 << "1:00:00";
        QTest::newRow("past an hour") << 3723.5 << "1:02:03";
        // Hours run on past 24: 90000 / 3600 = 25, with no field for days.
        QTest::newRow("a day") << 90000.0 << "25:00:00";
        QTest::newRow("negative") << -5.0 << "0:00";
        // NaN compares false with every number, so a check for seconds < 0 alone would not catch
        // it.
        QTest::newRow("not a number") << std::nan("") << "0:00";
        QTest::newRow("endless") << HUGE_VAL << "0:00";
    }
    void shown() {
        QFETCH(double, seconds);
        QTEST(playTime(seconds), "shown");
    }
};

QTEST_APPLESS_MAIN(TestPlayTime)
#include "tst_play_time.moc"
