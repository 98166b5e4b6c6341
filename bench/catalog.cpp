// The Movies page with a catalogue of 100k movies, in the real window (needs a display with
// OpenGL, e.g. Xvfb), against the fake provider, in one run:
// - the answer's arrival to the first frame that shows cards;
// - the longest stall of the UI thread from the click on Movies until that frame (a 1 ms timer
//   that notes how late its ticks come);
// - one search keystroke over the 100k names, to the next frame and to the frame that shows its
//   answers;
// - frame times while the grid scrolls from top to bottom with posters loading;
// - the resident memory once the grid is shown, beside the answer's size.
// The last three lines are `catalog_stall_ms_100k` (the longest UI stall),
// `catalog_scroll_p95_ms` (the 95th percentile of the frame times while scrolling) and
// `catalog_key_to_frame_ms` (the keystroke to the frame with its answers).
//
//   catalog [--grab DIR]
//
// With --grab, DIR/catalog.png is the window right after the scrolling, DIR/catalog_later.png
// two seconds later.
#include "bench_support.h"
#include "catalog_screen.h"
#include "catalogue_answer.h"
#include "fake_provider.h"
#include "image_cache.h"
#include "media_layer.h"
#include "resident_memory.h"
#include "shell_screen.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

// Plays one user's session against a provider living in the same process. The answers are made up
// and registered first; then the real application starts, signs in, opens Movies, types a letter
// and scrolls. One running clock stamps the click, the network reply, the timer ticks and the
// frame swaps, so their times can be subtracted from one another. The swaps go into a list behind
// a mutex, which the main thread polls to pace its steps and reads for the figures at the end. A
// page that does not appear aborts the run through qFatal, while a missing first frame is printed
// as -1.0.
Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

constexpr int movieCount = 100000;
// Film i points at poster i % 60, so films 0, 60 and 120 share one address. main() registers its
// poster replies from the same constant, which keeps each address in the catalogue answered.
constexpr int posterCount = 60;

