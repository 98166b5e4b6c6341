// The Movies page with a catalogue of 100k movies, in the real window (needs a display with
// OpenGL, e.g. Xvfb), against the fake provider, in one run:
// - the answer's arrival to the first frame that shows cards;
// - the longest stall of the UI thread from the click on Movies until that frame (a 1 ms timer
//   that notes how late its ticks come);
// - one search keystroke over the 100k names, to the next frame;
// - frame times while the grid scrolls from top to bottom with posters loading;
// - the resident memory once the grid is shown, beside the answer's size.
// The last line reads `catalog_stall_ms_100k: <longest UI stall>`.
#include "app.h"
#include "catalog_screen.h"
#include "event_wait.h"
#include "fake_provider.h"
#include "image_cache.h"
#include "login_screen.h"
#include "media_layer.h"
#include "quick_items.h"
#include "shell_screen.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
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
#include <mutex>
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

// Records as a reseller panel sends them: long names in several scripts, numbers as texts.
QByteArray catalogue(const QString& base) {
    static const QStringList titles{
        QStringLiteral("Ljeto na Savi"),          QStringLiteral("Kraj puta: Povratak kući"),
        QStringLiteral("Ночной поезд до Москвы"), QStringLiteral("Η τελευταία νύχτα"),
        QStringLiteral("Die Brücke am Fluss"),    QStringLiteral("الطريق إلى البيت"),
        QStringLiteral("Zvijezde nad Unom"),      QStringLiteral("The Last River Crossing")};
    // Five tags against eight titles: the pairing repeats only after 40 films. The empty tag
    // leaves its names with a leading space.
    static const QStringList tags{QStringLiteral("[4K]"), QStringLiteral("[HR PREVOD]"),
                                  QStringLiteral("ᴴᴰ"), QStringLiteral("|EX-YU|"), QString()};
    QByteArray json;
    // Room for about 42 MB at once, so that appending does not keep moving a growing buffer. It is
    // only an estimate: a longer text would still grow the array.
    json.reserve(movieCount * 420);
    json += '[';
    for (int i = 0; i < movieCount; ++i) {
        if (i)
            json += ',';
        // Film 9 takes the empty tag (9 % 5 = 4), the second title (9 % 8 = 1), number 9 / 8 + 1 =
        // 2 and year 1970 + 9, giving " Kraj puta: Povratak kući 2 (1979)".
        const QString name = QStringLiteral("%1 %2 %3 (%4)")
                                 .arg(tags[i % tags.size()], titles[i % titles.size()])
                                 .arg(i / titles.size() + 1)
                                 .arg(1970 + i % 55);
        // Each arg() fills the lowest-numbered marker still left, so the calls must stay in marker
        // order and a name must not contain a marker such as %3 itself. Names go in unescaped too:
        // a quote or backslash in a title would break the JSON.
        json += QStringLiteral(
                    R"({"num":%1,"name":"%2","stream_type":"movie","stream_id":%3,)"
                    R"("stream_icon":"%4/posters/%5.png","rating":"7.%6","rating_5based":3.6,)"
                    R"("added":"1700000000","is_adult":"0","category_id":"%7",)"
                    R"("container_extension":"mkv","custom_sid":"","direct_source":""})")
                    .arg(i + 1)
                    .arg(name)
                    .arg(100000 + i)
                    .arg(base)
                    .arg(i % posterCount)
                    .arg(i % 10)
                    .arg(1 + i % 40)
                    .toUtf8();
    }
    json += ']';
    return json;
}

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

