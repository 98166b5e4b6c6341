#pragma once

#include "provider_record.h"

// What a movie or series card shows, and how the catalogue grid is laid out.

// The poster's text: "stream_icon", or "cover" only when "stream_icon" is missing or null (a
// present but empty "stream_icon" stays empty); the empty text when both are missing or null.
QString posterText(const ProviderRecord& item);
// A poster or logo text is loaded as an image only when it begins with "http" (case-sensitive).
bool isImageAddress(const QString& text);
// A live channel's logo to load: its "stream_icon" when that is an image address, else empty.
QString channelLogo(const ProviderRecord& channel);
// A live channel's provider number as shown (empty without one), and its name as a player
// shows it ("Live TV" without one).
QString channelNumber(const ProviderRecord& channel);
QString channelTitle(const ProviderRecord& channel);
// The same channel: the same "stream_id" value (or neither has one).
bool sameStreamId(const ProviderRecord& a, const ProviderRecord& b);

// "name", else "title", else the empty text: what the search reads.
QString itemName(const ProviderRecord& item);
// The card's label: the name, or "Bez naziva" when there is neither name nor title.
QString cardName(const ProviderRecord& item);

// Whether the provider's answer to a movie's information names the movie: a real one carries
// its "movie_data" or its "info"; the answer for a movie it no longer has carries neither, or
// empty ones.
bool movieOffered(const ProviderRecord& info);

// The grid keeps this much free on every side, and this much between tiles.
inline constexpr double catalogPadding = 24;
inline constexpr double catalogSpacing = 14;
inline constexpr double catalogTileHeight = 260;
// Columns for a grid `width` wide: the inner width over the widest tile plus its spacing,
// rounded up, at least one.
int catalogColumns(double width);
// A tile's width in a grid `width` wide: the inner width less the spacing between the tiles, over
// the columns; 0 when there is no inner width.
double catalogTileWidth(double width);
