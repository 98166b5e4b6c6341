#pragma once

#include <QEventLoop>
#include <QString>
#include <QTest>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

// Runs a task to its end on a nested event loop, as the UI thread would, and hands back its
// result or rethrows its failure (QCoro's own waitFor never returns from a failed task).
template <typename T> T await(QCoro::Task<T>&& task) {
    using Result = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;
    QEventLoop loop;
    bool done = false;
    Result result{};
    std::exception_ptr failure;
    auto run = [](QCoro::Task<T> t, QEventLoop* loop, bool* done, Result* result,
                  std::exception_ptr* failure) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await std::move(t);
            else
                result->emplace(co_await std::move(t));
        } catch (...) {
            *failure = std::current_exception();
        }
        *done = true;
        loop->quit();
    };
    auto runner = run(std::move(task), &loop, &done, &result, &failure);
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// The failure a task ends with, as type F, or nothing when it succeeds or fails otherwise.
template <typename F, typename T> std::optional<F> failureOf(QCoro::Task<T>&& task) {
    try {
        await(std::move(task));
    } catch (const F& failure) {
        return failure;
    } catch (...) {
    }
    return std::nullopt;
}
