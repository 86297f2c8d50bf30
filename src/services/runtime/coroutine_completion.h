#pragma once

// Resumes one waiting coroutine once its operation has settled. The resumption is queued on the event loop,
// so the waiter never runs (and never deletes a socket) inside that socket's own signal.

#include <QMetaObject>
#include <QObject>

#include <coroutine>
#include <utility>

namespace venquil {

class CoroutineCompletion {
public:
    explicit CoroutineCompletion(QObject* context) : _context(context) {}

    bool settled() const { return _settled; }
    void reset() { _settled = false; }
    void settle() {
        if (_settled)
            return;
        _settled = true;
        if (const auto handle = std::exchange(_handle, {}))
            QMetaObject::invokeMethod(
                _context, [handle] { handle.resume(); }, Qt::QueuedConnection);
    }

    struct Awaiter {
        CoroutineCompletion& completion;
        bool await_ready() const noexcept { return completion._settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { completion._handle = handle; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{*this}; }

private:
    QObject* _context;
    bool _settled = false;
    std::coroutine_handle<> _handle;
};

} // namespace venquil
