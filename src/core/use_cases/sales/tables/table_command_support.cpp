/*
 * Stateless helpers for the table commands: callers pass in the repositories, the main register's
 * gate and the ticket service, and keep every result themselves. The open-table helpers rewrite a
 * table's whole row, so they rely on the row they start from being current. Failures take two
 * routes: number sources and claim releases have their standard exceptions logged and turned into
 * a plain outcome, while repository, audit and ticket errors travel on to the caller. Tickets need
 * two steps in order: createTableBookingTickets stores them and returns ids, and
 * publishHeldTicketDocuments announces the held ids once the caller has committed.
 */
#include "core/use_cases/sales/tables/table_command_support.h"

#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/sales/orders/runtime_completion_audit_writer.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace venquil {

namespace {

std::optional<QString> tableCommandSupportNonEmpty(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Asks a numbering source; an error or a number out of range counts as no answer.
template <typename Ask> std::optional<qint64> askNumber(const char* what, Ask ask) {
    // Only exceptions derived from std::exception become "no answer"; any other thrown type still
    // leaves this function.
    try {
        const std::optional<qint64> answer = ask();
        // Both bounds are valid numbers: 1 and hoogsteUitgegevenNummer pass, 0 is refused. An
        // empty answer skips this test and is returned without a log line.
        if (answer && (*answer < 1 || *answer > hoogsteUitgegevenNummer)) {
            vlog(QStringLiteral("[tafel] %1 gaf een ongeldig ordernummer %2; genegeerd")
                     .arg(QLatin1String(what))
                     .arg(*answer));
            return std::nullopt;
        }
        return answer;
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[tafel] %1 mislukt: %2")
                 .arg(QLatin1String(what), QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

} // namespace

CommandResult<QString> tableCommandFailure(const QString& code, const QString& message) {
    return CommandResult<QString>::failure(CommandError{code, message});
}

CommandResult<QString> tableCommandFailure(const ValidationIssue& issue) {
    return tableCommandFailure(issue.reasonCode, issue.message);
}

std::optional<QString> tableLockUser(const QString& userId) {
    return tableCommandSupportNonEmpty(userId);
}

qint64 tableBillNumberOf(const OrderFoundationEntry& order) {
    return order.tableBillNumber.value_or(1);
}

qint64 hoogsteRekeningOpTafel(OrderFoundationRepository& orders, const QStringList& orderIds) {
    qint64 highest = 0;
    for (const QString& id : orderIds) {
        const std::optional<OrderFoundationEntry> order = orders.findById(id);
        if (order)
            highest = std::max(highest, tableBillNumberOf(*order));
    }
    return highest;
}

qint64 tableBillNumberForPlacement(OrderFoundationRepository& orders, const QStringList& targetActiveOrderIds,
                                   bool nieuw, std::optional<qint64> bij) {
    // The free-table test comes first, so it overrules both other arguments: with no active
    // orders, `bij` = 4 still gives bill 1.
    if (targetActiveOrderIds.isEmpty())
        return 1;
    if (!nieuw)
        return bij.value_or(1);
    // With active orders on bill 2 and on no bill number (counted as 1), the highest is 2 and the
    // new bill is 3. If none of the listed ids is found, the highest is 0 and the result is 1.
    return hoogsteRekeningOpTafel(orders, targetActiveOrderIds) + 1;
}

std::optional<OrderFoundationEntry> openBillOrderOnTable(OrderFoundationRepository& orders,
                                                         const QStringList& activeOrderIds, qint64 billNumber,
                                                         const QString& except) {
    for (const QString& id : activeOrderIds) {
        if (id == except)
            continue;
        const std::optional<OrderFoundationEntry> order = orders.findById(id);
        // An order without a bill number matches a search for bill 1. Ids whose order is gone,
        // closed or deleted are passed over, so a stale entry in the list does not hide a later
        // match.
        if (order && order->status == table_status::kOpen() && !order->deletedAt &&
            tableBillNumberOf(*order) == billNumber)
            return order;
    }
    return std::nullopt;
}

bool isInactiveTable(const TableFoundationEntry& table) {
    return !table.isActive || table.deletedAt.has_value();
}

void placeOrderOnTableState(OpenTableStateRepository& states, const TableFoundationEntry& table,
                            const QString& orderId, const QDateTime& at) {
    std::optional<OpenTableStateEntry> state = states.findByTableId(table.id);
    if (!state) {
        states.upsert(OpenTableStateEntry{table.id, table.tenantId, table.locationId,
                                          table_status::kOccupied(), QStringList{orderId}, at, at});
        return;
    }
    // Placing the same order twice must not list it twice; a repeat call still renews the status
    // and the time.
    if (!state->activeOrderIds.contains(orderId))
        state->activeOrderIds.append(orderId);
    state->status = table_status::kOccupied();
    state->updatedAt = at;
    states.upsert(*state);
}

// Works from the caller's `state` without reading the table again, so a change stored after that
// read would be overwritten. Ids that are not on the table are ignored and the others keep their
// order: A, B, C without B leaves A, C.
QStringList takeOrdersOffTableState(OpenTableStateRepository& states, const OpenTableStateEntry& state,
                                    const QStringList& orderIds, const QDateTime& at) {
    QStringList remaining;
    for (const QString& id : state.activeOrderIds) {
        if (!orderIds.contains(id))
            remaining.append(id);
    }
    // A table counts as free by having no row, so an empty list is never written back.
    if (remaining.isEmpty()) {
        states.deleteByTableId(state.tableId);
        return remaining;
    }
    OpenTableStateEntry changed = state;
    changed.activeOrderIds = remaining;
    changed.status = table_status::kOccupied();
    changed.updatedAt = at;
    states.upsert(changed);
    return remaining;
}

OrderFoundationEntry withCancelledStatus(const OrderFoundationEntry& order, const QDateTime& at) {
    OrderFoundationEntry cancelled = order;
    cancelled.status = table_status::kCancelled();
    // The raised version exists only in this copy, for example 4 becomes 5. Nothing is stored
    // here, so the caller must save the result, and should derive it once per cancellation.
    cancelled.version += 1;
    cancelled.updatedAt = at;
    return cancelled;
}

bool claimsAtMainRegister(const HubResourceLockGate* gate, const TableOrderOperationContext& context) {
    // A true result also proves the gate is not null, so callers may dereference it after this
    // check.
    return gate != nullptr && context.mode == SharedOrderCoordinationMode::hubValidated;
}

bool releaseTableClaimQuietly(HubResourceLockGate& gate, const QString& tableId) {
    try {
        gate.releaseTable(tableId);
        return true;
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[tafel] vrijgeven tafelclaim %1 mislukt: %2")
                 .arg(tableId, QString::fromUtf8(error.what())));
        return false;
    }
}

void releaseOrderClaimsQuietly(HubResourceLockGate& gate, const QStringList& orderIds) {
    // The try surrounds the whole loop: if B fails among A, B, C, then A has been released and C
    // is not attempted. The caller gets no sign of this beyond the log.
    try {
        for (const QString& id : orderIds)
            gate.releaseOrder(id);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[tafel] vrijgeven bonclaims mislukt: %1").arg(QString::fromUtf8(error.what())));
    }
}

void writeTableAudit(AuditRepository& audit, IdSource& ids, const CommandMetadata& metadata,
                     const QString& eventType, const QString& entityType, const QString& entityId,
                     Json snapshot) {
    // Nothing is caught here, unlike in the quiet releases, so an error while writing the event
    // reaches the calling command.
    RuntimeCompletionAuditWriter(audit, ids)
        .write(metadata,
               Json{{"entityType", entityType}, {"entityId", entityId}, {"snapshot", std::move(snapshot)}},
               eventType);
}

std::optional<qint64> drawTableOrderNumber(const TableOrderNumberSources& sources,
                                           const QString& locationId) {
    // The local source is asked only when the main register yields nothing usable, which includes
    // an answer that askNumber refused as out of range.
    if (sources.hub) {
        if (std::optional<qint64> number =
                askNumber("hubOrderSequence", [&] { return sources.hub->hubOrderSequence(locationId); }))
            return number;
    }
    if (sources.local)
        return askNumber("lokaalOrderSequence",
                         [&] { return sources.local->lokaalOrderSequence(locationId); });
    return std::nullopt;
}

QStringList createTableBookingTickets(AppDatabase& database, OrderTicketService& service,
                                      const OrderTicketPrintPolicy& policy, const CommandMetadata& metadata,
                                      const TableBookingTicket& ticket) {
    OrderTicketRequest request;
    // Empty texts are passed on as absent values, so the ticket service can tell "no label" from a
    // label.
    request.deviceLabel = tableCommandSupportNonEmpty(ticket.deviceLabel);
    request.metadata = metadata;
    request.operatorDisplayName = tableCommandSupportNonEmpty(ticket.operatorDisplayName);
    request.order = ticket.order;
    if (ticket.orderNumber)
        request.orderNumber = QString::number(*ticket.orderNumber);
    request.policy = policy;
    request.trigger = QStringLiteral("table_booking");
    request.tableNumber = ticket.tableName;
    request.pagerNumber = ticket.pagerNumber;
    request.alleenRegelIds = ticket.lineIds;
    // The ids come back through the transaction call, so they reach the caller only when storing
    // the tickets succeeded.
    return database.connection().transaction([&] { return service.createOrderTickets(request); });
}

void publishHeldTicketDocuments(PrintRequestPublisher* publisher, QStringList& held) {
    // The list is emptied before anything is published, so a second call, or one made while
    // publishing is under way, cannot announce the same document again.
    const QStringList ids = std::exchange(held, QStringList{});
    if (!publisher)
        return;
    for (const QString& id : ids)
        publisher->emitPrintRequested(id, false);
}

} // namespace venquil
