#pragma once

#include "provider_record.h"

#include <QByteArray>

#include <boost/json/value.hpp>

// Nesting deeper than this fails the answer as a format failure. Real answers stay below ten
// levels; the limit keeps every recursive walk over a decoded value far from the stack's end.
inline constexpr std::size_t maxAnswerDepth = 256;

// Turns an answer body into JSON: the character set named by `contentType` (UTF-8, ISO-8859-1
// or US-ASCII; application/json without one is UTF-8, anything else ISO-8859-1), then JSON.
// Throws FormatFailure for bytes outside the character set and for text that is not JSON.
boost::json::value decodeAnswer(const QByteArray& body, const QByteArray& contentType);

// The list shape: the objects of an array, in order; any other answer is an empty list.
ProviderRecords listAnswer(boost::json::value answer);
// The map shape: an object as it is; any other answer is an empty record.
ProviderRecord mapAnswer(boost::json::value answer);
// The objects of a guide record's "epg_listings" array; nothing when it is not an array.
ProviderRecords guideEntries(ProviderRecord guide);
