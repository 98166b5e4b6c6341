#pragma once

#include "channel_zap.h"

#include <QStringList>

#include <QCoro/QCoroTimer>

#include <stdexcept>

// Channels tuned without a provider: an address made from the stream id, and a guide of
// one programme answered a moment after it is asked for, as a provider would. Either can be
// made to fail.
class TestTuner : public ChannelTuner {
public:
    static constexpr std::chrono::milliseconds answerTime{100};

    QString server = QStringLiteral("http://tv.test");
    bool makesAddresses = true;
    bool guidesFail = false;
    QStringList asked; // the stream ids whose guides were asked for, in order
    int answered = 0;  // guides answered or failed so far

    QString account() const override { return QStringLiteral("anna@tv.test"); }

    QUrl addressOf(const QString& streamId) const {
        return QUrl(server + QStringLiteral("/live/%1.ts").arg(streamId));
    }

    std::optional<QUrl> address(const ProviderRecord& channel) const override {
        if (!makesAddresses)
            return std::nullopt;
        return addressOf(textForm(channel, "stream_id"));
    }

    // "/timeshift/<id>/<start>.ts"
    std::optional<QUrl> catchup(const ProviderRecord& channel,
                                const ProviderRecord& entry) const override {
        return QUrl(server + QStringLiteral("/timeshift/%1/%2.ts")
                                 .arg(textForm(channel, "stream_id"), textForm(entry, "start")));
    }

    QCoro::Task<ProviderRecords> guide(ProviderRecord channel) override {
        const QString id = textForm(channel, "stream_id");
        asked << id;
        co_await QCoro::sleepFor(answerTime);
        ++answered;
        if (guidesFail)
            throw std::runtime_error("refused");
        ProviderRecord entry;
        entry["title"] = (QStringLiteral("On ") + id).toStdString();
        co_return ProviderRecords{std::move(entry)};
    }
};
