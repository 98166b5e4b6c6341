#pragma once

// What the benchmarks share: the arithmetic of their figures, and for those that drive the
// program's real window, its start, the sign-in, clicks, and a record of the frames it draws.

#include <algorithm>
#include <cstddef>
#include <vector>

// The value that the share `p` (0 to 1) of `values` lies below, by nearest rank: 0.5 is the
// median, 1 the largest. 0 for no values, so that a run that measured nothing prints 0.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Of an even count, the upper of the two middle values.
inline double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

// The window's part needs the program's pages and the tests' support code; the benchmarks that
// link only the core get the figures' arithmetic alone.
#if __has_include("app.h") && __has_include("quick_items.h")

#include "app.h"
#include "event_wait.h"
#include "login_screen.h"
#include "quick_items.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <mutex>
#include <optional>

// The program's window at the size the figures are compared at, on the screen.
inline QQuickWindow* showWindow(ZelvoApp& app) {
    if (!app.show())
        qFatal("no window");
    auto* window = qobject_cast<QQuickWindow*>(app.engine().rootObjects().value(0));
    if (!window)
        qFatal("no window");
    window->resize(1280, 800);
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the window was not shown");
    return window;
}

inline QQuickItem* namedItem(QQuickWindow* window, const char* name) {
    return findItem(window->contentItem(), QString::fromLatin1(name));
}

// Signs in through the sign-in page's own state, as its button does, against `server`, with
// nothing remembered.
inline void signIn(QQuickWindow* window, const QString& server, const QString& user,
                   const QString& password) {
    LoginScreenState* login = nullptr;
    if (!waitFor([&] { return (login = window->findChild<LoginScreenState*>("loginState")); }))
        qFatal("no sign-in page");
    login->setServer(server);
    login->setRemember(false);
    login->setUsernameInput(user);
    login->setPasswordInput(password);
    login->_login();
}

// Whether `item` is drawn: visible, of some size, not fully transparent, and inside its window.
// A page that its stack keeps but does not show is invisible.
inline bool isShown(QQuickItem* item) {
    if (!item || !item->window() || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (up->opacity() <= 0)
            return false;
    const QRectF window(QPointF(0, 0), QSizeF(item->window()->size()));
    return window.intersects(item->mapRectToScene(item->boundingRect()));
}

// Waits until the item named `name` is shown and has kept its place in the window for half a
// second: the sign-in page's way out and the shell's way in are over, and the rail is laid out, so
// that a click lands on it. Null if that does not come within `ms`.
inline QQuickItem* waitUntilShown(QQuickWindow* window, const char* name, int ms = 60000) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QQuickItem* item = nullptr;
        if (!waitFor([&] { return isShown(item = namedItem(window, name)); },
                     int(ms - waited.elapsed())))
            return nullptr;
        const QRectF place = item->mapRectToScene(item->boundingRect());
        QTest::qWait(500);
        QQuickItem* now = namedItem(window, name);
        if (now == item && isShown(now) && now->mapRectToScene(now->boundingRect()) == place)
            return now;
    }
    return nullptr;
}

// A left click at `at` in `target` (its centre when not given), as the user's mouse makes it.
inline void click(QQuickWindow* window, QQuickItem* target, std::optional<QPointF> at = {}) {
    const QPointF local = at.value_or(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, {}, target->mapToScene(local).toPoint());
}

