#include "stream_facts.h"

#include "mpv_library.h"

namespace {
// In the order of the facts.
constexpr std::array<const char*, StreamFacts::factCount> names = {
    "file-format",
    "current-tracks/video/codec",
    "video-params/w",
    "video-params/h",
    "container-fps",
    "current-tracks/audio/codec",
    "audio-params/channel-count",
    "video-bitrate",
    "audio-bitrate",
    "hwdec-current",
    "frame-drop-count",
};
} // namespace

bool StreamFacts::empty() const {
    for (const QString& value : m_values)
        if (!value.isEmpty())
            return false;
    return true;
}

void StreamFacts::observe(mpv_handle* handle, uint64_t firstId) {
    for (size_t i = 0; i < names.size(); ++i)
        mpv().mpv_observe_property(handle, firstId + i, names[i], MPV_FORMAT_STRING);
}

std::optional<StreamFacts::Fact> StreamFacts::take(uint64_t id, uint64_t firstId,
                                                   const mpv_event_property& property) {
    if (id < firstId || id >= firstId + factCount)
        return std::nullopt;
    const auto fact = Fact(id - firstId);
    m_values[fact] = property.format == MPV_FORMAT_STRING
                         ? QString::fromUtf8(*static_cast<char**>(property.data))
                         : QString();
    return fact;
}

StreamFacts& StreamFacts::latest() {
    static StreamFacts facts;
    return facts;
}

EngineVersions& EngineVersions::known() {
    static EngineVersions versions;
    return versions;
}

void EngineVersions::note(mpv_handle* handle) {
    EngineVersions& versions = known();
    if (!versions.engine.isEmpty())
        return;
    const auto read = [handle](const char* name) {
        char* text = mpv().mpv_get_property_string(handle, name);
        const QString value = QString::fromUtf8(text);
        if (text)
            mpv().mpv_free(text);
        return value;
    };
    versions.engine = read("mpv-version");
    versions.decoding = read("ffmpeg-version");
}
