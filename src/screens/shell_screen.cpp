#include "shell_screen.h"

#include "app_settings.h"
#include "xtream_api.h"

ShellScreenState::ShellScreenState(QObject* parent) : QObject(parent), m_api(new XtreamApi(this)) {}

// The client, a child, closes as it goes, once this object's guards are cleared: what waits on
// it then finds the shell gone.
ShellScreenState::~ShellScreenState() = default;

void ShellScreenState::setSession(const SessionValue& session) {
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

void ShellScreenState::setSelectedIndex(int index) {
    if (index < 0 || index > 3 || index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

void ShellScreenState::onLanguageChanged(const QString& code) {
    if (m_language == code)
        return;
    m_language = code;
    emit languageChanged();
}

void ShellScreenState::componentComplete() {
    readLanguage();
}

QCoro::Task<> ShellScreenState::readLanguage() {
    QPointer<ShellScreenState> self(this);
    QString stored;
    try {
        stored = co_await AppSettings().language();
    } catch (...) {
        co_return; // keeps "en", says nothing
    }
    if (self)
        onLanguageChanged(stored);
}
