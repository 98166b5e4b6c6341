#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

struct mpv_handle;
struct mpv_event_property;

// What the engine reports of the stream it plays, kept as the engine's own texts for the
// diagnostics page.
class StreamFacts {
public:
    enum Fact {
        container,
        videoCodec,
        width,
        height,
        frameRate,
        audioCodec,
        audioChannels,
        videoBitrate, // bits per second
        audioBitrate,
        decoder, // the hardware decoder's name, "no" for software
        droppedFrames,
        factCount
    };

    const QString& value(Fact fact) const { return m_values[fact]; }
    void set(Fact fact, QString value) { m_values[fact] = std::move(value); }
    bool empty() const;
    // What the stream is, as a viewer reads it: "1080p · H.264 · AAC stereo". The parts not
    // known yet are left out; empty before any.
    QString summary() const;

    // Observes every fact on `handle`, with the observation ids firstId .. firstId + factCount - 1.
    static void observe(mpv_handle* handle, uint64_t firstId);
    // Takes a change observed with one of those ids, and says which fact it was; nothing for
    // another id.
    std::optional<Fact> take(uint64_t id, uint64_t firstId, const mpv_event_property& property);

    // The program's: the stream playing now, or the one played last. A player copies its own
    // here when a file is loaded, then each fact that changes to a value while it plays (a
    // stream being stopped loses its facts one by one; those losses are not copied).
    static StreamFacts& latest();

private:
    std::array<QString, factCount> m_values;
};

// The engine's and its decoding library's versions, as the engine reports them; empty before
// the first player was made or without the engine.
struct EngineVersions {
    QString engine;
    QString decoding;
    static EngineVersions& known();
    // Reads them from `handle` the first time.
    static void note(mpv_handle* handle);
};
