// What one keystroke in a channel search costs over 100k channels: the list is indexed once
// when it arrives, then each query is searched over the whole list.
#include "bench_support.h"
#include "record_search.h"

#include <QElapsedTimer>
#include <QString>

#include <boost/json/value_from.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

static QString byName(const ProviderRecord& record) {
    return textForm(record, "name");
}

namespace {

// Channel names as providers write them: country prefixes, quality marks, decorations and
// names in Latin, Cyrillic, Greek and Arabic script.
ProviderRecords channels(int count) {
    static const char* prefixes[] = {"DE: ", "HR: ", "RS: ", "UK: ", "AR: ", "RU: ", "GR: ", ""};
    static const char* words[] = {
        "Sport",  "News",   "Kino",  "Das Erste", "ZDF",          "RTL",     "HRT",     "Nova",
        "Arena",  "Film",   "Music", "Kids",      "Dokumentarni", "Život",   "Čarobni", "Šport",
        "Россия", "Первый", "Матч",  "Ελληνικά",  "Σπορ",         "الجزيرة", "رياضة",   "Planet"};
    static const char* marks[] = {"", " HD", " FHD", " HEVC", " 4K", " ᴴᴰ", " █ ▆ ▅"};
    std::mt19937 rng(7);
    ProviderRecords list;
    list.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string name = prefixes[rng() % std::size(prefixes)];
        for (int w = 0, n = 1 + int(rng() % 3); w < n; ++w)
            name += std::string(w ? " " : "") + words[rng() % std::size(words)];
        name += marks[rng() % std::size(marks)];
        if (rng() % 4 == 0)
            name += " " + std::to_string(rng() % 10);
        ProviderRecord record;
        record["stream_id"] = 100000 + i;
        record["name"] = name;
        list.push_back(std::move(record));
    }
    return list;
}

} // namespace

int main() {
    constexpr int count = 100000;
    const ProviderRecords list = channels(count);

    std::vector<double> indexing;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const RecordSearch search(list, byName);
        indexing.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const RecordSearch search(list, byName);
    std::printf("channels: %d, indexing once per list: %.1f ms (median of 5)\n", count,
                median(indexing));

    // Each query is typed one character at a time; every keystroke searches the whole list.
    const struct {
        int length;
        std::vector<QString> queries;
    } groups[] = {
        {1, {"s", "k", "č", "р", "σ", "4"}},
        {3, {"spo", "NEW", "živ", "рос", "σπο", "hd "}},
        {6, {"sport ", "das er", "čarobn", "россия", "ελληνι", "xyzzyq"}},
    };
    double worst = 0;
    for (const auto& group : groups) {
        std::vector<double> times;
        size_t hits = 0;
        for (int round = 0; round < 20; ++round)
            for (const QString& query : group.queries) {
                QElapsedTimer timer;
                timer.start();
                const std::vector<int> rows = search.matching(query);
                times.push_back(double(timer.nsecsElapsed()) / 1e6);
                hits += rows.size();
            }
        const double m = median(times);
        worst = std::max(worst, m);
        std::printf("%d-character queries: median %.3f ms per keystroke, worst %.3f ms, "
                    "%.0f matches on average\n",
                    group.length, m, *std::max_element(times.begin(), times.end()),
                    double(hits) / double(times.size()));
    }
    // The figure to hold against the 2 ms target: the slowest of the three medians.
    std::printf("filter_ms_100k: %.3f\n", worst);
}
