#pragma once

#include <QObject>
#include <QTimer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <optional>

class PreferenceStore;
class QQmlEngine;
class QJSEngine;

// The parental PIN and whether it has been entered in this run. With a PIN set, the pages hide
// adult categories and what is in them until the PIN is entered once; setting a PIN locks at
// once. The PIN is kept only as a salted slow hash. Five wrong PINs in a row make every check
// wait 30 s, across restarts. One check runs at a time, off the UI thread.
class ParentalLock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool pinSet READ pinSet NOTIFY lockChanged)
    Q_PROPERTY(bool locked READ locked NOTIFY lockChanged)
    // Seconds until a PIN is checked again after five wrong ones; 0 when none waits.
    Q_PROPERTY(int waitSeconds READ waitSeconds NOTIFY waitChanged)
    Q_PROPERTY(bool _busy READ busy NOTIFY busyChanged)
    // Why the last request failed; empty after one that succeeded.
    Q_PROPERTY(QString _error READ error NOTIFY errorChanged)
public:
    // Over a store of the tests' own; null: the run's shared store.
    explicit ParentalLock(PreferenceStore* preferences, QObject* parent = nullptr);

    // The run's, loading from the run's store at first use.
    static ParentalLock* shared();
    static ParentalLock* create(QQmlEngine*, QJSEngine*);

    bool pinSet() const { return !m_hash.isEmpty(); }
    bool locked() const { return pinSet() && !m_open; }
    int waitSeconds() const;
    bool busy() const { return m_busy; }
    const QString& error() const { return m_error; }

    QCoro::Task<> load();
    // Whether lists are to hide adult items, once what is stored has been read.
    QCoro::Task<bool> lockedNow();

    // Each is true when done, and otherwise leaves its reason in error().
    QCoro::Task<bool> setPin(QString pin, QString again);
    QCoro::Task<bool> changePin(QString old, QString pin, QString again);
    QCoro::Task<bool> removePin(QString old);
    QCoro::Task<bool> unlock(QString pin);

    // The dialog's calls; `done` follows one that succeeded.
    Q_INVOKABLE void _setPin(const QString& pin, const QString& again);
    Q_INVOKABLE void _changePin(const QString& old, const QString& pin, const QString& again);
    Q_INVOKABLE void _removePin(const QString& old);
    Q_INVOKABLE void _unlock(const QString& pin);
    Q_INVOKABLE void _clearError() { setError({}); }

signals:
    // pinSet or locked changed: lists are to be made again.
    void lockChanged();
    void waitChanged();
    void busyChanged();
    void errorChanged();
    void loaded();
    void done();

private:
    QCoro::Task<bool> check(QString pin);
    // With the PIN in use checked first when `old` is given, makes `pin` the PIN in use (an
    // empty one: none); `open` is whether this run shows what the PIN locks afterwards.
    QCoro::Task<bool> replace(std::optional<QString> old, QString pin, bool open);
    QCoro::Task<bool> store(QString hash);
    QCoro::Task<> storeTries();
    bool newPinUsable(const QString& pin, const QString& again);
    void setBusy(bool on);
    void setError(const QString& text);
    void setState(QString hash, bool open);
    QCoro::Task<> report(QCoro::Task<bool> request);

    PreferenceStore* m_preferences;
    QString m_hash;
    bool m_open = false;
    bool m_loaded = false;
    bool m_busy = false;
    QString m_error;
    int m_wrong = 0;
    qint64 m_waitUntil = 0; // ms since the epoch
    QTimer m_waitTick;
};
