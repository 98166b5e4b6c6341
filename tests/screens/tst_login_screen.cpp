/*
 * Drives LoginScreenState without a window against a FakeProvider and checks what a sign-in leaves
 * behind: the error text, the busy flag, the requests received, the navigator's calls and the
 * remembered credentials. A test sets the provider's reply, fills the two inputs, then awaits
 * login() or restore(). Where the moment between request and answer matters, the reply is held and
 * the attempt is kept unawaited until the checks are made. Page, provider and navigator are new
 * for each test, while the secret store is shared and has to be cleared.
 */
#include "await.h"
#include "fake_provider.h"
#include "login_screen.h"
#include "preference_store.h"
#include "recording_navigator.h"
#include "secret_store.h"
#include "session_value.h"
#include "zelvo_settings.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Reply = FakeProvider::Reply;

namespace {
Reply answer(const QByteArray& body, int status = 200) {
    Reply r;
    r.body = body;
    r.status = status;
    return r;
}
// The name in the answer differs from the one the tests type, so a display name taken from the
// wrong place shows up.
const QByteArray accepted = R"({"user_info":{"auth":1,"username":"Provider Name"}})";
const QByteArray refused = R"({"user_info":{"auth":0}})";
} // namespace

// The page gets a raw pointer to the navigator and a CredentialStore built on prefs and secrets,
// so these must outlive it. It is declared last and cleanup() resets it first, before init()
// replaces the others for the next test.
class TestLoginScreen : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Not rebuilt by init(), so credentials are cleared through store() instead.
    SecretStore secrets;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<RecordingNavigator> navigator;
    std::unique_ptr<LoginScreenState> state;

    // Builds a new store over the same preferences and secrets on each call, so a test reads back
    // what the page saved through an object of its own. Needs prefs to be set.
    CredentialStore store() { return CredentialStore(prefs.get(), &secrets); }
    void type(const QString& username, const QString& password) {
        state->setUsernameInput(username);
        state->setPasswordInput(password);
    }
    // Needs at least one received request, so call it only after an attempt that reached the
    // provider.
    QByteArray lastQuery() const { return provider->requests().last().query; }

