/*
 * Settles who owns an order before a command goes on with it, through one path for ordinary
 * changes and one for resuming. OrderOwnershipPolicy makes the decisions and builds the claimed
 * entry; the gate stores that entry and appends the audit event. The result carries either a
 * denial or the order to go on with, so callers have to look at the denial first and then use the
 * returned order in place of their own copy.
 */
#include "core/use_cases/sales/orders/order_ownership_gate.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/domain/sales/order_ownership_policy.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/order_command_support.h"

namespace venquil {

namespace {

// Writes the acting user into the event itself, so a denial or takeover can be traced to a person;
// the actor may be absent.
void appendOrderEvent(AuditRepository& audit, IdSource& ids, const CommandMetadata& metadata,
                      const QString& type, const OrderFoundationEntry& order, Json snapshot) {
    Json payload = Json::object();
    payload["entityType"] = "order";
    payload["entityId"] = order.id;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["snapshot"] = std::move(snapshot);
    audit.append(AuditEvent{ids.newId(), type, metadata.createdAt, metadata.actorUserId, std::move(payload)});
}

} // namespace

OrderOwnershipGateResult OrderOwnershipGate::prepareForMutation(AuditRepository& audit,
                                                                const CommandMetadata& metadata,
                                                                const OrderFoundationEntry& order,
                                                                OrderFoundationRepository& orders,
                                                                IdSource& ids) {
    const auto& actor = metadata.actorUserId;
    // Denial is tested before any claim, so a refused actor cannot become the owner on the way.
    if (auto denial = OrderOwnershipPolicy::denialForMutation(metadata.actorIsSystemOwner, actor, order)) {
        Json snapshot = Json::object();
        snapshot["reasonCode"] = denial->reasonCode;
        putOptionalText(snapshot, "ownerUserId", order.ownerUserId);
        putOptionalText(snapshot, "createdByUserId", order.createdByUserId);
        appendOrderEvent(audit, ids, metadata, QStringLiteral("order.ownership.denied"), order,
                         std::move(snapshot));
        // The reason code was copied into the snapshot above, before denial is moved out here.
        return {std::move(denial), order};
    }
    // The actor test also protects the dereference below, since reading an empty optional is
    // undefined.
    if (actor &&
        OrderOwnershipPolicy::shouldClaimLegacyOnMutation(metadata.actorIsSystemOwner, actor, order)) {
        OrderFoundationEntry claimed =
            OrderOwnershipPolicy::withClaimedOwnership(*actor, order, metadata.createdAt);
        // The claim is stored before the caller makes its own change. The caller's earlier copy
        // still holds the old ownership fields, which is why the claimed entry is handed back.
        orders.update(claimed);
        Json snapshot = Json::object();
        putOptionalText(snapshot, "ownerUserId", claimed.ownerUserId);
        putOptionalText(snapshot, "createdByUserId", claimed.createdByUserId);
        appendOrderEvent(audit, ids, metadata, QStringLiteral("order.ownership_legacy_claimed"), claimed,
                         std::move(snapshot));
        return {std::nullopt, std::move(claimed)};
    }
    // Nothing to claim: the order goes back as it came in, with no write and no event.
    return {std::nullopt, order};
}

OrderOwnershipGateResult OrderOwnershipGate::prepareForCrossUserResume(AuditRepository& audit,
                                                                       const CommandMetadata& metadata,
                                                                       const OrderFoundationEntry& order,
                                                                       OrderFoundationRepository& orders,
                                                                       IdSource& ids) {
    const auto& actor = metadata.actorUserId;
    // A takeover needs a user to become the owner, and *actor is read further down, so this must
    // come first.
    if (!actor)
        return {ValidationIssue{QStringLiteral("order.ownership.actor_required"),
                                QStringLiteral("Meld aan om een bon te hervatten.")},
                order};
    // Resuming one's own order writes nothing, so repeating it adds no further transfer events.
    if (OrderOwnershipPolicy::isOwnedByActor(actor, order))
        return {std::nullopt, order};
    OrderFoundationEntry claimed =
        OrderOwnershipPolicy::withClaimedOwnership(*actor, order, metadata.createdAt);
    orders.update(claimed);
    Json snapshot = Json::object();
    // The previous owner is read from order, which still holds the loaded values because the
    // takeover was made on a separate entry.
    putOptionalText(snapshot, "previousOwnerUserId", order.ownerUserId);
    putOptionalText(snapshot, "previousCreatedByUserId", order.createdByUserId);
    snapshot["newOwnerUserId"] = *actor;
    appendOrderEvent(audit, ids, metadata, QStringLiteral("order.ownership_transferred_on_resume"), claimed,
                     std::move(snapshot));
    return {std::nullopt, std::move(claimed)};
}

} // namespace venquil
