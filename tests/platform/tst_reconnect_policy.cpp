#include "reconnect_policy.h"

#include <QTest>

// When a dropped stream is tried again, step by step: "open" (the user opens it), "drop N" (it
// loaded, played N ms and dropped), "fail" (a try did not get it open). Each step after an open
// expects the pause before the next try, or -1 where it is given up.
class TestReconnectPolicy : public QObject {
    Q_OBJECT

private slots:
    void tries_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("pauses");
        QTest::newRow("cut at the same place every time")
            << QStringList{"open", "drop 500", "drop 500", "drop 500", "drop 500"}
            << QList<int>{0, 1000, 2000, 4000, -1};
        QTest::newRow("tries that do not get it open")
            << QStringList{"open", "drop 500", "fail", "fail", "fail"}
            << QList<int>{0, 1000, 2000, 4000, -1};
        QTest::newRow("recovered between drops")
            << QStringList{"open", "drop 500", "drop 500", "drop 20000", "fail", "fail"}
            << QList<int>{0, 1000, 2000, 1000, 2000, 4000};
        QTest::newRow("opened again by the user after giving up")
            << QStringList{"open", "fail", "fail", "fail", "fail", "open", "drop 500"}
            << QList<int>{0, 1000, 2000, 4000, -1, 0, 1000};
    }
    void tries() {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, pauses);
        ReconnectPolicy policy;
        qint64 now = 1'000'000;
        QList<int> got;
        for (const QString& step : steps) {
            if (step == u"open") {
                policy.opened();
                got.append(0);
                continue;
            }
            std::optional<int> pause;
            if (step == u"fail") {
                pause = policy.nextTry(false, now);
            } else {
                policy.loaded(now);
                now += step.section(u' ', 1).toLongLong();
                pause = policy.nextTry(true, now);
            }
            got.append(pause.value_or(-1));
            now += pause.value_or(0);
        }
        QCOMPARE(got, pauses);
    }

    void stallsAfterEightSecondsStill() {
        QVERIFY(!ReconnectPolicy::stalled(18'000, 10'000));
        QVERIFY(ReconnectPolicy::stalled(18'001, 10'000));
    }
};

QTEST_GUILESS_MAIN(TestReconnectPolicy)
#include "tst_reconnect_policy.moc"
