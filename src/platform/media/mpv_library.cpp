#include "mpv_library.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <string>
#else
#include <QLibrary>
#endif

namespace {
mpv_handle* noEngine() {
    return nullptr;
}
unsigned long noVersion() {
    return 0;
}

template <typename Lookup, typename F>
bool resolve(const Lookup& lookup, F& function, const char* name) {
    function = reinterpret_cast<F>(lookup(name));
    return function != nullptr;
}

#ifdef Q_OS_WIN

// The engine ships beside the program and is loaded from there alone, by its full path: a DLL of
// the same name in the working folder or on PATH is never taken. The program's folder comes from
// the loader (the application object's folder is not safe to ask for off the UI thread).
HMODULE loadEngine() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return nullptr;
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2); // cut short: a folder deeper than MAX_PATH
    }
    const auto folderEnd = path.rfind(L'\\');
    if (folderEnd == std::wstring::npos)
        return nullptr;
    path.replace(folderEnd + 1, std::wstring::npos, L"libmpv-2.dll");
    // Relies on the loader's safe search: the engine's own DLLs (decoder libraries) are looked
    // for in its folder, the program's and System32 only, never in the working folder or on PATH.
    return LoadLibraryExW(path.c_str(), nullptr,
                          LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
}

#endif

MpvLibrary load() {
    MpvLibrary api;
    api.mpv_create = noEngine;
    api.mpv_client_api_version = noVersion;
#ifdef Q_OS_WIN
    const HMODULE engine = loadEngine();
    if (!engine)
        return api;
    const auto lookup = [engine](const char* name) {
        return reinterpret_cast<QFunctionPointer>(GetProcAddress(engine, name));
    };
#else
    // The system's library, by its name and major version.
    QLibrary library;
    library.setFileNameAndVersion(QStringLiteral("mpv"), 2);
    if (!library.load())
        return api;
    const auto lookup = [&library](const char* name) { return library.resolve(name); };
#endif
    MpvLibrary found;
    // clang-format off
    const bool complete =
        resolve(lookup, found.mpv_client_api_version, "mpv_client_api_version") &&
        resolve(lookup, found.mpv_create, "mpv_create") &&
        resolve(lookup, found.mpv_initialize, "mpv_initialize") &&
        resolve(lookup, found.mpv_terminate_destroy, "mpv_terminate_destroy") &&
        resolve(lookup, found.mpv_set_option_string, "mpv_set_option_string") &&
        resolve(lookup, found.mpv_observe_property, "mpv_observe_property") &&
        resolve(lookup, found.mpv_wait_event, "mpv_wait_event") &&
        resolve(lookup, found.mpv_set_wakeup_callback, "mpv_set_wakeup_callback") &&
        resolve(lookup, found.mpv_command, "mpv_command") &&
        resolve(lookup, found.mpv_command_async, "mpv_command_async") &&
        resolve(lookup, found.mpv_set_property_async, "mpv_set_property_async") &&
        resolve(lookup, found.mpv_get_property, "mpv_get_property") &&
        resolve(lookup, found.mpv_get_property_async, "mpv_get_property_async") &&
        resolve(lookup, found.mpv_get_property_string, "mpv_get_property_string") &&
        resolve(lookup, found.mpv_free, "mpv_free") &&
        resolve(lookup, found.mpv_free_node_contents, "mpv_free_node_contents") &&
        resolve(lookup, found.mpv_request_log_messages, "mpv_request_log_messages") &&
        resolve(lookup, found.mpv_stream_cb_add_ro, "mpv_stream_cb_add_ro") &&
        resolve(lookup, found.mpv_render_context_create, "mpv_render_context_create") &&
        resolve(lookup, found.mpv_render_context_set_update_callback,
                "mpv_render_context_set_update_callback") &&
        resolve(lookup, found.mpv_render_context_render, "mpv_render_context_render") &&
        resolve(lookup, found.mpv_render_context_free, "mpv_render_context_free");
    // clang-format on
    return complete ? found : api; // the library stays loaded for the rest of the process
}
} // namespace

const MpvLibrary& mpv() {
    static const MpvLibrary api = load(); // thread-safe: a second caller waits for the first
    return api;
}
