#include "core/runtime/owner_guard.h"

#include <QTimer>

#include <memory>
#include <utility>

namespace venquil {

const char* OwnerGone::what() const noexcept {
    return "de bewerking is gestopt: het scherm of de dienst die haar begon is gesloten";
}

void throwOwnerGone() {
    throw OwnerGone();
}

void OwnedPause::await_suspend(std::coroutine_handle<> waiting) const {
    // Whichever comes first resumes the coroutine, once; the other finds nothing left to resume. The timer
    // has the owner as its context (it is cancelled when the owner goes) and holds no object of the frame.
    struct Wake {
        std::coroutine_handle<> waiting;
        QMetaObject::Connection onGone;
    };
    auto wake = std::make_shared<Wake>();
    wake->waiting = waiting;
    wake->onGone = QObject::connect(_owner, &QObject::destroyed, [wake] {
        if (auto handle = std::exchange(wake->waiting, {}))
            handle.resume();
    });
    QTimer::singleShot(_duration, _owner, [wake] {
        QObject::disconnect(wake->onGone);
        if (auto handle = std::exchange(wake->waiting, {}))
            handle.resume();
    });
}

} // namespace venquil
