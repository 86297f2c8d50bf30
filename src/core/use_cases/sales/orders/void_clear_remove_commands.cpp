/*
 * Takes lines off orders by soft-deleting them, for three commands: voiding a whole direct sale,
 * clearing an open order and removing one line with its descendants. Clear and remove start at
 * ownedOpenOrder; void makes its own checks, leaving the status to the transition validator and
 * looking at the edit lock as well. Each command reads the lines once and deletes through copies,
 * so the values from before the deletion stay at hand for the records. Void and clear describe the
 * lapsed lines in the fiscal journal with vervallenBonRegelsSnapshot.
 */
#include "core/use_cases/sales/orders/void_clear_remove_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/validation/order_status_transition_validator.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"
#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QSet>

#include <exception>
#include <optional>

#include <variant>

namespace venquil {

namespace {

using Result = CommandResult<QString>;

const QString& kVoidClearRemoveCancelled() {
    static const QString value = QStringLiteral("cancelled");
    return value;
}
const QString& kOrderCancelledEntry() {
    static const QString value = QStringLiteral("order_cancelled");
    return value;
}

Result voidClearRemoveRefuse(const char* code, const QString& message) {
    return orderCommandFailure<QString>(ValidationIssue{QString::fromLatin1(code), message});
}

Result voidClearRemoveOrderNotFound() {
    return voidClearRemoveRefuse("validation.related_record_not_found", QStringLiteral("Order not found."));
}

Result orderNotOpen() {
    return voidClearRemoveRefuse(
        "validation.invalid_status_transition",
        QStringLiteral("Deze bon is niet meer open; regels kunnen niet meer worden gewijzigd."));
}

// The order after the ownership gate (which may claim it), or the refusal: missing, denied or not open.
std::variant<OrderFoundationEntry, Result> ownedOpenOrder(AppDatabase& database, IdSource& ids,
                                                          const CommandMetadata& metadata,
                                                          const QString& orderId) {
    OrderFoundationRepository orders(database);
    const std::optional<OrderFoundationEntry> loaded = orders.findById(orderId);
    if (!loaded)
        return voidClearRemoveOrderNotFound();
    AuditRepository audit(database);
    const OrderOwnershipGateResult gate =
        OrderOwnershipGate::prepareForMutation(audit, metadata, *loaded, orders, ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    // The status is read from the gate's order and not from loaded, which may be out of date once
    // the gate has claimed the order.
    if (gate.order.status != QLatin1String("open"))
        return orderNotOpen();
    return gate.order;
}

// Gives an explicit null, so the key is present in the snapshot even when the line has no value.
Json voidClearRemoveTextOrNull(const std::optional<QString>& value) {
    return value ? Json(*value) : Json(nullptr);
}

Json centsOrNull(const std::optional<qint64>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// An empty user id counts as no user for the lock calls; otherwise it would be handed on as if it
// were an actual id.
std::optional<QString> voidClearRemoveUserOrNone(const QString& userId) {
    if (userId.isEmpty())
        return std::nullopt;
    return userId;
}

// Takes the line by value, so the caller's entry stays as it was read. A second call with the same
// entry would therefore send the same version number again.
void softDelete(OrderLineRepository& lines, OrderLineEntry line, const QDateTime& at) {
    line.version += 1;
    line.updatedAt = at;
    line.deletedAt = at;
    lines.softDelete(line);
}

// Stock is only booked back here; its failures never fail the command.
void bookStockBack(VoorraadBoeking& voorraad, const QString& orderId) {
    try {
        // Called once the lines are soft-deleted. Exceptions derived from std::exception are
        // logged and go no further.
        voorraad.stemAf(QStringList{orderId}, true);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[voorraad] terugboeken na verwijderen regels mislukt voor %1: %2")
                 .arg(orderId, QString::fromUtf8(error.what())));
    }
}

} // namespace

// Describes the lines exactly as passed in, without looking at parents or deletion times, so the
// caller decides which ones count. An empty vector gives an empty list with count 0 and total 0.
Json vervallenBonRegelsSnapshot(const std::vector<OrderLineEntry>& lines) {
    Json items = Json::array();
    qint64 totalCents = 0;
    for (const OrderLineEntry& line : lines) {
        Json item = Json::object();
        item["id"] = line.id;
        item["parentOrderLineId"] = voidClearRemoveTextOrNull(line.parentOrderLineId);
        item["productId"] = voidClearRemoveTextOrNull(line.productId);
        item["lineType"] = line.lineType;
        item["name"] = line.name;
        item["quantity"] = line.quantity;
        item["unitPriceCents"] = line.unitPriceCents;
        item["priceDeltaCents"] = centsOrNull(line.priceDeltaCents);
        item["totalCents"] = line.totalCents;
        item["taxRateId"] = voidClearRemoveTextOrNull(line.taxRateId);
        item["revenueGroupId"] = voidClearRemoveTextOrNull(line.revenueGroupId);
        item["reasonCode"] = voidClearRemoveTextOrNull(line.reasonCode);
        item["reasonText"] = voidClearRemoveTextOrNull(line.reasonText);
        item["appliedProductPriceId"] = voidClearRemoveTextOrNull(line.appliedProductPriceId);
        item["appliedPriceType"] = voidClearRemoveTextOrNull(line.appliedPriceType);
        items.push_back(std::move(item));
        // Child lines count with their own total: a product of 500 with an option of 50 gives
        // totalCents 550 and lineCount 2.
        totalCents += line.totalCents;
    }
    Json snapshot = Json::object();
    snapshot["lines"] = std::move(items);
    snapshot["lineCount"] = static_cast<qint64>(lines.size());
    snapshot["totalCents"] = totalCents;
    return snapshot;
}

// ---- void direct sale ----

Result VoidDirectSaleCommandExecutor::execute(const VoidDirectSaleCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    OrderFoundationRepository orders(_database);
    const std::optional<OrderFoundationEntry> loaded = orders.findById(command.orderId);
    if (!loaded)
        return voidClearRemoveOrderNotFound();
    // Tested before the cancelled status, so a table order that is already cancelled is refused
    // here too and not reported as a success.
    if (loaded->orderType == QLatin1String("table"))
        return voidClearRemoveRefuse(
            "table.order_void_requires_table_flow",
            QStringLiteral("Table orders cannot be voided through the direct-sale void flow."));
    // Voiding again succeeds without a second audit event or fiscal entry. The repeat returns
    // before the gate, the validator and the lock check.
    if (loaded->status == kVoidClearRemoveCancelled())
        return Result::success(loaded->id);

    AuditRepository audit(_database);
    const OrderOwnershipGateResult gate =
        OrderOwnershipGate::prepareForMutation(audit, metadata, *loaded, orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    // From here on the gate's order is used, since the gate may have claimed it and the status
    // update below is built from this entry.
    const OrderFoundationEntry& order = gate.order;
    if (const auto issue =
            OrderStatusTransitionValidator::validate(order.status, kVoidClearRemoveCancelled()))
        return orderCommandFailure<QString>(*issue);

    OrderLockRepository locks(_database);
    const std::optional<QString> lockUser = voidClearRemoveUserOrNone(command.userId);
    // Comes after ownership and status, so those refusals take precedence. The lock is judged at
    // the command's time, the same time the deletions and the release below carry.
    if (locks.isLockedByOther(order.id, command.deviceId,
                              QString::fromLatin1(OrderLockRepository::kActiveEdit), lockUser,
                              metadata.createdAt))
        return voidClearRemoveRefuse("order.locked_by_other",
                                     QStringLiteral("Order is locked by another session."));

    OrderLineRepository lines(_database);
    const std::vector<OrderLineEntry> live = lines.listAllByOrder(order.id);
    // Built once and used for both the audit event and the fiscal entry, so the two list the same
    // lines and the same total.
    const Json snapshot = vervallenBonRegelsSnapshot(live);
    for (const OrderLineEntry& line : live)
        softDelete(lines, line, metadata.createdAt);

    orders.update(orderWithStatus(order, kVoidClearRemoveCancelled(), metadata.createdAt));
    // Reached only when the void goes through; the refusals above return without releasing the
    // lock.
    locks.release(order.id, command.deviceId, lockUser, metadata.createdAt);

    Json payload = Json::object();
    payload["entityType"] = "order";
    payload["entityId"] = order.id;
    // These ids are set by hand because this event bypasses RuntimeCompletionAuditWriter, which
    // would record no actor.
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["reasonCode"] = command.reasonCode;
    // The snapshot goes in twice, here as text and below as an object.
    payload["linesJson"] = QString::fromStdString(snapshot.dump());
    payload["snapshot"] = snapshot;
    audit.append(AuditEvent{_ids.newId(), QStringLiteral("order.direct_sale_voided"), metadata.createdAt,
                            metadata.actorUserId, std::move(payload)});

    // Written even when the order had no lines, unlike in the clear command; regels then holds an
    // empty list.
    Json fiscal = Json::object();
    fiscal["orderId"] = order.id;
    fiscal["soort"] = "losse_verkoop";
    fiscal["redenCode"] = command.reasonCode;
    fiscal["regels"] = snapshot;
    _fiscalJournal.appendEventEntry(metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId,
                                    kOrderCancelledEntry(), order.locationId, fiscal, order.id,
                                    order.tenantId);
    return Result::success(order.id);
}

// ---- clear order ----

Result ClearOrderCommandExecutor::execute(const ClearOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    // checked owns the order that is referred to below, so it has to live until the end of the
    // method.
    auto checked = ownedOpenOrder(_database, _ids, metadata, command.orderId);
    if (auto* refusal = std::get_if<Result>(&checked))
        return std::move(*refusal);
    const OrderFoundationEntry& order = std::get<OrderFoundationEntry>(checked);

    OrderLineRepository lines(_database);
    const std::vector<OrderLineEntry> live = lines.listAllByOrder(order.id);
    // Only the lines go; the status is not touched, so the order stays open.
    for (const OrderLineEntry& line : live)
        softDelete(lines, line, metadata.createdAt);
    bookStockBack(_voorraad, order.id);

    Json payload = Json::object();
    payload["entityType"] = "order";
    payload["entityId"] = order.id;
    // The audit event holds just the count; the details of the lines go into the fiscal entry
    // below.
    payload["snapshot"] = Json{{"clearedLineCount", static_cast<qint64>(live.size())}};
    AuditRepository audit(_database);
    RuntimeCompletionAuditWriter(audit, _ids).write(command, payload, QStringLiteral("order.cleared"));

    // An order that was already empty is still audited, with count 0, but gets no fiscal entry
    // because no line lapsed.
    if (!live.empty()) {
        Json fiscal = Json::object();
        fiscal["orderId"] = order.id;
        fiscal["orderType"] = order.orderType;
        // The key is left out when there is no table, unlike the explicit nulls inside regels.
        if (order.tableId)
            fiscal["tableId"] = *order.tableId;
        fiscal["soort"] = "bon_geleegd";
        fiscal["redenCode"] = "user_cleared_order";
        // live still holds the values read before the deletion, so the snapshot can be made this
        // late.
        fiscal["regels"] = vervallenBonRegelsSnapshot(live);
        _fiscalJournal.appendEventEntry(metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId,
                                        kOrderCancelledEntry(), order.locationId, fiscal, order.id,
                                        order.tenantId);
    }
    return Result::success(order.id);
}

// ---- remove order line ----

Result RemoveOrderLineCommandExecutor::execute(const RemoveOrderLineCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    auto checked = ownedOpenOrder(_database, _ids, metadata, command.orderId);
    if (auto* refusal = std::get_if<Result>(&checked))
        return std::move(*refusal);
    const OrderFoundationEntry& order = std::get<OrderFoundationEntry>(checked);

    OrderLineRepository lines(_database);
    const std::vector<OrderLineEntry> live = lines.listAllByOrder(order.id);
    // Points into live, as do the entries of collected, so live must not change while they are in
    // use.
    const OrderLineEntry* selected = nullptr;
    for (const OrderLineEntry& line : live) {
        // The search covers this order's lines only, so the id of a line on another order is
        // refused as not found.
        if (line.id == command.orderLineId) {
            selected = &line;
            break;
        }
    }
    if (!selected)
        return voidClearRemoveRefuse("validation.related_record_not_found",
                                     QStringLiteral("Order line not found."));

    // The line and all its descendants, level by level, until a pass adds nothing.
    std::vector<const OrderLineEntry*> collected{selected};
    // The set answers whether a line is already in; the vector keeps the order, with a parent
    // ahead of its children.
    QSet<QString> collectedIds{selected->id};
    // With live in the order C, B, A, where C hangs under B and B under A, removing A takes B in
    // the first pass and C in the second; the third adds nothing and ends the loop.
    for (bool added = true; added;) {
        added = false;
        for (const OrderLineEntry& line : live) {
            // Skipping collected lines is what ends the loop: without it each pass would add the
            // same children again. It also holds when parent ids form a circle.
            if (collectedIds.contains(line.id) || !line.parentOrderLineId ||
                !collectedIds.contains(*line.parentOrderLineId))
                continue;
            collected.push_back(&line);
            collectedIds.insert(line.id);
            added = true;
        }
    }
    for (const OrderLineEntry* line : collected)
        softDelete(lines, *line, metadata.createdAt);
    bookStockBack(_voorraad, order.id);

    Json payload = Json::object();
    payload["entityType"] = "order_line";
    payload["entityId"] = selected->id;
    // The count includes the chosen line itself: a product with two options gives 3.
    payload["snapshot"] = Json{{"removedLineCount", static_cast<qint64>(collected.size())}};
    AuditRepository audit(_database);
    RuntimeCompletionAuditWriter(audit, _ids).write(command, payload, QStringLiteral("order_line.removed"));
    return Result::success(selected->id);
}

} // namespace venquil
