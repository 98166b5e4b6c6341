#pragma once

#include <QByteArray>

#include <boost/json/value.hpp>

// Nesting deeper than this fails the answer as a format failure. Real answers stay below ten
// levels; the limit keeps every recursive walk over a decoded value far from the stack's end.
inline constexpr std::size_t maxAnswerDepth = 256;

// Turns an answer body into JSON: the character set named by `contentType` (UTF-8, ISO-8859-1
// or US-ASCII; application/json without one is UTF-8, anything else ISO-8859-1), then JSON.
// Throws FormatFailure for bytes outside the character set and for text that is not JSON.
boost::json::value decodeAnswer(const QByteArray& body, const QByteArray& contentType);
