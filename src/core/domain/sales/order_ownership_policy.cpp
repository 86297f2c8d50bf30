/*
 * Compares the acting user with an order's owner and creator, and builds the claimed copy of an
 * order. The functions hold no state and leave the given order unchanged. withClaimedOwnership
 * checks nothing itself, so a caller should first consult denialForMutation and
 * shouldClaimLegacyOnMutation.
 */
#include "core/domain/sales/order_ownership_policy.h"

namespace venquil {

namespace {

std::optional<QString> responsibleOperator(const OrderFoundationEntry& order) {
    if (order.ownerUserId)
        return order.ownerUserId;
    return order.createdByUserId;
}

ValidationIssue denied() {
    return {QStringLiteral("order.ownership.denied"), QStringLiteral("Geen rechten op deze bon.")};
}

} // namespace

bool OrderOwnershipPolicy::isOwnedByActor(const std::optional<QString>& actorUserId,
                                          const OrderFoundationEntry& order) {
    // Two empty optionals compare equal, so an absent actor matches an order with neither owner
    // nor creator.
    return responsibleOperator(order) == actorUserId;
}

std::optional<ValidationIssue>
OrderOwnershipPolicy::denialForMutation(bool actorIsSystemOwner, const std::optional<QString>& actorUserId,
                                        const OrderFoundationEntry& order) {
    if (!actorUserId) {
        if (order.ownerUserId || order.createdByUserId)
            return ValidationIssue{QStringLiteral("order.ownership.actor_required"),
                                   QStringLiteral("Meld aan om deze bon te bewerken.")};
        return std::nullopt;
    }
    // The creator is ignored here: an order created by "u1" without an owner is open to operator
    // "u1" but denied to "u1" as system owner.
    if (actorIsSystemOwner) {
        if (order.ownerUserId == actorUserId)
            return std::nullopt;
        return denied();
    }
    const std::optional<QString> responsible = responsibleOperator(order);
    if (!responsible || responsible == actorUserId)
        return std::nullopt;
    return denied();
}

bool OrderOwnershipPolicy::shouldClaimLegacyOnMutation(bool actorIsSystemOwner,
                                                       const std::optional<QString>& actorUserId,
                                                       const OrderFoundationEntry& order) {
    // An order that already has an owner is never claimed, not even by that owner, which avoids a
    // needless version step.
    if (actorIsSystemOwner || !actorUserId || order.ownerUserId)
        return false;
    return !order.createdByUserId || order.createdByUserId == actorUserId;
}

OrderFoundationEntry OrderOwnershipPolicy::withClaimedOwnership(const QString& actorUserId,
                                                                const OrderFoundationEntry& order,
                                                                const QDateTime& now) {
    OrderFoundationEntry claimed = order;
    claimed.ownerUserId = actorUserId;
    if (!claimed.createdByUserId)
        claimed.createdByUserId = actorUserId;
    // Counts from the given order, so claiming an already claimed copy raises the version again.
    claimed.version = order.version + 1;
    claimed.updatedAt = now;
    return claimed;
}

bool OrderOwnershipPolicy::matchesActorForActiveDirectSale(bool actorIsSystemOwner,
                                                           const std::optional<QString>& actorUserId,
                                                           const OrderFoundationEntry& order) {
    // Requiring an actor keeps an order with neither owner nor creator from matching an absent
    // user below.
    if (order.orderType != QLatin1String("direct_sale") || !actorUserId)
        return false;
    if (actorIsSystemOwner)
        return order.ownerUserId == actorUserId;
    return responsibleOperator(order) == actorUserId;
}

} // namespace venquil
