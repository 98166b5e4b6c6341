#pragma once

#include "media_player.h"
#include "provider_subtitles.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>
#include <vector>

// A player's audio or subtitle menu: its entries are made again from the player's latest
// track lists each time the menu opens, and a choice is issued at once, without waiting. Rows
// show their label (role "label").
class TrackMenuModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the player page")
public:
    enum class Kind { audio, subtitles };
    explicit TrackMenuModel(Kind kind, QObject* parent = nullptr);

    void setPlayer(MediaPlayer* player) { m_player = player; }
    // The provider's subtitle files, offered after the stream's own tracks.
    void setProviderSubtitles(QList<ProviderSubtitle> subtitles) {
        m_provided = std::move(subtitles);
    }

    // Made again from the player's latest lists: "Subtitles off" (or "Auto audio"), the
    // stream's tracks, then the provider's files.
    Q_INVOKABLE void rebuild();
    Q_INVOKABLE void choose(int row);
    QStringList labels() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    struct Entry {
        QString label;
        SubtitleChoice subtitle; // subtitles
        QString audio;           // the audio track's id
    };
    Kind m_kind;
    QPointer<MediaPlayer> m_player;
    QList<ProviderSubtitle> m_provided;
    std::vector<Entry> m_entries;
};
