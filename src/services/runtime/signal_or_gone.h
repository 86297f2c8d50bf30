#pragma once

// Awaits one emission of a signal, or the end of the object that sends it. A plain signal await
// (`qCoro(object, &Signal)`) never resumes when its object is destroyed first, and strands the waiting task
// with everything it holds. `co_await signalOrGone(object, &Signal)` gives true when the signal came (resumed
// from the event loop, like a signal await) and false when the object went (resumed while it is being
// destroyed: its QPointers are already null, so a `self` check after the await holds).
// `co_await signalValueOrGone(object, &Signal)` gives the signal's first argument as sent, or nothing when
// the object went: the value is taken at the emission, so a later emission cannot change it.

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>
#include <optional>
#include <type_traits>

namespace venquil {

namespace signal_or_gone_detail {

// Shared with the connections, so a late call finds the await already over instead of a freed frame.
struct State {
    std::coroutine_handle<> handle;
    bool came = false;
    QMetaObject::Connection fired;
    QMetaObject::Connection gone;

    void end() {
        handle = {};
        QObject::disconnect(fired);
        QObject::disconnect(gone);
    }
    void finish(bool signalCame) {
        const std::coroutine_handle<> waiting = handle;
        if (!waiting)
            return;
        came = signalCame;
        end();
        waiting.resume();
    }
};

template <typename V> struct ValueState : State { std::optional<V> value; };

template <typename Signal> struct FirstArgument;
template <typename C, typename A, typename... Rest> struct FirstArgument<void (C::*)(A, Rest...)> {
    using type = std::remove_cvref_t<A>;
};

// V is void for a plain await (true/false), else the type of the signal's first argument.
template <typename T, typename Signal, typename V> class Await {
    using Shared = std::conditional_t<std::is_void_v<V>, State, ValueState<V>>;

public:
    Await(T* object, Signal signal) : _object(object), _signal(signal) {}
    ~Await() { _state->end(); }
    Await(const Await&) = delete;
    Await& operator=(const Await&) = delete;

    // The awaiter only shares the state, so a copy of it (this compiler makes some) is harmless.
    struct Awaiter {
        QPointer<T> object;
        Signal signal;
        std::shared_ptr<Shared> state;

        bool await_ready() const noexcept { return !object; }
        void await_suspend(std::coroutine_handle<> handle) {
            state->handle = handle;
            const auto shared = state;
            if constexpr (std::is_void_v<V>) {
                state->fired = QObject::connect(
                    object.data(), signal, object.data(), [shared](auto&&...) { shared->finish(true); },
                    Qt::QueuedConnection);
            } else {
                // The value is kept at once; the resume still comes from the event loop.
                T* const sender = object.data();
                state->fired = QObject::connect(sender, signal, sender, [shared, sender](const V& value) {
                    if (!shared->handle || shared->value)
                        return;
                    shared->value = value;
                    QMetaObject::invokeMethod(
                        sender, [shared] { shared->finish(true); }, Qt::QueuedConnection);
                });
            }
            state->gone =
                QObject::connect(object.data(), &QObject::destroyed, [shared] { shared->finish(false); });
        }
        auto await_resume() const noexcept {
            if constexpr (std::is_void_v<V>)
                return state->came;
            else
                return state->came ? state->value : std::optional<V>();
        }
    };
    Awaiter operator co_await() const { return Awaiter{_object, _signal, _state}; }

private:
    QPointer<T> _object;
    Signal _signal;
    std::shared_ptr<Shared> _state = std::make_shared<Shared>();
};

} // namespace signal_or_gone_detail

template <typename T, typename Signal> using SignalOrGone = signal_or_gone_detail::Await<T, Signal, void>;

template <typename T, typename Signal> SignalOrGone<T, Signal> signalOrGone(T* object, Signal signal) {
    return SignalOrGone<T, Signal>(object, signal);
}

template <typename T, typename Signal>
signal_or_gone_detail::Await<T, Signal, typename signal_or_gone_detail::FirstArgument<Signal>::type>
signalValueOrGone(T* object, Signal signal) {
    return {object, signal};
}

} // namespace venquil
