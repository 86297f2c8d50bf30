/*
 * Refuses a command whose metadata has neither an actor user id nor the system owner flag; either
 * one is enough, and nullopt means no objection.
 */
#include "core/runtime/pos_sale_mutation_actor_guard.h"

namespace venquil {

std::optional<ValidationIssue> PosSaleMutationActorGuard::checkSellerActor(const CommandMetadata& metadata) {
    if (!metadata.actorUserId && !metadata.actorIsSystemOwner)
        return ValidationIssue{
            QStringLiteral("seller_required"),
            QStringLiteral("Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.")};
    return std::nullopt;
}

} // namespace venquil
