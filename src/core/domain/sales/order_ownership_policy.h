#pragma once

// Who may change an order, when an order without an owner is taken over, and which open direct sale belongs
// to the signed-in operator. The responsible operator of an order is its owner, else its creator.

#include "core/commands/command_result.h"
#include "core/domain/sales/order_entries.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class OrderOwnershipPolicy {
public:
    static bool isOwnedByActor(const std::optional<QString>& actorUserId, const OrderFoundationEntry& order);

    // Anonymous changes are allowed only on orders with neither owner nor creator. The system owner counts
    // only the owner, so it may change just the orders it owns.
    static std::optional<ValidationIssue> denialForMutation(bool actorIsSystemOwner,
                                                            const std::optional<QString>& actorUserId,
                                                            const OrderFoundationEntry& order);

    // An operator takes over an order without owner that nobody else created (orders from before ownership
    // existed have neither field). Never for the system owner, and never without an actor.
    static bool shouldClaimLegacyOnMutation(bool actorIsSystemOwner,
                                            const std::optional<QString>& actorUserId,
                                            const OrderFoundationEntry& order);

    // The order owned by the actor: the creator is kept (or becomes the actor), version + 1, updatedAt = now.
    static OrderFoundationEntry withClaimedOwnership(const QString& actorUserId,
                                                     const OrderFoundationEntry& order, const QDateTime& now);

    static bool matchesActorForActiveDirectSale(bool actorIsSystemOwner,
                                                const std::optional<QString>& actorUserId,
                                                const OrderFoundationEntry& order);
};

} // namespace venquil
