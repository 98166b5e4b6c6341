#include "await.h"
#include "provider_subtitles.h"
#include "xtream_api.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>

#include <QCoro/QCoroNetworkReply>

// The demo provider as the player meets it: started as its own process on a free port.
class TestDemoProvider : public QObject {
    Q_OBJECT
    QProcess process;
    QString base;
    XtreamApi api;

    ZelvoCredentials demo() const { return {"demo", "demo", base}; }

    // Status code and body size of a GET of `path` asking for its first kilobyte.
    std::pair<int, qint64> fetch(const QString& path) {
        // Declared before the reply so that it is destroyed after it: the manager is the reply's
        // parent and would otherwise delete it first, leaving the unique_ptr to delete it again.
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(base + path));
        request.setRawHeader("Range", "bytes=0-1023");
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        // A timeout gives {0, 0}, which matches none of the expected statuses, so the comparison
        // in the caller fails.
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return {0, 0};
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                reply->readAll().size()};
    }

private slots:
    void initTestCase() {
        process.setProgram(ZELVO_DEMO_PROVIDER);
        process.setArguments({"--port", "0", "--cache", ZELVO_DEMO_MEDIA});
        process.start();
        QVERIFY(process.waitForStarted());
        // The first start in a build makes the media with ffmpeg.
        QTRY_VERIFY_WITH_TIMEOUT(process.canReadLine() || process.state() != QProcess::Running,
                                 240000);
        // The wait above also ends when the process dies. The line is then empty, and the check
        // below fails with what the process wrote to stderr.
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        QVERIFY2(line.startsWith("demo-provider: listening on http://127.0.0.1:"),
                 qPrintable(line + process.readAllStandardError()));
        base = line.section(' ', -1);
    }
    void cleanupTestCase() {
        process.terminate();
        process.waitForFinished(5000);
    }

    // --hostile KIND: the sign-in stays good, every other answer is the kind's.
    void hostileMode() {
        QProcess hostile;
        hostile.start(ZELVO_DEMO_PROVIDER,
                      {"--port", "0", "--cache", ZELVO_DEMO_MEDIA, "--hostile", "html"});
        // initTestCase has already filled the same cache folder, so a shorter wait than its four
        // minutes is enough.
        QVERIFY(hostile.waitForReadyRead(60000));
        const QString other = QString::fromUtf8(hostile.readLine()).trimmed().section(' ', -1);
        const ZelvoCredentials credentials("demo", "demo", other);
        XtreamApi client;
        // A sign-in carries no action, and the provider spoils just the requests that have one.
        QCOMPARE(await(client.login(credentials)).displayName(), QStringLiteral("demo"));
        const auto failure = failureOf<FormatFailure>(client.liveStreams(credentials));
        QVERIFY(failure);
        QCOMPARE(failure->text(), QStringLiteral("The server's answer is not valid JSON."));
        hostile.terminate();
        QVERIFY(hostile.waitForFinished(5000));

        QProcess unknown; // lists the kinds
        // The provider rejects the kind while it reads its arguments, before it makes media or
        // opens a port.
        unknown.start(ZELVO_DEMO_PROVIDER, {"--hostile", "nonsense"});
        QVERIFY(unknown.waitForFinished(10000));
        QCOMPARE(unknown.exitCode(), 2);
        const QByteArray listed = unknown.readAllStandardOutput();
        QVERIFY(listed.contains("gzip-bomb") && listed.contains("redirect-away"));
    }

    void signIn() {
        QCOMPARE(await(api.login(demo())).displayName(), QStringLiteral("demo"));
        // The provider refuses with a normal answer holding "auth":0, not with an HTTP error, so
        // this checks that the client reads that field.
        const auto e = failureOf<XtreamApiException>(api.login({"demo", "wrong", base}));
        QVERIFY(e);
        QCOMPARE(e->message(), QStringLiteral("Username ili password nisu ispravni."));
    }

    void everyListAction() {
        QVERIFY(await(api.liveCategories(demo())).size() >= 3);
        const auto channels = await(api.liveStreams(demo()));
        QVERIFY(channels.size() >= 20);
        // Category "1" holds every fifth of the 60 default channels, so 12, against 62 in the full
        // list with the two adult ones.
        const auto inCategory = await(api.liveStreams(demo(), "1"));
        QVERIFY(!inCategory.empty() && inCategory.size() < channels.size());
        QVERIFY(!await(api.vodCategories(demo())).empty());
        QVERIFY(!await(api.vodStreams(demo())).empty());
        QVERIFY(!await(api.seriesCategories(demo())).empty());
        const auto series = await(api.series(demo()));
        QVERIFY(!series.empty());

        const auto guide = await(api.shortEpg(demo(), textForm(channels.front(), "stream_id")));
        QVERIFY(!guide.empty());
        QCOMPARE(QByteArray::fromBase64(textForm(guide.front(), "title").toLatin1()).isEmpty(),
                 false);

        const auto movieInfo = await(api.vodInfo(demo(), "5001"));
        // One subtitle is given under "url" and the other under "file", so a count of 2 shows that
        // both forms are found.
        QCOMPARE(findProviderSubtitles(boost::json::value(movieInfo)).size(), 2);
        const auto info = await(api.seriesInfo(demo(), textForm(series.front(), "series_id")));
        QVERIFY(recordValue(info, "episodes") && recordValue(info, "episodes")->is_object());
    }

    // Started again on its port while the connections of its last run wait out their close
    // (TIME_WAIT, on the side that closed first: the provider's), as after a quit and a new
    // `scripts/run`; and never twice on one port at once.
    void startsAgainOnItsPort() {
        QProcess first;
        first.start(ZELVO_DEMO_PROVIDER, {"--port", "0", "--cache", ZELVO_DEMO_MEDIA});
        QVERIFY(first.waitForReadyRead(60000));
        const QString at = QString::fromUtf8(first.readLine()).trimmed().section(' ', -1);
        const QString port = at.section(':', -1);
        const auto guide =
            await(api.shortEpg({"demo", "demo", at}, QStringLiteral("1001"))); // a connection
        QVERIFY(!guide.empty());

        QProcess beside;
        beside.start(ZELVO_DEMO_PROVIDER, {"--port", port, "--cache", ZELVO_DEMO_MEDIA});
        QVERIFY(beside.waitForFinished(20000));
        QCOMPARE(beside.exitCode(), 1);

        first.terminate(); // the provider's side closes first
        QVERIFY(first.waitForFinished(5000));
        QProcess again;
        again.start(ZELVO_DEMO_PROVIDER, {"--port", port, "--cache", ZELVO_DEMO_MEDIA});
        QVERIFY(again.waitForReadyRead(60000));
        const QString line = QString::fromUtf8(again.readLine()).trimmed();
        QCOMPARE(line, QStringLiteral("demo-provider: listening on ") + at);
        QCOMPARE(await(api.login({"demo", "demo", at})).displayName(), QStringLiteral("demo"));
        again.terminate();
        QVERIFY(again.waitForFinished(5000));
    }

    void streamsAndFilesAnswer() {
        // A live channel is sent as providers send one: whole, whatever range is asked for, a
        // few seconds at once and then on at its pace, without an end.
        {
            QNetworkAccessManager network;
            QNetworkRequest request(QUrl(base + demo().liveStreamUri("1001").path()));
            request.setRawHeader("Range", "bytes=0-1023");
            std::unique_ptr<QNetworkReply> reply(network.get(request));
            QTRY_VERIFY_WITH_TIMEOUT(reply->bytesAvailable() > 64 * 1024, 10000);
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            QTest::qWait(500);
            QVERIFY(!reply->isFinished());
            reply->abort();
        }
        QCOMPARE(fetch(demo().movieUri("5001", "mkv").path()).first, 206);
        QCOMPARE(fetch(demo().seriesUri("700111", "mp4").path()).first, 206);
        QCOMPARE(fetch(demo().catchupUri("1001", 30, "2024-03-03:07-05").path()).first, 206);
        QCOMPARE(fetch("/subs/provider-en.srt").first, 206);
        QCOMPARE(fetch(ZelvoCredentials("demo", "wrong", base).liveStreamUri("1001").path()).first,
                 403);
    }
};

QTEST_GUILESS_MAIN(TestDemoProvider)
#include "tst_demo_provider.moc"
