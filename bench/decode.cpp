// Decoding speed of provider answers through the client's own path (character set, JSON, list
// shape), against a bare Boost.JSON parse of the same bytes in the same run; and how long the UI
// thread is kept from its event loop while a 100k-movie answer is fetched and decoded.
#include "answer_decoding.h"
#include "bench_support.h"
#include "fake_provider.h"
#include "xtream_api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroTask>
#include <boost/json/parse.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Movie records shaped as a real provider sends them (see the captured vod list).
QByteArray movieList(int count) {
    static const char* words[] = {"The",      "Night",  "Valentine's", "Day", "Change",
                                  "Coyotes",  "Fabian", "und",         "die", "m\\u00f6rderische",
                                  "Hochzeit", "Kraj",   "\\u017dena",  "Cut", "River",
                                  "Last",     "Summer", "Ljeto"};
    std::mt19937 rng(42);
    QByteArray out;
    out.reserve(qsizetype(count) * 360);
    out += '[';
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        QByteArray name;
        for (int w = 0, n = 1 + int(rng() % 4); w < n; ++w)
            name += QByteArray(w ? " " : "") + words[rng() % std::size(words)];
        const int year = 1980 + int(rng() % 47);
        const double rating = double(rng() % 10000) / 1000.0;
        out += "{\"num\":" + QByteArray::number(i + 1) + ",\"name\":\"" + name + " | " +
               QByteArray::number(year) + " | " + QByteArray::number(rating, 'f', 1) +
               "\",\"stream_type\":\"movie\",\"stream_id\":" + QByteArray::number(800000 + i) +
               ",\"stream_icon\":\"https:\\/\\/image.tmdb.org\\/t\\/p\\/w600_and_h900_bestv2\\/" +
               QByteArray::number(quint64(rng()) * 7919u, 36) + ".jpg\",\"rating\":\"" +
               QByteArray::number(rating) +
               "\",\"rating_5based\":" + QByteArray::number(rating / 2, 'f', 1) + ",\"added\":\"" +
               QByteArray::number(1700000000 + i) + "\",\"category_id\":\"" +
               QByteArray::number(1 + rng() % 140) + "\",\"container_extension\":\"" +
               (rng() % 3 ? "mkv" : "mp4") + "\",\"custom_sid\":\"\",\"direct_source\":\"\"}";
    }
    out += ']';
    return out;
}

// Runs a and b alternately after one warm-up each, so that neither pays alone for the heap
// growing; gives both medians in ms.
template <typename A, typename B> std::pair<double, double> medianMs(int runs, A&& a, B&& b) {
    std::vector<double> msA, msB;
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        a();
        const double ta = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        b();
        const double tb = double(t.nsecsElapsed()) / 1e6;
        if (i > 0) {
            msA.push_back(ta);
            msB.push_back(tb);
        }
    }
    return {median(msA), median(msB)};
}

struct Stall {
    double maxGapMs = 0;
    double totalMs = 0;
    double releaseMs = 0;
};

// A 1 ms timer on the UI thread: the longest gap between two of its ticks is the longest time
// the event loop was kept busy while the request ran.
QCoro::Task<Stall> measureStall(XtreamApi* api, ZelvoCredentials credentials) {
    Stall stall;
    QElapsedTimer sinceTick, total;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall.maxGapMs = std::max(stall.maxGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    total.start();
    ticker.start();
    auto movies = std::make_unique<ProviderRecords>(co_await api->vodStreams(credentials));
    ticker.stop();
    stall.totalMs = double(total.nsecsElapsed()) / 1e6;
    QElapsedTimer release;
    release.start();
    movies.reset();
    stall.releaseMs = double(release.nsecsElapsed()) / 1e6;
    co_return stall;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = 7;

    struct Input {
        const char* name;
        QByteArray bytes;
    };
    std::vector<Input> inputs = {
        {"channels_11624", FakeProvider::fixture("get_live_streams.fishit-capture.json")},
        {"movies_100k", movieList(100000)},
        {"movies_300k", movieList(300000)},
    };

    // The UI-thread figure, through the whole client against a local HTTP server.
    std::vector<double> gaps;
    Stall worst;
    {
        FakeProvider provider;
        FakeProvider::Reply reply;
        reply.body = inputs[1].bytes;
        provider.on("get_vod_streams", reply);
        XtreamApi api;
        const ZelvoCredentials credentials("user", "pass", provider.baseUrl());
        for (int i = 0; i < 5; ++i) {
            Stall s = QCoro::waitFor(measureStall(&api, credentials));
            gaps.push_back(s.maxGapMs);
            if (s.maxGapMs > worst.maxGapMs)
                worst = s;
        }
    }
    std::printf("ui_thread_100k: longest event-loop stall per request median %.2f ms, worst %.2f "
                "ms (request %.0f ms); dropping the 100k records %.1f ms\n",
                median(gaps), worst.maxGapMs, worst.totalMs, worst.releaseMs);

    std::printf("%-16s %12s %10s %10s %10s %8s\n", "input", "bytes", "ms", "MB/s", "bare_ms",
                "ratio");
    double ratio100k = 0;
    for (const auto& input : inputs) {
        // Both include dropping the result: a page pays for that too.
        std::size_t records = 0;
        const auto [ours, bare] = medianMs(
            runs,
            [&] { records += listAnswer(decodeAnswer(input.bytes, "application/json")).size(); },
            [&] {
                boost::json::parse_options options;
                options.max_depth = maxAnswerDepth;
                auto v =
                    boost::json::parse(boost::json::string_view(input.bytes.constData(),
                                                                std::size_t(input.bytes.size())),
                                       {}, options);
                records += v.is_array() ? 1 : 0;
            });
        const double ratio = ours / bare;
        if (QByteArray(input.name) == "movies_100k")
            ratio100k = ratio;
        std::printf("%-16s %12lld %10.1f %10.1f %10.1f %8.2f\n", input.name,
                    static_cast<long long>(input.bytes.size()), ours,
                    double(input.bytes.size()) / 1e6 / (ours / 1000.0), bare, ratio);
    }
    std::printf("decode_ratio_100k: %.2f\n", ratio100k);
    return 0;
}
