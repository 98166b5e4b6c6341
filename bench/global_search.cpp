// The one search in the real window (needs a display with OpenGL, e.g. Xvfb), against the fake
// provider: 100k movies, 100k series, 10k channels and a week-long guide of those channels (an
// hour a programme, written straight into the store). A few words are typed letter by letter
// (the guide's search folds accents: "uzivo" finds "uživo");
// for each key press, the time to the frame that shows the answers of the text typed then, of
// every kind (the guide's come from its own thread). The last lines are
// `global_search_key_to_frame_ms_median` and `global_search_key_to_frame_ms_worst`.
//
//   global_search [--channels N (10000)] [--items N (100000)] [--days D (7)] [--grab DIR]
//
// With --grab, DIR/global_search.png is the window with the last word's answers.
#include "global_search.h"
#include "await.h"
#include "bench_guide.h"
#include "bench_support.h"
#include "catalog_screen.h"
#include "catalogue_answer.h"
#include "fake_provider.h"
#include "guide_keeper.h"
#include "guide_maker.h"
#include "live_tv_screen.h"
#include "media_layer.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <cstdio>
#include <optional>
#include <vector>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

// Channel names as lists of many countries have them: a few brands, numbered, some in HD.
QByteArray channels(int count) {
    static const QStringList brands{QStringLiteral("HRT"),         QStringLiteral("RTL"),
                                    QStringLiteral("Nova"),        QStringLiteral("Sport Klub"),
                                    QStringLiteral("Arena Sport"), QStringLiteral("N1"),
                                    QStringLiteral("Discovery"),   QStringLiteral("Kino"),
                                    QStringLiteral("Pink"),        QStringLiteral("Cartoon")};
    QByteArray json = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            json += ',';
        const QString name = QStringLiteral("%1 %2%3")
                                 .arg(brands[i % brands.size()])
                                 .arg(i / brands.size() + 1)
                                 .arg(i % 3 == 0 ? QStringLiteral(" HD") : QString());
        json +=
            QStringLiteral(R"({"num":%1,"name":"%2","stream_type":"live","stream_id":%1,)"
                           R"("stream_icon":"","epg_channel_id":"ch%3.demo","category_id":"1"})")
                .arg(i + 1)
                .arg(name)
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
    const int itemCount = option(args, QStringLiteral("--items"), 100000);
    const int days = option(args, QStringLiteral("--days"), 7);

    QElapsedTimer clock;
    clock.start();
    writeGuide(*GuideKeeper::shared().store(), channelCount, days,
               QDateTime::currentSecsSinceEpoch() / 3600 * 3600);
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
    provider.on("get_short_epg", json(R"({"epg_listings":[]})"));
    provider.on("get_vod_categories", json(R"([{"category_id":"1","category_name":"Film"}])"));
    provider.on("get_vod_streams", json(catalogueAnswer({}, itemCount, 60)));
    // No base for the posters: the answers are shown without them, as no card is in view.
    provider.on("get_series_categories", json(R"([{"category_id":"1","category_name":"Serije"}])"));
    provider.on("get_series", json(catalogueAnswer({}, itemCount, 60, true)));

    ZelvoApp app;
    QQuickWindow* window = showWindow(app);
    FrameRecorder frames(window);
    signIn(window, provider.baseUrl(), QStringLiteral("bench"), QStringLiteral("bench"));
    if (!waitUntilShown(window, "destination_live"))
        qFatal("no shell");
    auto* live = window->findChild<LiveTvScreenState*>("liveState");
    auto* movies = window->findChild<CatalogScreenState*>("movieCatalogState");
    auto* series = window->findChild<CatalogScreenState*>("seriesCatalogState");
    auto* search = window->findChild<GlobalSearchState*>("globalSearchState");
    const auto listed = [](const SharedRecords& records, int count) {
        return records && int(records->records.size()) == count;
    };
    if (!waitFor(
            [&] {
                return listed(live->allChannels(), channelCount) &&
                       listed(movies->items(), itemCount) && listed(series->items(), itemCount);
            },
            120000))
        qFatal("the lists did not come");
    QTest::qWait(1000); // the pages' first loads settle

    // Shortcuts go to the active window; without a window manager none is until asked.
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window))
        qFatal("the window did not become active");
    QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
    QQuickItem* field = namedItem(window, "globalSearchField");
    if (!waitFor([&] { return field && field->hasActiveFocus(); }))
        qFatal("the search did not open");
    QTest::qWait(500);

    // The answers of every kind to the text typed so far are in when the search says so; the
    // frame that shows them is the one after the last change they made to what is shown (the
    // guide's, from its own thread, may change nothing, and then no frame is drawn for it).
    bool answered = false;
    qint64 changedAt = -1;
    QString typed, summary;
    QAbstractItemModel* rows = search->answers();
    const auto changed = [&] { changedAt = frames.now(); };
    QObject::connect(rows, &QAbstractItemModel::dataChanged, changed);
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, changed);
    QObject::connect(rows, &QAbstractItemModel::rowsRemoved, changed);
    QObject::connect(search, &GlobalSearchState::answered, [&] {
        if (search->summary() != std::exchange(summary, search->summary()))
            changed();
        if (search->complete() && search->query() == typed)
            answered = true;
    });
    const QStringList words{QStringLiteral("sport uzivo"),      QStringLiteral("the last river"),
                            QStringLiteral("ljeto na savi 12"), QStringLiteral("kviz"),
                            QStringLiteral("nova 7 hd"),        QStringLiteral("dokumentarac")};
    std::vector<double> all;
    for (const QString& word : words) {
        std::vector<double> keys;
        typed.clear();
        for (const QChar letter : word) {
            typed += letter;
            answered = false;
            const qint64 pressed = frames.now();
            changedAt = pressed;
            QTest::keyClick(window, letter.toLatin1());
            if (!waitFor([&] { return answered; }, 5000))
                qFatal("no answer to \"%s\"", qPrintable(typed));
            const std::optional<qint64> frame = frames.waitShowing(changedAt);
            if (!frame)
                qFatal("no frame showed the answers to \"%s\"", qPrintable(typed));
            keys.push_back(double(*frame - pressed) / 1e6);
            QTest::qWait(30); // a fast typist's pace
        }
        std::printf("\"%s\": %d answers; key to frame median %.1f ms, worst %.1f ms\n",
                    qPrintable(word), search->answerCount(), median(keys), percentile(keys, 1.0));
        all.insert(all.end(), keys.begin(), keys.end());
        if (&word != &words.last()) {
            field->setProperty("text", QString());
            QTest::qWait(300);
        }
    }
    saveGrab(window, "global_search");
    std::printf("%d movies, %d series, %d channels, a guide of %d days: %zu key presses\n",
                itemCount, itemCount, channelCount, days, all.size());
    std::printf("global_search_key_to_frame_ms_median: %.1f\n", median(all));
    std::printf("global_search_key_to_frame_ms_worst: %.1f\n", percentile(all, 1.0));
    await(GuideKeeper::shared().store()->clear());
    return 0;
}
