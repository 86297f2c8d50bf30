#include "core/runtime/owner_guard.h"

namespace venquil {

const char* OwnerGone::what() const noexcept {
    return "de bewerking is gestopt: het scherm of de dienst die haar begon is gesloten";
}

void throwOwnerGone() {
    throw OwnerGone();
}

} // namespace venquil
