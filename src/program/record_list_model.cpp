#include "record_list_model.h"

#include "shared_records.h"

RecordListModel::RecordListModel(QList<QPair<QByteArray, Role>> roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

void RecordListModel::setRecords(SharedRecords records) {
    beginResetModel();
    replaceRecords(m_records, std::move(records));
    m_within.reset();
    refilter();
    endResetModel();
}

void RecordListModel::setRecords(SharedRecords records, std::vector<int> within) {
    beginResetModel();
    replaceRecords(m_records, std::move(records));
    const size_t size = m_records ? m_records->records.size() : 0;
    std::erase_if(within, [size](int at) { return at < 0 || size_t(at) >= size; });
    m_within = std::move(within);
    refilter();
    endResetModel();
}

void RecordListModel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    beginResetModel();
    m_query = query;
    refilter();
    endResetModel();
}

void RecordListModel::refilter() {
    if (!m_records) {
        m_rows.clear();
        return;
    }
    if (m_within) {
        if (m_query.isEmpty()) {
            m_rows = *m_within;
            return;
        }
        std::vector<char> found(m_records->records.size());
        for (const int at : m_records->search.matching(m_query))
            found[size_t(at)] = 1;
        m_rows.clear();
        for (const int at : *m_within)
            if (found[size_t(at)])
                m_rows.push_back(at);
        return;
    }
    if (m_query.isEmpty()) {
        m_rows.resize(m_records->records.size());
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_rows[i] = int(i);
        return;
    }
    m_rows = m_records->search.matching(m_query);
}

void RecordListModel::refresh(const QByteArray& role) {
    if (m_rows.empty())
        return;
    for (int i = 0; i < m_roles.size(); ++i)
        if (m_roles[i].first == role)
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {Qt::UserRole + i});
}

const ProviderRecord* RecordListModel::recordAt(int row) const {
    if (row < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    return &m_records->records[size_t(m_rows[size_t(row)])];
}

int RecordListModel::placeAt(int row) const {
    return row < 0 || size_t(row) >= m_rows.size() ? -1 : m_rows[size_t(row)];
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    const ProviderRecord* record = recordAt(index.row());
    const int slot = role - Qt::UserRole;
    if (!record || slot < 0 || slot >= m_roles.size())
        return {};
    return m_roles[slot].second(*record);
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + i, m_roles[i].first);
    return names;
}
