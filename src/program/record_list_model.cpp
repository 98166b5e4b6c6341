/*
 * Turns a shared record list into view rows by keeping m_rows, a vector that gives for each row a
 * place in that list. Both setRecords overloads and setQuery recompute it through filtered(). The
 * views then read data(), which finds the record through recordAt() and calls the role's function
 * on it. A place is valid only for the list it was made from, so the list, the restriction in
 * m_within and the rows change together.
 */
#include "record_list_model.h"

#include "shared_records.h"

RecordListModel::RecordListModel(QList<QPair<QByteArray, Role>> roles, QObject* parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

void RecordListModel::setRecords(SharedRecords records) {
    beginResetModel();
    replaceRecords(m_records, std::move(records));
    m_within.reset();
    m_rows = filtered();
    endResetModel();
    emit rowsReplaced();
}

void RecordListModel::setRecords(SharedRecords records, std::vector<int> within) {
    beginResetModel();
    replaceRecords(m_records, std::move(records));
    const size_t size = m_records ? m_records->records.size() : 0;
    // Later indexing by these places has no bounds check, so bad ones go here: with three records,
    // {2, 5, -1, 0} becomes {2, 0}. The order given is kept.
    std::erase_if(within, [size](int at) { return at < 0 || size_t(at) >= size; });
    m_within = std::move(within);
    m_rows = filtered();
    endResetModel();
    emit rowsReplaced();
}

void RecordListModel::setQuery(const QString& query) {
    if (query == m_query)
        return;
    m_query = query;
    std::vector<int> rows = filtered();
    // The views keep the items they show: those rows take the new rows' data, and the list's
    // end grows or shrinks. A reset would make every item in view anew, most of a keystroke's
    // time over a big list.
    const size_t before = m_rows.size(), after = rows.size();
    // Going from 10 rows to 4 removes rows 4 to 9, then reports rows 0 to 3 as changed. m_rows is
    // resized between the begin and end calls because rowCount() must agree with what was
    // announced.
    if (after < before) {
        beginRemoveRows({}, int(after), int(before) - 1);
        m_rows.resize(after);
        endRemoveRows();
    } else if (after > before) {
        beginInsertRows({}, int(before), int(after) - 1);
        m_rows.insert(m_rows.end(), rows.begin() + qsizetype(before), rows.end());
        endInsertRows();
    }
    m_rows = std::move(rows);
    if (const size_t kept = std::min(before, after))
        emit dataChanged(index(0), index(int(kept) - 1));
    emit rowsReplaced();
}

std::vector<int> RecordListModel::filtered() const {
    if (!m_records)
        return {};
    if (m_within) {
        if (m_query.isEmpty())
            return *m_within;
        // Matches are flagged by place so that the rows follow the order of m_within: with {5, 2,
        // 7} and matches at 2 and 5, the rows are {5, 2}.
        std::vector<char> found(m_records->records.size());
        for (const int at : m_records->search.matching(m_query))
            found[size_t(at)] = 1;
        std::vector<int> rows;
        for (const int at : *m_within)
            if (found[size_t(at)])
                rows.push_back(at);
        return rows;
    }
    if (m_query.isEmpty()) {
        std::vector<int> rows(m_records->records.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
        return rows;
    }
    return m_records->search.matching(m_query);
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
    // Roles are numbered from Qt::UserRole in the order of m_roles, as in roleNames() and
    // refresh(), so the third role is Qt::UserRole + 2.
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
