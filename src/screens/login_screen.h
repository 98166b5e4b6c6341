#pragma once

#include "credential_store.h"
#include "navigator.h"
#include "zelvo_credentials.h"
#include "zelvo_settings.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

class XtreamApi;

// The sign-in page's state: the two inputs, the remember switch, the busy flag and the error
// line; signs in with its own client and hands the session to the shell.
class LoginScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY navigatorChanged)
    Q_PROPERTY(QString _usernameInput READ usernameInput WRITE setUsernameInput NOTIFY
                   usernameInputChanged)
    Q_PROPERTY(QString _passwordInput READ passwordInput WRITE setPasswordInput NOTIFY
                   passwordInputChanged)
    Q_PROPERTY(bool _remember READ remember WRITE setRemember NOTIFY rememberChanged)
    Q_PROPERTY(bool _obscurePassword READ obscurePassword WRITE setObscurePassword NOTIFY
                   obscurePasswordChanged)
    Q_PROPERTY(bool _busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString _error READ error NOTIFY errorChanged)
    // The run's first page: with "Start with last channel" on, remembered credentials sign in
    // as soon as they are read. After a sign-out the page waits for the user.
    Q_PROPERTY(bool start READ start WRITE setStart NOTIFY inputsChanged)
    Q_PROPERTY(ZelvoSettings* settings READ settings WRITE setSettings NOTIFY inputsChanged)
public:
    explicit LoginScreenState(QObject* parent = nullptr);
    ~LoginScreenState() override;

    // The server to sign in to; the build's provider unless a test or the demo names another.
    void setServer(const QString& server) { m_server = server; }
    // The remembered credentials' store; tests hand one over their own files.
    void setCredentialStore(CredentialStore store) { m_credentialStore = store; }

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    const QString& usernameInput() const { return m_usernameInput; }
    void setUsernameInput(const QString& text);
    const QString& passwordInput() const { return m_passwordInput; }
    void setPasswordInput(const QString& text);
    bool remember() const { return m_remember; }
    void setRemember(bool on);
    bool obscurePassword() const { return m_obscurePassword; }
    void setObscurePassword(bool on);
    bool busy() const { return m_busy; }
    const QString& error() const { return m_error; }
    bool start() const { return m_start; }
    void setStart(bool on);
    ZelvoSettings* settings() const { return m_settings; }
    void setSettings(ZelvoSettings* settings);

    void classBegin() override {}
    // Starts filling the inputs from remembered credentials, without waiting for it.
    void componentComplete() override;

    Q_INVOKABLE void _login();
    // The running task, for tests that wait for an attempt to end.
    QCoro::Task<> login();
    // Fills the inputs from remembered credentials, and on the run's first page signs in with
    // them when the settings say so.
    QCoro::Task<> restore();

signals:
    void navigatorChanged();
    void usernameInputChanged();
    void passwordInputChanged();
    void rememberChanged();
    void obscurePasswordChanged();
    void busyChanged();
    void errorChanged();
    void inputsChanged();

private:
    void setBusy(bool on);
    void setError(const QString& text);

    QPointer<Navigator> m_navigator;
    XtreamApi* m_api;
    CredentialStore m_credentialStore;
    QString m_server;
    QString m_usernameInput;
    QString m_passwordInput;
    bool m_remember = true;
    bool m_obscurePassword = true;
    bool m_busy = false;
    bool m_start = false;
    QPointer<ZelvoSettings> m_settings;
    QString m_error;
};
