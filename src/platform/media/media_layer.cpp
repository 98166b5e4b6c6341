#include "media_layer.h"

#include "engine_defaults.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStandardPaths>

#include "crypto_setup.h"
#include "mpv_library.h"

#include <atomic>
#include <clocale>
#include <thread>

namespace {

std::atomic<mpv_handle*> silent = nullptr;
std::atomic<bool> drainPending{false};
quint64 messages = 0;  // UI thread only
quint64 failureAt = 0; // the message that told the last one
PlayerFailure lastFailure = PlayerFailure::none;

// What a message of the decoder library's network layer tells of a failure.
PlayerFailure failureIn(const QByteArray& text) {
    using Failure = PlayerFailure;
    // "http: HTTP error 404 Not Found"
    if (const qsizetype at = text.indexOf("HTTP error "); at >= 0) {
        const int status = text.mid(at + 11, 3).toInt();
        if (status == 404 || status == 410)
            return Failure::notFound;
        if (status >= 400)
            return Failure::refused;
    }
    // "Stream ends prematurely at 0, should be 100000", "Connection to tcp://… failed:
    // Connection refused", time-outs.
    if (text.contains("Stream ends prematurely") || text.contains("Connection ") ||
        text.contains("timed out"))
        return Failure::network;
    return Failure::none;
}

// On the UI thread only: the engine's API may not be called from its wakeup callback.
void drain() {
    drainPending = false;
    while (silent) {
        const mpv_event* event = mpv().mpv_wait_event(silent, 0);
        if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_SHUTDOWN)
            break;
        if (event->event_id != MPV_EVENT_LOG_MESSAGE)
            continue;
        const auto* message = static_cast<const mpv_event_log_message*>(event->data);
        ++messages;
        if (qstrcmp(message->prefix, "ffmpeg") != 0)
            continue;
        if (const auto failure = failureIn(QByteArray(message->text));
            failure != PlayerFailure::none) {
            lastFailure = failure;
            failureAt = messages;
        }
    }
}

void onWakeup(void*) {
    if (!drainPending.exchange(true))
        QMetaObject::invokeMethod(QCoreApplication::instance(), drain, Qt::QueuedConnection);
}

// The decoder library routes its messages through the first engine instance of the process,
// and to the terminal once that instance is gone. A silent instance that lives as long as the
// process, made before any player, keeps every later message quiet, whichever player comes and
// goes.
mpv_handle* makeSilentInstance() {
    mpv_handle* h = mpv().mpv_create();
    if (!h)
        return h;
    // The players' own settings (no scripts, no files beside the streams), without output.
    for (const auto& [name, value] : engineDefaults())
        mpv().mpv_set_option_string(h, name.constData(), value.constData());
    mpv().mpv_set_option_string(h, "vo", "null");
    mpv().mpv_set_option_string(h, "ao", "null");
    if (mpv().mpv_initialize(h) < 0) {
        mpv().mpv_terminate_destroy(h);
        return nullptr;
    }
    mpv().mpv_request_log_messages(h, "warn");
    mpv().mpv_set_wakeup_callback(h, onWakeup, nullptr);
    return h;
}

// The load of the engine that the window's first frame starts; joined at exit, so that the
// process never ends in the middle of loading a library (a load still held back is dropped).
struct Preparation {
    std::thread thread;
    ~Preparation() {
        CryptoSetup::abandon();
        if (thread.joinable())
            thread.join();
    }
};
Preparation preparation;

} // namespace

void initialiseMediaLayer() {
    // The engine parses numbers in the C locale and refuses to start in any other; the toolkit
    // set the user's locale when the application object was made.
    std::setlocale(LC_NUMERIC, "C");
}

QString liveBufferFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/live-buffer");
}

void prepareMediaEngine() {
    static mpv_handle* const instance = makeSilentInstance(); // once; later callers wait for it
    silent = instance;
}

void prepareMediaEngineInBackground() {
    if (!preparation.thread.joinable())
        preparation.thread = std::thread([] { CryptoSetup::runLoad(prepareMediaEngine); });
}

quint64 networkMessageMark() {
    drain();
    return messages;
}

PlayerFailure networkFailureSince(quint64 mark) {
    drain();
    return failureAt > mark ? lastFailure : PlayerFailure::none;
}
