/*
 * Drives XtreamApi against FakeProvider, a local HTTP server, and checks the exact queries it
 * sends, how answers become records, and which failure each bad answer ends in. A test programs a
 * reply under the request's action ("" for the sign-in, which sends none), starts the call, and
 * runs its coroutine on a nested event loop with await() or failureOf(). The reply has to be
 * programmed before the call, because the provider answers an unknown key with 404. Provider and
 * client are made anew for each test and data row, so request logs and replies do not carry over.
 */
#include "await.h"
#include "body_inflater.h"
#include "fake_provider.h"
#include "xtream_api.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

#include <zlib.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {
// The '&' would end the parameter if sent bare, so the expected queries hold it as S3cret%26pw.
const QString password = QStringLiteral("S3cret&pw");

using Reply = FakeProvider::Reply;

// Nothing checks that the body is JSON: tests also pass HTML, gzip bytes and cut-off text through
// here.
Reply json(const QByteArray& body) {
    Reply r;
    r.body = body;
    return r;
}

// The body is one that a sign-in accepts, so a refusal can only come from the status code, and
// status(200) serves as a valid sign-in answer.
Reply status(int code) {
    Reply r;
    r.status = code;
    r.body = "{\"user_info\":{\"auth\":1}}";
    return r;
}

// Parameters, not captures: a coroutine lambda's captures die with the lambda object.
QCoro::Task<> noteCancelled(QCoro::Task<ProviderRecords> request, bool* cancelled) {
    // Only a cancellation sets the flag. Any other failure stays in the task and leaves the flag
    // false, which the caller's QVERIFY then reports. The flag is written when the request ends,
    // so the caller's bool must live until then.
    try {
        co_await std::move(request);
    } catch (const CancelledFailure&) {
        *cancelled = true;
    }
}

QString name(const ProviderRecord& record) {
    return textForm(record, "name");
}

// Packs everything with a single deflate() call, which works only because the output buffer is
// sized for the worst case beforehand.
QByteArray gzip(const QByteArray& data) {
    z_stream stream{};
    // 15 is the largest window; adding 16 makes zlib write a gzip header and trailer instead of
    // its own format.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the most the input can take once packed, so Z_FINISH never runs out of
    // room. The bytes may start uninitialized because the array is cut to total_out afterwards.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))) + 32, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}
} // namespace

// Lets Reply be a test data column (addColumn and QFETCH). The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(FakeProvider::Reply)

class TestXtreamApi : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<XtreamApi> api;

    // Built on each call because the port in baseUrl() is picked when the provider starts, so
    // every new provider has its own.
    ZelvoCredentials credentials() const { return {"user", password, provider->baseUrl()}; }
    // The raw query, still percent-encoded, of the newest request. At least one request must have
    // reached the provider, as last() needs a non-empty list. Redirect hops are logged as requests
    // too.
    QByteArray lastQuery() const { return provider->requests().last().query; }

