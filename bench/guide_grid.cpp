// The TV guide page over a guide of 10,000 channels × 7 days in the real window (needs a display
// with OpenGL, e.g. Xvfb), against the fake provider: frame times while the grid scrolls from the
// first channel to the last, and from now to a week ahead, one step per frame, the programmes
// read from the store as the rows come into view; and the time from a search keystroke to the
// frame that shows its answers. Compare the frames with `bench/catalog`'s grid.
//
//   guide_grid [--channels N (10000)] [--days D (7)]
#include "app.h"
#include "await.h"
#include "event_wait.h"
#include "fake_provider.h"
#include "guide_keeper.h"
#include "guide_maker.h"
#include "guide_screen.h"
#include "login_screen.h"
#include "media_layer.h"
#include "quick_items.h"
#include "resident_memory.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

// Fills the shared guide store directly, then starts the application against a provider whose
// channels carry the same guide ids, signs in and opens the guide page. A local scroll function
// moves the grid one step per swapped frame, first down the channels and then along the days, and
// hands back the intervals between swaps. The swap list is filled from the render side and guarded
// by a mutex. The steps depend on each other: the guide must be installed before the page reads
// it, the grid goes back to the first channel before the sideways pass, and the store is emptied
// last.
Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

// Gives the number that follows the name on the command line, or the fallback when the name is
// absent or stands last. Text that is no number gives 0, not the fallback.
int option(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

QByteArray channels(int count) {
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            json += ',';
        // Both %1 markers take i + 1 while the guide id takes i, so the first channel is "Kanal 1"
        // with id "ch0.demo". writeGuide() builds its ids the same way from 0; if the two drift
        // apart, rows find no programmes.
        json += QStringLiteral(R"({"num":%1,"name":"Kanal %1","stream_type":"live",)"
                               R"("stream_id":%1,"stream_icon":"","epg_channel_id":"ch%2.demo",)"
                               R"("category_id":"1","tv_archive":1,"tv_archive_duration":3})")
                    .arg(i + 1)
                    .arg(i)
                    .toUtf8();
    }
    return json + ']';
}

// The guide written straight into the store: what the ingest would leave there.
void writeGuide(GuideStore& store, int channelCount, int days, qint64 from) {
    // The order is fixed: add everything to the pending file, commit it, then install it into the
    // store. A failed write or commit ends the run before anything is installed.
    GuideWriter writer(store.pendingPath());
    const qint64 length = 3600;
    // One-hour programmes back to back: 7 days give 7 * 86400 / 3600 = 168 for a channel, so
    // 10,000 channels get 1,680,000.
    for (int c = 0; c < channelCount; ++c)
        for (qint64 s = 0; s < days * 86400 / length; ++s) {
            // As from is a midnight in UTC, start % 86400 / length is the hour of the day. Slot 25
            // starts 90,000 s in, which gives hour 1 of the second day, and the title is asked for
            // with the same arguments as for slot 1.
            const qint64 start = from + s * length;
            const GuideProgramme programme{
                QStringLiteral("ch%1.demo").arg(c), start, start + length,
                GuideMaker::title(c, (start % 86400) / length), QStringLiteral("Opis emisije")};
            if (!writer.add(programme))
                qFatal("the guide could not be written");
        }
    if (!writer.commit())
        qFatal("the guide could not be committed");
    await(store.install());
}

