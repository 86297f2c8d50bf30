/*
 * Puts orders on tables in four ways: open a free table with its first bill, add a bill to an
 * occupied one, assign an existing sale to a table, and move an order between tables. Each execute
 * runs the seller check and its other refusals before it writes orders and table state, so a
 * refused command returns before those writes. An order's tableId and the table state's
 * activeOrderIds describe the same placement, and the commands here change them together. Opening,
 * adding and assigning keep the ids of created ticket documents in _ticketDocumentIds, which
 * onCommitted then publishes; transferring makes no tickets.
 */
#include "core/use_cases/sales/tables/open_table_commands.h"

#include "core/database/app_database.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "core/use_cases/stock/voorraad_boeking.h"

namespace venquil {

namespace {

using Result = CommandResult<QString>;

// Built on the first call and returned by reference afterwards. The lock check, the lock claims
// and the release after a merge all pass this one value, so changing it in a single place would
// make them disagree.
const QString& kOpenTableActiveEdit() {
    static const QString value = QString::fromLatin1(OrderLockRepository::kActiveEdit);
    return value;
}
const QString& kNotFound() {
    static const QString value = QStringLiteral("validation.related_record_not_found");
    return value;
}
const QString& kInvalidTransition() {
    static const QString value = QStringLiteral("validation.invalid_status_transition");
    return value;
}

// A new open bill of the table, as opening and adding a bill create it.
OrderFoundationEntry newTableOrder(const QString& id, const TableFoundationEntry& table,
                                   const CommandMetadata& metadata, qint64 billNumber,
                                   std::optional<qint64> orderNumber) {
    OrderFoundationEntry order;
    order.id = id;
    order.tenantId = table.tenantId;
    order.locationId = table.locationId;
    order.orderType = table_status::kTableOrderType();
    order.salesChannel = QStringLiteral("pos");
    order.status = table_status::kOpen();
    order.tableId = table.id;
    order.isExternal = false;
    order.invoiceRequested = false;
    // Creator and owner both start as the acting user of the command.
    order.createdByUserId = metadata.actorUserId;
    order.ownerUserId = metadata.actorUserId;
    // Stays empty for a bill added to an occupied table; only opening passes a number here.
    order.orderNumber = orderNumber;
    order.tableBillNumber = billNumber;
    // A new order starts at version 1, and assigning or transferring it adds 1 per change, so an
    // order opened and then transferred once is at version 2.
    order.version = 1;
    order.source = MasterdataSource::local;
    // Both stamps take the command's time rather than the clock's, so the order, the table state,
    // the lock and the audit row of one command carry the same moment.
    order.createdAt = metadata.createdAt;
    order.updatedAt = metadata.createdAt;
    return order;
}

} // namespace

// ---- open ----

OpenTableCommandExecutor::OpenTableCommandExecutor(AppDatabase& database, FiscalJournalService& fiscalJournal,
                                                   HubResourceLockGate* lockGate,
                                                   TableOrderNumberSources orderNumbers,
                                                   TableTicketSettings tickets, IdSource& ids)
    : _database(database), _fiscalJournal(fiscalJournal), _lockGate(lockGate), _orderNumbers(orderNumbers),
      _tickets(tickets), _ids(ids), _tables(database), _orders(database), _states(database),
      _locks(database, ids, SystemClock::instance()), _audit(database) {}

// Returns the id of the new order, not of the table. The order of steps matters: local refusals
// first, then the claim at the main register, then the order number, then the tickets, and only
// then the order, state and lock.
CommandResult<QString> OpenTableCommandExecutor::execute(const OpenTableCommand& command) {
    // The list is a member that survives between runs. Clearing it first means an early refusal
    // leaves no ids of a previous command behind for publishing.
    _ticketDocumentIds.clear();
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return tableCommandFailure(*issue);

    const std::optional<TableFoundationEntry> table = _tables.findById(command.tableId);
    if (!table)
        return tableCommandFailure(kNotFound(), QStringLiteral("Tafel niet gevonden."));
    // Opening tells an inactive table apart from a missing one, with its own code; assigning and
    // transferring answer both cases with the same refusal.
    if (isInactiveTable(*table))
        return tableCommandFailure(QStringLiteral("validation.related_record_inactive"),
                                   QStringLiteral("Deze tafel is niet meer actief."));
    // A table without a state row counts as free, and so does one whose state has any status other
    // than occupied.
    const std::optional<OpenTableStateEntry> state = _states.findByTableId(table->id);
    if (state && state->status == table_status::kOccupied())
        return tableCommandFailure(
            kInvalidTransition(),
            QStringLiteral("Deze tafel is al in gebruik — mogelijk net geopend op een ander apparaat."));
    // The claim comes after the local checks, so a table that is already known to be occupied
    // costs no request to the main register. The gate may be absent, and the call below has no
    // null check of its own: claimsAtMainRegister must answer false for a null gate.
    if (claimsAtMainRegister(_lockGate, command.coordination)) {
        if (std::optional<ValidationIssue> issue = _lockGate->acquireTable(metadata.actorUserId, table->id))
            return tableCommandFailure(*issue);
    }

    const QString orderId = _ids.newId();
    // Drawn only once the claim is granted, so a refused claim uses up no order number.
    const std::optional<qint64> orderNumber = drawTableOrderNumber(_orderNumbers, table->locationId);
    const OrderFoundationEntry order = newTableOrder(orderId, *table, metadata, 1, orderNumber);

    QStringList ticketIds;
    // The tickets are built from the order in memory, because its row is not stored yet. That
    // order lets a routing refusal end the command before the order, the table state or the lock
    // is written. Without a ticket service, or with the policy switched off, the list stays empty
    // and the table opens without tickets.
    if (_tickets.service && _tickets.policy.printOrderTicketsOnTableBooking) {
        try {
            ticketIds = createTableBookingTickets(_database, *_tickets.service, _tickets.policy, metadata,
                                                  {command.deviceLabel, command.cashierDisplayName, order,
                                                   orderNumber, table->name, std::nullopt});
        } catch (const OrderTicketRoutingException& refused) {
            return tableCommandFailure(refused.issue());
        }
    }

    _orders.create(order);
    // The state is built afresh with the new order as its only active id, so nothing is carried
    // over from an earlier, no longer occupied state.
    _states.upsert(OpenTableStateEntry{table->id, table->tenantId, table->locationId,
                                       table_status::kOccupied(), QStringList{orderId}, metadata.createdAt,
                                       metadata.createdAt});
    _locks.acquire(table->tenantId, table->locationId, orderId, command.lockDeviceId,
                   tableLockUser(command.lockUserId), metadata.createdAt, kOpenTableActiveEdit());
    writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.opened"), QStringLiteral("table"),
                    table->id, Json{{"orderId", orderId}, {"status", table_status::kOccupied()}});
    _fiscalJournal.appendEventEntry(
        metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId, QStringLiteral("table_opened"),
        table->locationId, Json{{"tableId", table->id}, {"tafelnaam", table->name}, {"orderId", orderId}},
        table->id, table->tenantId);
    // Handed to the member only after the last write. If one of the writes above throws, the
    // member is still empty from the start of execute.
    _ticketDocumentIds = ticketIds;
    return Result::success(orderId);
}

