#include "await.h"
#include "failures.h"
#include "secret_store.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace std::chrono_literals;

// Runs in a private session bus (see CMakeLists.txt) whose password store takes every call and
// never answers: a locked keyring. Every operation fails within its time limit, never hangs.
class TestSecretStoreSilent : public QObject {
    Q_OBJECT
    QProcess service;

private slots:
    void initTestCase() {
        service.start(QStringLiteral(ZELVO_SILENT_SECRET_SERVICE), {});
        QVERIFY(service.waitForReadyRead(10000));
        QCOMPARE(service.readLine().trimmed(), QByteArray("ready"));
    }
    void cleanupTestCase() {
        service.kill();
        service.waitForFinished();
    }

    void aStoreThatNeverAnswersFailsInTime() {
        SecretStore secrets(1500ms);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto write = failureOf<StorageFailure>(secrets.write("zelvo.password", "pw-91x"));
        QVERIFY(write);
        QCOMPARE(write->text(), QStringLiteral("The system's password store did not answer."));
        QVERIFY(failureOf<StorageFailure>(secrets.read("zelvo.password")));
        QVERIFY(failureOf<StorageFailure>(secrets.remove("zelvo.password")));
        QVERIFY(elapsed.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestSecretStoreSilent)
#include "tst_secret_store_silent.moc"
