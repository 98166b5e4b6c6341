#include "login_screen.h"

#include "failures.h"
#include "navigator.h"
#include "session_value.h"
#include "xtream_api.h"

LoginScreenState::LoginScreenState(QObject* parent)
    : QObject(parent), m_api(new XtreamApi(this)), m_server(providerBaseUrl()) {}

// The client, a child, goes with the page and closes as it goes. That happens only after the
// page's guards are cleared, so a sign-in still running fails unseen: closing it here, while
// they still held, resumed the sign-in inside this destructor and let it write to the page.
LoginScreenState::~LoginScreenState() = default;

void LoginScreenState::setNavigator(Navigator* navigator) {
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    emit navigatorChanged();
}

void LoginScreenState::setUsernameInput(const QString& text) {
    if (m_usernameInput == text)
        return;
    m_usernameInput = text;
    emit usernameInputChanged();
}

void LoginScreenState::setPasswordInput(const QString& text) {
    if (m_passwordInput == text)
        return;
    m_passwordInput = text;
    emit passwordInputChanged();
}

void LoginScreenState::setRemember(bool on) {
    if (m_remember == on)
        return;
    m_remember = on;
    emit rememberChanged();
}

void LoginScreenState::setObscurePassword(bool on) {
    if (m_obscurePassword == on)
        return;
    m_obscurePassword = on;
    emit obscurePasswordChanged();
}

void LoginScreenState::setStart(bool on) {
    if (m_start == on)
        return;
    m_start = on;
    emit inputsChanged();
}

void LoginScreenState::setSettings(ZelvoSettings* settings) {
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit inputsChanged();
}

void LoginScreenState::setBusy(bool on) {
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void LoginScreenState::setError(const QString& text) {
    if (m_error == text && m_error.isNull() == text.isNull())
        return;
    m_error = text;
    emit errorChanged();
}

void LoginScreenState::componentComplete() {
    restore();
}

QCoro::Task<> LoginScreenState::restore() {
    QPointer<LoginScreenState> self(this);
    std::optional<ZelvoCredentials> remembered;
    try {
        remembered = co_await m_credentialStore.read();
    } catch (...) {
        co_return; // the inputs stay as they are; nothing is shown
    }
    if (!self || !remembered)
        co_return;
    setUsernameInput(remembered->username());
    setPasswordInput(remembered->password());
    if (!m_start || !m_settings)
        co_return;
    co_await m_settings->whenLoaded();
    // Whatever the user began meanwhile (typing, a sign-in of their own) goes first.
    if (self && m_settings && m_settings->lastChannel() && !m_busy &&
        m_usernameInput == remembered->username() && m_passwordInput == remembered->password())
        co_await login();
}

void LoginScreenState::_login() {
    login();
}

QCoro::Task<> LoginScreenState::login() {
    const QString username = m_usernameInput.trimmed();
    const QString password = m_passwordInput; // exactly as typed
    if (username.isEmpty() || password.isEmpty()) {
        setError(QStringLiteral("Unesi username i password."));
        co_return;
    }
    setBusy(true);
    setError(QString());

    QPointer<LoginScreenState> self(this);
    try {
        const ZelvoCredentials credentials(username, password, m_server);
        ZelvoSession session = co_await m_api->login(credentials);
        if (!self)
            co_return;
        if (m_remember) {
            co_await m_credentialStore.save(credentials);
            if (!self)
                co_return;
        }
        if (m_navigator) {
            // The page stays busy-looking through the transition: it is leaving.
            m_navigator->replace(QStringLiteral("ShellScreen"),
                                 {{QStringLiteral("session"),
                                   QVariant::fromValue(SessionValue(std::move(session)))}});
            co_return;
        }
    } catch (...) {
        if (!self)
            co_return;
        setError(failureText(std::current_exception()));
    }
    setBusy(false);
}
