#pragma once

#include "provider_record.h"

#include <QString>

#include <functional>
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

// What one search of a list found: how many, and copies of the first few, in list order.
struct RecordFinds {
    int count = 0;
    ProviderRecords first;
};

// Searches `list` for `query`, leaving out the places `leftOut` marks (empty: none) and keeping
// copies of the first `limit` found.
RecordFinds findRecords(const SearchableRecords& list, const QString& query, int limit,
                        const std::vector<char>& leftOut);

// Which places of a list a page leaves out of its searches (what the user hid), worked out once
// per list and per change of the rule rather than on every keystroke.
class LeftOutPlaces {
public:
    using Rule = std::function<bool(const ProviderRecord&)>;
    // The rule changed: the places are worked out again at the next use.
    void forget() { m_of.reset(); }
    // Empty when `list` is none; a place is 1 when `rule` leaves its record out.
    const std::vector<char>& of(const SharedRecords& list, const Rule& rule);

private:
    std::weak_ptr<const SearchableRecords> m_of; // never keeps a list the page let go
    std::vector<char> m_places;
};
