#include "provider_tuner.h"

#include "failures.h"

ProviderTuner::ProviderTuner(ZelvoCredentials credentials, XtreamApi* api, GuideStore* store,
                             QTimeZone zone)
    : m_credentials(credentials), m_guide(std::move(credentials), api, store, std::move(zone)) {}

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
