#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

// `co_await nextEmission(sender, &Sender::signal)` resumes at the signal's next emission, from
// the event loop, with its arguments (empty when a given time limit passed first).
//
// QCoro's own signal wait is not used: Qt still delivers a queued call after its connection was
// cut, so a signal sent twice in one turn of the event loop (or once just as the time limit
// passed) reached an awaiter that no longer existed and resumed a finished coroutine. Here
// every call goes through a shared state that knows whether the wait is still open.
//
// An emission is only seen while a wait is open: whoever waits for a condition checks it
// before each wait, in a loop, instead of counting on the signal's arguments.
template <typename... Args> class EmissionAwaiter {
public:
    using Arguments = std::tuple<std::decay_t<Args>...>;

    // Listens from here on; nothing can arrive before the wait suspends, since every call
    // comes from the event loop.
    template <typename Sender, typename Signal>
    EmissionAwaiter(const Sender* sender, Signal signal, std::chrono::milliseconds limit)
        : m_state(std::make_shared<State>()) {
        if (!sender)
            return;
        m_state->open = true;
        m_state->connection = QObject::connect(
            sender, signal, sender,
            [state = m_state](Args... args) {
                settle(state, Arguments(std::forward<Args>(args)...));
            },
            Qt::QueuedConnection);
        if (limit.count() >= 0)
            QTimer::singleShot(limit, sender, [state = m_state] { settle(state, std::nullopt); });
    }
    // The coroutine machinery may move the awaiter before it suspends: the state moves with it.
    EmissionAwaiter(EmissionAwaiter&& other) noexcept = default;
    EmissionAwaiter& operator=(EmissionAwaiter&&) = delete;
    // A wait that ends without an emission (its coroutine destroyed) must not be resumed later.
    ~EmissionAwaiter() {
        if (!m_state)
            return;
        m_state->open = false;
        QObject::disconnect(m_state->connection);
    }

    // Without a sender nothing would ever come.
    bool await_ready() const noexcept { return !m_state->open; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiting = waiting; }
    std::optional<Arguments> await_resume() { return std::move(m_state->result); }

private:
    struct State {
        std::coroutine_handle<> waiting;
        std::optional<Arguments> result;
        QMetaObject::Connection connection;
        bool open = false;
    };

    static void settle(const std::shared_ptr<State>& state, std::optional<Arguments> result) {
        if (!state->open)
            return; // a late call for a wait that has ended
        state->open = false;
        QObject::disconnect(state->connection);
        state->result = std::move(result);
        state->waiting.resume();
    }

    std::shared_ptr<State> m_state;
};

// Without a limit (-1) the wait ends only with an emission.
template <typename Sender, typename Object, typename... Args>
EmissionAwaiter<Args...>
nextEmission(const Sender* sender, void (Object::*signal)(Args...),
             std::chrono::milliseconds limit = std::chrono::milliseconds(-1)) {
    static_assert(std::is_base_of_v<Object, Sender>);
    return EmissionAwaiter<Args...>(sender, signal, limit);
}
