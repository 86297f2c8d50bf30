/*
 * Checks the order type and sales channel, stores the order row and then records an order.created
 * event for it. Both checks come before the first write, so a refused command leaves neither a row
 * nor an event. The order id is the caller's; the id source is handed to the audit writer alone.
 */
#include "core/use_cases/sales/orders/create_order_command.h"

#include "core/audit/audit_repository.h"
#include "core/domain/validation/order_type_channel_validator.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/runtime_completion_audit_writer.h"

namespace venquil {

CommandResult<QString> CreateOrderCommandExecutor::execute(const CreateOrderCommand& command) {
    if (auto issue = OrderTypeChannelValidator::validateOrderType(command.orderType))
        return orderCommandFailure<QString>(*issue);
    if (auto issue = OrderTypeChannelValidator::validateSalesChannel(command.salesChannel))
        return orderCommandFailure<QString>(*issue);

    const CommandMetadata& metadata = command.metadata;
    OrderFoundationEntry order;
    order.id = command.orderId;
    order.tenantId = command.tenantId;
    order.locationId = command.locationId;
    order.orderType = command.orderType;
    order.salesChannel = command.salesChannel;
    // UpdateOrderLineQuantityCommandExecutor accepts changes only in this status, and
    // cancelEmptyLeftoverOrders selects on it too.
    order.status = QStringLiteral("open");
    order.requestedAt = command.requestedAt;
    order.deliveryAddress = command.deliveryAddress;
    order.isExternal = command.isExternal;
    order.externalOrderId = command.externalOrderId;
    order.externalSource = command.externalSource;
    order.invoiceRequested = false;
    order.createdByUserId = command.createdByUserId;
    order.ownerUserId = command.ownerUserId;
    order.version = 1;
    order.source = MasterdataSource::local;
    // The creation time comes from the command, not from a clock read here;
    // cancelEmptyLeftoverOrders compares it with its cutoff to tell old orders from new ones.
    order.createdAt = metadata.createdAt;
    order.updatedAt = metadata.createdAt;
    OrderFoundationRepository(_database).create(order);

    // The event holds a selection of the fields: delivery address, requested time and external ids
    // are not in it.
    Json snapshot = Json::object();
    snapshot["status"] = "open";
    snapshot["orderType"] = command.orderType;
    snapshot["salesChannel"] = command.salesChannel;
    putOptionalText(snapshot, "createdByUserId", command.createdByUserId);
    putOptionalText(snapshot, "ownerUserId", command.ownerUserId);
    Json payload = Json::object();
    payload["entityType"] = "order";
    payload["entityId"] = command.orderId;
    payload["snapshot"] = std::move(snapshot);
    AuditRepository audit(_database);
    RuntimeCompletionAuditWriter(audit, _ids).write(command, payload, QStringLiteral("order.created"));
    return CommandResult<QString>::success(command.orderId);
}

} // namespace venquil
