// The TV guide page over a guide of 10,000 channels × 7 days in the real window (needs a display
// with OpenGL, e.g. Xvfb), against the fake provider: frame times while the grid scrolls from the
// first channel to the last, and from now to a week ahead, one step per frame, the programmes
// read from the store as the rows come into view; and the time from a search keystroke to the
// frame that shows its answers. Compare the frames with `bench/catalog`'s grid. The last line,
// `guide_scroll_p95_ms`, is the larger of the two passes' 95th percentiles of the frame times.
//
//   guide_grid [--channels N (10000)] [--days D (7)] [--grab DIR]
//
// With --grab, DIR/guide_grid.png is the window before the passes, guide_grid_channels.png and
// guide_grid_days.png half a second after each, guide_grid_search.png with the search's answers.
#include "await.h"
#include "bench_guide.h"
#include "bench_support.h"
#include "fake_provider.h"
#include "guide_keeper.h"
#include "guide_maker.h"
#include "guide_screen.h"
#include "media_layer.h"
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
#include <optional>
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
    provider.on("get_vod_categories", json("[]"));
    provider.on("get_series_categories", json("[]"));

    ZelvoApp app;
    QQuickWindow* window = showWindow(app);
    FrameRecorder frames(window);

    signIn(window, provider.baseUrl(), QStringLiteral("bench"), QStringLiteral("bench"));
    // The rail laid out and the shell's way in over: a click lands on the guide.
    QQuickItem* destination = waitUntilShown(window, "destination_guide");
    if (!destination)
        qFatal("no shell");
    click(window, destination);
    GuideScreenState* guide = nullptr;
    QQuickItem* grid = nullptr;
    if (!waitFor([&] {
            guide = window->findChild<GuideScreenState*>("guideState");
            grid = namedItem(window, "guideGrid");
            return guide && isShown(grid) && grid->property("count").toInt() == channelCount &&
                   !guide->programmesAt(0).isEmpty();
        }))
        qFatal("the guide was not shown");
    saveGrab(window, "guide_grid");
    QTest::qWait(1000);

    const double rowsBottom = grid->property("contentHeight").toDouble() - grid->height();
    const double memoryBefore = residentMiB();
    const std::vector<double> acrossChannels = frames.scroll(grid, "contentY", 0, rowsBottom, 600);
    const int readsAfterChannels = guide->revision();
    const double memoryAfter = residentMiB();
    QTest::qWait(500);
    saveGrab(window, "guide_grid_channels"); // the last rows read
    grid->setProperty("contentY", 0);
    QTest::qWait(500);
    const double now = grid->property("contentX").toDouble();
    const double weekAhead = std::min(now + days * 24 * 240.0,
                                      grid->property("contentWidth").toDouble() - grid->width());
    const int revisionsBeforeDays = guide->revision();
    const std::vector<double> acrossDays = frames.scroll(grid, "contentX", now, weekAhead, 600);
    const int readsAcrossDays = guide->revision() - revisionsBeforeDays;
    QTest::qWait(500);
    saveGrab(window, "guide_grid_days");

    // A search keystroke to the frame that shows its answers. The answers of "kvi" may already
    // read as those of "kviz": the answers are known by the state's report on the new text.
    QQuickItem* field = namedItem(window, "guideSearch");
    field->forceActiveFocus();
    QTest::qWait(300);
    for (const Qt::Key key : {Qt::Key_K, Qt::Key_V, Qt::Key_I})
        QTest::keyClick(window, key);
    waitFor([&] { return !guide->searchResults().isEmpty(); }, 5000);
    QTest::qWait(300);
    qint64 answeredAt = -1;
    const QMetaObject::Connection answers =
        QObject::connect(guide, &GuideScreenState::searchChanged, [&] {
            if (answeredAt < 0 && guide->searchText() == QStringLiteral("kviz"))
                answeredAt = frames.now();
        });
    const qint64 keyStart = frames.now();
    QTest::keyClick(window, Qt::Key_Z);
    waitFor([&] { return answeredAt >= 0; }, 5000);
    QObject::disconnect(answers);
    const std::optional<qint64> answerFrame =
        answeredAt < 0 ? std::nullopt : frames.waitShowing(answeredAt);
    const double keyMs = answerFrame ? double(*answerFrame - keyStart) / 1e6 : -1.0;
    saveGrab(window, "guide_grid_search");

    std::printf("scrolling %d channels, 600 frames: median %.1f ms, p95 %.1f ms, worst %.1f ms "
                "(%d revisions)\n",
                channelCount, median(acrossChannels), percentile(acrossChannels, 0.95),
                percentile(acrossChannels, 1.0), readsAfterChannels);
    std::printf("scrolling %d days ahead, 600 frames: median %.1f ms, p95 %.1f ms, worst %.1f ms "
                "(%d revisions)\n",
                days, median(acrossDays), percentile(acrossDays, 0.95), percentile(acrossDays, 1.0),
                readsAcrossDays);
    std::printf("search keystroke to the frame with its answers: %.1f ms\n", keyMs);
    std::printf("resident memory: %.0f MiB before the pass down the channels, %.0f MiB after\n",
                memoryBefore, memoryAfter);
    std::printf("guide_grid_frame_ms_median: %.1f\n",
                std::max(median(acrossChannels), median(acrossDays)));
    std::printf("guide_scroll_p95_ms: %.1f\n",
                std::max(percentile(acrossChannels, 0.95), percentile(acrossDays, 0.95)));
    await(GuideKeeper::shared().store()->clear());
    return 0;
}
