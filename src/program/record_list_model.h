#pragma once

#include "record_search.h"

#include <QAbstractListModel>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>
#include <vector>

// The rows a list view shows: the records of one shared list that pass the search query, in
// list order. What a row shows is read through the roles the page gives, so a row reflects the
// page's state (favourite, selected) without copying it.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a page state")
public:
    using Role = std::function<QVariant(const ProviderRecord&)>;

    explicit RecordListModel(QList<QPair<QByteArray, Role>> roles, QObject* parent = nullptr);

    // A new list, searched with the current query.
    void setRecords(SharedRecords records);
    // A new list of which only the records at `within` (places in it, in the order shown) are
    // rows, searched with the current query.
    void setRecords(SharedRecords records, std::vector<int> within);
    // A new query over the current list. The rows change in place (no reset): a view keeps its
    // items and its place, which the view puts back at the top itself.
    void setQuery(const QString& query);
    // The roles' values may have changed for every row.
    void refresh(const QByteArray& role);

    const ProviderRecord* recordAt(int row) const;
    // The place in the list of the record at `row`; -1 for no row.
    int placeAt(int row) const;
    // The places in the list of the rows shown, in order.
    const std::vector<int>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // The rows are others now: a new list, or a new query.
    void rowsReplaced();

private:
    std::vector<int> filtered() const;

    QList<QPair<QByteArray, Role>> m_roles;
    SharedRecords m_records;
    QString m_query;
    std::optional<std::vector<int>> m_within;
    std::vector<int> m_rows;
};
