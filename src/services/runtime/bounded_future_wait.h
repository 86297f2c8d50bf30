#pragma once

// A worker's bounded wait for a job of another worker. The register and hub workers may wait on each
// other, so such a wait must end on its own: past the limit the caller gives up.
//
// The job itself tells its end to a state it shares with the waiter; nothing is attached to the job's
// QFuture. Qt 6.4 races when one thread attaches a continuation (`then`) to a future that another thread
// finishes at that moment: the continuation may run twice, and its second run starts a moved-from promise
// (a null pointer read inside QFutureInterfaceBase::reportStarted on the finishing worker).
//
//     BoundedJob<int> counting;
//     auto queued = database.run(counting.job([](AppDatabase& d) { return count(d); }));
//     if (!counting.waitFor(std::chrono::seconds(3)))
//         return std::nullopt;   // timed out; the job may still run, its value is dropped
//     return counting.take(queued); // the value, or the job's (or the refusing worker's) exception

#include <QFuture>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace venquil {

template <typename T> class BoundedJob {
public:
    BoundedJob() : _state(std::make_shared<State>()) {}

    // The job to hand to a worker: runs `work(arguments…)` and tells its value or exception here itself.
    // A job that is dropped without running (a worker or link that refuses it) tells a failure at once.
    // The wrapped job returns nothing: read the value through this object, not the worker's future.
    template <typename Work> auto job(Work work) const {
        auto end = std::make_shared<EndOnDrop>(_state);
        return [end, work = std::move(work)](auto&&... arguments) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    work(arguments...);
                    end->state->end(Value{true}, nullptr);
                } else {
                    end->state->end(Value{work(arguments...)}, nullptr);
                }
            } catch (...) {
                end->state->end(std::nullopt, std::current_exception());
            }
        };
    }

    // True when the job ended within `limit`. Never call it on the worker that must run the job.
    bool waitFor(std::chrono::milliseconds limit) const {
        std::unique_lock lock(_state->mutex);
        return _state->settled.wait_for(lock, limit, [this] { return _state->ended; });
    }

    // The job's value, or its exception rethrown; waits for its end without a limit, so call it after
    // `waitFor` said it ended, or when the job is known to be about to end. Takes the value once.
    T take() const {
        std::unique_lock lock(_state->mutex);
        _state->settled.wait(lock, [this] { return _state->ended; });
        if (_state->error)
            std::rethrow_exception(_state->error);
        if constexpr (!std::is_void_v<T>)
            return std::move(*_state->value);
    }
    // The same; for a job its worker refused without running it, the worker's own failure, from the
    // future the worker handed back (already finished with it: nothing waits or is attached).
    T take(const QFuture<void>& queued) const {
        bool dropped = false;
        {
            std::unique_lock lock(_state->mutex);
            _state->settled.wait(lock, [this] { return _state->ended; });
            dropped = _state->dropped;
        }
        if (dropped && queued.isFinished()) {
            QFuture<void> refused = queued;
            refused.waitForFinished(); // rethrows the worker's failure
        }
        return take();
    }

private:
    using Value = std::optional<std::conditional_t<std::is_void_v<T>, bool, T>>;

    struct State {
        std::mutex mutex;
        std::condition_variable settled;
        bool ended = false;
        bool dropped = false; // the job went without running
        Value value;
        std::exception_ptr error;

        void end(Value result, std::exception_ptr failure) {
            std::lock_guard lock(mutex);
            if (ended)
                return;
            value = std::move(result);
            error = std::move(failure);
            ended = true;
            settled.notify_all();
        }
    };

    // Held by every copy of the wrapped job; the last copy to go tells a job that never ran.
    struct EndOnDrop {
        explicit EndOnDrop(std::shared_ptr<State> shared) : state(std::move(shared)) {}
        ~EndOnDrop() {
            {
                std::lock_guard lock(state->mutex);
                if (state->ended)
                    return;
                state->dropped = true;
            }
            state->end(std::nullopt,
                       std::make_exception_ptr(std::runtime_error("job dropped before it ran")));
        }
        EndOnDrop(const EndOnDrop&) = delete;
        EndOnDrop& operator=(const EndOnDrop&) = delete;
        std::shared_ptr<State> state;
    };

    std::shared_ptr<State> _state;
};

} // namespace venquil