// Takes the number out of a line such as "VmRSS:  204800 kB", which gives 204800 / 1024 = 200 MiB.
// The result is -1 where the file cannot be opened or has no such line.
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    // Qt Quick needs the choice of graphics API before the first window is made; later it has no
    // effect.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    initialiseMediaLayer();
    QStandardPaths::setTestModeEnabled(true); // the user's own settings and caches stay untouched
    // Has to follow the switch to test mode. Starting without cached pictures lets the posters be
    // fetched from the provider in each run.
    ImageCache::clear();

    // Declared before the application object and so destroyed after it: the server is still there
    // while the application closes.
    FakeProvider provider;
    const auto json = [](QByteArray body) {
        FakeProvider::Reply r;
        r.body = std::move(body);
        return r;
    };
    provider.on("", json(R"({"user_info":{"auth":1,"username":"bench"}})"));
    provider.on("get_vod_categories", json(R"([{"category_id":"1","category_name":"Film"}])"));
    const QByteArray answer = catalogue(provider.baseUrl());
    FakeProvider::Reply movies = json(answer);
    movies.held = true; // sent once the user is on the Movies page
    provider.on("get_vod_streams", movies);
    for (int n = 0; n < posterCount; ++n) {
        FakeProvider::Reply image = json(poster(n));
        image.contentType = "image/png";
        provider.on("/posters/" + QByteArray::number(n) + ".png", image);
    }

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
    // Clicks the centre of the item, converted to window coordinates. The target is used
    // unchecked, so it must have been found first.
    const auto click = [window](QQuickItem* target) {
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    };

    // With a threaded render loop frameSwapped is emitted on the render thread, and the direct
    // connection runs the lambda right there. That stamps the swap without waiting for a busy UI
    // thread, but makes the lock necessary on both sides.
    std::mutex framesLock;
    std::vector<qint64> frames; // swap times, in ns on the clock below
    QElapsedTimer clock;
    clock.start();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            std::lock_guard lock(framesLock);
            frames.push_back(clock.nsecsElapsed());
        },
        Qt::DirectConnection);
    // Swaps are appended in time order, so the first match is the earliest. With swaps at 10, 26
    // and 42 ms, a t of 20 ms gives 26; with none late enough yet the result is empty and the
    // caller polls again.
    const auto firstFrameAfter = [&](qint64 t) -> std::optional<qint64> {
        std::lock_guard lock(framesLock);
        for (qint64 f : frames)
            if (f >= t)
                return f;
        return std::nullopt;
    };

    if (!waitFor([&] { return window->findChild<LoginScreenState*>("loginState"); }))
        qFatal("no sign-in page");
    auto* login = window->findChild<LoginScreenState*>("loginState");
    login->setServer(provider.baseUrl());
    login->setRemember(false);
    login->setUsernameInput(QStringLiteral("bench"));
    login->setPasswordInput(QStringLiteral("bench"));
    login->_login();
    if (!waitFor([&] { return item("moviesPage") != nullptr; }))
        qFatal("no shell");
    auto* shell = window->findChild<ShellScreenState*>("shellState");
    auto* network = shell->api()->findChild<QNetworkAccessManager*>();
    auto* state = window->findChild<CatalogScreenState*>("movieCatalogState");
    QQuickItem* grid = findItem(item("moviesPage"), QStringLiteral("grid"));
    // The request must already be waiting at the provider before the click, so that release() has
    // an answer to send.
    if (!waitFor([&] { return provider.pending() == 1; }))
        qFatal("the catalogue was not asked for");
    QTest::qWait(500); // the live and series pages' first loads settle
    // The generated answer is already held by this process, so its bytes count in this baseline as
    // well as in the later reading.
    const double rssBefore = residentMiB();

    // The UI thread's stalls: how late a 1 ms timer's ticks come.
    qint64 lastTick = clock.nsecsElapsed();
    qint64 longestStall = 0;
    bool measuring = false;
    QTimer ticks;
    // The default coarse timer may drift from its interval, and that drift would pass for a stall.
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    // Ticks at 10 ms and 47 ms mean the loop was away for 37 ms, the timer's own 1 ms included.
    // lastTick moves on even while nothing is measured, so a gap never spans more than two
    // neighbouring ticks.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (measuring)
            longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    ticks.start();

    // Stays at -1 if no such reply is seen. The manager reports a reply once it is complete, so
    // this marks the end of the transfer.
    qint64 arrived = -1;
    QObject::connect(network, &QNetworkAccessManager::finished, [&](QNetworkReply* reply) {
        if (reply->url().query().contains(u"get_vod_streams"))
            arrived = clock.nsecsElapsed();
    });
    // Restarts the gap here, so that reading the memory and setting up do not count as a stall.
    lastTick = clock.nsecsElapsed();
    measuring = true;
    const qint64 clicked = clock.nsecsElapsed();
    click(item("destination_movies"));
    provider.release();
    if (!waitFor([&] { return !state->loading() && grid->property("count").toInt() > 0; }))
        qFatal("the grid was not shown");
    // Swaps before this moment are not taken as showing cards, since the grid has only now been
    // seen with entries.
    const qint64 shown = clock.nsecsElapsed();
    std::optional<qint64> firstCards;
    // The predicate stores what it finds, so firstCards stays empty on a timeout. Measuring goes
    // on until here to include the work of building the first cards.
    waitFor([&] { return (firstCards = firstFrameAfter(shown)).has_value(); }, 5000);
    measuring = false;
    QTest::qWait(1000);
    const double rss = residentMiB();

    // One keystroke of the search, to the next frame.
    click(findItem(item("moviesPage"), QStringLiteral("search")));
    QTest::qWait(300);
    const qint64 keyStart = clock.nsecsElapsed();
    QTest::keyClick(window, Qt::Key_N);
    // keyClick returns after the key event is delivered, so this difference is the handling time.
    // The frame is looked for from here on but timed from the key press.
    const qint64 keyDone = clock.nsecsElapsed();
    std::optional<qint64> keyFrame;
    waitFor([&] { return (keyFrame = firstFrameAfter(keyDone)).has_value(); }, 5000);
    // Must be read before the Backspace, which empties the search and gives the scrolling its full
    // list back.
    const int matched = grid->property("count").toInt();
    QTest::keyClick(window, Qt::Key_Backspace);
    QTest::qWait(300);

    // Top to bottom in 600 steps, one per frame: every frame shows new cards.
    const double bottom = grid->property("contentHeight").toDouble() - grid->height();
    size_t scrollFrom;
    {
        std::lock_guard lock(framesLock);
        scrollFrom = frames.size();
    }
    for (int step = 1; step <= 600; ++step) {
        // Counted before the grid moves, so the wait ends with a later swap. After two seconds
        // without one the loop goes on to its next step.
        size_t before;
        {
            std::lock_guard lock(framesLock);
            before = frames.size();
        }
        grid->setProperty("contentY", bottom * step / 600.0);
        waitFor(
            [&] {
                std::lock_guard lock(framesLock);
                return frames.size() > before;
            },
            2000);
    }
    std::vector<double> frameMs;
    {
        std::lock_guard lock(framesLock);
        // Starts one past the first swap of the scroll, leaving out the idle time before it: n
        // swaps give n - 1 intervals.
        for (size_t i = scrollFrom + 1; i < frames.size(); ++i)
            frameMs.push_back(double(frames[i] - frames[i - 1]) / 1e6);
    }
    // Counts over the whole run, so the posters fetched before the scrolling are included.
    int posterRequests = 0;
    for (const auto& request : provider.requests())
        posterRequests += request.path.startsWith("/posters/");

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
                percentile(frameMs, 0.5), percentile(frameMs, 0.95), percentile(frameMs, 1.0),
                posterRequests);
    // Here the answer is in units of 1048576 bytes, above in millions: 38,000,000 bytes would read
    // 38.0 MB there and 36 MiB here.
    std::printf("resident memory with the grid shown: %.0f MiB, %.0f MiB before the answer "
                "(answer %.0f MiB)\n",
                rss, rssBefore, double(answer.size()) / 1048576.0);
    std::printf("catalog_stall_ms_100k: %.1f\n", double(longestStall) / 1e6);
    return 0;
}
