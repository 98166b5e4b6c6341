#include "crypto_setup.h"

#include <QFuture>
#include <QPromise>

#include <QCoro/QCoroFuture>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace {

struct State {
    std::mutex mutex;
    std::condition_variable idle; // no secret-store call runs, or the process ends
    int secretCalls = 0;
    bool abandoned = false;
    std::optional<QFuture<void>> load; // the worker's load while it runs
};

// Never destroyed: a worker may still wait on it while the process ends, and a condition
// variable destroyed under a waiter blocks the exit for good (the worker is let go and joined by
// the media layer's own clean-up, which runs after this file's statics would be gone).
State& state() {
    static State* const s = new State;
    return *s;
}

} // namespace

QCoro::Task<> CryptoSetup::secretCallBegins() {
    State& s = state();
    for (;;) {
        QFuture<void> running;
        {
            const std::lock_guard lock(s.mutex);
            if (!s.load) {
                ++s.secretCalls;
                break;
            }
            running = *s.load;
        }
        co_await running;
    }
}

void CryptoSetup::secretCallEnded() {
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        --s.secretCalls;
    }
    s.idle.notify_all();
}

void CryptoSetup::runLoad(const std::function<void()>& load) {
    State& s = state();
    QPromise<void> done;
    {
        std::unique_lock lock(s.mutex);
        s.idle.wait(lock, [&s] { return s.secretCalls == 0 || s.abandoned; });
        if (s.abandoned)
            return;
        done.start();
        s.load = done.future();
    }
    load();
    {
        const std::lock_guard lock(s.mutex);
        s.load.reset();
    }
    done.finish();
}

void CryptoSetup::abandon() {
    State& s = state();
    {
        const std::lock_guard lock(s.mutex);
        s.abandoned = true;
    }
    s.idle.notify_all();
}