private slots:
    void init() {
        // Removed before the PreferenceStore is made on this path, so no test sees settings
        // written by an earlier one. On the first run there is no file and the failed removal does
        // not matter.
        QFile::remove(dir.filePath("prefs.ini"));
        prefs = std::make_unique<PreferenceStore>(dir.filePath("prefs.ini"));
        await(store().clear());
        provider = std::make_unique<FakeProvider>();
        navigator = std::make_unique<RecordingNavigator>();
        state = std::make_unique<LoginScreenState>();
        state->setServer(provider->baseUrl());
        state->setCredentialStore(store());
        state->setNavigator(navigator.get());
    }
    void cleanup() {
        state.reset();
        provider.reset();
    }

    // A user name of spaces counts as empty because it is trimmed. A password of spaces is a real
    // one, as the success test shows.
    void emptyFieldsSendNothing_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << ""
                                    << "";
        QTest::newRow("user name of spaces") << "   "
                                             << "pw";
        QTest::newRow("no password") << "user"
                                     << "";
    }
    void emptyFieldsSendNothing() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        type(username, password);
        await(state->login());
        QCOMPARE(state->error(), QStringLiteral("Unesi username i password."));
        QVERIFY(!state->busy());
        QVERIFY(provider->requests().isEmpty());
        QVERIFY(navigator->calls.isEmpty());
    }

    void successReplacesThePageByTheShell() {
        provider->on("", answer(accepted));
        type("  user ", "  "); // the user name is trimmed, the password never
        await(state->login());
        // The two spaces of the password arrive form-encoded as "++", while those around the user
        // name are gone.
        QCOMPARE(lastQuery(), "username=user&password=++");
        QCOMPARE(navigator->calls.size(), 1);
        const auto& call = navigator->calls.first();
        QCOMPARE(call.kind, QStringLiteral("replace"));
        QCOMPARE(call.page, QStringLiteral("ShellScreen"));
        // value() gives a default-constructed SessionValue when the input is missing or of another
        // type, hence the validity check before the session is read.
        const auto session = call.inputs.value("session").value<SessionValue>();
        QVERIFY(session.isValid());
        QCOMPARE(session.session().credentials().username(), QStringLiteral("user"));
        QCOMPARE(session.session().credentials().password(), QStringLiteral("  "));
        QCOMPARE(session.displayName(), QStringLiteral("Provider Name"));
        QVERIFY(state->busy()); // leaving: keeps its busy look through the transition
        const auto remembered = await(store().read());
        QVERIFY(remembered);
        QCOMPARE(remembered->username(), QStringLiteral("user"));
        QCOMPARE(remembered->password(), QStringLiteral("  "));
    }

    void rememberOffLeavesEarlierCredentials() {
        // Saved beforehand, because an unticked "remember" must neither overwrite nor clear what
        // is already there.
        await(store().save(ZelvoCredentials("old", "oldpw")));
        provider->on("", answer(accepted));
        state->setRemember(false);
        type("new", "newpw");
        await(state->login());
        QCOMPARE(navigator->calls.size(), 1);
        QCOMPARE(await(store().read())->username(), QStringLiteral("old"));
    }

    // A refusal comes with status 200, so the body decides there. "[]" parses but is no object,
    // and "<html>" does not parse at all. The 503 row has an empty body yet expects the status
    // message, not the JSON one.
    void failuresShowTheirTextAndKeepTheInputs_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused") << refused << 200 << "Username ili password nisu ispravni.";
        QTest::newRow("array") << QByteArray("[]") << 200 << "Odgovor servera nije ispravan.";
        QTest::newRow("status") << QByteArray() << 503 << "Server je vratio grešku 503.";
        QTest::newRow("not JSON") << QByteArray("<html>") << 200
                                  << "The server's answer is not valid JSON.";
    }
    void failuresShowTheirTextAndKeepTheInputs() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        provider->on("", answer(body, status));
        type("user", "pw");
        await(state->login());
        QCOMPARE(state->error(), message);
        QVERIFY(!state->busy());
        QCOMPARE(state->usernameInput(), QStringLiteral("user"));
        QCOMPARE(state->passwordInput(), QStringLiteral("pw"));
        QVERIFY(navigator->calls.isEmpty());
    }

    void aValidAttemptClearsTheErrorAtOnce() {
        provider->on("", answer("", 404));
        type("user", "pw");
        await(state->login());
        QCOMPARE(state->error(), QStringLiteral("Server je vratio grešku 404."));

        Reply held = answer(refused);
        // Keeps the second attempt unanswered until release(), so the state in between can be
        // looked at.
        held.held = true;
        provider->on("", held);
        auto attempt = state->login();
        // No event loop has run since login() was called: it must set busy and clear the old error
        // before it first waits.
        QVERIFY(state->busy());
        QCOMPARE(state->error(), QString());
        state->setObscurePassword(false); // the eye works while busy
        QVERIFY(!state->obscurePassword());
        provider->release();
        await(std::move(attempt));
        QCOMPARE(state->error(), QStringLiteral("Username ili password nisu ispravni."));
        QVERIFY(!state->busy());
    }

    void unreachableServerShowsNoAddress() {
        // The provider dies at the end of the lambda, which leaves a well-formed address that it
        // no longer serves.
        const QString gone = [] {
            FakeProvider p;
            return p.baseUrl();
        }();
        state->setServer(gone);
        type("user", "S3cret-pw");
        await(state->login());
        QVERIFY(!state->error().isEmpty());
        // The request's query carries the password, so an error text that quoted the URL would
        // show it.
        QVERIFY(!state->error().contains("S3cret"));
        QVERIFY(!state->error().contains("127.0.0.1"));
    }

    void failedSaveKeepsTheUserOnThePage() {
        // A directory stands where the settings file would go, so writing fails although the path
        // exists.
        const QString blocked = dir.filePath("blocked");
        QVERIFY(QDir().mkpath(blocked));
        PreferenceStore unwritable(blocked);
        state->setCredentialStore(CredentialStore(&unwritable, &secrets));
        provider->on("", answer(accepted));
        type("user", "pw");
        await(state->login());
        QCOMPARE(state->error(), QStringLiteral("The settings could not be saved."));
        // The account was accepted, so this shows that saving comes before navigation and that its
        // failure stops it.
        QVERIFY(navigator->calls.isEmpty());
        QVERIFY(!state->busy());
    }

    void restoreFillsBothOnlyWhenBothAreRemembered() {
        // Only the user name is stored, without a password: restore() must then leave both inputs
        // alone.
        await(prefs->setText("zelvo.username", "half"));
        await(state->restore());
        QCOMPARE(state->usernameInput(), QString());

        await(store().save(ZelvoCredentials("kept", "pw ")));
        // Typed text is replaced by the remembered pair, and the trailing space of "pw " survives.
        type("typed", "typed");
        const bool remember = state->remember();
        await(state->restore());
        QCOMPARE(state->usernameInput(), QStringLiteral("kept"));
        QCOMPARE(state->passwordInput(), QStringLiteral("pw "));
        QCOMPARE(state->remember(), remember);
    }

    // The run's first page signs in with a remembered account by itself when the program is
    // to start with the last channel; after a sign-out it waits, as it does without either.
    void startingSignsInWithTheRememberedAccount_data() {
        // The first row has all three conditions true and signs in; each other row turns off
        // exactly one.
        QTest::addColumn<bool>("firstPage");
        QTest::addColumn<bool>("lastChannel");
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("at start") << true << true << true << true;
        QTest::newRow("after a sign-out") << false << true << true << false;
        QTest::newRow("the switch off") << true << false << true << false;
        QTest::newRow("nothing remembered") << true << true << false << false;
    }
    void startingSignsInWithTheRememberedAccount() {
        QFETCH(bool, firstPage);
        QFETCH(bool, lastChannel);
        QFETCH(bool, remembered);
        QFETCH(bool, signsIn);
        provider->on("", answer(accepted));
        await(prefs->setBoolean("zelvo.lastChannel", lastChannel));
        if (remembered)
            await(store().save(ZelvoCredentials("kept", "pw", provider->baseUrl())));
        ZelvoSettings settings(prefs.get());
        settings.load(); // read as the run's are: not yet when the page asks
        state->setSettings(&settings);
        state->setStart(firstPage);

        await(state->restore());

        // load() was not waited for, so this also shows that the settings had been read by the
        // time restore() finished.
        QCOMPARE(settings.lastChannel(), lastChannel);
        QCOMPARE(navigator->calls.size(), signsIn ? 1 : 0);
        QCOMPARE(provider->requests().size(), signsIn ? 1 : 0);
        if (signsIn)
            QCOMPARE(lastQuery(), "username=kept&password=pw");
        // The inputs are filled even in the rows that do not sign in, so after a sign-out "kept"
        // is there ready to use.
        QCOMPARE(state->usernameInput(), remembered ? QStringLiteral("kept") : QString());
    }

    void closingThePageDuringSignInIsQuiet() {
        Reply held = answer(accepted);
        held.held = true;
        provider->on("", held);
        type("user", "pw");
        auto attempt = state->login();
        // Waits until the request has reached the provider, so the page is closed in mid-request
        // and not before it was sent.
        QTRY_COMPARE(provider->pending(), 1);
        // The page's continuation runs while it is being destroyed (its client goes with it):
        // it must touch nothing of the page.
        QSignalSpy error(state.get(), &LoginScreenState::errorChanged);
        // Both spies start after login() has set busy, so its own changes are not counted, and
        // they can still be read once the page is gone.
        QSignalSpy busy(state.get(), &LoginScreenState::busyChanged);
        state.reset(); // closes its client: the request fails unseen
        // The attempt outlives the page and must still run to its end.
        await(std::move(attempt));
        QCOMPARE(error.size(), 0);
        QCOMPARE(busy.size(), 0);
        QVERIFY(navigator->calls.isEmpty());
        provider->release();
    }
};

QTEST_GUILESS_MAIN(TestLoginScreen)
#include "tst_login_screen.moc"
