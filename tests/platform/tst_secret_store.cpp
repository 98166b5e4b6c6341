#include "await.h"
#include "failures.h"
#include "secret_store.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

// Runs with the session bus pointed at nothing (see CMakeLists.txt): a machine without a
// keyring must get a clear failure, never a hang and never a plaintext fallback.
class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void missingVaultIsAStorageFailure() {
        SecretStore secrets(2s);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto read = failureOf<StorageFailure>(secrets.read("zelvo.password"));
        QVERIFY(read);
        QVERIFY(!read->text().isEmpty());
        QVERIFY(failureOf<StorageFailure>(secrets.write("zelvo.password", "secret-value")));
        const auto removed = failureOf<StorageFailure>(secrets.remove("zelvo.password"));
        QVERIFY(removed);
        QVERIFY(!removed->text().contains("secret-value"));
        QVERIFY(elapsed.elapsed() < 10000);
    }
};

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
