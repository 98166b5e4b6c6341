/*
 * Builds one flat menu of choices for a player, either subtitles or audio depending on the kind
 * given at construction, and passes the chosen row back to that player. Rebuilding pairs each
 * label with the value to send, so choosing a row needs only its index. Setting a player or
 * provider subtitles changes no rows until the next rebuild.
 */
#include "track_menu_model.h"

namespace {
// Falls back from title to language to kind plus id: an untitled audio track "2" with no language
// reads "Audio 2".
QString trackLabel(const MediaTrack& track, const QString& kind) {
    if (!track.title.isEmpty())
        return track.title;
    if (!track.language.isEmpty())
        return track.language;
    return kind + track.id;
}

// The engine's "auto" and "no" entries of a track list are choices, not tracks.
SubtitleChoice subtitleChoice(const MediaTrack& track) {
    if (track.id == u"auto")
        return SubtitleChoice::autoSelect();
    if (track.id == u"no")
        return SubtitleChoice::off();
    return SubtitleChoice::track(track.id);
}
} // namespace

TrackMenuModel::TrackMenuModel(Kind kind, QObject* parent)
    : QAbstractListModel(parent), m_kind(kind) {}

void TrackMenuModel::rebuild() {
    // The reset brackets the whole refill, so attached views drop their old rows; without a player
    // the menu ends up empty.
    beginResetModel();
    m_entries.clear();
    if (m_player && m_kind == Kind::subtitles) {
        m_entries.push_back({QStringLiteral("Subtitles off"), SubtitleChoice::off(), {}});
        for (const MediaTrack& track : m_player->subtitleTracks())
            m_entries.push_back(
                {trackLabel(track, QStringLiteral("Subtitle ")), subtitleChoice(track), {}});
        for (const ProviderSubtitle& subtitle : m_provided)
            m_entries.push_back(
                {subtitle.label, SubtitleChoice::file(subtitle.url, subtitle.label), {}});
    } else if (m_player) {
        m_entries.push_back({QStringLiteral("Auto audio"), {}, QStringLiteral("auto")});
        for (const MediaTrack& track : m_player->audioTracks())
            m_entries.push_back({trackLabel(track, QStringLiteral("Audio ")), {}, track.id});
    }
    endResetModel();
}

void TrackMenuModel::choose(int row) {
    // The player is held weakly and may be gone while its rows remain, so both are checked.
    if (!m_player || row < 0 || size_t(row) >= m_entries.size())
        return;
    const Entry& entry = m_entries[size_t(row)];
    if (m_kind == Kind::subtitles)
        m_player->setSubtitleTrack(entry.subtitle);
    else
        m_player->setAudioTrack(entry.audio);
}

QStringList TrackMenuModel::labels() const {
    QStringList out;
    for (const Entry& entry : m_entries)
        out << entry.label;
    return out;
}

int TrackMenuModel::rowCount(const QModelIndex& parent) const {
    // Rows have no children, so a valid parent has none.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant TrackMenuModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::UserRole || index.row() < 0 || size_t(index.row()) >= m_entries.size())
        return {};
    return m_entries[size_t(index.row())].label;
}

QHash<int, QByteArray> TrackMenuModel::roleNames() const {
    return {{Qt::UserRole, "label"}};
}
