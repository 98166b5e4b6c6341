/*
 * Answers a player's questions about a channel: addresses are formed from the account's
 * credentials, and guide requests go on to one ChannelGuide. Both address methods turn a
 * FormatFailure into an empty result, so callers test the value instead of catching.
 */
#include "provider_tuner.h"

#include "failures.h"
#include "guide_rules.h"

// Members are initialised in the order they are declared, so m_guide must stay last: it moves from
// the arguments that the other two copy first.
ProviderTuner::ProviderTuner(ZelvoCredentials credentials, XtreamApi* api, GuideStore* store,
                             QTimeZone zone)
    : m_credentials(credentials), m_zone(zone),
      m_guide(std::move(credentials), api, store, std::move(zone)) {}

std::optional<QUrl> ProviderTuner::address(const ProviderRecord& channel) const {
    try {
        return m_credentials.liveStreamUri(textForm(channel, "stream_id"));
    } catch (const FormatFailure&) {
        return std::nullopt;
    }
}

QCoro::Task<ProviderRecords> ProviderTuner::guide(ProviderRecord channel) {
    co_return co_await m_guide.entries(std::move(channel));
}

std::optional<QUrl> ProviderTuner::catchup(const ProviderRecord& channel,
                                           const ProviderRecord& entry) const {
    const std::optional<Catchup> catchup =
        catchupFor(entry, QDateTime::currentDateTimeUtc(), m_zone);
    if (!catchup)
        return std::nullopt;
    try {
        return m_credentials.catchupUri(textForm(channel, "stream_id"), catchup->minutes,
                                        catchup->start);
    } catch (const FormatFailure&) {
        return std::nullopt;
    }
}
