/*
 * Answers a channel's programme list from two sources in turn. entries() takes the time once and
 * passes it to stored(), which queries the local store and converts programmes with guideEntry().
 * Only when that gives nothing is the provider asked, and its answer is dropped if guideLongOver()
 * rejects it. No result is kept between calls, so a later call looks again.
 */
#include "channel_guide.h"

#include "guide_rules.h"
#include "guide_store.h"
#include "xtream_api.h"

#include <algorithm>

ChannelGuide::ChannelGuide(ZelvoCredentials credentials, XtreamApi* api, GuideStore* store,
                           QTimeZone zone)
    : m_credentials(std::move(credentials)), m_api(api), m_store(store), m_zone(std::move(zone)) {}

ProviderRecord guideEntry(const GuideProgramme& programme) {
    ProviderRecord entry;
    entry["title"] = QString::fromLatin1(programme.title.toUtf8().toBase64()).toStdString();
    entry["start"] = programme.start;
    entry["end"] = programme.stop;
    entry["start_timestamp"] = programme.start;
    entry["stop_timestamp"] = programme.stop;
    if (!programme.description.isEmpty())
        entry["description"] =
            QString::fromLatin1(programme.description.toUtf8().toBase64()).toStdString();
    return entry;
}

QCoro::Task<ProviderRecords> ChannelGuide::entries(ProviderRecord channel) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ProviderRecords found = co_await stored(channel, now);
    if (!found.empty() || !m_api)
        co_return found;
    found = co_await m_api->shortEpg(m_credentials, textForm(channel, "stream_id"));
    if (guideLongOver(found, now, m_zone))
        found.clear();
    co_return found;
}

QCoro::Task<ProviderRecords> ChannelGuide::stored(ProviderRecord channel, QDateTime now) {
    const QString epg = textFormOr(channel, {"epg_channel_id"}, QString()).trimmed();
    if (epg.isEmpty() || !m_store || !m_store->writtenAt().isValid())
        co_return ProviderRecords{};
    const qint64 at = now.toSecsSinceEpoch();
    // An archived channel's past programmes, as far back as its archive keeps them, are offered
    // for catch-up; the rest begin with the programme on now.
    qint64 from = at;
    if (textForm(channel, "tv_archive") == u"1") {
        const int kept = textForm(channel, "tv_archive_duration").toInt();
        // Held to 1 to 7 days: a duration that is no number converts to 0 and still gives one day,
        // 3 reaches 259200 seconds back, and 30 is cut to 7 days.
        from = at - qint64(std::clamp(kept, 1, mostDaysBack)) * 86400;
    }
    const QStringList channels{epg}; // out of the co_await: GCC 12 rejects a braced list in one
    const QList<GuideProgramme> programmes =
        co_await m_store->window(channels, from, at + qint64(mostDaysBack) * 86400);
    ProviderRecords entries;
    int upcoming = 0;
    for (const GuideProgramme& programme : programmes) {
        // Programmes already over do not count towards the limit. The 21st that ends after now
        // stops the loop, which relies on window() listing them in time order.
        if (programme.stop > at && ++upcoming > ahead)
            break;
        entries.push_back(guideEntry(programme));
    }
    co_return entries;
}
