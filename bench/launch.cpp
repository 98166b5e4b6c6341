// From process start to the first picture of the channel watched last, with a remembered account
// and "Start with last channel" on (the program signs in, opens the live page and previews the
// channel by itself), against a minimal program started the same way: a Qt Quick window with
// the same engine and video item opening the same stream, and nothing else. Both run as fresh
// processes, interleaved, ten of each after one warm-up round of each, against the fake
// provider in this process; the median of each is compared.
//
//   xvfb-run build/dev/bench/launch
//
// The remembered account needs a credential vault: the runs happen in a private D-Bus session
// with an unlocked keyring of their own and a home folder of their own, as the tests' are, so
// nothing of the user's is read or touched.
#include "app.h"
#include "bench_support.h"
#include "credential_store.h"
#include "fake_provider.h"
#include "last_channel_store.h"
#include "live_tv_screen.h"
#include "login_screen.h"
#include "media_layer.h"
#include "media_player.h"
#include "preference_store.h"
#include "startup_timing.h"
#include "test_media.h"
#include "video_controller.h"
#include "zelvo_session.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <QCoro/QCoroTask>

#include <cstdio>
#include <vector>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

namespace {

const QString user = QStringLiteral("viewer");
const QString password = QStringLiteral("bench-pw");
constexpr int runs = 10;

// Prints the time since the process began when `player` starts showing pictures, and ends.
void exitAtFirstPicture(MediaPlayer* player) {
    QObject::connect(player, &MediaPlayer::playbackStarted, player, [] {
        std::printf("%.1f\n", sinceProcessStart());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

// The program as a user starts it, against `server` in place of the build's provider.
int ours(int argc, char** argv, const QString& server) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    initialiseMediaLayer();
    ZelvoApp app;
    if (!app.show())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(app.engine().rootObjects().value(0));
    auto* login =
        window ? window->findChild<LoginScreenState*>(QStringLiteral("loginState")) : nullptr;
    if (!login)
        return 1;
    login->setServer(server); // before the remembered account is read
    // The live page appears once the program has signed in; its preview is what plays.
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, window, [&] {
        if (auto* live = window->findChild<LiveTvScreenState*>(QStringLiteral("liveState"))) {
            look.stop();
            exitAtFirstPicture(live->preview()->player());
        }
    });
    look.start();
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
    return application.exec();
}

// The floor: a window with the program's video item and engine, opening the stream at once.
int minimal(int argc, char** argv, const QString& stream) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication application(argc, argv);
    initialiseMediaLayer();
    MediaPlayer player{MediaPlayerOptions{}};
    player.setLive(true);
    VideoController video(&player);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // where the program's module is
    engine.rootContext()->setContextProperty(QStringLiteral("video"), &video);
    engine.loadData(R"(import QtQuick
import Zelvo
Window {
    width: 1280
    height: 800
    visible: true
    color: "black"
    VideoView { anchors.fill: parent; controller: video }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    exitAtFirstPicture(&player);
    player.open(stream);
    QTimer::singleShot(30000, [] { QCoreApplication::exit(1); });
    return application.exec();
}

// Remembers the account, turns "Start with last channel" on and keeps channel 1 as the one
// watched last, as a first run of the program would have left them.
QCoro::Task<int> prepareTask(QString server) {
    const ZelvoCredentials credentials(user, password, server);
    co_await CredentialStore().save(credentials);
    PreferenceStore* prefs = co_await PreferenceStore::obtain();
    co_await prefs->setBoolean(QStringLiteral("zelvo.lastChannel"), true);
    LastChannel last;
    last.streamId = QStringLiteral("1");
    co_await LastChannelStore().save(ZelvoSession(credentials, {}).historyAccount(), last);
    co_return 0;
}

int prepare(int argc, char** argv, const QString& server) {
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("ZELVO IPTV Player"));
    QGuiApplication::setOrganizationName(QStringLiteral("ZELVO"));
    int status = 1;
    [](QString server, int* status) -> QCoro::Task<> {
        try {
            *status = co_await prepareTask(std::move(server));
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "launch: %s\n", failure.what());
        }
        QCoreApplication::quit();
    }(server, &status);
    application.exec();
    return status;
}

// One fresh process of this program in `mode`: its milliseconds to the first picture, or a
// negative on failure.
double run(const QString& mode, const QString& argument) {
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {mode, argument});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        // What the libraries said goes only with a failure: the sound and video drivers
        // speak up at every start here.
        std::fprintf(stderr, "%s", process.readAllStandardError().constData());
        return -1;
    }
    bool number = false;
    const double ms = process.readAllStandardOutput().trimmed().toDouble(&number);
    return number ? ms : -1;
}

