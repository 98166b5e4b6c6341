#pragma once

#include "session_value.h"
#include "xtream_api_type.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

// The main page after sign-in: owns the client every catalogue page uses until sign-out, the
// selected destination and the label language.
class ShellScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(SessionValue session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(XtreamApi* _api READ api CONSTANT)
    Q_PROPERTY(
        int _selectedIndex READ selectedIndex WRITE setSelectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QString _language READ language NOTIFY languageChanged)
public:
    explicit ShellScreenState(QObject* parent = nullptr);
    ~ShellScreenState() override;

    // Live TV, the guide, movies, series, recordings and settings, in the rail's order.
    static constexpr int destinations = 6;

    const SessionValue& session() const { return m_session; }
    void setSession(const SessionValue& session);
    XtreamApi* api() const { return m_api; }
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index);
    const QString& language() const { return m_language; }

    // What the settings page calls when the user chose another language.
    Q_INVOKABLE void onLanguageChanged(const QString& code);

    void classBegin() override {}
    void componentComplete() override;
    // Reads the stored language and applies it while the shell is shown.
    QCoro::Task<> readLanguage();

signals:
    void sessionChanged();
    void selectedIndexChanged();
    void languageChanged();

private:
    SessionValue m_session;
    XtreamApi* m_api;
    int m_selectedIndex = 0;
    QString m_language = QStringLiteral("en");
};