// Hues step by 37 degrees and wrap at 360. As 37 and 360 share no factor, the 60 posters all
// differ: number 9 gets 333, number 10 gets 10. Dark 30-pixel squares are laid over the colour,
// shifted by one square on odd rows.
QByteArray poster(int n) {
    QImage picture(300, 450, QImage::Format_RGB32);
    picture.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
    for (int y = 0; y < 450; y += 30)
        for (int x = (y / 30) % 2 * 30; x < 300; x += 60)
            for (int dy = 0; dy < 30; ++dy)
                for (int dx = 0; dx < 30 && x + dx < 300; ++dx)
                    picture.setPixel(x + dx, y + dy, qRgb(20, 20, 40));
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    picture.save(&png, "PNG");
    return png.data();
}

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    initialiseMediaLayer();
    QStandardPaths::setTestModeEnabled(true); // the user's own settings and caches stay untouched
    ImageCache::clear();

    FakeProvider provider;
    const auto json = [](QByteArray body) {
        FakeProvider::Reply r;
        r.body = std::move(body);
        return r;
    };
    provider.on("", json(R"({"user_info":{"auth":1,"username":"bench"}})"));
    provider.on("get_vod_categories", json(R"([{"category_id":"1","category_name":"Film"}])"));
    const QByteArray answer = catalogueAnswer(provider.baseUrl(), movieCount, posterCount);
    FakeProvider::Reply movies = json(answer);
    movies.held = true; // sent once the user is on the Movies page
    provider.on("get_vod_streams", movies);
    for (int n = 0; n < posterCount; ++n) {
        FakeProvider::Reply image = json(poster(n));
        image.contentType = "image/png";
        provider.on("/posters/" + QByteArray::number(n) + ".png", image);
    }

    ZelvoApp app;
    QQuickWindow* window = showWindow(app);
    const auto item = [window](const char* name) { return namedItem(window, name); };
    FrameRecorder frames(window);

    signIn(window, provider.baseUrl(), QStringLiteral("bench"), QStringLiteral("bench"));
    // The rail laid out and the shell's way in over: a click lands on Movies.
    QQuickItem* destination = waitUntilShown(window, "destination_movies");
    if (!destination)
        qFatal("no shell");
    auto* shell = window->findChild<ShellScreenState*>("shellState");
    auto* network = shell->api()->findChild<QNetworkAccessManager*>();
    auto* state = window->findChild<CatalogScreenState*>("movieCatalogState");
    QQuickItem* grid = findItem(item("moviesPage"), QStringLiteral("grid"));
    if (!waitFor([&] { return provider.pending() == 1; }))
        qFatal("the catalogue was not asked for");
    QTest::qWait(500); // the live and series pages' first loads settle
    const double rssBefore = residentMiB();

    // The UI thread's stalls: how late a 1 ms timer's ticks come.
    qint64 lastTick = frames.now();
    qint64 longestStall = 0;
    bool measuring = false;
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = frames.now();
        if (measuring)
            longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    ticks.start();

    qint64 arrived = -1;
    QObject::connect(network, &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
        if (reply->url().query().contains(u"get_vod_streams"))
            arrived = frames.now();
    });
    lastTick = frames.now();
    measuring = true;
    const qint64 clicked = frames.now();
    click(window, destination);
    provider.release();
    // The Movies page shown, not only its grid filled behind the page that was.
    if (!waitFor([&] {
            return !state->loading() && isShown(grid) && grid->property("count").toInt() > 0;
        }))
        qFatal("the grid was not shown");
    const qint64 shown = frames.now();
    std::optional<qint64> firstCards;
    waitFor([&] { return (firstCards = frames.swappedAfter(shown)).has_value(); }, 5000);
    measuring = false;
    QTest::qWait(1000);
    const double rss = residentMiB();

    // One keystroke of the search: the answers are in the grid when it has been handled.
    click(window, findItem(item("moviesPage"), QStringLiteral("search")));
    QTest::qWait(300);
    const qint64 keyStart = frames.now();
    QTest::keyClick(window, Qt::Key_N);
    const qint64 keyDone = frames.now();
    std::optional<qint64> keyFrame;
    waitFor([&] { return (keyFrame = frames.swappedAfter(keyDone)).has_value(); }, 5000);
    const std::optional<qint64> answersFrame = frames.waitShowing(keyDone);
    const int matched = grid->property("count").toInt();
    QTest::keyClick(window, Qt::Key_Backspace);
    QTest::qWait(300);

    // Top to bottom in 600 steps, one per frame: every frame shows new cards.
    const double bottom = grid->property("contentHeight").toDouble() - grid->height();
    const std::vector<double> frameMs = frames.scroll(grid, "contentY", 0, bottom, 600);
    int posterRequests = 0;
    for (const auto& request : provider.requests())
        posterRequests += request.path.startsWith("/posters/");
    saveGrab(window, "catalog");

    std::printf("movies: %d, answer %.1f MB, grid %d columns\n", movieCount,
                double(answer.size()) / 1e6, grid->property("columns").toInt());
    std::printf("answer arrival to first frame with cards: %.1f ms\n",
                arrived < 0 || !firstCards ? -1.0 : double(*firstCards - arrived) / 1e6);
    std::printf("click on Movies (answer sent then) to first frame with cards: %.1f ms\n",
                firstCards ? double(*firstCards - clicked) / 1e6 : -1.0);
    std::printf("search keystroke (%d matches): %.2f ms handled, %.1f ms to the next frame\n",
                matched, double(keyDone - keyStart) / 1e6,
                keyFrame ? double(*keyFrame - keyStart) / 1e6 : -1.0);
    std::printf("scrolling 600 frames to the bottom: median %.1f ms, p95 %.1f ms, worst %.1f ms "
                "(%d poster requests)\n",
                median(frameMs), percentile(frameMs, 0.95), percentile(frameMs, 1.0),
                posterRequests);
    std::printf("resident memory with the grid shown: %.0f MiB, %.0f MiB before the answer "
                "(answer %.0f MiB)\n",
                rss, rssBefore, double(answer.size()) / 1048576.0);
    std::printf("catalog_stall_ms_100k: %.1f\n", double(longestStall) / 1e6);
    std::printf("catalog_scroll_p95_ms: %.1f\n", percentile(frameMs, 0.95));
    std::printf("catalog_key_to_frame_ms: %.1f\n",
                answersFrame ? double(*answersFrame - keyStart) / 1e6 : -1.0);
    if (!grabFolder().isEmpty()) {
        // The posters in view had their time: whether the cards scrolled were drawn with them.
        QTest::qWait(2000);
        saveGrab(window, "catalog_later");
    }
    return 0;
}
