#pragma once

#include "navigator.h"
#include "session_value.h"
#include "stream_facts.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimeZone>
#include <QTimer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

// One line of the diagnostics page and its report.
struct DiagnosticsRow {
    QString section; // "Account", "Server", "Stream", "Program"
    QString label;
    QString value;
};

// What the page shows. It holds neither the password nor the user name, nor an address with
// either in it: the report is meant to be pasted where others read it.
// Dates are shown in `zone`, the viewer's; `held` is how many streams the program holds.
QList<DiagnosticsRow> diagnosticsRows(const ZelvoSession& session, const StreamFacts& stream,
                                      const EngineVersions& engine, const QTimeZone& zone,
                                      int held = 0);
// The rows as plain text, a section heading before each section's lines.
QString diagnosticsReport(const QList<DiagnosticsRow>& rows);

// The diagnostics page's state: the rows as they are when the page opens, and "Copy report".
class DiagnosticsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(SessionValue session READ session WRITE setSession NOTIFY sessionChanged)
    // Whose playback gate tells the streams the program holds.
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY sessionChanged)
    // [{section, first (of its section), label, value}], in order.
    Q_PROPERTY(QVariantList _rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString _notice READ notice NOTIFY noticeChanged)
public:
    explicit DiagnosticsScreenState(QObject* parent = nullptr);

    const SessionValue& session() const { return m_session; }
    void setSession(const SessionValue& session);
    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    QVariantList rows() const;
    const QString& notice() const { return m_notice; }
    QString report() const { return diagnosticsReport(m_rows); }

    void classBegin() override {}
    void componentComplete() override { refresh(); }

    // Reads everything again (the stream's figures move while it plays).
    Q_INVOKABLE void refresh();
    // The report on the clipboard, and a notice that says so.
    Q_INVOKABLE void _copyReport();

signals:
    void sessionChanged();
    void rowsChanged();
    void noticeChanged();

private:
    SessionValue m_session;
    QPointer<Navigator> m_navigator;
    QList<DiagnosticsRow> m_rows;
    QString m_notice;
    QTimer m_noticeTimer;
};
