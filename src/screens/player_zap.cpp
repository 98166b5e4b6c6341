/*
 * Passes the player page's keys and picks on to the ChannelZap being followed, and turns its state
 * into the text, progress and list rows that QML shows. A channel change comes back as a signal
 * and leaves here as a title and an address, for the receiver to open. The programme getters read
 * m_nowNext, which stays as it was until readGuide() runs again. Without a ChannelZap the
 * channel-changing commands do nothing.
 */
#include "player_zap.h"

#include "catalog_rules.h"

#include <QDateTime>

PlayerZap::PlayerZap(QObject* parent) : QObject(parent) {
    m_channels = new RecordListModel(
        {
            {"number", [](const ProviderRecord& r) { return channelNumber(r); }},
            {"name", [](const ProviderRecord& r) { return channelTitle(r); }},
            {"logo", [](const ProviderRecord& r) { return channelLogo(r); }},
            {"playing",
             [this](const ProviderRecord& r) {
                 const ProviderRecord* playing = m_zap ? m_zap->playing() : nullptr;
                 // Compares addresses, not contents: a copy of the playing record would not be
                 // marked.
                 return playing == &r;
             }},
        },
        this);
}

void PlayerZap::follow(ChannelZap* zap, const QString& title) {
    // Without this the old list would keep driving the page, and following the same one twice
    // would double each signal.
    if (m_zap)
        disconnect(m_zap, nullptr, this, nullptr);
    m_zap = zap;
    m_title = title;
    if (m_zap) {
        connect(m_zap, &ChannelZap::shownChanged, this, &PlayerZap::shownChanged);
        connect(m_zap, &ChannelZap::entryChanged, this, &PlayerZap::entryChanged);
        connect(m_zap, &ChannelZap::shownChanged, this, &PlayerZap::readGuide);
        connect(m_zap, &ChannelZap::guideChanged, this, &PlayerZap::readGuide);
        connect(m_zap, &ChannelZap::playRequested, this,
                [this](const ProviderRecord& channel, const QUrl& uri) {
                    // This role depends on m_zap, not on the record, so the model has to be told
                    // to read it again.
                    m_channels->refresh("playing");
                    emit playRequested(channelTitle(channel), uri);
                });
    }
    emit activeChanged();
    emit shownChanged();
    emit entryChanged();
    readGuide();
}

void PlayerZap::readGuide() {
    const ProviderRecord* channel = shown();
    // A non-null channel implies m_zap is set, as shown() checks it.
    const SharedRecords guide = channel ? m_zap->guide(*channel) : nullptr;
    // Without a guide the pair is emptied, so the previous channel's programmes do not linger.
    m_nowNext = guide ? nowAndNext(guide->records, QDateTime::currentDateTimeUtc(),
                                   QTimeZone::systemTimeZone())
                      : NowAndNext{};
    emit guideChanged();
}

QString PlayerZap::number() const {
    const ProviderRecord* channel = shown();
    return channel ? channelNumber(*channel) : QString();
}

QString PlayerZap::name() const {
    const ProviderRecord* channel = shown();
    return channel ? channelTitle(*channel) : m_title;
}

QString PlayerZap::logo() const {
    const ProviderRecord* channel = shown();
    return channel ? channelLogo(*channel) : QString();
}

double PlayerZap::progress() const {
    // -1 means no programme, while 0 is one just starting.
    return m_nowNext.now ? m_nowNext.now->progress(QDateTime::currentDateTimeUtc()) : -1;
}

QString PlayerZap::next() const {
    if (!m_nowNext.next)
        return {};
    return m_nowNext.next->startText(QTimeZone::systemTimeZone()) + u' ' + m_nowNext.next->title;
}

void PlayerZap::step(int by) {
    if (m_zap)
        m_zap->step(by);
}

void PlayerZap::last() {
    if (m_zap)
        m_zap->toggleLast();
}

void PlayerZap::digit(int value) {
    if (m_zap)
        m_zap->digit(value);
}

void PlayerZap::enter() {
    if (m_zap)
        m_zap->enter();
}

void PlayerZap::info() {
    if (m_zap)
        m_zap->askGuide();
}

int PlayerZap::listOpened() {
    if (!m_zap)
        return -1;
    // Clears the search first, since the row returned counts in the whole list.
    m_channels->setQuery({});
    m_channels->setRecords(m_zap->list(), m_zap->rows());
    return m_zap->playingRow();
}

void PlayerZap::search(const QString& query) {
    m_channels->setQuery(query);
}

void PlayerZap::choose(int row) {
    // The row counts within the search results; placeAt() turns it into the place choose() takes.
    if (m_zap)
        m_zap->choose(m_channels->placeAt(row));
}

void PlayerZap::startOver() {
    if (!m_zap)
        return;
    if (const std::optional<ChannelZap::StartOver> from = m_zap->startOver())
        emit startOverRequested(from->title, from->address);
}

void PlayerZap::backToLive() {
    const ProviderRecord* channel = m_zap ? m_zap->playing() : nullptr;
    if (!channel || !m_zap->tuner())
        return;
    // Emitted directly, without tuning through m_zap, because the playing channel stays the same
    // and only its stream changes.
    if (const std::optional<QUrl> address = m_zap->tuner()->address(*channel))
        emit playRequested(channelTitle(*channel), *address);
}