// Publishing waits until here so that no ticket goes out for a table whose opening did not go
// through. The list is empty when no tickets were made.
void OpenTableCommandExecutor::onCommitted(const OpenTableCommand&, const CommandResult<QString>&) {
    publishHeldTicketDocuments(_tickets.publisher, _ticketDocumentIds);
}

// ---- add bill ----

AddOrderToTableCommandExecutor::AddOrderToTableCommandExecutor(AppDatabase& database,
                                                               TableTicketSettings tickets, IdSource& ids)
    : _database(database), _tickets(tickets), _ids(ids), _tables(database), _orders(database),
      _states(database), _locks(database, ids, SystemClock::instance()), _audit(database) {}

// Needs a table that is already occupied, the reverse of opening, and returns the id of the new
// order. It takes no claim at the main register and draws no order number.
CommandResult<QString> AddOrderToTableCommandExecutor::execute(const AddOrderToTableCommand& command) {
    _ticketDocumentIds.clear();
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return tableCommandFailure(*issue);

    const std::optional<TableFoundationEntry> table = _tables.findById(command.tableId);
    if (!table)
        return tableCommandFailure(kNotFound(), QStringLiteral("Tafel niet gevonden."));
    std::optional<OpenTableStateEntry> state = _states.findByTableId(table->id);
    if (!state || state->status != table_status::kOccupied())
        return tableCommandFailure(kInvalidTransition(),
                                   QStringLiteral("Deze tafel staat niet (meer) open."));
    const std::optional<QString> lockUser = tableLockUser(command.lockUserId);
    // One order held by another session blocks the whole table, not just its own bill. Locks are
    // judged at the command's time, with the same device and user that later claim the new order.
    for (const QString& id : state->activeOrderIds) {
        if (_locks.isLockedByOther(id, command.lockDeviceId, kOpenTableActiveEdit(), lockUser,
                                   metadata.createdAt))
            return tableCommandFailure(QStringLiteral("order.locked_by_other"),
                                       QStringLiteral("Order is locked by another session."));
    }

    const QString orderId = _ids.newId();
    // Counts on from the highest bill number instead of the number of orders, since bills in
    // between may be gone. With active bills 1 and 3 the highest is 3 and the new bill becomes 4;
    // counting the two orders would have given 3 a second time.
    const qint64 billNumber = hoogsteRekeningOpTafel(_orders, state->activeOrderIds) + 1;
    const OrderFoundationEntry order = newTableOrder(orderId, *table, metadata, billNumber, std::nullopt);

    QStringList ticketIds;
    // As with opening, a routing refusal here ends the command before the new bill is stored.
    if (_tickets.service && _tickets.policy.printOrderTicketsOnTableBooking) {
        try {
            ticketIds = createTableBookingTickets(_database, *_tickets.service, _tickets.policy, metadata,
                                                  {command.deviceLabel, command.cashierDisplayName, order,
                                                   std::nullopt, table->name, std::nullopt});
        } catch (const OrderTicketRoutingException& refused) {
            return tableCommandFailure(refused.issue());
        }
    }

    _orders.create(order);
    // The position in the list, taken before the append; afterwards the size would already include
    // the new order. It can differ from the bill number: with bills 1 and 3 active the index is 3
    // while the bill number is 4. It is used only in the audit row.
    const qint64 orderIndex = state->activeOrderIds.size() + 1;
    state->activeOrderIds.append(orderId);
    state->updatedAt = metadata.createdAt;
    // Writes back the state that was read, so the existing orders and the other fields of the row
    // are kept and just the list and the update time change.
    _states.upsert(*state);
    _locks.acquire(table->tenantId, table->locationId, orderId, command.lockDeviceId, lockUser,
                   metadata.createdAt, kOpenTableActiveEdit());
    writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.order_added"), QStringLiteral("table"),
                    table->id,
                    Json{{"orderId", orderId},
                         {"orderIndex", orderIndex},
                         {"tableBillNumber", billNumber},
                         {"nieuweRekening", true}});
    _ticketDocumentIds = ticketIds;
    return Result::success(orderId);
}

