#pragma once

#include "navigator.h"
#include "playback_gate.h"
#include "session_value.h"
#include "xtream_api.h"
#include "xtream_api_type.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimeZone>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class ZelvoCredentials;

// What the shell hands every page that asks the provider: the navigator, the signed-in session
// and the shell's client, which the page calls and never closes; and what every such page shows
// of its load: busy while asking, then its lists or the failure's text. The live, catalogue and
// series pages are made from it.
class ProviderPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the pages that ask the provider")
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY inputsChanged)
    Q_PROPERTY(SessionValue session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(XtreamApi* api READ api WRITE setApi NOTIFY inputsChanged)
    Q_PROPERTY(bool _loading READ loading NOTIFY loadStateChanged)
    // The failure's text; empty when the last load did not fail.
    Q_PROPERTY(QString _error READ error NOTIFY loadStateChanged)
public:
    using QObject::QObject;

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    const SessionValue& session() const { return m_session; }
    void setSession(const SessionValue& session);
    XtreamApi* api() const { return m_api; }
    void setApi(XtreamApi* api);
    bool loading() const { return m_loading; }
    const QString& error() const { return m_error; }
    bool failed() const { return !m_error.isEmpty(); }
    // The viewer's zone, in which guide times without one are read and times are shown: the
    // system's unless another is given.
    const QTimeZone& zone() const { return m_zone; }
    void setZone(const QTimeZone& zone) { m_zone = zone; }

    void classBegin() override {}

    // The stack's playback gate; none without a navigator.
    PlaybackGate* playback() const { return PlaybackGate::of(m_navigator); }
    // Opens the player page on `request` while the page's stack stands (see PlaybackGate).
    QCoro::Task<> playOnPlayerPage(PlayRequest request);

signals:
    void inputsChanged();
    void loadStateChanged();

private:
    // The gate learns the account (its streams, its schedule) from the session.
    void tellBudget();

protected:
    // Called when a navigator was handed over (not for none).
    virtual void navigatorSet() {}
    // The navigator's stack when the page was shown: a player page the page asks for is opened
    // only while that stack stands.
    int stackGeneration() const { return m_stackGeneration; }
    // The session's credentials for a request; throws TransportFailure when the page has no
    // client or no session (it was never shown, or the shell is going).
    ZelvoCredentials credentialsOrFail() const;
    // A load begins: busy, and no failure shown.
    void startLoad();
    // The load ended, with the failure's text when it failed.
    void finishLoad(std::optional<QString> failure = std::nullopt);

private:
    QPointer<Navigator> m_navigator;
    int m_stackGeneration = 0;
    SessionValue m_session;
    QPointer<XtreamApi> m_api;
    bool m_loading = true; // a page asks the provider as soon as it is made
    QString m_error;
    QTimeZone m_zone = QTimeZone::systemTimeZone();
};
