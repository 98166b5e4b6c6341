#include "engine_defaults.h"

QList<std::pair<QByteArray, QByteArray>> engineDefaults() {
    return {
        // The engine reads no configuration, runs no scripts or external programs, binds no
        // keys and prints nothing: provider values can neither inject commands nor start a
        // program.
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"input-terminal", "no"},
        {"terminal", "no"},
        {"msg-level", "all=no"},
        {"osc", "no"},
        // Nothing is written or read beside the streams: no resume files, profiles, overlays,
        // cookies, or files found next to a stream.
        {"resume-playback", "no"},
        {"save-position-on-quit", "no"},
        {"load-auto-profiles", "no"},
        {"load-stats-overlay", "no"},
        {"load-osd-console", "no"},
        {"cookies", "no"},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
        // A stream may pull in parts (an HLS playlist's segments, keys) only over the network,
        // never from a local file or another local protocol; certificates are checked; a dead
        // server is given up after a bounded time.
        {"demuxer-lavf-o", "protocol_whitelist=[http,https,tcp,tls,crypto,httpproxy]"},
        {"tls-verify", "yes"},
        {"network-timeout", "15"},
        {"idle", "yes"},
        // An item that reaches its end keeps its last picture; the layer tells an end from a
        // drop by the position.
        {"keep-open", "yes"},
        {"vo", "libmpv"},
        {"gpu-hwdec-interop", "no"},
        // The view draws the subtitle text itself, in the product's style.
        {"sub-visibility", "no"},
        // Low scaling quality: cheap on every GPU.
        {"scale", "bilinear"},
        {"dscale", "bilinear"},
        {"cscale", "bilinear"},
    };
}
