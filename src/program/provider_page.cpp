/*
 * Keeps a page's navigator, session and API with its load state, and passes play requests to the
 * playback gate. Navigator and session may come in either order: both setters call tellBudget(),
 * which acts once there is a gate and a valid session.
 */
#include "provider_page.h"

#include "failures.h"
#include "zelvo_credentials.h"

void ProviderPage::setNavigator(Navigator* navigator) {
    if (m_navigator == navigator)
        return;
    m_navigator = navigator;
    if (m_navigator) {
        // Taken when the navigator is set, so the gate can refuse a play request from a page of an
        // earlier stack.
        m_stackGeneration = m_navigator->stackGeneration();
        tellBudget();
        navigatorSet();
    }
    emit inputsChanged();
}

void ProviderPage::setSession(const SessionValue& session) {
    if (m_session == session)
        return;
    m_session = session;
    tellBudget();
    emit inputsChanged();
}

void ProviderPage::tellBudget() {
    if (PlaybackGate* gate = playback(); gate && m_session.isValid())
        gate->setSession(m_session);
}

void ProviderPage::setApi(XtreamApi* api) {
    if (m_api == api)
        return;
    m_api = api;
    emit inputsChanged();
}

ZelvoCredentials ProviderPage::credentialsOrFail() const {
    if (!m_api || !m_session.isValid())
        throw TransportFailure(QStringLiteral("The page has no connection to the provider."));
    return m_session.session().credentials();
}

void ProviderPage::startLoad() {
    // After a failure the error is still set, so a retry passes this test and clears it.
    if (m_loading && m_error.isEmpty())
        return;
    m_loading = true;
    m_error.clear();
    emit loadStateChanged();
}

// No value means success and clears the error.
void ProviderPage::finishLoad(std::optional<QString> failure) {
    // A failure without a text still shows as one.
    const QString text =
        failure ? (failure->isEmpty() ? QStringLiteral("Unknown error.") : *failure) : QString();
    if (!m_loading && m_error == text)
        return;
    m_loading = false;
    m_error = text;
    emit loadStateChanged();
}

QCoro::Task<> ProviderPage::playOnPlayerPage(PlayRequest request) {
    if (PlaybackGate* gate = playback())
        co_await gate->play(std::move(request), m_stackGeneration);
}
