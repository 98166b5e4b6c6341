#pragma once

#include "provider_record.h"
#include "zelvo_credentials.h"

#include <QPointer>
#include <QTimeZone>

#include <QCoro/QCoroTask>

class GuideStore;
class XtreamApi;
struct GuideProgramme;

// A live channel's guide as the preview, its catch-up and the info bar show it. The stored full
// guide, where it has the channel (by its "epg_channel_id"), is local and fresher than what the
// provider answers for one channel; that short guide serves the channels the stored one lacks,
// and while none is stored, unless every programme in it ended long ago. The entries come in the
// short guide's form, so the guide rules read both alike.
class ChannelGuide {
public:
    // How many programmes from the one on now, as many as the short guide asks the provider for.
    static constexpr int ahead = 20;
    // The most days back an archived channel's past programmes are offered for catch-up.
    static constexpr int mostDaysBack = 7;

    // Neither `api` nor `store` is owned; one that is gone is not asked. `zone`: the viewer's.
    ChannelGuide(ZelvoCredentials credentials, XtreamApi* api, GuideStore* store, QTimeZone zone);

    // Throws what the short guide's request throws; the stored guide is read without a failure.
    QCoro::Task<ProviderRecords> entries(ProviderRecord channel);

private:
    QCoro::Task<ProviderRecords> stored(ProviderRecord channel, QDateTime now);

    ZelvoCredentials m_credentials;
    QPointer<XtreamApi> m_api;
    QPointer<GuideStore> m_store;
    QTimeZone m_zone;
};

// A stored programme as a short-guide entry: the title in Base64 as providers send it, the times
// in Unix seconds, with the timestamps that decide catch-up.
ProviderRecord guideEntry(const GuideProgramme& programme);
