/*
 * Turns the engine's property changes into texts stored per fact, and builds the one-line stream
 * summary from them. The names table, the Fact enum and the observation ids share one order:
 * observe() registers names[i] under firstId + i, and take() subtracts firstId to find the slot
 * again, so both must be given the same firstId. The latest facts and the engine's versions live
 * in process-wide instances created on first use.
 */
#include "stream_facts.h"

#include "mpv_library.h"

#include <QHash>
#include <QStringList>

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

using namespace Qt::StringLiterals;

namespace {
// The engine's codec names as players show them; others in capitals.
QString codecName(const QString& codec) {
    static const QHash<QString, QString> known = {
        {u"h264"_s, u"H.264"_s},    {u"hevc"_s, u"HEVC"_s}, {u"mpeg2video"_s, u"MPEG-2"_s},
        {u"mpeg4"_s, u"MPEG-4"_s},  {u"av1"_s, u"AV1"_s},   {u"vp9"_s, u"VP9"_s},
        {u"aac"_s, u"AAC"_s},       {u"ac3"_s, u"AC-3"_s},  {u"eac3"_s, u"E-AC-3"_s},
        {u"mp2"_s, u"MP2"_s},       {u"mp3"_s, u"MP3"_s},   {u"opus"_s, u"Opus"_s},
        {u"vorbis"_s, u"Vorbis"_s}, {u"flac"_s, u"FLAC"_s}, {u"dts"_s, u"DTS"_s},
    };
    // An unlisted name falls back to capitals, so "vc1" shows as "VC1".
    return known.value(codec, codec.toUpper());
}

QString channelLayout(const QString& count) {
    // toInt() gives 0 for empty or non-numeric text, which yields no layout; 6 becomes "5.1",
    // while 3 has no case here and becomes "3 ch".
    switch (count.toInt()) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("mono");
    case 2:
        return QStringLiteral("stereo");
    case 6:
        return QStringLiteral("5.1");
    case 8:
        return QStringLiteral("7.1");
    default:
        return count + QStringLiteral(" ch");
    }
}
} // namespace

QString StreamFacts::summary() const {
    QStringList parts;
    if (const int lines = value(height).toInt(); lines > 0)
        parts << QString::number(lines) + u'p';
    if (!value(videoCodec).isEmpty())
        parts << codecName(value(videoCodec));
    if (!value(audioCodec).isEmpty()) {
        const QString layout = channelLayout(value(audioChannels));
        parts << codecName(value(audioCodec)) + (layout.isEmpty() ? QString() : u' ' + layout);
    }
    return parts.join(QStringLiteral(" \u00b7 "));
}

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
    // With firstId 100, ids 100 to 110 are accepted and 103 maps to slot 3, height.
    if (id < firstId || id >= firstId + factCount)
        return std::nullopt;
    const auto fact = Fact(id - firstId);
    // For the string format, data points to a char pointer, hence the dereference. A property that
    // became unavailable arrives without a value and clears its fact.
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
    // A non-empty engine text marks the reading as done; while it is empty, the next call asks
    // again.
    if (!versions.engine.isEmpty())
        return;
    const auto read = [handle](const char* name) {
        char* text = mpv().mpv_get_property_string(handle, name);
        const QString value = QString::fromUtf8(text);
        // The engine allocated this text, so the engine's own function must free it, once fromUtf8
        // has copied it.
        if (text)
            mpv().mpv_free(text);
        return value;
    };
    versions.engine = read("mpv-version");
    versions.decoding = read("ffmpeg-version");
}
