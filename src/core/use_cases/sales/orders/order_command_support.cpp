/*
 * Supplies the steps that order commands share: loading an order that may still change, settling
 * the sign of a quantity, starting a line entry and writing line audit events. Refusals come back
 * as a ValidationIssue inside a variant, so a caller has to test which side it holds before taking
 * the value; orderCommandError then turns the issue into a command error. The functions keep no
 * state of their own and work on the repositories and id source passed in.
 */
#include "core/use_cases/sales/orders/order_command_support.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/runtime/id_source.h"

#include <cmath>

namespace venquil {

CommandError orderCommandError(const ValidationIssue& issue) {
    return CommandError{issue.reasonCode, issue.message, Json::object()};
}

OpenOrderCheck loadOpenOrder(OrderFoundationRepository& orders, const QString& orderId,
                             const QString& notOpenMessage) {
    // Deletion is tested before status, so a deleted order is reported as deleted even when its
    // status still reads open.
    auto order = orders.findById(orderId);
    if (!order)
        return ValidationIssue{QStringLiteral("validation.related_record_not_found"),
                               QStringLiteral("Bon niet gevonden.")};
    if (order->deletedAt)
        return ValidationIssue{QStringLiteral("validation.related_record_inactive"),
                               QStringLiteral("Deze bon is verwijderd.")};
    if (order->status != QLatin1String("open"))
        return ValidationIssue{QStringLiteral("validation.invalid_state"), notOpenMessage};
    return std::move(*order);
}

LineQuantityCheck signedLineQuantity(double quantity, bool isReturn) {
    // NaN and infinity become 0 here and are then refused by the zero tests below. The incoming
    // sign is dropped: -2 gives 2 for a sale and -2 for a return.
    const double magnitude = std::isfinite(quantity) ? std::fabs(quantity) : 0.0;
    if (isReturn) {
        const double stored = magnitude == 0.0 ? 0.0 : -magnitude;
        if (!(stored < 0.0))
            return ValidationIssue{QStringLiteral("validation.invalid_amount"),
                                   QStringLiteral("Return quantity must be negative.")};
        return stored;
    }
    if (!(magnitude > 0.0))
        return ValidationIssue{QStringLiteral("validation.invalid_amount"),
                               QStringLiteral("Quantity must be > 0.")};
    return magnitude;
}

OrderLineEntry newOrderLine(const QString& lineId, const OrderFoundationEntry& order,
                            const CommandMetadata& metadata) {
    OrderLineEntry line;
    line.id = lineId;
    line.tenantId = order.tenantId;
    line.locationId = order.locationId;
    line.orderId = order.id;
    line.isWeightLine = false;
    line.stockBookedQty = 0;
    line.version = 1;
    line.source = order.source;
    line.createdAt = metadata.createdAt;
    line.updatedAt = metadata.createdAt;
    return line;
}

void putOptionalText(Json& json, const char* key, const std::optional<QString>& value) {
    if (value)
        json[key] = *value;
}

qint64 roundedCents(double value) {
    // The test must come before the cast, because converting a double outside the qint64 range
    // (about 9.22e18) is undefined behaviour. 2.5 gives 3 and -2.5 gives -3.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        return 0;
    return static_cast<qint64>(std::round(value));
}

void appendOrderLineAudit(AuditRepository& audit, IdSource& ids, const QString& eventType,
                          const CommandMetadata& metadata, const OrderLineEntry& line, Json snapshot) {
    Json payload = Json::object();
    payload["entityType"] = "order_line";
    payload["entityId"] = line.id;
    payload["tenantId"] = line.tenantId;
    payload["locationId"] = line.locationId;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["snapshot"] = std::move(snapshot);
    // The fourth field, which the ownership gate fills with the acting user, stays empty for line
    // events.
    audit.append(AuditEvent{ids.newId(), eventType, metadata.createdAt, std::nullopt, std::move(payload)});
}

} // namespace venquil