// The folder given as `--grab DIR` among the program's arguments, or nothing.
inline QString grabFolder() {
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--grab"));
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

// With `--grab DIR`, the window as it is drawn now is saved as DIR/<name>.png, to see afterwards
// which page a run measured. Take it outside the measured spans: it draws the scene once more.
inline void saveGrab(QQuickWindow* window, const char* name) {
    const QString folder = grabFolder();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    if (!window->grabWindow().save(path))
        qFatal("the window could not be saved as %s", qPrintable(path));
}

// When the window's scene was synchronised with its items and when its frames were swapped onto
// the screen, on a clock of its own (nanoseconds), noted on the thread that renders. A change made
// to the items at time t is in the first frame swapped after the first synchronisation at or
// after t: with the threaded render loop, a frame swapped just after t may have been synchronised
// before it and show the old state.
class FrameRecorder {
public:
    explicit FrameRecorder(QQuickWindow* window) {
        m_clock.start();
        m_synced = QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window, [this] { note(m_syncs); },
            Qt::DirectConnection);
        m_swapped = QObject::connect(
            window, &QQuickWindow::frameSwapped, window, [this] { note(m_swaps); },
            Qt::DirectConnection);
    }
    ~FrameRecorder() {
        QObject::disconnect(m_synced);
        QObject::disconnect(m_swapped);
    }
    FrameRecorder(const FrameRecorder&) = delete;
    FrameRecorder& operator=(const FrameRecorder&) = delete;

    // Now on the recorder's clock.
    qint64 now() const { return m_clock.nsecsElapsed(); }

    // Frames swapped so far.
    size_t count() const {
        std::lock_guard held(m_lock);
        return m_swaps.size();
    }

    // Runs the event loop until a frame comes after the first `frames`, or `ms` pass.
    bool waitForFrame(size_t frames, int ms = 5000) const {
        return waitFor([&] { return count() > frames; }, ms);
    }

    // The first frame swapped at or after `t`, whatever it shows.
    std::optional<qint64> swappedAfter(qint64 t) const {
        std::lock_guard held(m_lock);
        const auto swap = std::lower_bound(m_swaps.begin(), m_swaps.end(), t);
        return swap == m_swaps.end() ? std::nullopt : std::optional(*swap);
    }

    // The first frame that shows a change made at `t`: swapped after the first synchronisation at
    // or after `t`.
    std::optional<qint64> showing(qint64 t) const {
        std::lock_guard held(m_lock);
        const auto sync = std::lower_bound(m_syncs.begin(), m_syncs.end(), t);
        if (sync == m_syncs.end())
            return std::nullopt;
        const auto swap = std::upper_bound(m_swaps.begin(), m_swaps.end(), *sync);
        return swap == m_swaps.end() ? std::nullopt : std::optional(*swap);
    }

    // Runs the event loop until the frame that shows a change made at `t` is swapped, or `ms`
    // pass; its time.
    std::optional<qint64> waitShowing(qint64 t, int ms = 5000) const {
        std::optional<qint64> frame;
        waitFor([&] { return (frame = showing(t)).has_value(); }, ms);
        return frame;
    }

    // The times between successive frames from the `first` frame on (its count before them), in
    // milliseconds.
    std::vector<double> intervalsSince(size_t first) const {
        std::lock_guard held(m_lock);
        std::vector<double> ms;
        for (size_t i = first + 1; i < m_swaps.size(); ++i)
            ms.push_back(double(m_swaps[i] - m_swaps[i - 1]) / 1e6);
        return ms;
    }

    // Sets `property` of `view` from `from` to `to` in `steps` steps, one per frame, as a
    // scrolling user keeps it moving; the times between the frames meanwhile, in milliseconds.
    std::vector<double> scroll(QQuickItem* view, const char* property, double from, double to,
                               int steps) const {
        const size_t first = count();
        for (int step = 1; step <= steps; ++step) {
            const size_t before = count();
            view->setProperty(property, from + (to - from) * step / steps);
            waitForFrame(before, 2000);
            // What the program's event loop does between frames: the items scrolled out of view
            // are deleted (a bare processEvents() leaves them).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return intervalsSince(first);
    }

private:
    void note(std::vector<qint64>& times) {
        const qint64 t = now();
        std::lock_guard held(m_lock);
        times.push_back(t);
    }

    QElapsedTimer m_clock;
    mutable std::mutex m_lock;
    std::vector<qint64> m_syncs, m_swaps;
    QMetaObject::Connection m_synced, m_swapped;
};

#endif
