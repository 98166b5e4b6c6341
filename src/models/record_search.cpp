#include "record_search.h"

RecordSearch::RecordSearch(const ProviderRecords& records, RecordText text) {
    m_ends.reserve(records.size());
    for (const ProviderRecord& record : records) {
        m_text += text(record).toLower();
        m_ends.push_back(m_text.size());
    }
    m_text.squeeze();
    // Worth its 256 KiB only where a scan is long.
    if (m_text.size() >= 65536) {
        m_counts.assign(65536, 0);
        for (const QChar c : std::as_const(m_text))
            ++m_counts[c.unicode()];
    }
}

std::vector<int> RecordSearch::matching(const QString& query) const {
    std::vector<int> rows;
    const QString needle = query.toLower();
    if (needle.isEmpty()) {
        rows.resize(m_ends.size());
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = int(i);
        return rows;
    }
    // Candidates are found by the query's rarest character (a vectorised scan), then compared
    // whole: faster on short queries than a skip-table search, which has little to skip.
    qsizetype pivot = 0;
    if (!m_counts.empty())
        for (qsizetype i = 1; i < needle.size(); ++i)
            if (m_counts[needle[i].unicode()] < m_counts[needle[pivot].unicode()])
                pivot = i;
    const QStringView text(m_text);
    const qsizetype length = needle.size();
    size_t record = 0;
    qsizetype from = 0;
    while (record < m_ends.size()) {
        const qsizetype hit = text.indexOf(needle[pivot], from + pivot);
        if (hit < 0)
            break;
        const qsizetype start = hit - pivot;
        while (m_ends[record] <= start)
            ++record;
        const qsizetype recordStart = record ? m_ends[record - 1] : 0;
        if (start >= recordStart && start + length <= m_ends[record] &&
            text.mid(start, length) == needle) {
            rows.push_back(int(record));
            from = m_ends[record]; // one hit is enough: go on with the next record
            ++record;
        } else {
            from = start + 1;
        }
    }
    return rows;
}
