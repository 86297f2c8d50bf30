/*
 * Keeps a shared count of live scopes: a move hands its share on uncounted, and the scope that
 * brings it to zero emits `ended`.
 */
#include "services/runtime/foreground_work.h"

#include <utility>

namespace venquil {

ForegroundWork::Scope::Scope(std::shared_ptr<ForegroundWork> work) : _work(std::move(work)) {
    if (_work)
        ++_work->_running;
}

ForegroundWork::Scope::Scope(Scope&& other) noexcept : _work(std::exchange(other._work, nullptr)) {}

ForegroundWork::Scope& ForegroundWork::Scope::operator=(Scope&& other) noexcept {
    if (this != &other) {
        end();
        _work = std::exchange(other._work, nullptr);
    }
    return *this;
}

ForegroundWork::Scope::~Scope() {
    end();
}

void ForegroundWork::Scope::end() {
    // Emptied first, so a repeated end() counts nothing; the local pointer keeps the object alive
    // through the emit.
    const std::shared_ptr<ForegroundWork> work = std::exchange(_work, nullptr);
    if (work && --work->_running == 0)
        Q_EMIT work->ended();
}

ForegroundWork::Scope ForegroundWork::begin(const std::shared_ptr<ForegroundWork>& work) {
    return Scope(work);
}

} // namespace venquil
