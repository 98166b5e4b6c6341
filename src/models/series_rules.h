#pragma once

#include "provider_record.h"

#include <optional>
#include <vector>

// The seasons and episodes of a series-information answer, and what an episode row shows.

struct Season {
    QString key;              // as the provider wrote it
    ProviderRecords episodes; // the season's episode records, in order (non-objects skipped)
};

// True when season key `a` goes before `b`: keys that read as whole numbers first, by number;
// then the other keys by character code. A stable sort with it keeps the provider's order for
// keys of equal number ("01" and "1").
bool seasonBefore(const QString& a, const QString& b);

// The seasons of an answer, in season order; nothing when its "episodes" is no usable set of
// seasons, or an empty one (the page then says there are no episodes rather than nothing). An
// object gives one season per entry. A list whose elements are all lists is read as seasons keyed
// "0", "1", ... by position: that is how a provider's encoder writes an object whose keys are
// exactly 0, 1, 2, ...
std::optional<std::vector<Season>> seasonsOf(const ProviderRecord& answer);

// "Episode " followed by the text form of "episode_num" (nothing after it when missing).
QString episodeNumberLine(const ProviderRecord& episode);
// "title", else "name", else the number line.
QString episodeRowTitle(const ProviderRecord& episode);
// The player's title: "title", else "name", else "Episode".
QString episodePlayTitle(const ProviderRecord& episode);
// "id", else "stream_id", else the empty text (the episode cannot play).
QString episodeId(const ProviderRecord& episode);
// "container_extension", "mp4" when it is missing, null or empty.
QString episodeExtension(const ProviderRecord& episode);