void AddOrderToTableCommandExecutor::onCommitted(const AddOrderToTableCommand&,
                                                 const CommandResult<QString>&) {
    publishHeldTicketDocuments(_tickets.publisher, _ticketDocumentIds);
}

// ---- assign ----

AssignToTableCommandExecutor::AssignToTableCommandExecutor(
    AppDatabase& database, VoorraadBoeking& voorraadBoeking, OrderTicketService& ticketService,
    OrderTicketPrintPolicy policy, PrintRequestPublisher& publisher, TableOrderNumberSources orderNumbers,
    IdSource& ids)
    : _database(database), _voorraadBoeking(voorraadBoeking), _ticketService(ticketService),
      _policy(std::move(policy)), _publisher(publisher), _orderNumbers(orderNumbers), _ids(ids),
      _tables(database), _orders(database), _states(database), _audit(database) {}

// Places an existing open order on a table and returns the table's id. There are two outcomes: the
// order's lines merge into an open order of the chosen bill and the order itself is cancelled, or
// the order keeps its identity and is placed as a table order. The table need not be occupied
// beforehand.
CommandResult<QString> AssignToTableCommandExecutor::execute(const AssignToTableCommand& command) {
    _ticketDocumentIds.clear();
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return tableCommandFailure(*issue);

    const std::optional<OrderFoundationEntry> order = _orders.findById(command.orderId);
    // An order marked as deleted is treated as if it did not exist.
    if (!order || order->deletedAt)
        return tableCommandFailure(kNotFound(), QStringLiteral("Order not found."));
    if (order->status != table_status::kOpen())
        return tableCommandFailure(QStringLiteral("table.assign_invalid_order_state"),
                                   QStringLiteral("Order is not open (status=") + order->status +
                                       QStringLiteral("); cannot assign to table."));
    const std::optional<TableFoundationEntry> table = _tables.findById(command.tableId);
    if (!table || isInactiveTable(*table))
        return tableCommandFailure(kNotFound(), QStringLiteral("Table not found or inactive."));

    const std::optional<OpenTableStateEntry> targetState = _states.findByTableId(table->id);
    // A table without a state has no bills yet, which the empty list expresses. The number is
    // settled before the merge check because that check looks for an open order under exactly this
    // bill.
    const qint64 billNumber = tableBillNumberForPlacement(
        _orders, targetState ? targetState->activeOrderIds : QStringList{}, command.nieuw, command.bij);

    // Joining a bill that has an open order: the sale's lines go into that order, so the bill stays one
    // open order and shows whole at once. A sale with payments of its own keeps its order.
    const std::optional<OrderFoundationEntry> billOrder =
        command.nieuw || !targetState
            ? std::nullopt
            : openBillOrderOnTable(_orders, targetState->activeOrderIds, billNumber, order->id);
    // A single listed payment attempt is enough to rule out the merge, whatever its status,
    // because the merge moves lines only and would leave the attempt on a cancelled order.
    if (billOrder && PaymentAttemptRepository(_database).listByOrderId(order->id).empty()) {
        // The returned ids are kept because, after the move, these lines can no longer be told
        // apart from those the bill already had.
        const QStringList moved =
            OrderLineRepository(_database).moveToOrder(order->id, billOrder->id, metadata.createdAt);
        _orders.update(withCancelledStatus(*order, metadata.createdAt));
        OrderLockRepository(_database, _ids, SystemClock::instance())
            .releaseAllForOrder(order->id, kOpenTableActiveEdit(), metadata.createdAt);
        // Both orders are passed, and only after the move: one gained lines, the other lost them
        // and is cancelled.
        _voorraadBoeking.stemAf(QStringList{billOrder->id, order->id});
        writeTableAudit(
            _audit, _ids, metadata, QStringLiteral("table.assigned"), QStringLiteral("table"), table->id,
            Json{{"orderId", order->id}, {"tableId", table->id}, {"samengevoegdIn", billOrder->id}});
        // The ticket runs under the bill's order and its number, limited to the moved lines. If
        // the bill had three lines and two came in, the ticket covers those two and does not
        // repeat the first three.
        storeBookingTickets(command, *billOrder, billOrder->orderNumber, table->name,
                            QSet<QString>(moved.begin(), moved.end()));
        return Result::success(table->id);
    }

    // A number the sale already has is kept, so an order with number 57 is still 57 at the table.
    // Merged sales returned above, so they draw none.
    const std::optional<qint64> orderNumber =
        order->orderNumber ? order->orderNumber : drawTableOrderNumber(_orderNumbers, order->locationId);
    OrderFoundationEntry changed = *order;
    changed.orderType = table_status::kTableOrderType();
    changed.tableId = table->id;
    changed.orderNumber = orderNumber;
    changed.tableBillNumber = billNumber;
    changed.version += 1;
    changed.updatedAt = metadata.createdAt;
    _orders.update(changed);
    // Takes the table rather than the state read earlier, since that state may not exist yet.
    placeOrderOnTableState(_states, *table, order->id, metadata.createdAt);
    _voorraadBoeking.stemAf(QStringList{order->id});
    writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.assigned"), QStringLiteral("table"),
                    table->id, Json{{"orderId", order->id}, {"tableId", table->id}});

    // Read again so that the ticket is made from the stored order, with its new table, bill number
    // and version, instead of the copy from before the update. No line set is passed, so the
    // ticket is not narrowed to certain lines.
    if (const std::optional<OrderFoundationEntry> reloaded = _orders.findById(order->id))
        storeBookingTickets(command, *reloaded, orderNumber, table->name, std::nullopt);
    return Result::success(table->id);
}

