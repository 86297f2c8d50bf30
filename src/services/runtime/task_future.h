#pragma once

// Hands the outcome of a coroutine to a QFuture, for interfaces that answer through futures (the payment
// providers). The coroutine runs on by itself; the future finishes with its value or its exception.

#include "services/runtime/task_outcome.h"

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
    auto settling = asOutcome(std::move(task));
    TaskOutcome<T> outcome = co_await settling;
    if (!outcome) {
        promise->setException(outcome.error());
    } else {
        if constexpr (!std::is_void_v<T>)
            promise->addResult(std::move(outcome).value());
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
