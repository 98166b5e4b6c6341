#pragma once

#include <QString>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <string_view>
#include <vector>

// One JSON object of a provider answer, read by key and never changed.
using ProviderRecord = boost::json::object;
using ProviderRecords = std::vector<ProviderRecord>;

// The value under `key`, or null when the key is missing or holds JSON null: both count as
// missing everywhere.
const boost::json::value* recordValue(const ProviderRecord& record, std::string_view key);

// The text form of a provider value: a text unchanged; a whole number without a fraction part
// (so 5 and "5" read alike); another number in its shortest decimal form, a whole value
// keeping ".0"; "true"/"false"; "null" for a missing value.
QString textForm(const boost::json::value* value);
QString textForm(const boost::json::value& value);
QString textForm(const ProviderRecord& record, std::string_view key);

// The text form of the first of `keys` that is present, or `fallback` when none is.
QString textFormOr(const ProviderRecord& record, std::initializer_list<std::string_view> keys,
                   const QString& fallback);

// A copy on the heap of its own, independent of the answer (and its arena) it came from.
ProviderRecord ownedCopy(const ProviderRecord& record);
