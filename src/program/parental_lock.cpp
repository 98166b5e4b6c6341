/*
 * Keeps a PIN hash and a count of wrong tries in the preference store, and derives from them
 * whether this run is locked. load() reads both and emits loaded, which lockedNow() waits for. The
 * invokable methods hand a request to report(), which emits done on success. Requests that change
 * the PIN go through replace(), which checks the old PIN, hashes the new one, stores it and only
 * then changes the state in memory; unlock() needs check() alone. m_busy refuses a second request
 * while one is suspended.
 */
#include "parental_lock.h"

#include "app_settings.h"
#include "pin_hash.h"
#include "signal_wait.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

using namespace Qt::StringLiterals;

namespace {
const QString pinName = u"parentalPin"_s;
const QString triesName = u"parentalTries"_s;
constexpr int allowedWrong = 5;
constexpr qint64 waitMs = 30000;

// Wall clock, not a monotonic timer: the end of a wait is stored and has to mean the same after a
// restart.
qint64 now() {
    return QDateTime::currentMSecsSinceEpoch();
}
} // namespace

ParentalLock::ParentalLock(PreferenceStore* preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences) {
    m_waitTick.setInterval(1000);
    connect(&m_waitTick, &QTimer::timeout, this, [this] {
        // Stops before the signal goes out, so the last tick still tells listeners that 0 is
        // reached.
        if (waitSeconds() == 0)
            m_waitTick.stop();
        emit waitChanged();
    });
}

// Made once and given no parent. load() is started but not awaited, so a first caller can get a
// lock that still reports no PIN; lockedNow() covers that gap.
ParentalLock* ParentalLock::shared() {
    static ParentalLock* const lock = [] {
        auto* made = new ParentalLock(nullptr);
        made->load();
        return made;
    }();
    return lock;
}

ParentalLock* ParentalLock::create(QQmlEngine*, QJSEngine*) {
    ParentalLock* lock = shared();
    QJSEngine::setObjectOwnership(lock, QJSEngine::CppOwnership); // outlives every engine
    return lock;
}

int ParentalLock::waitSeconds() const {
    const qint64 left = m_waitUntil - now();
    // Rounds up, so 0 appears only when the wait is over: 1 ms left gives 1, 1000 gives 1, 1001
    // gives 2.
    return left > 0 ? int((left + 999) / 1000) : 0;
}

QCoro::Task<> ParentalLock::load() {
    QPointer<ParentalLock> self(this);
    AppSettings settings(m_preferences);
    QString hash, tries;
    try {
        hash = co_await settings.text(pinName, QString());
        tries = co_await settings.text(triesName, QString());
    } catch (...) {
        // an unreadable store keeps no PIN this run can know of
    }
    if (!self)
        co_return;
    // A damaged value is no PIN: whoever can damage the file can as well remove it.
    const bool usable = PinHash::wellFormed(hash);
    // The text is "<wrong>/<wait end>", as storeTries() writes it. Anything that does not split in
    // two leaves count and wait as they were.
    const QStringList parts = tries.split(u'/');
    if (parts.size() == 2) {
        // The count stays within 0 to 4: a stored 9 becomes 4, so the next wrong PIN starts a
        // wait.
        m_wrong = qBound(0, parts[0].toInt(), allowedWrong - 1);
        // A clock set back cannot make the wait longer than one wait.
        m_waitUntil = qMin(parts[1].toLongLong(), now() + waitMs);
        if (waitSeconds() > 0)
            m_waitTick.start();
    }
    m_loaded = true;
    // The state is in place before loaded goes out, because lockedNow() reads locked() as soon as
    // it wakes.
    setState(usable ? hash : QString(), false);
    emit waitChanged();
    emit loaded();
}

QCoro::Task<bool> ParentalLock::lockedNow() {
    QPointer<ParentalLock> self(this);
    while (self && !m_loaded)
        co_await nextEmission(this, &ParentalLock::loaded);
    // A lock deleted during the wait answers true, so the caller hides rather than shows.
    co_return !self || locked();
}

// Compares before and after, so replacing one PIN by another with the lock as open as before emits
// nothing.
void ParentalLock::setState(QString hash, bool open) {
    const bool wasSet = pinSet(), wasLocked = locked();
    m_hash = std::move(hash);
    m_open = open;
    if (wasSet != pinSet() || wasLocked != locked())
        emit lockChanged();
}

void ParentalLock::setBusy(bool on) {
    if (m_busy == on)
        return;
    m_busy = on;
    emit busyChanged();
}

void ParentalLock::setError(const QString& text) {
    if (m_error == text)
        return;
    m_error = text;
    emit errorChanged();
}

bool ParentalLock::newPinUsable(const QString& pin, const QString& again) {
    if (!PinHash::isPin(pin)) {
        setError(u"The PIN is four digits."_s);
        return false;
    }
    if (pin != again) {
        setError(u"The two PINs differ."_s);
        return false;
    }
    return true;
}

