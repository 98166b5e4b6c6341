/*
 * Keeps one channel record under a single preference key, as a short list of texts that save()
 * builds and read() takes apart. All accounts share the key, so a save replaces whatever record
 * stood there, and read() compares the stored account before it uses the rest.
 */
#include "last_channel_store.h"

#include "preference_store.h"

namespace {
const QString lastChannelKey = QStringLiteral("zelvo.lastChannelWatched");

// Beside the switch, "zelvo.lastChannel". Stored as [account, stream id, list] and a category's
// id after them; the list by name.
const QString allName = QStringLiteral("all");
const QString favoritesName = QStringLiteral("favorites");
const QString categoryName = QStringLiteral("category");
} // namespace

QCoro::Task<std::optional<LastChannel>> LastChannelStore::read(QString account) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    const QStringList stored = prefs->textList(lastChannelKey).value_or(QStringList());
    // A key never written gives an empty list and ends here too. The size is tested first because
    // the indexes after it need three texts.
    if (stored.size() < 3 || stored[0] != account || stored[1].isEmpty())
        co_return std::nullopt;
    LastChannel channel;
    channel.streamId = stored[1];
    // Any other list name, or a category without its id, leaves List::All: [account, "7",
    // "category"] gives channel 7 in the full list.
    if (stored[2] == favoritesName) {
        channel.list = LastChannel::List::Favorites;
    } else if (stored[2] == categoryName && stored.size() == 4 && !stored[3].isEmpty()) {
        channel.list = LastChannel::List::Category;
        channel.categoryId = stored[3];
    }
    co_return channel;
}

QCoro::Task<> LastChannelStore::save(QString account, LastChannel channel) {
    PreferenceStore* prefs = co_await PreferenceStore::obtain(m_preferences);
    const QString list = channel.list == LastChannel::List::Favorites  ? favoritesName
                         : channel.list == LastChannel::List::Category ? categoryName
                                                                       : allName;
    QStringList stored{account, channel.streamId, list};
    if (channel.list == LastChannel::List::Category)
        stored.append(channel.categoryId);
    co_await prefs->setTextList(lastChannelKey, stored);
}
