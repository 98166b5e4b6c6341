#include "await.h"
#include "catalog_screen.h"
#include "fake_provider.h"
#include "hostile.h"
#include "live_tv_screen.h"
#include "login_screen.h"
#include "media_layer.h"
#include "preference_store.h"
#include "recording_navigator.h"
#include "series_details_screen.h"
#include "xtream_api.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {
const QString password = QStringLiteral("Pw-7Hx!q9");
} // namespace

// Every page that loads from the provider, against every broken or hostile API answer: each
// ends its load with its message or its fallback, and nothing it shows carries the password.
class TestHostilePages : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    FakeProvider provider;
    FakeProvider elsewhere;
    std::unique_ptr<PreferenceStore> prefs;

    ZelvoCredentials credentials() const {
        return ZelvoCredentials(QStringLiteral("user"), password, provider.baseUrl());
    }
    SessionValue session() const { return SessionValue(ZelvoSession(credentials(), {})); }
    // Short limits: the slow and endless kinds end within seconds.
    static std::unique_ptr<XtreamApi> client() {
        auto api = std::make_unique<XtreamApi>(XtreamApi::TimeLimits{2s, 2s});
        api->setMaximumAnswerBytes(16 << 20);
        return api;
    }

private slots:
    void initTestCase() {
        initialiseMediaLayer();
        prefs = std::make_unique<PreferenceStore>(dir.filePath("prefs.ini"));
    }

    void everyPage_data() {
        QTest::addColumn<QByteArray>("kind");
        for (const Hostile::Kind& kind : Hostile::kinds())
            if (!Hostile::forStreams(kind.name) && std::string(kind.name) != "catalogue-300k")
                QTest::newRow(kind.name) << QByteArray(kind.name);
    }
    void everyPage() {
        QFETCH(QByteArray, kind);
        provider.setHostile(kind, elsewhere.baseUrl());
        RecordingNavigator navigator;

        // Sign-in: a message on the card, or the shell.
        LoginScreenState login;
        login.setServer(provider.baseUrl());
        login.setNavigator(&navigator);
        login.setRemember(false);
        login.setUsernameInput(QStringLiteral("user"));
        login.setPasswordInput(password);
        await(login.login());
        if (navigator.calls.isEmpty()) // else it stays busy while it leaves for the shell
            QVERIFY(!login.busy() && !login.error().isEmpty());
        QVERIFY(!login.error().contains(password));

        // Live TV: its failure text, or lists.
        auto liveApi = client();
        MediaPlayerOptions quiet;
        quiet.audioOutput = "null";
        quiet.extra.insert("vo", "null");
        LiveTvScreenState live(quiet);
        live.setApi(liveApi.get());
        live.setSession(session());
        live.setFavoriteStore(FavoriteStore(prefs.get()));
        await(live._loadInitial());
        QVERIFY(!live.loading());
        QVERIFY(!live.error().contains(password));
        QVERIFY(live.failed() || live.channels());

        // Movies: the grid or the failure text.
        auto catalogApi = client();
        CatalogScreenState movies;
        movies.setApi(catalogApi.get());
        movies.setSession(session());
        await(movies._load());
        QVERIFY(!movies.loading());
        QVERIFY(!movies.error().contains(password));
        QVERIFY(movies.failed() || movies.items());

        // A series: its failure, no episodes, or seasons.
        auto seriesApi = client();
        SeriesDetailsScreenState series;
        series.setApi(seriesApi.get());
        series.setSession(session());
        QSignalSpy done(&series, &SeriesDetailsScreenState::loadStateChanged);
        series.componentComplete();
        QVERIFY(done.wait(10000));
        QVERIFY(!series.loading());
        QVERIFY(!series.error().contains(password));

        for (const auto& request : elsewhere.requests())
            QVERIFY(!request.query.contains(password.toUtf8()));
    }
};

QTEST_MAIN(TestHostilePages)
#include "tst_hostile_pages.moc"
