#pragma once

#include "provider_record.h"

#include <QByteArray>

#include <boost/json/value.hpp>

// Nesting deeper than this fails the answer as a format failure. Real answers stay below ten
// levels; the limit keeps every recursive walk over a decoded value far from the stack's end.
inline constexpr std::size_t maxAnswerDepth = 256;
// The byte limit alone bounds nothing once decoded: 256 MiB of "{}," are 85 million records,
// some 5 GB as values, indexed and listed. A list (array or object) longer than this fails the
// answer; the largest real catalogues hold some 300,000 items.
inline constexpr std::size_t maxAnswerListItems = 2'000'000;
// And all values of one answer together: a few times the richest real catalogue (300,000
// records of some 25 fields), so that many long lists side by side are bounded as well.
inline constexpr std::size_t maxAnswerValues = 24'000'000;

// Turns an answer body into JSON: the character set named by `contentType` (UTF-8, ISO-8859-1
// or US-ASCII; application/json without one is UTF-8, anything else ISO-8859-1), then JSON.
// Throws FormatFailure for bytes outside the character set, for text that is not JSON, and for
// answers beyond the limits above.
boost::json::value decodeAnswer(const QByteArray& body, const QByteArray& contentType);

// The list shape: the objects of an array, in order; any other answer is an empty list.
ProviderRecords listAnswer(boost::json::value answer);
// The map shape: an object as it is; any other answer is an empty record.
ProviderRecord mapAnswer(boost::json::value answer);
// The objects of a guide record's "epg_listings" array; nothing when it is not an array.
ProviderRecords guideEntries(ProviderRecord guide);
