#pragma once

#include "media_player.h"

#include <QString>

#include <mpv/client.h>

// What the engine itself reports for one of its properties ("sid", "aid", ...): tests check the
// engine's state, not only what the layer says about it.
inline QString engineProperty(const MediaPlayer& player, const char* name) {
    char* value = mpv_get_property_string(player.handle().get(), name);
    const QString text = QString::fromUtf8(value);
    mpv_free(value);
    return text;
}