private slots:
    void init() {
        provider = std::make_unique<FakeProvider>();
        api = std::make_unique<XtreamApi>();
    }
    void cleanup() {
        // The client goes first, so its requests end while the server they talk to still exists.
        api.reset();
        provider.reset();
    }

    void signInSendsOnlyTheCredentials() {
        provider->on("", json(FakeProvider::fixture("sign_in.fishit-capture.json")));
        const ZelvoSession session = await(api->login(credentials()));
        // Comparing the whole query also proves that no action or other parameter is sent.
        QCOMPARE(lastQuery(), "username=user&password=S3cret%26pw");
        QCOMPARE(session.credentials(), credentials());
        QCOMPARE(textForm(session.userInfo(), "status"), QStringLiteral("Active"));
        QCOMPARE(session.userInfo().size(), 11u); // kept whole, unchanged
        // The server's part, and how far its clock (the capture's) is from this machine's.
        QCOMPARE(textForm(session.serverInfo(), "timezone"), QStringLiteral("Europe/Istanbul"));
        QVERIFY(session.clockAheadSeconds());
        // Positive means the server is ahead: with this machine at 1765980241 the expected value
        // is -100. The 5 seconds allow for time passing between the client's reading of the clock
        // and this one.
        QVERIFY(qAbs(*session.clockAheadSeconds() -
                     (1765980141 - QDateTime::currentSecsSinceEpoch())) <= 5);

        // An unreadable server time leaves the difference empty but does not fail the sign-in.
        provider->on("", json(R"({"user_info":{"auth":1},"server_info":{"timestamp_now":"x"}})"));
        QVERIFY(!await(api->login(credentials())).clockAheadSeconds());
    }

    void signInAnswer_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure"); // empty: accepted
        QTest::newRow("auth number 1") << QByteArray(R"({"user_info":{"auth":1}})") << "";
        QTest::newRow("auth text 1") << QByteArray(R"({"user_info":{"auth":"1"}})") << "";
        const QString refused = QStringLiteral("Username ili password nisu ispravni.");
        QTest::newRow("auth 0") << QByteArray(R"({"user_info":{"auth":0}})") << refused;
        QTest::newRow("auth text 0") << QByteArray(R"({"user_info":{"auth":"0"}})") << refused;
        // The written form counts, not the numeric value: 1 and "1" are accepted, 1.0 is not.
        QTest::newRow("auth 1.0") << QByteArray(R"({"user_info":{"auth":1.0}})") << refused;
        QTest::newRow("auth missing") << QByteArray(R"({"user_info":{}})") << refused;
        QTest::newRow("user_info missing") << QByteArray(R"({"server_info":{}})") << refused;
        QTest::newRow("user_info not an object") << QByteArray(R"({"user_info":[1]})") << refused;
        // A top level that is not an object is reported as a bad answer, not as wrong credentials,
        // even when a valid user_info sits inside it.
        QTest::newRow("array") << QByteArray(R"([{"user_info":{"auth":1}}])")
                               << "Odgovor servera nije ispravan.";
        // A bare string is valid JSON, so this gets past the parser and fails on its shape; text
        // that does not parse ends in FormatFailure instead.
        QTest::newRow("text") << QByteArray(R"("ok")") << "Odgovor servera nije ispravan.";
    }
    void signInAnswer() {
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        provider->on("", json(body));
        if (failure.isEmpty()) {
            QCOMPARE(await(api->login(credentials())).credentials().username(),
                     QStringLiteral("user"));
        } else {
            const auto e = failureOf<XtreamApiException>(api->login(credentials()));
            QVERIFY(e);
            QCOMPARE(e->message(), failure);
        }
    }

    // One answer cannot take all memory: past the limit (counted after decompression) reading
    // stops and the answer fails as unreadable.
    void answersPastTheLimitAreRefused_data() {
        QTest::addColumn<Reply>("reply");
        // Spaces between brackets are a valid empty list, so nothing but the 3 MiB size can make
        // this answer fail.
        const QByteArray list = "[" + QByteArray(3 << 20, ' ') + "]";
        QTest::newRow("long body") << json(list);
        Reply endless = json(QByteArray(64 * 1024, ' '));
        // The server repeats the 64 KiB chunk until the client hangs up, so this row ends only if
        // the client stops reading by itself.
        endless.endless = true;
        QTest::newRow("endless body") << endless;
        // The 3 MiB of spaces pack into a few kilobytes, far below the limit on the wire. Counting
        // only received bytes would let this row through.
        Reply bomb = json(gzip(list));
        bomb.contentEncoding = "gzip";
        QTest::newRow("small when compressed") << bomb;
    }
    void answersPastTheLimitAreRefused() {
        QFETCH(Reply, reply);
        api->setMaximumAnswerBytes(1 << 20);
        provider->on("get_vod_streams", reply);
        const auto failure = failureOf<FormatFailure>(api->vodStreams(credentials()));
        QVERIFY(failure);
        QCOMPARE(failure->text(), QStringLiteral("The server's answer is too large to read."));
        // Right at the limit an answer is read.
        provider->on("get_vod_streams", json("[" + QByteArray((1 << 20) - 2, ' ') + "]"));
        // The two brackets and 1,048,574 spaces make exactly 1,048,576 bytes, so the limit itself
        // is still allowed.
        QVERIFY(await(api->vodStreams(credentials())).empty());
    }

    // The client asks for gzip or deflate and unpacks what comes; bytes that do not unpack, or
    // a packed answer cut short, are no answer.
    void compressedAnswers_data() {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // the first record's name, or the failure
        const QByteArray list = R"([{"name":"Jedan"},{"name":"Dva"}])";
        const QString notJson = QStringLiteral("The server's answer is not valid JSON.");
        const QByteArray packed = gzip(list);
        QTest::newRow("gzip") << QByteArray("gzip") << packed << "Jedan";
        QTest::newRow("gzip, named in capitals") << QByteArray("GZIP") << packed << "Jedan";
        // zlib's own format, as servers send "deflate" (qCompress puts a length before it).
        QTest::newRow("deflate") << QByteArray("deflate") << qCompress(list).mid(4) << "Jedan";
        QTest::newRow("identity") << QByteArray("identity") << list << "Jedan";
        QTest::newRow("bytes after the end") << QByteArray("gzip") << packed + "\0\0junk"
                                             << "Jedan";
        QTest::newRow("not packed") << QByteArray("gzip") << list << notJson;
        // A gzip trailer is 8 bytes, so cutting 12 also removes the last 4 bytes of packed data.
        QTest::newRow("cut short")
            << QByteArray("gzip") << packed.left(packed.size() - 12) << notJson;
        QByteArray damaged = packed;
        // The gzip header written here is 10 bytes long, so offsets 12 and 13 fall in the packed
        // data. Inverting all bits guarantees that both bytes change.
        damaged[12] = char(~damaged[12]);
        damaged[13] = char(~damaged[13]);
        QTest::newRow("damaged") << QByteArray("gzip") << damaged << notJson;
    }
    void compressedAnswers() {
        QFETCH(QByteArray, encoding);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        Reply reply = json(body);
        reply.contentEncoding = encoding;
        provider->on("get_vod_streams", reply);
        // One column serves both ways out: a row that expects a name but fails compares the
        // failure text with that name, and so is still reported.
        try {
            const ProviderRecords records = await(api->vodStreams(credentials()));
            QVERIFY(!records.empty());
            QCOMPARE(name(records.front()), outcome);
        } catch (const FormatFailure& failure) {
            QCOMPARE(failure.text(), outcome);
        }
        QCOMPARE(provider->requests().last().acceptEncoding, QByteArray("gzip, deflate"));
    }

    // However the packed bytes are cut into pieces as they arrive, the same text comes out, and
    // never more than the limit is held.
    void unpackingInPieces() {
        // The text comes to 328,890 bytes: 12 fixed characters in each of 20,000 entries plus
        // 88,890 digits. That is well over the 100,000 used as the lower limit below.
        QByteArray text;
        for (int i = 0; i < 20000; ++i)
            text += "{\"name\":\"" + QByteArray::number(i) + "\"},";
        const QByteArray packed = gzip(text);
        // One-byte pieces split the gzip header and trailer across calls, while packed.size()
        // hands over everything at once.
        for (const qsizetype piece : {qsizetype(1), qsizetype(7), qsizetype(4096), packed.size()}) {
            BodyInflater inflater;
            QByteArray body;
            for (qsizetype at = 0; at < packed.size(); at += piece)
                QCOMPARE(inflater.add(packed.mid(at, piece), body, text.size()),
                         BodyInflater::Outcome::Fine);
            // Fine is also the outcome for a piece that ends mid-stream, so only complete() tells
            // that the packed data reached its end.
            QVERIFY(inflater.complete());
            QCOMPARE(body, text);

            BodyInflater limited;
            QByteArray held;
            BodyInflater::Outcome last = BodyInflater::Outcome::Fine;
            // Stops at the first outcome other than Fine, so `last` holds what ended the loop.
            for (qsizetype at = 0; at < packed.size() && last == BodyInflater::Outcome::Fine;
                 at += piece)
                last = limited.add(packed.mid(at, piece), held, 100000);
            QCOMPARE(last, BodyInflater::Outcome::TooLarge);
            // This must hold for the failing call too: with the whole input as one piece, a single
            // add() could otherwise write all 328,890 bytes before noticing.
            QVERIFY(held.size() <= 100000);
        }
    }

    void notJsonPassesThroughAsAFormatFailure() {
        provider->on("", json("<html>maintenance</html>"));
        QVERIFY(failureOf<FormatFailure>(api->login(credentials())));
        // A list cut off midway fails as a whole; the records before the cut are not handed back
        // as a shorter list.
        provider->on(
            "get_vod_streams",
            json(FakeProvider::fixture("get_vod_streams.truncated-at-32KiB.fishit-capture.txt")));
        QVERIFY(failureOf<FormatFailure>(api->vodStreams(credentials())));
    }

    // The wording depends on the kind of request: one for the sign-in, one for the category and
    // stream lists, and one for details and the guide.
    void refusedStatusMessagePerShape_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("sign-in") << QByteArray("") << "Server je vratio grešku 404.";
        for (const char* a : {"get_live_categories", "get_live_streams", "get_vod_categories",
                              "get_vod_streams", "get_series_categories", "get_series"})
            QTest::newRow(a) << QByteArray(a) << "Učitavanje nije uspjelo (404).";
        for (const char* a : {"get_series_info", "get_vod_info", "get_short_epg"})
            QTest::newRow(a) << QByteArray(a) << "Loading failed (404).";
    }
    void refusedStatusMessagePerShape() {
        QFETCH(QByteArray, action);
        QFETCH(QString, message);
        provider->on(action, status(404));
        const auto c = credentials();
        // The calls return different types, so each is wrapped in a Task<> to fit one map. The
        // lambdas hold `c` and `api` by reference and must not outlive this function.
        const QMap<QByteArray, std::function<QCoro::Task<>()>> calls = {
            {"", [&]() -> QCoro::Task<> { co_await api->login(c); }},
            {"get_live_categories", [&]() -> QCoro::Task<> { co_await api->liveCategories(c); }},
            {"get_live_streams", [&]() -> QCoro::Task<> { co_await api->liveStreams(c); }},
            {"get_vod_categories", [&]() -> QCoro::Task<> { co_await api->vodCategories(c); }},
            {"get_vod_streams", [&]() -> QCoro::Task<> { co_await api->vodStreams(c); }},
            {"get_series_categories",
             [&]() -> QCoro::Task<> { co_await api->seriesCategories(c); }},
            {"get_series", [&]() -> QCoro::Task<> { co_await api->series(c); }},
            {"get_series_info", [&]() -> QCoro::Task<> { co_await api->seriesInfo(c, "1"); }},
            {"get_vod_info", [&]() -> QCoro::Task<> { co_await api->vodInfo(c, "1"); }},
            {"get_short_epg", [&]() -> QCoro::Task<> { co_await api->shortEpg(c, "1"); }},
        };
        // The coroutine reads its lambda's captures, so the lambda must outlive it. It does,
        // because failureOf() runs the task to its end within this one expression.
        const auto e = failureOf<XtreamApiException>(calls[action]());
        QVERIFY(e);
        QCOMPARE(e->message(), message);
        // A refused request is not tried again.
        QCOMPARE(provider->requests().size(), 1);
    }

    void anotherSuccessStatusIsRefusedToo() {
        // 204 is in the success range, yet it is refused with the same message as an error status.
        provider->on("get_live_categories", status(204));
        const auto e = failureOf<XtreamApiException>(api->liveCategories(credentials()));
        QVERIFY(e);
        QCOMPARE(e->message(), QStringLiteral("Učitavanje nije uspjelo (204)."));
    }

    void requestQueries() {
        // Without these replies the provider would answer 404 and await() would throw. An empty
        // list will do even for the two info calls, which turn it into an empty map.
        for (const char* a : {"get_live_streams", "get_vod_streams", "get_series",
                              "get_series_info", "get_vod_info", "get_short_epg"})
            provider->on(a, json("[]"));
        const auto c = credentials();
        const QByteArray prefix = "username=user&password=S3cret%26pw&action=";
        await(api->liveStreams(c, "7"));
        QCOMPARE(lastQuery(), prefix + "get_live_streams&category_id=7");
        await(api->liveStreams(c));
        QCOMPARE(lastQuery(), prefix + "get_live_streams");
        await(api->vodStreams(c, "a b"));
        // Spaces are sent in form style, as '+', not as %20.
        QCOMPARE(lastQuery(), prefix + "get_vod_streams&category_id=a+b");
        // An explicit nullopt acts like the omitted argument: category_id is left out, not sent
        // empty.
        await(api->series(c, std::nullopt));
        QCOMPARE(lastQuery(), prefix + "get_series");
        await(api->seriesInfo(c, "12"));
        QCOMPARE(lastQuery(), prefix + "get_series_info&series_id=12");
        await(api->vodInfo(c, "34"));
        QCOMPARE(lastQuery(), prefix + "get_vod_info&vod_id=34");
        await(api->shortEpg(c, "77"));
        // The caller gives no count; the client adds limit=20 itself.
        QCOMPARE(lastQuery(), prefix + "get_short_epg&stream_id=77&limit=20");
    }

    void listAnswers() {
        const auto c = credentials();
        // A misspelled action makes real servers answer with the sign-in object.
        provider->on(
            "get_live_categories",
            json(FakeProvider::fixture("sign_in.unknown-action-fallback.fishit-capture.json")));
        // Valid JSON of the wrong shape counts as an empty list, unlike text that does not parse,
        // which fails.
        QVERIFY(await(api->liveCategories(c)).empty());

        // Of the six elements only the two objects are kept, in their order; the number, string,
        // null and nested list are skipped without failing the answer.
        provider->on("get_vod_categories", json(R"([{"name":"a"},1,"x",null,[{}],{"name":"b"}])"));
        const auto mixed = await(api->vodCategories(c));
        QCOMPARE(mixed.size(), 2u);
        QCOMPARE(name(mixed[0]), QStringLiteral("a"));
        QCOMPARE(name(mixed[1]), QStringLiteral("b"));

        provider->on("get_series_categories", json("null"));
        QVERIFY(await(api->seriesCategories(c)).empty());
    }

    void realChannelListArrivesWhole() {
        provider->on("get_live_streams",
                     json(FakeProvider::fixture("get_live_streams.fishit-capture.json")));
        const auto channels = await(api->liveStreams(credentials()));
        // Also shows that the default answer limit, which this test leaves alone, has room for a
        // list of this size.
        QCOMPARE(channels.size(), 11624u);
        QCOMPARE(textForm(channels.front(), "stream_id"), QStringLiteral("81568"));
        // Looking a field up by key and formatting the value found by recordValue() must give the
        // same text.
        QCOMPARE(textForm(channels.back(), "stream_id"),
                 textForm(*recordValue(channels.back(), "stream_id")));
    }

    void mapAndGuideAnswers() {
        const auto c = credentials();
        provider->on("get_vod_info",
                     json(FakeProvider::fixture("get_vod_info.fishit-capture.json")));
        QVERIFY(recordValue(await(api->vodInfo(c, "1")), "info"));
        // A list where an object is expected gives an empty map, not a failure.
        provider->on("get_series_info", json("[1,2]"));
        QVERIFY(await(api->seriesInfo(c, "1")).empty());

        provider->on("get_short_epg",
                     json(FakeProvider::fixture("get_short_epg.empty.fishit-capture.json")));
        QVERIFY(await(api->shortEpg(c, "1")).empty());
        // Listings sent as an object with numbered keys are not converted to a list; they count as
        // no guide.
        provider->on("get_short_epg", json(R"({"epg_listings":{"0":{"title":"x"}}})"));
        QVERIFY(await(api->shortEpg(c, "1")).empty());
        provider->on("get_short_epg", json(R"({"other":[]})"));
        QVERIFY(await(api->shortEpg(c, "1")).empty());
        // The 7 is dropped, so guide[1] is the third element sent. Titles are handed on as
        // received, still encoded.
        provider->on("get_short_epg",
                     json(R"({"epg_listings":[{"title":"QQ=="},7,{"title":"Rg=="}]})"));
        const auto guide = await(api->shortEpg(c, "1"));
        QCOMPARE(guide.size(), 2u);
        QCOMPARE(textForm(guide[1], "title"), QStringLiteral("Rg=="));
    }

    void timeLimitsCoverTheWholeExchange() {
        QCOMPARE(XtreamApi::TimeLimits{}.signIn, 15s);
        QCOMPARE(XtreamApi::TimeLimits{}.other, 20s);

        // The same scale, shrunk: the sign-in gives up first, the other requests wait longer.
        api = std::make_unique<XtreamApi>(XtreamApi::TimeLimits{300ms, 3s});
        // The 1 s delay lies between the two limits, so the same slow server must fail the sign-in
        // (300 ms) and satisfy the list request (3 s).
        Reply slow = status(200);
        slow.delay = 1s;
        provider->on("", slow);
        // on() keeps its own copy, so this changes only the reply programmed next.
        slow.body = "[]";
        provider->on("get_live_categories", slow);
        const auto e = failureOf<TimeoutFailure>(api->login(credentials()));
        QVERIFY(e);
        QVERIFY(!e->text().contains(password));
        QVERIFY(await(api->liveCategories(credentials())).empty());
    }

    void redirectsUpToFive() {
        Reply r = json("[]");
        // The provider redirects while the hop number is below this count: the request moves
        // through /hop/1 to /hop/5 and is answered there, since 5 is not below 5.
        r.redirects = 5;
        provider->on("get_live_categories", r);
        QVERIFY(await(api->liveCategories(credentials())).empty());
        // Qt sometimes sends a hop again on a new connection, so the hop reached last is not
        // always the last one recorded.
        QStringList paths;
        for (const auto& request : provider->requests())
            paths.append(QString::fromLatin1(request.path));
        QVERIFY2(paths.contains(u"/hop/5/player_api.php"_s), qPrintable(paths.join(u' ')));

        // One redirect more: the provider would answer at hop 6, but the client gives up before
        // following it there.
        r.redirects = 6;
        provider->on("get_live_categories", r);
        const auto e = failureOf<TransportFailure>(api->liveCategories(credentials()));
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("The server redirected the request too many times."));
    }

    void requestsRunSideBySide() {
        Reply held = json("[]");
        held.held = true;
        provider->on("get_live_streams", held);
        provider->on("get_live_categories", json(R"([{"name":"c"}])"));
        auto streams = api->liveStreams(credentials());
        // The first request must be waiting inside the provider before the second starts, or the
        // test would not show that they overlap.
        QTRY_COMPARE(provider->pending(), 1);
        // This returns only if the client does not queue requests, as the first is held until
        // release() below.
        QCOMPARE(await(api->liveCategories(credentials())).size(), 1u);
        provider->release();
        QVERIFY(await(std::move(streams)).empty());
    }

    // A request cut short by closing its client ends as cancelled, not as a failure a page
    // might step over, and before close() returns: whether or when the toolkit reports the
    // aborted reply as finished does not matter.
    void closeEndsRunningRequests() {
        Reply held = json("[]");
        held.held = true;
        provider->on("get_live_streams", held);
        bool cancelled = false;
        auto running = noteCancelled(api->liveStreams(credentials()), &cancelled);
        QTRY_COMPARE(provider->pending(), 1);
        api->close();
        // Checked with no turn of the event loop after close(), so the waiting coroutine must have
        // been resumed inside close() itself.
        QVERIFY(cancelled);
        // A closed client accepts no new work: a later call ends as cancelled too.
        QVERIFY(failureOf<CancelledFailure>(api->liveCategories(credentials())));
        // Destroying a client with a request in flight is as safe as closing it.
        auto api2 = std::make_unique<XtreamApi>();
        bool cancelled2 = false;
        auto running2 = noteCancelled(api2->liveStreams(credentials()), &cancelled2);
        // The count is 2 because the provider still holds the first request although its client
        // has gone; only release() or stopping the provider wakes it.
        QTRY_COMPARE(provider->pending(), 2);
        api2.reset();
        QVERIFY(cancelled2);
        provider->release();
    }

    void noFailureTextCarriesThePassword() {
        const auto c = credentials();
        QStringList texts;
        // A QVERIFY in here leaves only the lambda, but the test is still marked as failed. Both
        // text() and what() are kept, since either may end up in a log or on screen.
        auto collect = [&](QCoro::Task<ProviderRecords>&& task) {
            const auto e = failureOf<ZelvoFailure>(std::move(task));
            QVERIFY(e);
            texts << e->text() << QString::fromUtf8(e->what());
        };
        provider->on("get_live_categories", status(404));
        collect(api->liveCategories(c));
        provider->on("get_vod_categories", json("{"));
        collect(api->vodCategories(c));
        Reply far = json("[]");
        // Nine redirects are more than the five the client follows.
        far.redirects = 9;
        provider->on("get_series_categories", far);
        collect(api->seriesCategories(c));
        // The provider is destroyed as the lambda returns, which leaves a well-formed address
        // whose port no longer has this server behind it.
        const ZelvoCredentials nowhere("user", password, [] {
            FakeProvider gone;
            return gone.baseUrl();
        }());
        collect(api->liveCategories(nowhere));
        // Names under .invalid are reserved and never resolve, so this covers a failed host
        // lookup.
        collect(api->liveCategories({"user", password, "http://zelvo-no-such-host.invalid:80"}));
        for (const QString& t : texts) {
            // Searching for "S3cret" also finds the percent-encoded password, which the full text
            // would miss. "player_api" reveals a request address, whose query carries the
            // password.
            QVERIFY2(!t.contains(password) && !t.contains("S3cret") && !t.contains("player_api"),
                     qPrintable(t));
        }
    }
};

// Supplies the application object that the event loops in await() need, without requiring a
// display.
QTEST_GUILESS_MAIN(TestXtreamApi)
#include "tst_xtream_api.moc"
