#pragma once

// The answer of work on another thread, handed to whoever waits for it exactly once, without a future's
// continuation. Qt 6.4 may run a `QFuture::then()` continuation twice when one thread attaches it while
// another finishes the future (the second run starts a moved-from promise), so a job that must tell its end
// to another thread carries one of these and calls it itself, on whatever thread it ends. The receiver
// runs on that thread: it reads nothing of an object that may be gone and hands the outcome on by a queued
// call (`OwnerPost`).
//
//     OnceReply<Check> reply([post](TaskOutcome<Check> outcome) {
//         post([outcome](Connection& connection) { connection.checked(outcome); });
//     });
//     database.run([reply](HubDatabase&) { reply(check()); });   // or reply.fail(std::current_exception())
//     database.run([reply](HubDatabase&) { replyWith(reply, [] { return check(); }); });   // both
//
// When every copy went without a call (the job was dropped before it ran, its worker closed), the receiver
// is told `OnceReplyDropped`.

#include "core/runtime/task_outcome.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace venquil {

// The outcome of a reply whose work went without answering.
class OnceReplyDropped : public std::exception {
public:
    const char* what() const noexcept override { return "work dropped before it answered"; }
};

template <typename T> class OnceReply {
public:
    using Receiver = std::function<void(TaskOutcome<T>)>;

    explicit OnceReply(Receiver receiver) : _state(std::make_shared<State>(std::move(receiver))) {}

    // The first call of any copy reaches the receiver; later ones are dropped.
    void operator()(T value) const { _state->end(TaskOutcome<T>::success(std::move(value))); }
    void fail(std::exception_ptr error) const { _state->end(TaskOutcome<T>::failure(std::move(error))); }

private:
    struct State {
        explicit State(Receiver r) : receiver(std::move(r)) {}
        ~State() { end(TaskOutcome<T>::failure(std::make_exception_ptr(OnceReplyDropped()))); }
        State(const State&) = delete;
        State& operator=(const State&) = delete;

        void end(TaskOutcome<T> outcome) {
            if (answered.exchange(true))
                return;
            // Taken out first: what the receiver holds goes when it ran, on this thread.
            Receiver taken = std::move(receiver);
            receiver = nullptr;
            if (taken)
                taken(std::move(outcome));
        }

        Receiver receiver;
        std::atomic<bool> answered = false;
    };

    std::shared_ptr<State> _state;
};

// Runs `work` here and tells `reply` what it returned, or the exception it threw; true when it returned.
template <typename T, typename Work> bool replyWith(const OnceReply<T>& reply, Work&& work) {
    try {
        reply(std::forward<Work>(work)());
        return true;
    } catch (...) {
        reply.fail(std::current_exception());
        return false;
    }
}

} // namespace venquil
