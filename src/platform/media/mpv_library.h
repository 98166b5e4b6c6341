#pragma once

#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>
#include <mpv/stream_cb.h>

// The engine's entry points, from its library loaded at run time rather than with the program:
// linked in, it and the decoder libraries it brings cost a fifth of a second before the first
// window showed (every later library lookup of the toolkit walked them all as well). Loaded
// locally, off the UI thread once the window is on screen, or at the first use before that.
struct MpvLibrary {
    decltype(&::mpv_client_api_version) mpv_client_api_version = nullptr;
    decltype(&::mpv_create) mpv_create = nullptr;
    decltype(&::mpv_initialize) mpv_initialize = nullptr;
    decltype(&::mpv_terminate_destroy) mpv_terminate_destroy = nullptr;
    decltype(&::mpv_set_option_string) mpv_set_option_string = nullptr;
    decltype(&::mpv_observe_property) mpv_observe_property = nullptr;
    decltype(&::mpv_wait_event) mpv_wait_event = nullptr;
    decltype(&::mpv_set_wakeup_callback) mpv_set_wakeup_callback = nullptr;
    decltype(&::mpv_command) mpv_command = nullptr;
    decltype(&::mpv_command_async) mpv_command_async = nullptr;
    decltype(&::mpv_set_property_async) mpv_set_property_async = nullptr;
    decltype(&::mpv_get_property) mpv_get_property = nullptr;
    decltype(&::mpv_get_property_async) mpv_get_property_async = nullptr;
    decltype(&::mpv_get_property_string) mpv_get_property_string = nullptr;
    decltype(&::mpv_free) mpv_free = nullptr;
    decltype(&::mpv_free_node_contents) mpv_free_node_contents = nullptr;
    decltype(&::mpv_request_log_messages) mpv_request_log_messages = nullptr;
    decltype(&::mpv_stream_cb_add_ro) mpv_stream_cb_add_ro = nullptr;
    decltype(&::mpv_render_context_create) mpv_render_context_create = nullptr;
    decltype(&::mpv_render_context_set_update_callback) mpv_render_context_set_update_callback =
        nullptr;
    decltype(&::mpv_render_context_render) mpv_render_context_render = nullptr;
    decltype(&::mpv_render_context_free) mpv_render_context_free = nullptr;
};

// The loaded library; loads it on first use from any thread, waiting for a load another thread
// began. Without the library every player is created empty (`mpv_create` gives nothing, the
// version is 0), and nothing else of the table is reached.
const MpvLibrary& mpv();
