/*
 * Sets or clears the customer of an open order: it checks the seller, loads the order, rewrites
 * the customer fields, stores the entry and appends an audit event. Both refusals return before
 * the order is updated, so a refused command changes nothing on it. The snapshot is built from the
 * rewritten entry and so records the new link, not the previous one.
 */
#include "core/use_cases/sales/orders/order_customer_link_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/order_command_support.h"

namespace venquil {

CommandResult<QString>
AssignCustomerToOrderCommandExecutor::execute(const AssignCustomerToOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto refused = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*refused);

    OrderFoundationRepository orders(_database);
    OpenOrderCheck openCheck =
        loadOpenOrder(orders, command.orderId,
                      QStringLiteral("Deze bon is niet meer open; er kan geen klant meer gekoppeld worden."));
    if (const auto* refused = std::get_if<ValidationIssue>(&openCheck))
        return orderCommandFailure<QString>(*refused);

    // A name of nothing but spaces counts as no name, and other names are stored without their
    // outer spaces.
    std::optional<QString> name;
    if (command.customerName && !command.customerName->trimmed().isEmpty())
        name = command.customerName->trimmed();

    OrderFoundationEntry order = std::get<OrderFoundationEntry>(std::move(openCheck));
    // Both fields are overwritten even when the new value is absent; this is how an existing link
    // and its copied name get cleared.
    order.customerId = command.customerId;
    order.customerName = name;
    order.version += 1;
    order.updatedAt = metadata.createdAt;
    orders.update(order);

    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    // After an unlink the customerId key is missing from the snapshot, and that absence is what
    // shows the removal in the audit event.
    putOptionalText(snapshot, "customerId", order.customerId);
    putOptionalText(snapshot, "customerName", order.customerName);
    Json payload = Json::object();
    payload["entityType"] = "order";
    payload["entityId"] = order.id;
    payload["tenantId"] = order.tenantId;
    payload["locationId"] = order.locationId;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["snapshot"] = std::move(snapshot);
    AuditRepository(_database).append(AuditEvent{_ids.newId(), QStringLiteral("order.customer_assigned"),
                                                 metadata.createdAt, std::nullopt, std::move(payload)});
    return CommandResult<QString>::success(order.id);
}

} // namespace venquil