// Both callers set m_busy first, so two checks never race on m_wrong. During a wait even the right
// PIN is refused, and the count stays as it is.
QCoro::Task<bool> ParentalLock::check(QString pin) {
    QPointer<ParentalLock> self(this);
    if (waitSeconds() > 0) {
        setError(u"Too many wrong PINs."_s);
        co_return false;
    }
    const QString hash = m_hash;
    // The slow hash runs on a pool thread with its own copies of both strings.
    const bool right = co_await QtConcurrent::run(&PinHash::matches, pin, hash);
    if (!self)
        co_return false;
    if (right) {
        if (m_wrong != 0) {
            m_wrong = 0;
            co_await storeTries();
        }
        co_return true;
    }
    // The fifth wrong PIN takes m_wrong from 4 to 5: it goes back to 0 and the wait begins, so
    // five new tries follow the wait.
    if (++m_wrong >= allowedWrong) {
        m_wrong = 0;
        m_waitUntil = now() + waitMs;
        m_waitTick.start();
        emit waitChanged();
        setError(u"Too many wrong PINs."_s);
    } else {
        setError(u"Wrong PIN."_s);
    }
    co_await storeTries();
    co_return false;
}

// Not stored is not fatal: the count goes on in this run.
QCoro::Task<> ParentalLock::storeTries() {
    const QString tries = QString::number(m_wrong) + u'/' + QString::number(m_waitUntil);
    try {
        co_await AppSettings(m_preferences).setText(triesName, tries);
    } catch (...) {
    }
}

QCoro::Task<bool> ParentalLock::store(QString hash) {
    try {
        co_await AppSettings(m_preferences).setText(pinName, hash);
    } catch (...) {
        setError(u"The PIN could not be stored."_s);
        co_return false;
    }
    co_return true;
}

// A failed step turns `done` false and the later steps are skipped. Memory changes only after the
// store has succeeded, so a failed write leaves the old PIN in use.
QCoro::Task<bool> ParentalLock::replace(std::optional<QString> old, QString pin, bool open) {
    QPointer<ParentalLock> self(this);
    setBusy(true);
    bool done = true;
    if (old)
        done = co_await check(*old);
    if (!self)
        co_return false;
    QString hash;
    // An empty pin skips the hashing and leaves `hash` empty, which pinSet() reads as no PIN.
    if (done && !pin.isEmpty())
        hash = co_await QtConcurrent::run(&PinHash::make, pin);
    if (!self)
        co_return false;
    if (done)
        done = co_await store(hash);
    if (!self)
        co_return false;
    if (done) {
        setError({});
        setState(hash, open);
    }
    setBusy(false);
    co_return done;
}

QCoro::Task<bool> ParentalLock::setPin(QString pin, QString again) {
    if (m_busy || !newPinUsable(pin, again))
        co_return false;
    if (pinSet()) {
        setError(u"A PIN is already set."_s);
        co_return false;
    }
    co_return co_await replace(std::nullopt, pin, false);
}

QCoro::Task<bool> ParentalLock::changePin(QString old, QString pin, QString again) {
    if (m_busy || !newPinUsable(pin, again))
        co_return false;
    if (!pinSet()) {
        setError(u"No PIN is set."_s);
        co_return false;
    }
    // Passing m_open on keeps an unlocked run unlocked, and a locked one locked.
    co_return co_await replace(old, pin, m_open);
}

QCoro::Task<bool> ParentalLock::removePin(QString old) {
    if (m_busy)
        co_return false;
    if (!pinSet()) {
        setError(u"No PIN is set."_s);
        co_return false;
    }
    co_return co_await replace(old, QString(), false);
}

QCoro::Task<bool> ParentalLock::unlock(QString pin) {
    if (m_busy)
        co_return false;
    if (!locked())
        co_return true;
    QPointer<ParentalLock> self(this);
    setBusy(true);
    const bool right = co_await check(pin);
    if (!self)
        co_return false;
    if (right) {
        setError({});
        setState(m_hash, true);
    }
    setBusy(false);
    co_return right;
}

// The request is taken by value, so it lives in this coroutine's frame. Callers drop the returned
// task; a QCoro task runs on without it.
QCoro::Task<> ParentalLock::report(QCoro::Task<bool> request) {
    QPointer<ParentalLock> self(this);
    const bool succeeded = co_await std::move(request);
    if (self && succeeded)
        emit done();
}

void ParentalLock::_setPin(const QString& pin, const QString& again) {
    report(setPin(pin, again));
}

void ParentalLock::_changePin(const QString& old, const QString& pin, const QString& again) {
    report(changePin(old, pin, again));
}

void ParentalLock::_removePin(const QString& old) {
    report(removePin(old));
}

void ParentalLock::_unlock(const QString& pin) {
    report(unlock(pin));
}
