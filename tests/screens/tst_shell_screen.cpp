/*
 * Drives ShellScreenState without a window: its language, its page index and the fate of a pending
 * request when it is destroyed. Each test builds its own shell. The preference store is shared,
 * obtained once and cleared before each test, so a stored language can't reach the next one.
 */
#include "await.h"
#include "fake_provider.h"
#include "preference_store.h"
#include "shell_screen.h"
#include "xtream_api.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {
// Sets the flag only on CancelledFailure; a normal end leaves it alone and another exception
// passes to the returned task. The flag must outlive that task.
QCoro::Task<> noteCancelled(QCoro::Task<ProviderRecords> request, bool* cancelled) {
    try {
        co_await std::move(request);
    } catch (const CancelledFailure&) {
        *cancelled = true;
    }
}
} // namespace

class TestShellScreen : public QObject {
    Q_OBJECT
    PreferenceStore* prefs = nullptr;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true); // the shared store, away from the user's own
        prefs = await(PreferenceStore::obtain());
    }
    void init() { await(prefs->clear()); }

    void startsInEnglishThenTakesTheStoredLanguage() {
        await(prefs->setText("zelvo.language", "de"));
        ShellScreenState shell;
        QCOMPARE(shell.language(), QStringLiteral("en"));
        QCOMPARE(shell.selectedIndex(), 0);
        QSignalSpy changed(&shell, &ShellScreenState::languageChanged);
        shell.componentComplete();
        // The stored value arrives some time after componentComplete(), hence the wait; going from
        // en to de gives one signal.
        QTRY_COMPARE(shell.language(), QStringLiteral("de"));
        QCOMPARE(changed.size(), 1);
    }

    void noStoredLanguageStaysEnglish() {
        ShellScreenState shell;
        await(shell.readLanguage());
        QCOMPARE(shell.language(), QStringLiteral("en"));
    }

    void settingsPageChangesTheLanguage() {
        ShellScreenState shell;
        shell.onLanguageChanged("sl");
        QCOMPARE(shell.language(), QStringLiteral("sl"));
        QVERIFY(!prefs->text("zelvo.language")); // storing it is the settings page's part
    }

    void destinationsAreTheSixPages() {
        ShellScreenState shell;
        QSignalSpy changed(&shell, &ShellScreenState::selectedIndexChanged);
        shell.setSelectedIndex(5);
        shell.setSelectedIndex(5);
        // Valid indexes are 0 to 5: the first 5 signals, its repeat changes nothing, and 6 and -1
        // are ignored.
        shell.setSelectedIndex(6);
        shell.setSelectedIndex(-1);
        QCOMPARE(shell.selectedIndex(), 5);
        QCOMPARE(changed.size(), 1);
    }

    void closingTheShellClosesItsClient() {
        FakeProvider provider;
        FakeProvider::Reply held;
        held.body = "[]";
        held.held = true;
        provider.on("get_vod_categories", held);
        auto shell = std::make_unique<ShellScreenState>();
        bool cancelled = false;
        auto running = noteCancelled(
            shell->api()->vodCategories(ZelvoCredentials("u", "p", provider.baseUrl())),
            &cancelled);
        // The request must have reached the provider, so that it is in flight when the shell goes.
        QTRY_COMPARE(provider.pending(), 1);
        shell.reset();
        // Checked without waiting: the cancellation has to arrive while reset() runs.
        QVERIFY(cancelled);
        provider.release();
    }
};

QTEST_GUILESS_MAIN(TestShellScreen)
#include "tst_shell_screen.moc"
