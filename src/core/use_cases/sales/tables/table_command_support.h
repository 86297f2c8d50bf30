#pragma once

// Rules shared by the table commands: bill numbers, the upkeep of a table's open-table state, the cancelled
// copy of an order, the main register's claims (taken and released only in hub-validated coordination),
// the audit events, the order numbers of new table orders and the order tickets of a booking with their
// publication after the commit.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"
#include "core/printing/order_ticket_service.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

class AppDatabase;
class AuditRepository;
class HubOrderSequenceSource;
class HubResourceLockGate;
class IdSource;
class LokaalOrderSequenceSource;
class OpenTableStateRepository;
class OrderFoundationRepository;
class PrintRequestPublisher;

namespace table_status {
inline const QString& kOpen() {
    static const QString value = QStringLiteral("open");
    return value;
}
inline const QString& kCancelled() {
    static const QString value = QStringLiteral("cancelled");
    return value;
}
inline const QString& kOccupied() {
    static const QString value = QStringLiteral("occupied");
    return value;
}
inline const QString& kTableOrderType() {
    static const QString value = QStringLiteral("table");
    return value;
}
} // namespace table_status

// A rule failure of a table command: the code and message, empty details.
CommandResult<QString> tableCommandFailure(const QString& code, const QString& message);
CommandResult<QString> tableCommandFailure(const ValidationIssue& issue);

// The signed-in user of a lock owner; an empty id means none.
std::optional<QString> tableLockUser(const QString& userId);

// The bill number of a table order; an order without one is bill 1.
qint64 tableBillNumberOf(const OrderFoundationEntry& order);

// The highest bill number among the orders of the list (missing ones skipped, every status and deleted
// ones counted); 0 when none is found.
qint64 hoogsteRekeningOpTafel(OrderFoundationRepository& orders, const QStringList& orderIds);

// The bill of an order placed on a table whose active orders are `targetActiveOrderIds`: 1 on a free
// table; otherwise `bij` (1 when absent) to join that bill, or the highest bill + 1 when `nieuw`.
qint64 tableBillNumberForPlacement(OrderFoundationRepository& orders, const QStringList& targetActiveOrderIds,
                                   bool nieuw, std::optional<qint64> bij);

// The first open, live order of bill `billNumber` among the table's active orders, passing over `except`;
// none when the bill has no such order.
std::optional<OrderFoundationEntry> openBillOrderOnTable(OrderFoundationRepository& orders,
                                                         const QStringList& activeOrderIds, qint64 billNumber,
                                                         const QString& except);

// Whether the table is not active or is deleted.
bool isInactiveTable(const TableFoundationEntry& table);

// Puts the order on the table's state: a new occupied state with only this order (tenant and location of
// the floor table), or the stored state with the order appended when it is not in the list yet.
void placeOrderOnTableState(OpenTableStateRepository& states, const TableFoundationEntry& table,
                            const QString& orderId, const QDateTime& at);

// Writes the state back without the given orders, or deletes it when no order remains. Returns the
// remaining list.
QStringList takeOrdersOffTableState(OpenTableStateRepository& states, const OpenTableStateEntry& state,
                                    const QStringList& orderIds, const QDateTime& at);

// The order with status "cancelled", version + 1 and updatedAt = at.
OrderFoundationEntry withCancelledStatus(const OrderFoundationEntry& order, const QDateTime& at);

// Whether claims go through the main register: a gate is present and the mode is hub-validated.
bool claimsAtMainRegister(const HubResourceLockGate* gate, const TableOrderOperationContext& context);

// Best-effort releases, errors logged: a failed table release returns false and ends the caller's release
// steps; an error of an order release ends the loop over the remaining orders.
bool releaseTableClaimQuietly(HubResourceLockGate& gate, const QString& tableId);
void releaseOrderClaimsQuietly(HubResourceLockGate& gate, const QStringList& orderIds);

// The audit event of a table command: payload "entityType", "entityId", "snapshot", then the command's id
// and device; the command's time, no actor.
void writeTableAudit(AuditRepository& audit, IdSource& ids, const CommandMetadata& metadata,
                     const QString& eventType, const QString& entityType, const QString& entityId,
                     Json snapshot);

// The numbering sources of new table orders; either may be absent.
struct TableOrderNumberSources {
    HubOrderSequenceSource* hub = nullptr;
    LokaalOrderSequenceSource* local = nullptr;
};

// The main register's next order number of the location, else the local counter's, else none. A source
// that fails or answers out of range counts as giving none.
std::optional<qint64> drawTableOrderNumber(const TableOrderNumberSources& sources, const QString& locationId);

// Where the order tickets of a booking go. Without a service no tickets are made; without a publisher the
// stored tickets stay pending for the print pipeline's retry.
struct TableTicketSettings {
    OrderTicketService* service = nullptr;
    OrderTicketPrintPolicy policy{};
    PrintRequestPublisher* publisher = nullptr;
};

// The booking fields of an order-ticket request with trigger "table_booking".
struct TableBookingTicket {
    QString deviceLabel;
    QString operatorDisplayName;
    OrderFoundationEntry order;
    std::optional<qint64> orderNumber;
    QString tableName;
    std::optional<QString> pagerNumber;
    // Only these top-level lines (with their options) when set.
    std::optional<QSet<QString>> lineIds = std::nullopt;
};

// Stores the booking's order tickets in a savepoint of their own (a routing refusal leaves no document
// behind) and returns their ids. OrderTicketRoutingException and other errors reach the caller.
QStringList createTableBookingTickets(AppDatabase& database, OrderTicketService& service,
                                      const OrderTicketPrintPolicy& policy, const CommandMetadata& metadata,
                                      const TableBookingTicket& ticket);

// Publishes the held documents in order (none is a journal copy) and empties the list. Without a
// publisher the list is emptied only.
void publishHeldTicketDocuments(PrintRequestPublisher* publisher, QStringList& held);

} // namespace venquil
