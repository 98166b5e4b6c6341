#pragma once

#include "provider_record.h"

#include <QString>

#include <memory>
#include <vector>

// The text of a record that a search reads (a channel's name, a movie's name or title, ...).
using RecordText = QString (*)(const ProviderRecord&);

// A list of provider records with one text of each lower-cased once, so that a search on every
// keystroke costs one scan of one text instead of lower-casing the whole list again.
class RecordSearch {
public:
    RecordSearch() = default;
    RecordSearch(const ProviderRecords& records, RecordText text);

    // The positions of the records whose lower-cased text contains the lower-cased query, in
    // list order; every position for the empty query.
    std::vector<int> matching(const QString& query) const;
    int size() const { return int(m_ends.size()); }

private:
    QString m_text;                // the lower-cased texts one after another
    std::vector<qsizetype> m_ends; // where each record's text ends in m_text
    std::vector<quint32> m_counts; // how often each UTF-16 unit occurs in m_text (long texts)
};

// A list as pages hold it: never changed once made, shared by the fields that show it, with its
// search made once.
struct SearchableRecords {
    // A list that is only shown, never searched.
    explicit SearchableRecords(ProviderRecords list) : records(std::move(list)) {}
    SearchableRecords(ProviderRecords list, RecordText text)
        : records(std::move(list)), search(records, text) {}
    ProviderRecords records;
    RecordSearch search;
};
using SharedRecords = std::shared_ptr<const SearchableRecords>;
