#include "mpv_library.h"

#include <QLibrary>
#include <QStringList>

namespace {
mpv_handle* noEngine() {
    return nullptr;
}
unsigned long noVersion() {
    return 0;
}

template <typename F> bool resolve(QLibrary& library, F& function, const char* name) {
    function = reinterpret_cast<F>(library.resolve(name));
    return function != nullptr;
}

MpvLibrary load() {
    MpvLibrary api;
    api.mpv_create = noEngine;
    api.mpv_client_api_version = noVersion;
    // The names the library goes by: Linux, then the Windows builds.
    QLibrary library;
    bool loaded = false;
    for (const auto& [name, version] : {std::pair{QStringLiteral("mpv"), 2},
                                        {QStringLiteral("libmpv-2"), -1},
                                        {QStringLiteral("mpv-2"), -1}}) {
        if (version >= 0)
            library.setFileNameAndVersion(name, version);
        else
            library.setFileName(name);
        if ((loaded = library.load()))
            break;
    }
    if (!loaded)
        return api;
    MpvLibrary found;
    // clang-format off
    const bool complete =
        resolve(library, found.mpv_client_api_version, "mpv_client_api_version") &&
        resolve(library, found.mpv_create, "mpv_create") &&
        resolve(library, found.mpv_initialize, "mpv_initialize") &&
        resolve(library, found.mpv_terminate_destroy, "mpv_terminate_destroy") &&
        resolve(library, found.mpv_set_option_string, "mpv_set_option_string") &&
        resolve(library, found.mpv_observe_property, "mpv_observe_property") &&
        resolve(library, found.mpv_wait_event, "mpv_wait_event") &&
        resolve(library, found.mpv_set_wakeup_callback, "mpv_set_wakeup_callback") &&
        resolve(library, found.mpv_command, "mpv_command") &&
        resolve(library, found.mpv_command_async, "mpv_command_async") &&
        resolve(library, found.mpv_set_property_async, "mpv_set_property_async") &&
        resolve(library, found.mpv_get_property, "mpv_get_property") &&
        resolve(library, found.mpv_get_property_async, "mpv_get_property_async") &&
        resolve(library, found.mpv_get_property_string, "mpv_get_property_string") &&
        resolve(library, found.mpv_free, "mpv_free") &&
        resolve(library, found.mpv_free_node_contents, "mpv_free_node_contents") &&
        resolve(library, found.mpv_request_log_messages, "mpv_request_log_messages") &&
        resolve(library, found.mpv_render_context_create, "mpv_render_context_create") &&
        resolve(library, found.mpv_render_context_set_update_callback,
                "mpv_render_context_set_update_callback") &&
        resolve(library, found.mpv_render_context_render, "mpv_render_context_render") &&
        resolve(library, found.mpv_render_context_free, "mpv_render_context_free");
    // clang-format on
    return complete ? found : api; // the library stays loaded for the rest of the process
}
} // namespace

const MpvLibrary& mpv() {
    static const MpvLibrary api = load(); // thread-safe: a second caller waits for the first
    return api;
}
