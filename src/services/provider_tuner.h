#pragma once

#include "channel_guide.h"
#include "channel_zap.h"
#include "zelvo_credentials.h"

// Channels changed to in full screen, as the signed-in account plays them: live stream
// addresses from its credentials, guides as the preview shows them (ChannelGuide).
class ProviderTuner : public ChannelTuner {
public:
    // Neither `api` nor `store` is owned; a guide asked for once the client is gone, of a
    // channel the stored guide lacks, is an empty one.
    ProviderTuner(ZelvoCredentials credentials, XtreamApi* api, GuideStore* store, QTimeZone zone);

    std::optional<QUrl> address(const ProviderRecord& channel) const override;
    QCoro::Task<ProviderRecords> guide(ProviderRecord channel) override;
    std::optional<QUrl> catchup(const ProviderRecord& channel,
                                const ProviderRecord& entry) const override;
    QTimeZone zone() const override { return m_zone; }
    QString account() const override {
        return m_credentials.username() + u'@' + m_credentials.server();
    }

private:
    ZelvoCredentials m_credentials;
    QTimeZone m_zone;
    ChannelGuide m_guide;
};