// Runs after the placement has been written, so a routing refusal is handled differently from
// opening or adding a bill: the assignment stands and merely goes without tickets. Other
// exceptions are not caught here and leave execute.
void AssignToTableCommandExecutor::storeBookingTickets(const AssignToTableCommand& command,
                                                       const OrderFoundationEntry& order,
                                                       std::optional<qint64> orderNumber,
                                                       const QString& tableName,
                                                       std::optional<QSet<QString>> lineIds) {
    if (!_policy.printOrderTicketsOnTableBooking)
        return;
    try {
        TableBookingTicket ticket{command.deviceLabel, command.cashierDisplayName, order, orderNumber,
                                  tableName,           command.pagerNumber};
        // The set replaces whatever default the ticket has; an empty optional means no selection
        // of lines, which is not the same as an empty set.
        ticket.lineIds = std::move(lineIds);
        _ticketDocumentIds =
            createTableBookingTickets(_database, _ticketService, _policy, command.metadata, ticket);
    } catch (const OrderTicketRoutingException&) {
        _ticketDocumentIds.clear();
    }
}

void AssignToTableCommandExecutor::onCommitted(const AssignToTableCommand&, const CommandResult<QString>&) {
    publishHeldTicketDocuments(&_publisher, _ticketDocumentIds);
}

