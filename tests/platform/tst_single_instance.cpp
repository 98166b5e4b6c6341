#include "single_instance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Two starts in one user's session: the second calls the first and yields.
class TestSingleInstance : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;

private slots:
    void initTestCase() {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8()); // a folder of this test's own
    }

    void aSecondStartCallsTheFirst() {
        SingleInstance first(QStringLiteral("pair"));
        QVERIFY(first.claim());
        QSignalSpy called(&first, &SingleInstance::activationRequested);
        SingleInstance second(QStringLiteral("pair"));
        QVERIFY(!second.claim());
        QVERIFY(called.wait(5000));
        // and again for a third start: the first keeps listening
        SingleInstance third(QStringLiteral("pair"));
        QVERIFY(!third.claim());
        QTRY_COMPARE(called.size(), 2);
    }

    // Once the first has ended, the next start is the first again.
    void theNextStartAfterTheFirstEndedRuns() {
        {
            SingleInstance first(QStringLiteral("ended"));
            QVERIFY(first.claim());
        }
        SingleInstance next(QStringLiteral("ended"));
        QVERIFY(next.claim());
    }

    // A lock that cannot be made (here: its folder is missing) is no reason not to start.
    void aLockThatCannotBeMadeLetsTheProgramRun() {
        SingleInstance first(QStringLiteral("missing/folder"));
        QVERIFY(first.claim());
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