// The index is cut down to a whole number and held inside the list: of 599 intervals, 0.95 picks
// index 569 and 1.0 picks 598, the slowest. An empty list gives 0, so a scroll that drew no frames
// prints as 0.0.
double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    initialiseMediaLayer();
    QStandardPaths::setTestModeEnabled(true); // the user's own settings and caches stay untouched
    const QStringList args = application.arguments();
    const int channelCount = option(args, QStringLiteral("--channels"), 10000);
    const int days = option(args, QStringLiteral("--days"), 7);

    QElapsedTimer clock;
    clock.start();
    // Whole-number division rounds the present down to midnight UTC: 1700000000 becomes
    // 1699920000. The guide therefore starts before now, and the page opens on hours that have
    // programmes.
    writeGuide(*GuideKeeper::shared().store(), channelCount, days,
               QDateTime::currentSecsSinceEpoch() / 86400 * 86400);
    std::printf("guide: %d channels x %d days written in %.1f s\n", channelCount, days,
                clock.elapsed() / 1000.0);
    std::fflush(stdout);

    FakeProvider provider;
    const auto json = [](QByteArray body) {
        FakeProvider::Reply r;
        r.body = std::move(body);
        return r;
    };
    provider.on("", json(R"({"user_info":{"auth":1,"username":"bench"}})"));
    provider.on("get_live_categories", json(R"([{"category_id":"1","category_name":"Sve"}])"));
    provider.on("get_live_streams", json(channels(channelCount)));
    // Films and series get empty category lists, which keeps their pages from adding load to the
    // frames measured here.
    provider.on("get_vod_categories", json("[]"));
    provider.on("get_series_categories", json("[]"));

    ZelvoApp app;
    if (!app.show())
        qFatal("no window");
    auto* window = qobject_cast<QQuickWindow*>(app.engine().rootObjects().value(0));
    window->resize(1280, 800);
    if (!QTest::qWaitForWindowExposed(window))
        qFatal("the window was not shown");
    const auto item = [window](const char* name) {
        return findItem(window->contentItem(), QString::fromLatin1(name));
    };
    const auto click = [window](QQuickItem* target) {
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };

    // frameSwapped can come from the render thread, and the direct connection appends there, so
    // each reader takes this lock.
    std::mutex framesLock;
    std::vector<qint64> frames; // swap times, in ns on the clock
    // The clock timed the writing of the guide until now. It must not be restarted after this, or
    // stored swap times would no longer compare with new ones.
    clock.restart();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            std::lock_guard lock(framesLock);
            frames.push_back(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    // Takes the lock itself, and std::mutex is not recursive: calling this with framesLock already
    // held would deadlock.
    const auto frameCount = [&] {
        std::lock_guard lock(framesLock);
        return frames.size();
    };

    if (!waitFor([&] { return window->findChild<LoginScreenState*>("loginState"); }))
        qFatal("no sign-in page");
    auto* login = window->findChild<LoginScreenState*>("loginState");
    login->setServer(provider.baseUrl());
    login->setRemember(false);
    login->setUsernameInput(QStringLiteral("bench"));
    login->setPasswordInput(QStringLiteral("bench"));
    login->_login();
    // The item may exist before it is laid out. Its width is checked because the click is aimed at
    // the middle of the item.
    if (!waitFor([&] {
            QQuickItem* destination = item("destination_guide");
            return destination && destination->isVisible() && destination->width() > 0;
        }))
        qFatal("no shell");
    QTest::qWait(500); // the rail laid out
    click(item("destination_guide"));
    // Both pointers are set inside the predicate and looked up anew on each pass, as the page may
    // not exist yet. The wait ends only when the grid has a row for each channel and the first
    // row's programmes have been read.
    GuideScreenState* guide = nullptr;
    QQuickItem* grid = nullptr;
    if (!waitFor([&] {
            guide = window->findChild<GuideScreenState*>("guideState");
            grid = item("guideGrid");
            return guide && grid && grid->isVisible() &&
                   grid->property("count").toInt() == channelCount &&
                   !guide->programmesAt(0).isEmpty();
        }))
        qFatal("the guide was not shown");
    QTest::qWait(1000);

    // One step per frame from `from` to `to` of `property`; the frames' intervals.
    const auto scroll = [&](const char* property, double from, double to, int steps) {
        const size_t first = frameCount();
        for (int step = 1; step <= steps; ++step) {
            // Read before the move, so that the wait below ends with a later swap; a step that
            // draws nothing is given up after two seconds.
            const size_t before = frameCount();
            grid->setProperty(property, from + (to - from) * step / steps);
            waitFor([&] { return frameCount() > before; }, 2000);
            // What the program's event loop does between frames: rows scrolled out of view are
            // deleted (a bare processEvents() leaves them).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The first interval lies between the first two swaps of the scroll, so the pause before
        // it is left out. The last frameCount() call is over by the time the lock is taken.
        std::vector<double> ms;
        std::lock_guard lock(framesLock);
        for (size_t i = first + 1; i < frames.size(); ++i)
            ms.push_back(double(frames[i] - frames[i - 1]) / 1e6);
        return ms;
    };
    const double rowsBottom = grid->property("contentHeight").toDouble() - grid->height();
    const double memoryBefore = residentMiB();
    const std::vector<double> acrossChannels = scroll("contentY", 0, rowsBottom, 600);
    // The counter as it stands, with whatever changed while the page opened. The pass along the
    // days reports a difference instead.
    const int readsAfterChannels = guide->revision();
    const double memoryAfter = residentMiB();
    QTest::qWait(500);
    // The sideways pass starts from the first channels again, and the pauses let the reads from
    // the jump settle before the next figures.
    grid->setProperty("contentY", 0);
    QTest::qWait(500);
    // The page's own horizontal position is taken as now, so this relies on nothing having
    // scrolled sideways before.
    const double now = grid->property("contentX").toDouble();
    // An hour is 240 pixels wide here, so 7 days are 40,320 pixels, or 67.2 for each of the 600
    // steps. The right edge of the content is the limit where the guide ends sooner.
    const double weekAhead = std::min(now + days * 24 * 240.0,
                                      grid->property("contentWidth").toDouble() - grid->width());
    const int revisionsBeforeDays = guide->revision();
    const std::vector<double> acrossDays = scroll("contentX", now, weekAhead, 600);
    const int readsAcrossDays = guide->revision() - revisionsBeforeDays;
    QTest::qWait(500);

    // A search keystroke to the frame that shows its answers.
    QQuickItem* field = item("guideSearch");
    // Key events sent to the window go to the item with the focus, so without this the letters
    // would miss the search field.
    field->forceActiveFocus();
    QTest::qWait(300);
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_V, Qt::Key_I})
        QTest::keyClick(window, key);
    // Lets the answers to the first three letters arrive, so that their search does not run into
    // the timed one.
    waitFor([&] { return !guide->searchResults().isEmpty(); }, 5000);
    QTest::qWait(300);
    const qint64 keyStart = clock.nsecsElapsed();
    QTest::keyClick(window, Qt::Key_Z);
    waitFor([&] { return guide->searchText() == QStringLiteral("kviz"); }, 5000);
    // Taken once the new text is in place, so the wait further down needs at least one more swap.
    const size_t beforeAnswer = frameCount();
    const auto answered = [&] {
        return guide->searchResults().size() > 0 &&
               guide->searchResults().first().toMap().value(QStringLiteral("title")) ==
                   QStringLiteral("Kviz");
    };
    waitFor(answered, 5000);
    waitFor([&] { return frameCount() > beforeAnswer; }, 5000);
    double keyMs;
    {
        std::lock_guard lock(framesLock);
        // Measures up to the latest swap recorded by now. back() needs a non-empty list, which the
        // swaps of the scrolling provide.
        keyMs = double(frames.back() - keyStart) / 1e6;
    }

    std::printf("scrolling %d channels, 600 frames: median %.1f ms, p95 %.1f ms, worst %.1f ms "
                "(%d revisions)\n",
                channelCount, percentile(acrossChannels, 0.5), percentile(acrossChannels, 0.95),
                percentile(acrossChannels, 1.0), readsAfterChannels);
    std::printf("scrolling %d days ahead, 600 frames: median %.1f ms, p95 %.1f ms, worst %.1f ms "
                "(%d revisions)\n",
                days, percentile(acrossDays, 0.5), percentile(acrossDays, 0.95),
                percentile(acrossDays, 1.0), readsAcrossDays);
    std::printf("search keystroke to the frame with its answers: %.1f ms\n", keyMs);
    std::printf("resident memory: %.0f MiB before the pass down the channels, %.0f MiB after\n",
                memoryBefore, memoryAfter);
    // The slower direction decides: medians of 6.9 and 16.7 ms are reported as 16.7.
    std::printf("guide_grid_frame_ms_median: %.1f\n",
                std::max(percentile(acrossChannels, 0.5), percentile(acrossDays, 0.5)));
    // Waited for, so the generated guide is gone from the store before the process ends.
    await(GuideKeeper::shared().store()->clear());
    return 0;
}