// ---- transfer ----

TransferTableCommandExecutor::TransferTableCommandExecutor(AppDatabase& database,
                                                           FiscalJournalService& fiscalJournal, IdSource& ids)
    : _fiscalJournal(fiscalJournal), _ids(ids), _tables(database), _orders(database), _states(database),
      _audit(database) {}

// Moves one order, not the whole table, and returns the id of the target table. Unlike assigning,
// it never merges: the order keeps its lines, its order number and its own row, even when it joins
// a bill that already has an open order there.
CommandResult<QString> TransferTableCommandExecutor::execute(const TransferTableCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return tableCommandFailure(*issue);

    const std::optional<OrderFoundationEntry> order = _orders.findById(command.orderId);
    if (!order || order->deletedAt)
        return tableCommandFailure(kNotFound(), QStringLiteral("Table order not found."));
    // The order must still be at the table the command names. Repeating a transfer from A to B
    // finds the order at B while the command says A, and stops here.
    if (order->orderType != table_status::kTableOrderType() || order->tableId != command.fromTableId)
        return tableCommandFailure(
            QStringLiteral("table.transfer_invalid_order"),
            QStringLiteral("Deze bon hoort niet bij de tafel waar je vanaf verhuist."));
    const std::optional<TableFoundationEntry> target = _tables.findById(command.toTableId);
    if (!target || isInactiveTable(*target))
        return tableCommandFailure(kNotFound(), QStringLiteral("Target table not found or inactive."));
    // Without this stop the order would be taken off and put back on one and the same state,
    // possibly under another bill number.
    if (command.fromTableId == command.toTableId)
        return tableCommandFailure(QStringLiteral("table.transfer_same_table"),
                                   QStringLiteral("Verhuizen naar dezelfde tafel kan niet."));

    const std::optional<OpenTableStateEntry> targetState = _states.findByTableId(target->id);
    // Worked out from the orders at the target; the bill number the order had at its old table
    // plays no part.
    const qint64 billNumber = tableBillNumberForPlacement(
        _orders, targetState ? targetState->activeOrderIds : QStringList{}, command.nieuw, command.bij);

    OrderFoundationEntry changed = *order;
    changed.tableId = target->id;
    changed.tableBillNumber = billNumber;
    changed.version += 1;
    changed.updatedAt = metadata.createdAt;
    _orders.update(changed);
    // A source table without a state does not stop the move; there is simply nothing to take the
    // order off. The source and target states are separate because equal tables were refused
    // above.
    if (const std::optional<OpenTableStateEntry> source = _states.findByTableId(command.fromTableId))
        takeOrdersOffTableState(_states, *source, QStringList{order->id}, metadata.createdAt);
    placeOrderOnTableState(_states, *target, order->id, metadata.createdAt);

    writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.transferred"), QStringLiteral("table"),
                    target->id,
                    Json{{"orderId", order->id},
                         {"fromTableId", command.fromTableId},
                         {"toTableId", command.toTableId},
                         {"tableBillNumber", billNumber}});
    // Filed under the order's id, whereas the entry for opening is filed under the table's id. The
    // tenant and location also come from the order, not from the target table.
    _fiscalJournal.appendEventEntry(
        metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId,
        QStringLiteral("table_transferred"), order->locationId,
        Json{{"orderId", order->id}, {"vanTafelId", command.fromTableId}, {"naarTafelId", command.toTableId}},
        order->id, order->tenantId);
    return Result::success(target->id);
}

} // namespace venquil