// Inside the private session: the provider, the prepared account, and the runs.
int measure(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    FakeProvider provider;
    const auto answer = [](const QByteArray& body) {
        FakeProvider::Reply r;
        r.body = body;
        return r;
    };
    provider.on("", answer(R"({"user_info":{"auth":1,"username":"viewer"}})"));
    provider.on("get_live_categories", answer(R"([{"category_id":"1","category_name":"News"}])"));
    provider.on("get_live_streams", answer(R"([{"stream_id":1,"name":"News One"},)"
                                           R"({"stream_id":2,"name":"News Two"}])"));
    provider.on("get_short_epg", answer(R"({"epg_listings":[]})"));
    for (const char* api :
         {"get_vod_categories", "get_vod_streams", "get_series_categories", "get_series"})
        provider.on(api, answer("[]"));
    FakeProvider::Reply channel = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
    channel.liveSeconds = 4;
    const ZelvoCredentials credentials(user, password, provider.baseUrl());
    provider.on(credentials.liveStreamUri(QStringLiteral("1")).path().toUtf8(), channel);
    const QString stream = credentials.liveStreamUri(QStringLiteral("1")).toString();

    if (QProcess::execute(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--prepare"), provider.baseUrl()}) != 0) {
        std::fprintf(stderr, "launch: the account could not be remembered\n");
        return 1;
    }
    std::vector<double> oursMs, floorMs;
    for (int i = 0; i <= runs; ++i) { // the first round warms the disk cache and is not counted
        const double a = run(QStringLiteral("--ours"), provider.baseUrl());
        const double b = run(QStringLiteral("--floor"), stream);
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "launch: run %d failed (%s)\n", i, a < 0 ? "ours" : "floor");
            return 1;
        }
        if (i == 0)
            continue;
        oursMs.push_back(a);
        floorMs.push_back(b);
        std::printf("run %d: start to picture %.0f ms, minimal program %.0f ms\n", i, a, b);
    }
    std::printf("launch: %d of the channel's streams opened, %d at most at once\n",
                int(provider.streamConnections().size()), provider.mostStreamsAtOnce());
    const double oursMedian = median(oursMs);
    const double floorMedian = median(floorMs);
    std::printf("launch_to_picture_ms: %.0f\n", oursMedian);
    std::printf("minimal_to_picture_ms: %.0f\n", floorMedian);
    std::printf("launch_to_picture_ratio: %.2f\n", oursMedian / floorMedian);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const QByteArray mode = argc > 2 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--ours")
        return ours(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "--floor")
        return minimal(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (mode == "--prepare")
        return prepare(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 1 && QByteArray(argv[1]) == "--session")
        return measure(argc, argv);

    if (qgetenv("DISPLAY").isEmpty()) {
        std::fprintf(stderr, "launch: needs a display (e.g. xvfb-run bench/launch)\n");
        return 2;
    }
    // A private session bus with an unlocked keyring, in a home of its own. The keyring's
    // password guards nothing: the keyring lives in the throw-away home.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    QDir().mkpath(home.filePath(QStringLiteral("run")));
    QFile::setPermissions(home.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess session;
    session.setProcessEnvironment(environment);
    session.setProcessChannelMode(QProcess::ForwardedChannels);
    session.start(QStringLiteral("dbus-run-session"),
                  {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                   QStringLiteral("printf zelvo-bench | gnome-keyring-daemon --foreground "
                                  "--unlock --components=secrets >/dev/null 2>&1 & "
                                  "keyring=$!; sleep 0.5; \"$0\" --session; status=$?; "
                                  "kill $keyring; exit $status"),
                   QString::fromLocal8Bit(argv[0])});
    if (!session.waitForStarted() || !session.waitForFinished(-1)) {
        std::fprintf(stderr, "launch: needs dbus-run-session and gnome-keyring-daemon\n");
        return 2;
    }
    return session.exitCode();
}
