#include "shell_screen.h"

#include "app_settings.h"
#include "guide_keeper.h"
#include "xtream_api.h"
#include "zelvo_settings.h"

#include <QTimer>

namespace {
// The guide is renewed a little after sign-in, once the first page has loaded and played.
constexpr std::chrono::seconds guideDelay{10};
} // namespace

ShellScreenState::ShellScreenState(QObject* parent) : QObject(parent), m_api(new XtreamApi(this)) {}

// The client, a child, closes as it goes, once this object's guards are cleared: what waits on
// it then finds the shell gone. A renewal of the guide under way ends with the session.
ShellScreenState::~ShellScreenState() {
    GuideKeeper::shared().cancel();
}

void ShellScreenState::setSession(const SessionValue& session) {
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
    if (!m_session.isValid())
        return;
    QTimer::singleShot(guideDelay, this, [this] {
        if (m_session.isValid())
            GuideKeeper::shared().refreshIfOld(m_session.session().credentials(),
                                               ZelvoSettings::shared()->subtitleLanguage());
    });
}

void ShellScreenState::setSelectedIndex(int index) {
    if (index < 0 || index >= destinations || index == m_selectedIndex)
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
