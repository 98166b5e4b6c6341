#pragma once

#include "navigator.h"
#include "session_value.h"
#include "xtream_api.h"
#include "xtream_api_type.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQmlIntegration/qqmlintegration.h>

class ZelvoCredentials;

// What the shell hands every page that asks the provider: the navigator, the signed-in session
// and the shell's client, which the page calls and never closes. The live, catalogue and series
// pages are made from it.
class ProviderPage : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY inputsChanged)
    Q_PROPERTY(SessionValue session READ session WRITE setSession NOTIFY inputsChanged)
    Q_PROPERTY(XtreamApi* api READ api WRITE setApi NOTIFY inputsChanged)
public:
    using QObject::QObject;

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    const SessionValue& session() const { return m_session; }
    void setSession(const SessionValue& session);
    XtreamApi* api() const { return m_api; }
    void setApi(XtreamApi* api);

    void classBegin() override {}

signals:
    void inputsChanged();

protected:
    // Called when a navigator was handed over (not for none).
    virtual void navigatorSet() {}
    // The navigator's stack when the page was shown: a player page the page asks for is opened
    // only while that stack stands.
    int stackGeneration() const { return m_stackGeneration; }
    // The session's credentials for a request; throws TransportFailure when the page has no
    // client or no session (it was never shown, or the shell is going).
    ZelvoCredentials credentialsOrFail() const;

private:
    QPointer<Navigator> m_navigator;
    int m_stackGeneration = 0;
    SessionValue m_session;
    QPointer<XtreamApi> m_api;
};
