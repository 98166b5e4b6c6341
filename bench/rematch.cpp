// The user's lists found again after the provider renumbered its list: 10k channels, every id
// new and 5 % renamed, against 2,000 entries (favourites, groups, hidden channels). rematch_ms
// is the store's whole change as a page waits for it (read, match, write in one transaction);
// match_ms the matching alone. Medians of 9 runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include "own_list_store.h"

#include <algorithm>
#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Names are unique by their number; the second field is empty for every fifth channel. For
// example, i = 15 gives id 1015, no second field and "Channel 15 HD", while i = 1 gives
// "ch1.example" and a name ending in a space.
QList<ItemIdentity> channelList(int count) {
    QList<ItemIdentity> channels;
    channels.reserve(count);
    for (int i = 0; i < count; ++i)
        channels.append({QString::number(1000 + i),
                         i % 5 == 0 ? QString() : u"ch%1.example"_s.arg(i), // a fifth have none
                         u"Channel %1 %2"_s.arg(i).arg(i % 3 == 0 ? u"HD"_s : QString())});
    return channels;
}

// Works on its own copy, so the caller's list keeps the old ids for the next run.
QList<ItemIdentity> renumbered(QList<ItemIdentity> channels, std::mt19937& random) {
    for (ItemIdentity& channel : channels) {
        // Old ids run from 1000 to 10999 and new ones from 51000 to 60999, so no old id can match
        // by chance.
        channel.id = QString::number(channel.id.toInt() + 50000);
        // About one in twenty. Where the second field is empty too, roughly 1 % of channels, none
        // of the three fields stays as it was.
        if (random() % 20 == 0)
            channel.name = u"Renamed "_s + channel.name;
    }
    // Position in the list must not give the match away either.
    std::shuffle(channels.begin(), channels.end(), random);
    return channels;
}

// Takes separate slices of one shuffled copy, so no channel is in two lists. Needs at least 2,000
// channels, as the indexes are not checked.
OwnLists userLists(const QList<ItemIdentity>& channels, std::mt19937& random) {
    QList<ItemIdentity> picked = channels;
    std::shuffle(picked.begin(), picked.end(), random);
    OwnLists lists;
    for (int i = 0; i < 1000; ++i)
        lists.favorites.append({picked[i], false});
    for (int g = 0; g < 10; ++g) {
        OwnGroup group{u"Group %1"_s.arg(g), {}};
        // Group 9 ends at 1000 + 540 + 59 = 1599, just before the hidden channels begin.
        for (int i = 0; i < 60; ++i)
            group.channels.append({picked[1000 + g * 60 + i], false});
        lists.groups.append(group);
    }
    for (int i = 0; i < 400; ++i)
        lists.hiddenChannels.append({picked[1600 + i], false});
    return lists;
}

// Sorts its own copy; of nine values it returns the fifth. The list must not be empty.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename T> T wait(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The fixed seed repeats the same data at each start, while the nine runs still differ as they
    // share the generator.
    std::mt19937 random(7);
    const QList<ItemIdentity> before = channelList(10000);
    std::vector<double> matchMs, rematchMs;
    int found = 0, missing = 0;
    for (int run = 0; run < 9; ++run) {
        const OwnLists lists = userLists(before, random);
        const QList<ItemIdentity> after = renumbered(before, random);

        // A copy, as the store below must be filled with the entries not yet matched.
        OwnLists inMemory = lists;
        QElapsedTimer timer;
        timer.start();
        inMemory.rematchChannels(after);
        matchMs.push_back(timer.nsecsElapsed() / 1e6);

        // A new file for each run, so nothing stored by an earlier one is read.
        OwnListStore store(dir.filePath(u"lists-%1.sqlite"_s.arg(run)));
        wait(store.update(u"bench@tv.example"_s, [lists](OwnLists& stored) {
            stored = lists;
            return true;
        }));
        // Leaves filling the store out of the figure.
        timer.restart();
        const OwnLists result = wait(store.update(u"bench@tv.example"_s, [after](OwnLists& stored) {
            return stored.rematchChannels(after);
        }));
        rematchMs.push_back(timer.nsecsElapsed() / 1e6);
        // The counts printed are the last run's, not a sum over all nine.
        found = missing = 0;
        const auto count = [&](const QList<OwnEntry>& entries) {
            for (const OwnEntry& entry : entries)
                ++(entry.missing ? missing : found);
        };
        count(result.favorites);
        count(result.hiddenChannels);
        for (const OwnGroup& group : result.groups)
            count(group.channels);
    }
    std::printf("entries_found_again: %d\nentries_missing: %d\n", found, missing);
    std::printf("match_ms: %.1f\n", median(matchMs));
    std::printf("rematch_ms: %.1f\n", median(rematchMs));
    return 0;
}
