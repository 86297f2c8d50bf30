#pragma once

// Error handling in coroutines without try/catch in the coroutine body.
//
// GCC 12 lays out some coroutine frames wrongly when the body has a try/catch around co_await (seen with
// an await in an `if` or `switch` condition inside a try block with `catch (...)`): a hidden local takes
// the frame's first slot, which the coroutine ABI keeps for the resume function, so resuming the
// coroutine jumps nowhere or continues in the wrong place (tests/repro/gcc12_coroutine_catch.cpp). So a
// coroutine never catches itself: it awaits `asOutcome(task)`, which hands back the task's value or its
// exception as a `TaskOutcome`, and runs synchronous code that may throw through `outcomeOf(...)`. Both
// catch in plain (non-coroutine) functions. Awaited values go into named locals, never into a condition.
//
//     auto sending = asOutcome<std::exception>(client.send(request)); // named before it is awaited
//     const TaskOutcome<Answer> answer = co_await sending;
//     if (!answer)
//         vlog("... " + answer.errorMessage());

#include <QCoroFuture>
#include <QCoroTask>
#include <QException>
#include <QFuture>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace venquil {

// Catch type for `asOutcome` and `outcomeOf` that takes every exception, as `catch (...)` does.
struct AnyException {};

// The value a task or call ended with, or the exception it ended with.
template <typename T> class TaskOutcome {
public:
    static TaskOutcome success(T value) {
        TaskOutcome outcome;
        outcome._value.emplace(std::move(value));
        return outcome;
    }
    static TaskOutcome failure(std::exception_ptr error) {
        TaskOutcome outcome;
        outcome._error = std::move(error);
        return outcome;
    }

    bool ok() const { return !_error; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T& value() & { return *_value; }
    const T& value() const& { return *_value; }
    T&& value() && { return std::move(*_value); }
    T* operator->() { return &*_value; }
    const T* operator->() const { return &*_value; }

    std::exception_ptr error() const { return _error; }
    // Whether it failed with an exception of type X.
    template <typename X> bool holds() const;
    // what() of the exception when it is a std::exception, else empty.
    QString errorMessage() const;
    // The exception again, for a caller that lets it pass on; nothing when ok().
    void rethrow() const {
        if (_error)
            std::rethrow_exception(_error);
    }

private:
    std::optional<T> _value;
    std::exception_ptr _error;
};

template <> class TaskOutcome<void> {
public:
    static TaskOutcome success() { return {}; }
    static TaskOutcome failure(std::exception_ptr error) {
        TaskOutcome outcome;
        outcome._error = std::move(error);
        return outcome;
    }

    bool ok() const { return !_error; }
    explicit operator bool() const { return ok(); }
    std::exception_ptr error() const { return _error; }
    template <typename X> bool holds() const;
    QString errorMessage() const;
    void rethrow() const {
        if (_error)
            std::rethrow_exception(_error);
    }

private:
    std::exception_ptr _error;
};

namespace task_outcome_detail {

QString messageOf(const std::exception_ptr& error);

template <typename X> bool holdsException(const std::exception_ptr& error) {
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const X&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Runs `produce`; an exception that QtConcurrent wrapped on its worker thread (QUnhandledException,
// whose what() says only "std::exception") is thrown again as the original, with its own type and text.
template <typename Produce> decltype(auto) unwrappingWorkerFailures(Produce&& produce) {
    try {
        return produce();
    } catch (const QUnhandledException& wrapped) {
        if (const std::exception_ptr original = wrapped.exception())
            std::rethrow_exception(original);
        throw;
    }
}

// Runs `produce` and catches `E` (every exception for AnyException); other exceptions pass on.
template <typename E, typename T, typename Produce> TaskOutcome<T> catching(Produce&& produce) {
    if constexpr (std::is_same_v<E, AnyException>) {
        try {
            if constexpr (std::is_void_v<T>) {
                produce();
                return TaskOutcome<T>::success();
            } else {
                return TaskOutcome<T>::success(produce());
            }
        } catch (...) {
            return TaskOutcome<T>::failure(std::current_exception());
        }
    } else {
        try {
            if constexpr (std::is_void_v<T>) {
                produce();
                return TaskOutcome<T>::success();
            } else {
                return TaskOutcome<T>::success(produce());
            }
        } catch (const E&) {
            return TaskOutcome<T>::failure(std::current_exception());
        }
    }
}

} // namespace task_outcome_detail

template <typename T> QString TaskOutcome<T>::errorMessage() const {
    return task_outcome_detail::messageOf(_error);
}

inline QString TaskOutcome<void>::errorMessage() const {
    return task_outcome_detail::messageOf(_error);
}

template <typename T> template <typename X> bool TaskOutcome<T>::holds() const {
    return task_outcome_detail::holdsException<X>(_error);
}

template <typename X> bool TaskOutcome<void>::holds() const {
    return task_outcome_detail::holdsException<X>(_error);
}

// Awaits a task and resumes with its outcome instead of its exception. Not a coroutine itself: the
// catching happens in await_resume, a plain function. Awaited only as a named object (an lvalue), as
// every awaited task is here.
template <typename E, typename T> class SettledTask {
public:
    explicit SettledTask(QCoro::Task<T> task) : _task(std::move(task)) {}
    // A task that could not even be started: the awaiting coroutine goes on at once with this failure.
    explicit SettledTask(std::exception_ptr failedStart) : _failedStart(std::move(failedStart)) {}
    SettledTask(const SettledTask&) = delete;
    SettledTask& operator=(const SettledTask&) = delete;

    class Awaiter {
    public:
        explicit Awaiter(SettledTask* settled)
            : _settled(settled), _awaiter(settled->_task.operator co_await()) {}
        bool await_ready() { return _settled->_failedStart || _awaiter.await_ready(); }
        void await_suspend(std::coroutine_handle<> awaiting) { _awaiter.await_suspend(awaiting); }
        TaskOutcome<T> await_resume() {
            if (_settled->_failedStart)
                return TaskOutcome<T>::failure(_settled->_failedStart);
            return task_outcome_detail::catching<E, T>([this]() -> decltype(auto) {
                return task_outcome_detail::unwrappingWorkerFailures(
                    [this]() -> decltype(auto) { return _awaiter.await_resume(); });
            });
        }

    private:
        SettledTask* _settled;
        decltype(std::declval<const QCoro::Task<T>&>().operator co_await()) _awaiter;
    };

    Awaiter operator co_await() & { return Awaiter(this); }
    // Name it first: GCC 12 may free temporaries of an awaited expression early.
    Awaiter operator co_await() && = delete;

private:
    QCoro::Task<T> _task;
    std::exception_ptr _failedStart;
};

// `co_await` on the result gives the task's TaskOutcome<T>; exceptions other than `E` pass on as
// they would from the task itself. Name the result before awaiting it.
template <typename E = AnyException, typename T> SettledTask<E, T> asOutcome(QCoro::Task<T> task) {
    return SettledTask<E, T>(std::move(task));
}

namespace task_outcome_detail {

template <typename T> QCoro::Task<T> taskFromFuture(QFuture<T> futureArgument) {
    // Copied into a local: GCC 12 may destroy class-type coroutine parameters twice.
    QFuture<T> future = futureArgument;
    co_return co_await future;
}

template <typename T> QCoro::Task<T> asTask(QCoro::Task<T> task) {
    return task;
}
template <typename T> QCoro::Task<T> asTask(QFuture<T> future) {
    return taskFromFuture<T>(std::move(future));
}

template <typename Started> struct AwaitedValue;
template <typename T> struct AwaitedValue<QCoro::Task<T>> { using type = T; };
template <typename T> struct AwaitedValue<QFuture<T>> { using type = T; };

} // namespace task_outcome_detail

// The same for a future, such as a database job from `AppDatabase::run`.
template <typename E = AnyException, typename T> SettledTask<E, T> asOutcome(QFuture<T> future) {
    return SettledTask<E, T>(task_outcome_detail::taskFromFuture<T>(std::move(future)));
}

// The same for a call that returns a task or a future, such as a stored callback or a provider's
// interface: an exception of `E` thrown by the call itself, before it hands over its task, becomes the
// outcome too.
template <typename E = AnyException, typename Start>
requires std::is_invocable_v<Start&>
auto asOutcome(Start&& start) {
    using T =
        typename task_outcome_detail::AwaitedValue<std::remove_cvref_t<std::invoke_result_t<Start&>>>::type;
    auto started = task_outcome_detail::catching<E, QCoro::Task<T>>(
        [&start] { return task_outcome_detail::asTask<T>(start()); });
    if (!started)
        return SettledTask<E, T>(started.error());
    return SettledTask<E, T>(std::move(started).value());
}

// Runs synchronous code that may throw from inside a coroutine, catching `E` in a plain function.
template <typename E = AnyException, typename Call> auto outcomeOf(Call&& call) {
    using T = std::remove_cvref_t<std::invoke_result_t<Call&>>;
    return task_outcome_detail::catching<E, T>(call);
}

namespace task_outcome_detail {

// The arguments are copied into locals first: GCC 12 may destroy class-type coroutine parameters twice.
template <typename T>
QCoro::Task<void> settleUnawaited(QCoro::Task<T> taskArgument,
                                  std::function<void(const QString&)> onFailureArgument) {
    const std::function<void(const QString&)> onFailure = onFailureArgument;
    auto settling = asOutcome(std::move(taskArgument));
    const TaskOutcome<T> outcome = co_await settling;
    if (!outcome && onFailure)
        onFailure(outcome.errorMessage());
}

} // namespace task_outcome_detail

// Runs a task nobody waits for; a failure reaches `onFailure` with its message instead of being lost.
template <typename T> void runUnawaited(QCoro::Task<T> task, std::function<void(const QString&)> onFailure) {
    [[maybe_unused]] auto running =
        task_outcome_detail::settleUnawaited<T>(std::move(task), std::move(onFailure));
}

} // namespace venquil
