/*
 * Checks that a user name and password are remembered together or not at all, with the name in the
 * preference file and the password in the system's vault. Each step goes through a new
 * CredentialStore over the shared preferences and vault, so what it reads comes from those two
 * places and not from an earlier object. The vault outlives the temporary directory, so init() has
 * to empty both before each test.
 */
#include "await.h"
#include "credential_store.h"
#include "failures.h"
#include "preference_store.h"
#include "secret_store.h"

#include <QTemporaryDir>
#include <QTest>

// A vault that reads and removes but refuses every write, as a locked or failing one does.
class RefusingSecretStore : public SecretStore {
public:
    // The co_return after the throw is never reached, but it makes this a coroutine: the failure
    // is then kept in the task and appears when the task is awaited, as with a real write, not at
    // the call.
    QCoro::Task<> write(QString, QString) override {
        throw StorageFailure(QStringLiteral("The system's password store failed."));
        co_return;
    }
};

// Runs against the real Secret Service of the session (the test script starts an unlocked
// keyring in a private D-Bus session).
class TestCredentialStore : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;
    SecretStore secrets;

    QString file() const { return dir.filePath("prefs.ini"); }
    // Made anew for each call. The temporary lives to the end of the full expression, which covers
    // the await around it.
    CredentialStore store() { return CredentialStore(prefs.get(), &secrets); }
    QByteArray fileBytes() const {
        QFile f(file());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        try {
            // Serves as a probe: if the vault cannot be reached, the failure here keeps the tests
            // from running at all.
            await(secrets.remove("zelvo.password"));
        } catch (const std::exception& e) {
            QFAIL(qPrintable(QString("no usable Secret Service: ") + e.what()));
        }
    }
    void init() {
        QFile::remove(file());
        prefs = std::make_unique<PreferenceStore>(file());
        await(secrets.remove("zelvo.password"));
    }

    void savedCredentialsComeBackAndThePasswordStaysOutOfTheFile() {
        QVERIFY(!await(store().read()));
        await(store().save(ZelvoCredentials("user", "pa ss&wörd")));
        const auto read = await(store().read());
        QVERIFY(read);
        QCOMPARE(read->username(), QStringLiteral("user"));
        QCOMPARE(read->password(), QStringLiteral("pa ss&wörd"));
        QVERIFY(fileBytes().contains("user"));
        QVERIFY(!fileBytes().contains("pa ss"));
        // Not even the entry's key may be in the file, so an empty or encoded password there would
        // be noticed too.
        QVERIFY(!fileBytes().contains("password"));

        await(store().save(ZelvoCredentials("other", "")));
        const auto replaced = await(store().read());
        QVERIFY(replaced);
        QCOMPARE(replaced->username(), QStringLiteral("other"));
        QCOMPARE(replaced->password(), QStringLiteral("")); // an empty text counts as remembered
    }

    // Tries each half alone: first a name without a password, then, with the name removed, a
    // password without a name.
    void halfRememberedIsNothing() {
        await(prefs->setText("zelvo.username", "user"));
        QVERIFY(!await(store().read()));
        await(prefs->remove("zelvo.username"));
        await(secrets.write("zelvo.password", "pw"));
        QVERIFY(!await(store().read()));
    }

    void passwordInThePreferenceFileMovesToTheVaultOnce() {
        await(prefs->setText("zelvo.username", "user"));
        await(prefs->setText("zelvo.password", "legacy"));
        auto read = await(store().read());
        QVERIFY(read);
        QCOMPARE(read->password(), QStringLiteral("legacy"));
        // The move has to delete the file entry as well as fill the vault, or the plain text would
        // remain on disk.
        QVERIFY(!prefs->text("zelvo.password"));
        QVERIFY(!fileBytes().contains("legacy"));
        QCOMPARE(await(secrets.read("zelvo.password")), std::optional<QString>("legacy"));
        // With the file entry gone, this second read can be answered only from the vault.
        read = await(store().read());
        QVERIFY(read);
        QCOMPARE(read->password(), QStringLiteral("legacy"));
    }

    void vaultEntryWinsOverAnOldFileEntry() {
        await(prefs->setText("zelvo.username", "user"));
        await(prefs->setText("zelvo.password", "old"));
        await(secrets.write("zelvo.password", "vault"));
        const auto read = await(store().read());
        QVERIFY(read);
        QCOMPARE(read->password(), QStringLiteral("vault"));
        // The losing entry is dropped too, though nothing was moved.
        QVERIFY(!prefs->text("zelvo.password"));
    }

    // A new sign-in remembered while the vault fails leaves nothing remembered, never the new
    // user name with the previous user's password.
    void aFailedSaveNeverPairsTheNewNameWithTheOldPassword() {
        await(store().save(ZelvoCredentials("first", "first's password")));
        RefusingSecretStore refusing;
        QVERIFY(failureOf<StorageFailure>(
            CredentialStore(prefs.get(), &refusing).save(ZelvoCredentials("second", "pw2"))));
        // Read through the working vault, where the first password was saved. Had "second" been
        // left in the preferences beside it, this would return a mixed pair.
        QVERIFY(!await(store().read()));
        // Loaded from disk, so a name dropped only in memory would show up here.
        PreferenceStore fresh(file()); // the next start
        QVERIFY(!await(CredentialStore(&fresh, &secrets).read()));
    }

    void clearForgetsBoth() {
        await(store().save(ZelvoCredentials("user", "pw")));
        // Puts a leftover password in the file beside the one in the vault; clear() must reach
        // both places.
        await(prefs->setText("zelvo.password", "stale"));
        await(store().clear());
        QVERIFY(!await(store().read()));
        QVERIFY(!prefs->text("zelvo.username"));
        QVERIFY(!prefs->text("zelvo.password"));
        QCOMPARE(await(secrets.read("zelvo.password")), std::nullopt);
        await(store().clear()); // nothing left to forget is no failure
    }
};

QTEST_GUILESS_MAIN(TestCredentialStore)
#include "tst_credential_store.moc"
