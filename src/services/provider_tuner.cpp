#include "provider_tuner.h"

#include "failures.h"
#include "xtream_api.h"

ProviderTuner::ProviderTuner(ZelvoCredentials credentials, XtreamApi* api)
    : m_credentials(std::move(credentials)), m_api(api) {}

std::optional<QUrl> ProviderTuner::address(const ProviderRecord& channel) const {
    try {
        return m_credentials.liveStreamUri(textForm(channel, "stream_id"));
    } catch (const FormatFailure&) {
        return std::nullopt;
    }
}

QCoro::Task<ProviderRecords> ProviderTuner::shortGuide(ProviderRecord channel) {
    if (!m_api)
        co_return ProviderRecords{};
    co_return co_await m_api->shortEpg(m_credentials, textForm(channel, "stream_id"));
}
