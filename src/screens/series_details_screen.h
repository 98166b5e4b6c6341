#pragma once

#include "history_store.h"
#include "provider_page.h"
#include "record_value.h"
#include "series_rules.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

// The seasons of a series as the page lists them: a title, whether the season starts
// expanded, and its episode rows (title and number line).
class SeasonListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the series page")
public:
    using QAbstractListModel::QAbstractListModel;

    void setSeasons(std::vector<Season> seasons);
    const std::vector<Season>& seasons() const { return m_seasons; }
    // Where episodes were left ("episode:<id>"): their rows show a bar, or a mark when seen.
    void setHistory(QHash<QString, HistoryEntry> history);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Season> m_seasons;
    QHash<QString, HistoryEntry> m_history;
};

// A series' details: its seasons and episodes, asked for once, and an episode played on click.
class SeriesDetailsScreenState : public ProviderPage {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordValue series READ series WRITE setSeries NOTIFY seriesChanged)
    Q_PROPERTY(QString title READ title NOTIFY seriesChanged)
    // Known once the load ended well: a series the provider lists without one says so.
    Q_PROPERTY(bool hasEpisodes READ hasEpisodes NOTIFY loadStateChanged)
    Q_PROPERTY(SeasonListModel* seasonModel READ seasonModel CONSTANT)
public:
    explicit SeriesDetailsScreenState(QObject* parent = nullptr);

    const RecordValue& series() const { return m_series; }
    void setSeries(const RecordValue& series);
    QString title() const;
    bool hasEpisodes() const { return m_seasonModel->rowCount() > 0; }
    SeasonListModel* seasonModel() const { return m_seasonModel; }
    // The answer once the request has ended well (the empty record before).
    const ProviderRecord& details() const { return m_details; }

    // The page is first shown: the request starts, once for the page's life.
    void componentComplete() override;

    QCoro::Task<> _play(ProviderRecord episode, ProviderRecord details);
    // Reads where the episodes were left again.
    QCoro::Task<> _loadHistory();
    // A store of the tests' own; the program uses the run's.
    void setHistoryStore(HistoryStore* history);
    Q_INVOKABLE void playEpisode(int season, int episode);

signals:
    void seriesChanged();

private:
    QCoro::Task<> loadDetails();

    RecordValue m_series;
    SeasonListModel* m_seasonModel;
    bool m_started = false;
    ProviderRecord m_details;
    QPointer<HistoryStore> m_history;
    int m_historyLoad = 0;
};
