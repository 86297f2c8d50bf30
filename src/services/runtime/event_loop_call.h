#pragma once

// Runs a coroutine on the event loop on behalf of another thread (a database worker) and waits for it
// there with a time-out. Ports that core calls mid-job use it: the worker blocks, the event loop never
// does. Calling it on the event loop's own thread would wait on itself, so that is refused. A call its
// caller gave up on does not go on to act: it is not started when it was still queued, and one already
// under way hands its late value to `undoLate` (a table claim granted too late is released again).
//
//     const HubOrderClaimResponse answer = callOnEventLoop<HubOrderClaimResponse>(
//         [client] { return client->claimTable(user, commandId, tableId); }, std::chrono::seconds(10));

#include "services/runtime/task_outcome.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace venquil {

// The event loop did not finish the call in time: a call not yet started never starts; one under way runs
// to its end and its value goes to the caller's `undoLate`.
class EventLoopCallTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace event_loop_call_detail {

// Undoes what a call that finished after its caller gave up did; runs on the event loop.
template <typename T> struct UndoLateOf { using type = std::function<void(const T&)>; };
template <> struct UndoLateOf<void> { using type = std::function<void()>; };
template <typename T> using UndoLate = typename UndoLateOf<T>::type;

template <typename T> struct CallState {
    std::mutex mutex;
    std::condition_variable settled;
    bool done = false;
    bool abandoned = false; // the caller timed out
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> driveCall(std::function<QCoro::Task<T>()> start, std::shared_ptr<CallState<T>> state,
                            UndoLate<T> undoLate) {
    // Copies into locals: GCC 12 may destroy class-type coroutine parameters twice.
    std::function<QCoro::Task<T>()> starter = start;
    std::shared_ptr<CallState<T>> shared = state;
    const UndoLate<T> undo = undoLate;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->abandoned)
            co_return;
    }
    auto running = asOutcome(starter);
    TaskOutcome<T> outcome = co_await running;
    std::unique_lock lock(shared->mutex);
    if (shared->abandoned) {
        lock.unlock();
        if (outcome && undo) {
            if constexpr (std::is_void_v<T>)
                undo();
            else
                undo(outcome.value());
        }
        co_return;
    }
    if (!outcome) {
        shared->error = outcome.error();
    } else {
        if constexpr (std::is_void_v<T>)
            shared->value = true;
        else
            shared->value.emplace(std::move(outcome).value());
    }
    shared->done = true;
    shared->settled.notify_all();
}

} // namespace event_loop_call_detail

// Starts `start()` on the thread of `context` (default: the application's event loop) and waits up to
// `timeout` for its value. Rethrows the coroutine's exception; throws EventLoopCallTimeout on time-out and
// std::logic_error when called on that thread itself or when there is no such event loop. `undoLate` gets
// the value of a call that succeeded after the time-out.
template <typename T>
T callOnEventLoop(std::function<QCoro::Task<T>()> start, std::chrono::milliseconds timeout,
                  QObject* context = nullptr, event_loop_call_detail::UndoLate<T> undoLate = {}) {
    using State = event_loop_call_detail::CallState<T>;
    QObject* target = context ? context : QCoreApplication::instance();
    if (target == nullptr)
        throw std::logic_error("callOnEventLoop: no event loop");
    if (QThread::currentThread() == target->thread())
        throw std::logic_error("callOnEventLoop: called on the event loop itself");
    auto state = std::make_shared<State>();
    const bool queued = QMetaObject::invokeMethod(
        target,
        [start = std::move(start), state, undoLate = std::move(undoLate)] {
            [[maybe_unused]] auto driving = event_loop_call_detail::driveCall<T>(start, state, undoLate);
        },
        Qt::QueuedConnection);
    if (!queued)
        throw std::logic_error("callOnEventLoop: the event loop took no call");
    std::unique_lock lock(state->mutex);
    if (!state->settled.wait_for(lock, timeout, [&state] { return state->done; })) {
        state->abandoned = true;
        throw EventLoopCallTimeout("event loop call timed out after " + std::to_string(timeout.count()) +
                                   " ms");
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace venquil
