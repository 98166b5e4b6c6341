#pragma once

#include "channel_zap.h"
#include "zelvo_credentials.h"

#include <QPointer>

class XtreamApi;

// Channels changed to in full screen, as the signed-in account plays them: live stream
// addresses from its credentials, short guides from the provider client.
class ProviderTuner : public ChannelTuner {
public:
    // `api` is not owned; a guide asked for once it is gone is an empty one.
    ProviderTuner(ZelvoCredentials credentials, XtreamApi* api);

    std::optional<QUrl> address(const ProviderRecord& channel) const override;
    QCoro::Task<ProviderRecords> shortGuide(ProviderRecord channel) override;

private:
    ZelvoCredentials m_credentials;
    QPointer<XtreamApi> m_api;
};
