#include "media_layer.h"

#include "media_player.h"

#include <mpv/client.h>

#include <clocale>

void initialiseMediaLayer() {
    // The engine parses numbers in the C locale and refuses to start in any other; the toolkit
    // set the user's locale when the application object was made.
    std::setlocale(LC_NUMERIC, "C");

    // The engine routes the decoder library's messages through the first engine instance of
    // the process, and to the terminal once that instance is gone. A silent instance that
    // lives as long as the process keeps every later message quiet, whichever player comes
    // and goes.
    static mpv_handle* const silent = [] {
        mpv_handle* h = mpv_create();
        if (!h)
            return h;
        // The players' own settings (no scripts, no files beside the streams), without output.
        for (const auto& [name, value] : engineDefaults())
            mpv_set_option_string(h, name.constData(), value.constData());
        mpv_set_option_string(h, "vo", "null");
        mpv_set_option_string(h, "ao", "null");
        if (mpv_initialize(h) < 0) {
            mpv_terminate_destroy(h);
            return static_cast<mpv_handle*>(nullptr);
        }
        return h;
    }();
    (void)silent;
}
