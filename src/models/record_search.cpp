/*
 * Searches a list of records for a text, ignoring case. The lower-cased texts of all records are
 * joined into one, with the end of each kept in m_ends, so one scan covers the list and a hit is
 * traced back to its record. findRecords turns the matching rows into a count and a few copies,
 * passing over the places marked in a list of flags such as LeftOutPlaces keeps.
 */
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
        // A match starting at `from` has its pivot character at from + pivot.
        const qsizetype hit = text.indexOf(needle[pivot], from + pivot);
        if (hit < 0)
            break;
        const qsizetype start = hit - pivot;
        // An end lies just past its record, so a start equal to it belongs to a later one; records
        // with empty text are stepped over too.
        while (m_ends[record] <= start)
            ++record;
        const qsizetype recordStart = record ? m_ends[record - 1] : 0;
        // The text has no separators: "abc" and "de" join to "abcde" with ends 3 and 5, and "cd"
        // at 2 would end at 4, past 3, so it is no match.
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

RecordFinds findRecords(const SearchableRecords& list, const QString& query, int limit,
                        const std::vector<char>& leftOut) {
    RecordFinds finds;
    for (const int at : list.search.matching(query)) {
        if (size_t(at) < leftOut.size() && leftOut[size_t(at)])
            continue;
        // Counting goes on past the limit, so count is the total while only the first `limit`
        // records are copied.
        if (++finds.count <= limit)
            finds.first.push_back(ownedCopy(list.records[size_t(at)]));
    }
    return finds;
}

const std::vector<char>& LeftOutPlaces::of(const SharedRecords& list, const Rule& rule) {
    if (!list) {
        m_places.clear();
        m_of.reset();
        return m_places;
    }
    // The rule is asked again only for another list; one that has been freed locks to null and
    // never equals the new one.
    if (m_of.lock() != list) {
        m_places.assign(list->records.size(), 0);
        for (size_t i = 0; i < m_places.size(); ++i)
            m_places[i] = rule(list->records[i]) ? 1 : 0;
        m_of = list;
    }
    return m_places;
}
