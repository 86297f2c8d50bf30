#pragma once

// Awaits one emission of a signal, or the end of the object that sends it. A plain signal await
// (`qCoro(object, &Signal)`) never resumes when its object is destroyed first, and strands the waiting task
// with everything it holds. `co_await signalOrGone(object, &Signal)` gives true when the signal came (resumed
// from the event loop, like a signal await) and false when the object went (resumed while it is being
// destroyed: its QPointers are already null, so a `self` check after the await holds).

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>
#include <memory>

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

} // namespace signal_or_gone_detail

template <typename T, typename Signal> class SignalOrGone {
public:
    SignalOrGone(T* object, Signal signal) : _object(object), _signal(signal) {}
    ~SignalOrGone() { _state->end(); }
    SignalOrGone(const SignalOrGone&) = delete;
    SignalOrGone& operator=(const SignalOrGone&) = delete;

    // The awaiter only shares the state, so a copy of it (this compiler makes some) is harmless.
    struct Awaiter {
        QPointer<T> object;
        Signal signal;
        std::shared_ptr<signal_or_gone_detail::State> state;

        bool await_ready() const noexcept { return !object; }
        void await_suspend(std::coroutine_handle<> handle) {
            state->handle = handle;
            const auto shared = state;
            state->fired = QObject::connect(
                object.data(), signal, object.data(), [shared](auto&&...) { shared->finish(true); },
                Qt::QueuedConnection);
            state->gone =
                QObject::connect(object.data(), &QObject::destroyed, [shared] { shared->finish(false); });
        }
        bool await_resume() const noexcept { return state->came; }
    };
    Awaiter operator co_await() const { return Awaiter{_object, _signal, _state}; }

private:
    QPointer<T> _object;
    Signal _signal;
    std::shared_ptr<signal_or_gone_detail::State> _state = std::make_shared<signal_or_gone_detail::State>();
};

template <typename T, typename Signal> SignalOrGone<T, Signal> signalOrGone(T* object, Signal signal) {
    return SignalOrGone<T, Signal>(object, signal);
}

} // namespace venquil
