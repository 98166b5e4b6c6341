#pragma once

#include "navigator.h"
#include "recording_store.h"
#include "session_value.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

class Recorder;

// How an entry reads on the recordings page, at `zone`'s times: "Recording now",
// "Done · 42 min", "Stopped at 20:41", "Failed: The disk is full.", "Missed"; with the gaps
// of its stream, when it had any.
QString recordingStatus(const RecordingEntry& entry, const QTimeZone& zone);

// The recordings page (a destination of the shell): the account's recordings, the latest
// first, as the store keeps them and as they change; a recording now can be stopped, a scheduled
// one cancelled, one made played on the player page (with seeking) or deleted with its file
// after a confirmation.
class RecordingsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(Navigator* navigator READ navigator WRITE setNavigator NOTIFY inputsChanged)
    Q_PROPERTY(SessionValue session READ session WRITE setSession NOTIFY inputsChanged)
    // [{channel, title, when, status, recording, scheduled, playable, deletable, path}], the
    // latest first.
    Q_PROPERTY(QVariantList _recordings READ recordings NOTIFY recordingsChanged)
    // The entry a deletion waits to be confirmed for ("Sport 1 – The Match"); empty otherwise.
    Q_PROPERTY(QString _deleting READ deleting NOTIFY deletingChanged)
    Q_PROPERTY(QString _notice READ notice NOTIFY noticeChanged)
public:
    explicit RecordingsScreenState(QObject* parent = nullptr);

    Navigator* navigator() const { return m_navigator; }
    void setNavigator(Navigator* navigator);
    const SessionValue& session() const { return m_session; }
    void setSession(const SessionValue& session);
    // A store of the tests' own; the program uses the run's.
    void setStore(RecordingStore* store);

    QVariantList recordings() const;
    const QList<RecordingEntry>& entries() const { return m_entries; }
    const QString& deleting() const { return m_deleting; }
    const QString& notice() const { return m_notice; }

    void classBegin() override {}
    void componentComplete() override { _reload(); }

    QCoro::Task<> _reload();
    Q_INVOKABLE void reload() { _reload(); }
    // Stops a recording now, or cancels a scheduled one.
    Q_INVOKABLE void stop(int row);
    Q_INVOKABLE void play(int row);
    // Asks for the confirmation; `confirmDelete` then removes the file and the entry.
    Q_INVOKABLE void askDelete(int row);
    Q_INVOKABLE void cancelDelete();
    QCoro::Task<> _confirmDelete();
    Q_INVOKABLE void confirmDelete() { _confirmDelete(); }
    // The folder recordings are written to, in the system's file manager.
    Q_INVOKABLE void showFolder();

signals:
    void inputsChanged();
    void recordingsChanged();
    void deletingChanged();
    void noticeChanged();

private:
    QString account() const;
    RecordingStore* store() const;
    Recorder* recorder() const;
    void follow();
    void say(const QString& notice);

    QPointer<Navigator> m_navigator;
    SessionValue m_session;
    RecordingStore* m_store = nullptr;
    QList<RecordingEntry> m_entries;
    qint64 m_deletingId = 0;
    QString m_deleting;
    QString m_notice;
    QMetaObject::Connection m_storeChanged, m_recorderChanged;
    int m_reloads = 0; // a reload that an older one finishes after is the one shown
};
