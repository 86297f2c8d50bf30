#pragma once

// Hands the outcome of a coroutine to a QFuture, for interfaces that answer through futures (the payment
// providers). The coroutine runs on by itself; the future finishes with its value or its exception.

#include <QCoroTask>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace venquil {

namespace detail {

template <typename T>
QCoro::Task<void> settlePromise(QCoro::Task<T> task, std::shared_ptr<QPromise<T>> promise) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
        } else {
            T value = co_await task;
            promise->addResult(std::move(value));
        }
    } catch (...) {
        promise->setException(std::current_exception());
    }
    promise->finish();
}

} // namespace detail

// `task` must be an already started coroutine (QCoro tasks start at once).
template <typename T> QFuture<T> futureFromTask(QCoro::Task<T> task) {
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    [[maybe_unused]] auto settling = detail::settlePromise<T>(std::move(task), std::move(promise));
    return future;
}

} // namespace venquil
