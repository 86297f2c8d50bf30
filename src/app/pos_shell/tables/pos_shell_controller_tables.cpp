// Opening and keeping tables, and the bills on a table: a table becomes the active order of the sales
// screen, is put aside again, gets further bills, and a direct sale is booked onto it.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/pos_shell/receipts/pos_shell_number_sources.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/hub/network_operator_messages.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/use_cases/printing/kds_forwarding_order_ticket_service.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "core/use_cases/sales/tables/open_table_commands.h"
#include "core/use_cases/sales/tables/suspend_table_commands.h"
#include "core/use_cases/sales/tables/table_command_support.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/task_outcome.h"

#include <exception>
#include <memory>

namespace venquil {

namespace pos_shell_controller_tables_detail {

// Most of these texts go to the operator through _setFeedback. The three further down that start
// with a dotted code work differently: _activateExistingTableOrder throws two of them as
// PosShellStateError, and the last is compared with the text of a failed cancel.
constexpr const char* kTafelGeopend = "Tafel geopend.";
constexpr const char* kTafelActiefGeopend = "Tafel actief geopend.";
constexpr const char* kNoodmodusTafels = "Noodmodus: tafels zijn niet beschikbaar via de hoofdkassa.";
constexpr const char* kNietGeopend =
    "Deze tafel kon niet worden geopend. Ververs het tafeloverzicht en probeer het opnieuw.";
constexpr const char* kGeenTafelOmTeBewaren = "Geen actieve tafel om te bewaren.";
constexpr const char* kTafelGesloten = "Tafel gesloten (niets geboekt).";
constexpr const char* kTafelBewaard = "Tafel bewaard. Terug naar verkoop.";
constexpr const char* kTafelBewaardKort = "Tafel bewaard. ";
constexpr const char* kTafelbonParkeren = "Tafelbonnen kunnen niet worden geparkeerd.";
constexpr const char* kOpenEerstEenTafel = "Open eerst een tafel.";
constexpr const char* kRekeningLeeg =
    "Deze rekening is nog leeg. Sla eerst iets aan voordat je een nieuwe rekening maakt.";
constexpr const char* kGeenActieveOrder = "Geen actieve order om te boeken op een tafel.";
constexpr const char* kGeenArtikelen = "Er zijn geen artikelen op de bon. Voeg eerst artikelen toe.";
constexpr const char* kAlOpTafel =
    "Deze bon staat al op een tafel. Verhuis hem via de tafel als hij naar een andere tafel moet.";
constexpr const char* kBonGeboekt = "Bon geboekt op tafel.";
constexpr const char* kOrderNotFound = "validation.related_record_not_found: Table order not found.";
constexpr const char* kLockedByOther = "order.locked_by_other: Table order is locked by another session.";
// The colon and the space belong to the prefix, because a failure text reads "code: message" and
// _cancelEmptyTableOrderSteps shows only what follows. If the two sides stop matching, that
// refusal is thrown as an error instead of being shown as a message.
constexpr const char* kUnsettledPrefix = "table.cancel_unsettled_payments: ";

// The lines of the orders in turn (at most 200 per order, oldest first) and the sum of their totals. The
// total counts every line of an order, also beyond the lines shown.
PosTafelBonWeergave loadTablesBillView(AppDatabase& database, const QStringList& orderIds, bool withOrderId) {
    OrderLineRepository lines(database);
    PosTafelBonWeergave view;
    // The given order of the ids decides the order on the screen: the first line of the view comes
    // from the first order that has lines, and _showTableBill selects that line.
    for (const QString& orderId : orderIds) {
        for (const OrderLineEntry& entry : lines.listByOrder(orderId))
            view.lines.append(posOrderLineViewFromEntry(entry, withOrderId));
        // Each order is calculated on its own and the results are added up, so orders of 1250 and
        // 400 cents give 1650. It reads the lines again through listAllByOrder, because the list
        // used for the view is cut off and would make a long order too cheap.
        view.grossPayableCents +=
            OrderTotalsCalculator::instance().calculate(lines.listAllByOrder(orderId)).totalCents;
    }
    return view;
}

// What taking up an existing table order found.
struct ExistingTableOrder {
    bool found = false;
    bool lockedByOther = false;
    QString tenantId;
    QString locationId;
    // Empty when the order names no table. _activateExistingTableOrder then skips the claim at the
    // main register, as there is nothing to claim.
    std::optional<QString> tableId;
};

// The table's claim at the main register, from inside a register database job, as opening a free table
// takes it; a transport failure is the main register being unreachable.
std::optional<ValidationIssue>
claimReopenedTable(HubResourceLockGate& gate, const std::optional<QString>& userId, const QString& tableId) {
    try {
        return gate.acquireTable(userId, tableId);
    } catch (const std::exception& error) {
        // The cause is kept in the log, since the issue returned below carries only a fixed text
        // for the operator. Returning an issue instead of throwing lets the caller treat an
        // unreachable register and a refusal by the gate in the same way.
        vlog(QStringLiteral("[PosShellController] tafel %1 claimen bij openen mislukt: %2")
                 .arg(tableId, QString::fromUtf8(error.what())));
        return ValidationIssue{QStringLiteral("network.hub_unavailable"),
                               LanHubResourceLockGate::kHubUnavailableText()};
    }
}

// What the cancel of an empty table order gave: the cancelled orders, or the failure's "code: message".
struct EmptyTableCancel {
    // Filled only when the cancel succeeded; _cancelEmptyTableOrder looks at the failure first and
    // removes the snapshots of these orders afterwards.
    QStringList cancelledOrderIds;
    std::optional<QString> failure;
};

// The table's name and the new bill's number for the feedback of an added bill; empty when unreadable.
struct AddedBillNames {
    QString tableName;
    QString billNumber;
};

// The bill a booked sale is on now: its open orders on the table (the bill's own order first), and
// whether the sale's lines went into that bill's order.
struct BookedTableBill {
    QStringList orderIds;
    bool merged = false;
};

// Runs after the booking has been carried out and reads back where the sale ended up. The bill's
// number is worked out first, then the table's listed orders are filtered on that number, which
// keeps them in the order of activeOrderIds.
BookedTableBill bookedTableBill(AppDatabase& database, const QString& orderId, const QString& tableId,
                                std::optional<qint64> bij) {
    BookedTableBill bill;
    OrderFoundationRepository orders(database);
    const std::optional<OrderFoundationEntry> booked = orders.findById(orderId);
    // A sale that got a place of its own on the table is still open under its own id. Another
    // status means its lines went into an existing order. An order that cannot be found does not
    // count as merged.
    bill.merged = booked && booked->status != table_status::kOpen();
    // An open sale carries its own bill number. A merged one does not decide it, so the requested
    // number is used, or 1 when none was given. With bij = 2 and a table holding order A on bill 1
    // and B on bill 2, a merged sale yields only B.
    const qint64 number = booked && !bill.merged ? tableBillNumberOf(*booked) : bij.value_or(1);
    const std::optional<OpenTableStateEntry> state =
        OpenTableStateRepository(database).findByTableId(tableId);
    // Without a state for the table the list stays empty, while merged keeps its value. The caller
    // then falls back to the sale's own order.
    if (!state)
        return bill;
    for (const QString& id : state->activeOrderIds) {
        const std::optional<OrderFoundationEntry> order = orders.findById(id);
        // The table's list alone is not enough: an order on it may have been closed or deleted,
        // and orders of the table's other bills are on it as well.
        if (order && order->status == table_status::kOpen() && !order->deletedAt &&
            tableBillNumberOf(*order) == number)
            bill.orderIds.append(id);
    }
    return bill;
}

} // namespace pos_shell_controller_tables_detail

// ---- reading ----

QCoro::Task<std::optional<OpenTableStateEntry>>
PosShellController::_readOpenTableState(QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    auto reading = _deps.database.run(
        [tableId](AppDatabase& d) { return OpenTableStateRepository(d).findByTableId(tableId); });
    // A plain co_await is enough here because no member is used after it. Where the controller is
    // touched again after an await, the await goes through guard(this, ...); keep to that when
    // adding steps.
    const std::optional<OpenTableStateEntry> state = co_await reading;
    co_return state;
}

// The two levels of optional mean different things. An empty outer value tells the caller to stop,
// with the message already on the screen. An empty inner value means the table has no state, which
// _openTableSteps answers by opening a new order and _activateTableSteps by an error message.
QCoro::Task<std::optional<std::optional<OpenTableStateEntry>>>
PosShellController::_readOpenTableStateAfterTakeover(QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    auto reading = _readOpenTableState(tableId);
    std::optional<OpenTableStateEntry> state = co_await guard(this, reading);
    // A takeover is tried only when this register knows no orders for the table. A table with
    // orders is returned as read, without that extra step.
    if (!state || state->activeOrderIds.isEmpty()) {
        auto takingOver = _neemTafelbonnenOver(tableId);
        const PosTafelOvername overname = co_await guard(this, takingOver);
        // The message is checked before overgenomen, so a takeover that reports one ends the
        // opening even if it also took something over.
        if (overname.melding) {
            _setFeedback(*overname.melding, true);
            co_return std::nullopt;
        }
        // The state read above dates from before the takeover and would still show the table
        // without orders, so it is read again.
        if (overname.overgenomen) {
            auto rereading = _readOpenTableState(tableId);
            state = co_await guard(this, rereading);
        }
    }
    // An empty state is wrapped here, not flattened: the outer optional has a value and the caller
    // carries on.
    co_return state;
}

// Loads a whole bill, which can consist of several orders; the flag true makes each line view be
// built with the order id option on.
QCoro::Task<PosTafelBonWeergave>
PosShellController::_loadTableOrdersShellSnapshot(QStringList orderIdsArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QStringList orderIds = orderIdsArgument;
    auto loading =
        _deps.database.run([orderIds](AppDatabase& d) { return loadTablesBillView(d, orderIds, true); });
    const PosTafelBonWeergave view = co_await loading;
    co_return view;
}

// The counterpart for exactly one order, used for a bill that was just added. The line views are
// built with the order id option off.
QCoro::Task<PosTafelBonWeergave> PosShellController::_loadOrderShellSnapshot(QString orderIdArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QString orderId = orderIdArgument;
    auto loading =
        _deps.database.run([orderId](AppDatabase& d) { return loadTablesBillView(d, {orderId}, false); });
    const PosTafelBonWeergave view = co_await loading;
    co_return view;
}

// Takes up an order that already stands on a table, in a fixed sequence: check that it exists and
// is not being edited elsewhere, claim the table at the main register, then claim the edit lock. A
// refusal at one step throws, so the callers do not reach the point where the bill is shown. On
// success it returns the id it was given.
QCoro::Task<QString> PosShellController::_activateExistingTableOrder(QString orderIdArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QString orderId = orderIdArgument;
    const QString deviceId = _deps.deviceId;
    const std::optional<QString> userId = _actorUserId();
    const QDateTime now = _now();
    // Order and lock are read in one job, and the result is handed back as a plain struct; the
    // errors are thrown afterwards, outside the job. A missing order returns early with found
    // still false.
    auto reading = _deps.database.run([orderId, deviceId, userId, now](AppDatabase& d) {
        ExistingTableOrder found;
        const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(d).findById(orderId);
        if (!order)
            return found;
        found.found = true;
        found.tenantId = order->tenantId;
        found.locationId = order->locationId;
        found.tableId = order->tableId;
        found.lockedByOther = OrderLockRepository(d).isLockedByOther(
            orderId, deviceId, QString::fromLatin1(OrderLockRepository::kActiveEdit), userId, now);
        return found;
    });
    const ExistingTableOrder existing = co_await guard(this, reading);
    if (!existing.found)
        throw PosShellStateError(QString::fromUtf8(kOrderNotFound));
    // Checked before the main register is asked, so an order that is locked elsewhere does not
    // lead to a table claim that would have to be released again.
    if (existing.lockedByOther)
        throw PosShellStateError(QString::fromUtf8(kLockedByOther));

    // Every opening holds the table at the main register until it is kept or left, as the opening of a
    // free table does: a table this register kept itself is no exception.
    const std::shared_ptr<HubResourceLockGate> gate =
        _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
    const TableOrderOperationContext context =
        _readers.tableOperationContext ? _readers.tableOperationContext() : TableOrderOperationContext{};
    const QString tableId = existing.tableId.value_or(QString());
    const bool claimTable = claimsAtMainRegister(gate.get(), context) && !tableId.isEmpty();
    // A table already on this screen keeps its claim whatever happens next.
    const bool heldBefore = _state.activeTableId() == std::optional<QString>(tableId);
    if (claimTable) {
        auto claimingTable = _deps.database.run(
            [gate, userId, tableId](AppDatabase&) { return claimReopenedTable(*gate, userId, tableId); });
        const std::optional<ValidationIssue> refused = co_await guard(this, claimingTable);
        if (refused)
            throw PosShellStateError(refused->reasonCode + QStringLiteral(": ") + refused->message);
    }
    // The failure is caught as an outcome first, because the table claim must be given back before
    // the error goes on. Awaiting the lock directly would throw past the release and leave the
    // table claimed with no bill opened.
    auto claiming = asOutcome(_claimActiveEditLock(orderId, existing.tenantId, existing.locationId));
    const TaskOutcome<void> claimed = co_await guard(this, claiming);
    if (!claimed && claimTable && !heldBefore) {
        auto releasing =
            _deps.database.run([gate, tableId](AppDatabase&) { releaseTableClaimQuietly(*gate, tableId); });
        co_await guard(this, releasing);
    }
    // Throws the original lock failure after the clean-up; on success it does nothing and the
    // order id is returned.
    claimed.rethrow();
    co_return orderId;
}

// Puts a bill on the screen: lines, consolidated receipt lines, total and selection go out in a
// single update, so they belong to the same reading. It does not set the order type or the table
// id; _bookCurrentOrderToTableSteps therefore sets these itself before calling it.
QCoro::Task<void> PosShellController::_showTableBill(QStringList orderIdsArgument) {
    const QStringList orderIds = orderIdsArgument;
    auto loading = _loadTableOrdersShellSnapshot(orderIds);
    const PosTafelBonWeergave bill = co_await guard(this, loading);
    PosShellStateUpdate next{.lines = bill.lines,
                             .receiptLines = consolidatePosReceiptLines(bill.lines),
                             .totalCents = bill.grossPayableCents};
    // The first order of the bill becomes the active one, matching the order that the opening
    // steps claimed the edit lock for. With an empty list the update leaves this field unset.
    if (!orderIds.isEmpty())
        next.activeOrderId = orderIds.first();
    // A selection left over from the previous bill would point to a line that is no longer shown,
    // so it is either cleared or moved to the first line.
    if (bill.lines.isEmpty())
        next.clearSelectedLine = true;
    else
        next.selectedLineId = bill.lines.first().id;
    update(next);
    // Comes after the update, so that the reload of the parked orders and tables starts from the
    // new active order.
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
    co_await invalidating;
}

// ---- opening and activating ----

std::optional<PosShellController::EmptyTableLeft>
PosShellController::_emptyActiveTableLeftFor(const QString& tableId) const {
    // Gives a result only if a table order without receipt lines is on the screen and a different
    // table is being opened. With empty table A active, opening B gives A and its order; opening A
    // again gives nothing, because that order is about to be used.
    const std::optional<QString> activeOrder = _state.activeOrderId();
    const std::optional<QString> activeTable = _state.activeTableId();
    if (!activeOrder || !activeTable || activeTable->isEmpty() || *activeTable == tableId ||
        _state.activeOrderType() != QStringLiteral("table") || !_state.receiptLines().isEmpty())
        return std::nullopt;
    return EmptyTableLeft{*activeTable, *activeOrder};
}

QCoro::Task<void> PosShellController::_freeEmptyTableLeft(std::optional<EmptyTableLeft> leftArgument) {
    const std::optional<EmptyTableLeft> left = leftArgument;
    // Only once the other table's bill is on the screen (its table id follows with the next tables reload);
    // a refused opening leaves the empty table where it was.
    if (!left || _state.activeOrderId() == std::optional<QString>(left->orderId))
        co_return;
    // Pending kitchen changes go out before the cancel, while the order still exists as an open
    // table order. _keepActiveTableSteps follows the same sequence.
    auto sendingChanges = _verstuurKeukenwijzigingen(left->orderId);
    co_await guard(this, sendingChanges);
    auto cancelling = _cancelEmptyTableOrder(left->tableId, left->orderId);
    // The refusal is a return value here, not an exception, so a table that cannot be freed does
    // not make the opening of the other table fail. The new bill stays on the screen.
    const std::optional<QString> refused = co_await guard(this, cancelling);
    if (refused) {
        // A payment without sale keeps it occupied, as a keep would.
        vlog(QStringLiteral("[PosShellController] lege tafel niet vrijgegeven: ") + *refused);
        co_return;
    }
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
    co_await invalidating;
}

QCoro::Task<void> PosShellController::openTable(QString tableIdArgument, std::optional<qint64> rekening) {
    const QString tableId = tableIdArgument;
    // Must be worked out before the opening starts, as the opening replaces the active order and
    // lines this is derived from.
    const std::optional<EmptyTableLeft> left = _emptyActiveTableLeftFor(tableId);
    // One operation: the table left empty is freed before anything else may start.
    auto running = _withBusy([this, tableId, rekening, left]() -> QCoro::Task<void> {
        auto opening = _openTableSteps(tableId, rekening);
        // If the opening throws, the freeing below is not reached and the table that was left
        // keeps its order.
        co_await guard(this, opening);
        auto freeing = _freeEmptyTableLeft(left);
        co_await guard(this, freeing);
    });
    co_await running;
}

// Opens a table whether it is free or occupied. An occupied table has one of its bills chosen and
// taken up; otherwise a command creates a new order. Both branches fill the list of order ids, and
// from there they share the showing, the push and the message. Runs inside the _withBusy of
// openTable or activateTable.
QCoro::Task<void> PosShellController::_openTableSteps(QString tableIdArgument,
                                                      std::optional<qint64> rekeningArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QString tableId = tableIdArgument;
    const std::optional<qint64> rekening = rekeningArgument;
    // Checked before anything is read or claimed; in this mode the opening stops with a message
    // and the screen keeps its bill.
    if (_hubBlocksSharedResources()) {
        _setFeedback(QString::fromUtf8(kNoodmodusTafels), true);
        co_return;
    }
    auto resolving = _resolveOrderTicketPrintPolicy();
    const OrderTicketPrintPolicy policy = co_await guard(this, resolving);

    auto reading = _readOpenTableStateAfterTakeover(tableId);
    const std::optional<std::optional<OpenTableStateEntry>> read = co_await guard(this, reading);
    if (!read)
        co_return;
    std::optional<OpenTableStateEntry> state = *read;

    QStringList bill;
    // Both conditions are needed: a state that is marked occupied but lists no orders has no bill
    // to choose from and takes the path of a free table.
    if (state && state->status == QLatin1String("occupied") && !state->activeOrderIds.isEmpty()) {
        auto choosing = _kiesRekening(state->activeOrderIds, rekening);
        const PosRekeningKeuze keuze = co_await guard(this, choosing);
        if (!keuze.orderIds.isEmpty()) {
            // Only the first order of the chosen bill is claimed for editing. This comes before
            // the takeover of ownership, so a refusal ends the opening with the owners unchanged.
            auto activating = _activateExistingTableOrder(keuze.orderIds.first());
            co_await guard(this, activating);
        }
        // Gets the orders of the whole table, not just those of the chosen bill.
        auto owning = _neemEigenaarschapTafelbonnenOver(state->activeOrderIds);
        co_await guard(this, owning);
        bill = keuze.orderIds;
    } else {
        const std::optional<QString> actor = _actorUserId();
        OpenTableCommand command{_metadata(),
                                 tableId,
                                 _deps.deviceId,
                                 actor.value_or(QString()),
                                 _readers.tableOperationContext ? _readers.tableOperationContext()
                                                                : TableOrderOperationContext{},
                                 NetworkOperatorMessages::deviceLabelForId(_deps.deviceId, _deps.deviceLabel),
                                 _readers.actorDisplayName ? _readers.actorDisplayName() : QString()};
        const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
        const std::shared_ptr<HubResourceLockGate> gate =
            _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
        PosShellDependencies& deps = _deps;
        IdSource& ids = _ids;
        // The lambda holds the number sources and the gate as shared pointers, because the
        // executor it builds receives only raw pointers to them. The gate may be null and is
        // passed on as such. Capturing the raw pointers instead would leave nobody keeping the
        // objects alive until the job runs.
        auto opening = pos_shell_commands::runCommand(
            _deps, std::move(command), [&deps, &ids, sources, gate, policy](AppDatabase& d) {
                return OpenTableCommandExecutor(
                    d, *deps.fiscalJournal, gate.get(), TableOrderNumberSources{sources.get(), sources.get()},
                    TableTicketSettings{deps.orderTicketService.get(), policy, &deps.printEvents}, ids);
            });
        const QString orderId = co_await guard(this, opening);
        bill = QStringList{orderId};
    }

    auto showing = _showTableBill(bill);
    co_await guard(this, showing);
    // Only the first order is pushed, the same one that _showTableBill made active. An empty bill
    // has no first element, hence the check.
    if (!bill.isEmpty()) {
        // Nobody waits for the push; it never throws.
        [[maybe_unused]] auto pushing = _pushOrderSnapshot(bill.first());
    }
    _setFeedback(QString::fromUtf8(kTafelGeopend), false);
}

QCoro::Task<void> PosShellController::activateTable(QString tableIdArgument, std::optional<qint64> rekening) {
    const QString tableId = tableIdArgument;
    const std::optional<EmptyTableLeft> left = _emptyActiveTableLeftFor(tableId);
    // One operation: the table left empty is freed before anything else may start.
    auto running = _withBusy([this, tableId, rekening, left]() -> QCoro::Task<void> {
        auto opening = _activateTableSteps(tableId, rekening);
        co_await guard(this, opening);
        auto freeing = _freeEmptyTableLeft(left);
        co_await guard(this, freeing);
    });
    co_await running;
}

// Takes up a table that should already have orders. Unlike _openTableSteps it first compares the
// listed bills with what still exists, and it opens a new order only if all of them turn out to be
// gone. A table without listed orders gets an error message.
QCoro::Task<void> PosShellController::_activateTableSteps(QString tableIdArgument,
                                                          std::optional<qint64> rekeningArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QString tableId = tableIdArgument;
    const std::optional<qint64> rekening = rekeningArgument;
    auto reading = _readOpenTableStateAfterTakeover(tableId);
    const std::optional<std::optional<OpenTableStateEntry>> read = co_await guard(this, reading);
    if (!read)
        co_return;
    std::optional<OpenTableStateEntry> state = *read;

    if (state && !state->activeOrderIds.isEmpty()) {
        const QStringList listed = state->activeOrderIds;
        // Returns the listed orders that are still valid. With three listed there are three cases:
        // none left opens the table anew, two left makes the state be read again, three left keeps
        // the state as it was.
        auto normalising = _normaliseerTafelbonnen(tableId, listed);
        const QStringList surviving = co_await guard(this, normalising);
        if (surviving.isEmpty()) {
            // Every listed bill was closed elsewhere: the table is free, so a new order opens.
            auto invalidating = ingestExternalSurfaceInvalidation({InvalidationTopic::tables});
            co_await guard(this, invalidating);
            // Calls the steps and not openTable, because this already runs inside the busy
            // operation of activateTable, which also frees the table that was left. The steps read
            // the table's state again themselves.
            auto opening = _openTableSteps(tableId, rekening);
            co_await opening;
            co_return;
        }
        // The state in hand still lists the bills that were dropped, and choosing from it could
        // pick one of those.
        if (surviving.size() < listed.size()) {
            auto rereading = _readOpenTableState(tableId);
            state = co_await guard(this, rereading);
        }
    }

    // Also catches the case where the second reading finds that the table has become empty in the
    // meantime.
    if (!state || state->activeOrderIds.isEmpty()) {
        _setFeedback(QString::fromUtf8(kNietGeopend), true);
        co_return;
    }
    auto choosing = _kiesRekening(state->activeOrderIds, rekening);
    const PosRekeningKeuze keuze = co_await guard(this, choosing);
    if (keuze.orderIds.isEmpty()) {
        _setFeedback(QString::fromUtf8(kNietGeopend), true);
        co_return;
    }
    auto activating = _activateExistingTableOrder(keuze.orderIds.first());
    co_await guard(this, activating);
    // As in _openTableSteps, ownership is taken over for all orders in the table's state, after
    // the lock on the first order of the chosen bill has been obtained.
    auto owning = _neemEigenaarschapTafelbonnenOver(state->activeOrderIds);
    co_await guard(this, owning);
    auto showing = _showTableBill(keuze.orderIds);
    co_await guard(this, showing);
    _setFeedback(QString::fromUtf8(kTafelActiefGeopend), false);
}

// ---- keeping ----

QCoro::Task<void> PosShellController::suspendActiveTableOrder(std::optional<QString> pagerNumberArgument,
                                                              bool verstuurKeukenbon) {
    const std::optional<QString> pagerNumber = pagerNumberArgument;
    // A second call while a keep is running returns without a message or an error. A caller cannot
    // tell from the return that nothing happened, which is why openRekening looks at the active
    // order afterwards.
    if (_isSuspendingTable)
        co_return;
    _isSuspendingTable = true;
    auto keeping = asOutcome(_keepActiveTableSteps(pagerNumber, verstuurKeukenbon));
    const TaskOutcome<void> kept = co_await guard(this, keeping);
    // Lowered before the rethrow. Because the outcome catches the failure, a keep that went wrong
    // does not block the next attempt.
    _isSuspendingTable = false;
    kept.rethrow();
}

// Puts the active table aside. Pending kitchen changes go out first; then an empty bill is
// cancelled, so the table becomes free, while a bill with lines is optionally sent to the kitchen
// and suspended. The order and table ids are copied at the start and used throughout, as the
// screen may change between the awaits.
QCoro::Task<void> PosShellController::_keepActiveTableSteps(std::optional<QString> pagerNumberArgument,
                                                            bool verstuurKeukenbon) {
    using namespace pos_shell_controller_tables_detail;
    const std::optional<QString> pagerNumber = pagerNumberArgument;
    const std::optional<QString> activeOrder = _state.activeOrderId();
    const std::optional<QString> activeTable = _state.activeTableId();
    if (!activeOrder || !activeTable || activeTable->isEmpty() ||
        _state.activeOrderType() != QStringLiteral("table")) {
        _setFeedback(QString::fromUtf8(kGeenTafelOmTeBewaren), true);
        co_return;
    }
    const QString orderId = *activeOrder;
    const QString tableId = *activeTable;
    // Decided for the bill the keep was pressed for: while its lines go to the kitchen the operator may
    // already open another table, whose bill is then on the screen.
    const bool emptyBill = _state.receiptLines().isEmpty();
    auto sendingChanges = _verstuurKeukenwijzigingen(orderId);
    co_await guard(this, sendingChanges);

    if (emptyBill) {
        auto cancelling =
            _withBusy([this, tableId, orderId] { return _cancelEmptyTableOrderSteps(tableId, orderId); });
        co_await cancelling;
        co_return;
    }
    std::optional<QString> kitchenNotice;
    bool kitchenNoticeIsError = false;
    if (verstuurKeukenbon) {
        // The version number shows whether a message was set while the lines were being sent. If
        // it was 7 and is now 8, there is something to keep; comparing the texts would miss the
        // same message appearing twice in a row.
        const qint64 before = _state.feedbackVersion();
        auto sendingLines = stuurNieuweKeukenregels(orderId, pagerNumber);
        co_await guard(this, sendingLines);
        if (_state.feedbackVersion() != before) {
            // Copied now, because _suspendTableOrderSteps ends by setting its own message over
            // this one.
            kitchenNotice = _state.feedbackMessage();
            kitchenNoticeIsError = _state.feedbackKind() == QStringLiteral("error");
        }
    }
    auto suspending =
        _withBusy([this, tableId, orderId] { return _suspendTableOrderSteps(tableId, orderId); });
    co_await guard(this, suspending);
    // The table is kept; a kitchen ticket that reached nobody stays on the screen over "Tafel bewaard", and
    // where the order went when no kitchen screen took it is said with it.
    if (kitchenNotice && kitchenNoticeIsError)
        _setFeedback(*kitchenNotice, true);
    else if (kitchenNotice && _state.feedbackKind() != QStringLiteral("error"))
        _setFeedback(QString::fromUtf8(kTafelBewaardKort) + *kitchenNotice, false);
}

// Cancels the order in a transaction and returns an empty value on success or the failure text
// otherwise. The choice is left to the callers: _freeEmptyTableLeft only logs the text,
// _cancelEmptyTableOrderSteps shows or throws it.
QCoro::Task<std::optional<QString>> PosShellController::_cancelEmptyTableOrder(QString tableIdArgument,
                                                                               QString orderIdArgument) {
    const QString tableId = tableIdArgument;
    const QString orderId = orderIdArgument;
    const CancelTableOrderCommand command{_metadata(),
                                          tableId,
                                          orderId,
                                          _deps.deviceId,
                                          _actorUserId().value_or(QString()),
                                          _readers.tableOperationContext ? _readers.tableOperationContext()
                                                                         : TableOrderOperationContext{}};
    const std::shared_ptr<HubResourceLockGate> gate =
        _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
    PosShellDependencies& deps = _deps;
    IdSource& ids = _ids;
    // Runs the command handler directly, unlike the other commands here, because the executor is
    // needed after the run: it knows which orders were cancelled, and that can be read only while
    // it still exists inside the job.
    auto cancelling = _deps.database.run([&deps, &ids, gate, command](AppDatabase& d) {
        CancelTableOrderCommandExecutor executor(d, *deps.fiscalJournal, gate.get(), *deps.voorraadBoeking,
                                                 ids);
        const CommandResult<QString> result = deps.commandHandler->run(
            command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        pos_shell_controller_tables_detail::EmptyTableCancel outcome;
        if (result.isFailure())
            outcome.failure = posShellCommandErrorText(&result.error());
        else
            outcome.cancelledOrderIds = executor.cancelledOrderIds();
        return outcome;
    });
    const pos_shell_controller_tables_detail::EmptyTableCancel cancelled = co_await guard(this, cancelling);
    if (cancelled.failure) {
        const std::optional<QString> failure = cancelled.failure;
        co_return failure;
    }
    // Follows the executor's list and not the order id passed in, so the snapshots removed are
    // those of the orders that were really cancelled.
    for (const QString& id : cancelled.cancelledOrderIds) {
        // Nobody waits for the removal; it never throws.
        [[maybe_unused]] auto removing = _removeOrderSnapshot(id);
    }
    co_return std::nullopt;
}

// Cancels an empty bill on behalf of the operator and clears the screen. On a failure the bill
// stays where it is, since the reset comes only after the check.
QCoro::Task<void> PosShellController::_cancelEmptyTableOrderSteps(QString tableIdArgument,
                                                                  QString orderIdArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QString tableId = tableIdArgument;
    const QString orderId = orderIdArgument;
    auto cancelling = _cancelEmptyTableOrder(tableId, orderId);
    const std::optional<QString> failure = co_await guard(this, cancelling);
    if (failure) {
        const QString prefix = QString::fromLatin1(kUnsettledPrefix);
        // Unsettled payments are something the operator can act on, so the code is cut off and the
        // rest shown as a message: "table.cancel_unsettled_payments: X" becomes "X". Other
        // failures are thrown with their code.
        if (failure->startsWith(prefix)) {
            _setFeedback(failure->mid(prefix.size()), true);
            co_return;
        }
        throw PosShellStateError(*failure);
    }
    auto resetting = _resetScreenIfStillShowing(orderId);
    co_await guard(this, resetting);
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
    co_await guard(this, invalidating);
    _setFeedback(QString::fromUtf8(kTafelGesloten), false);
}

QCoro::Task<void> PosShellController::_suspendTableOrderSteps(QString tableIdArgument,
                                                              QString orderIdArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QString tableId = tableIdArgument;
    const QString orderId = orderIdArgument;
    SuspendTableOrderCommand command{_metadata(),
                                     tableId,
                                     orderId,
                                     _deps.deviceId,
                                     _actorUserId().value_or(QString()),
                                     _readers.tableOperationContext ? _readers.tableOperationContext()
                                                                    : TableOrderOperationContext{}};
    const std::shared_ptr<HubResourceLockGate> gate =
        _readers.hubResourceLockGate ? _readers.hubResourceLockGate() : nullptr;
    PosShellDependencies& deps = _deps;
    IdSource& ids = _ids;
    auto suspending =
        pos_shell_commands::runCommand(_deps, std::move(command), [&deps, &ids, gate](AppDatabase& d) {
            return SuspendTableOrderCommandExecutor(d, *deps.fiscalJournal, gate.get(), *deps.voorraadBoeking,
                                                    ids);
        });
    // An exception here skips the steps below, so the bill stays on the screen and "Tafel bewaard"
    // is not reported for a table that was not kept.
    co_await guard(this, suspending);
    auto resetting = _resetScreenIfStillShowing(orderId);
    co_await guard(this, resetting);
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
    co_await guard(this, invalidating);
    // Set last, and read back by _keepActiveTableSteps, which may replace or extend it with the
    // notice from the kitchen.
    _setFeedback(QString::fromUtf8(kTafelBewaard), false);
}

// Shared ending of the cancel and the suspend. The comparison is made on the order id, so it also
// recognises a different bill of the same table.
QCoro::Task<void> PosShellController::_resetScreenIfStillShowing(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    // Another table opened meanwhile stays on the screen with its claim.
    if (_state.activeOrderId() != std::optional<QString>(orderId))
        co_return;
    auto resetting = _resetDirectSaleShellToEmpty();
    co_await guard(this, resetting);
}

// Two independent steps: first the table claims left behind are released, then a table passed on
// to this register is opened. Each is caught as an outcome of its own, so a failure in the first
// does not prevent the second, and neither reaches the caller; both are only logged.
QCoro::Task<void> PosShellController::resumeActiveTableForActorIfAny() {
    auto releasing = asOutcome(_geefAchtergeblevenHubTafelsVrij());
    const TaskOutcome<void> released = co_await guard(this, releasing);
    if (!released)
        vlog(QStringLiteral("[PosShellController] achtergebleven tafelclaims vrijgeven mislukt: ") +
             released.errorMessage());
    auto opening = asOutcome(_openDoorgegevenTafel());
    const TaskOutcome<void> opened = co_await guard(this, opening);
    if (!opened)
        vlog(QStringLiteral("[PosShellController] doorgegeven tafel openen mislukt: ") +
             opened.errorMessage());
}

void PosShellController::showTableParkingBlockedInfo() {
    using namespace pos_shell_controller_tables_detail;
    _setFeedback(QString::fromUtf8(kTafelbonParkeren), true);
}

// ---- bills on a table ----

QCoro::Task<void> PosShellController::nieuweRekeningOpTafel() {
    using namespace pos_shell_controller_tables_detail;
    const std::optional<QString> activeTable = _state.activeTableId();
    if (!activeTable || activeTable->isEmpty() || _state.activeOrderType() != QStringLiteral("table")) {
        _setFeedback(QString::fromUtf8(kOpenEerstEenTafel), true);
        co_return;
    }
    if (_state.receiptLines().isEmpty()) {
        _setFeedback(QString::fromUtf8(kRekeningLeeg), true);
        co_return;
    }
    // Table and pager number are copied before the first await, while they still belong to the
    // bill that the operator was looking at.
    const QString tableId = *activeTable;
    const std::optional<QString> pager = _state.pendingBuzzerNumber();
    auto listing = _ordersVanActieveRekening();
    const QStringList orderIds = co_await guard(this, listing);
    for (const QString& orderId : orderIds) {
        auto sending = stuurNieuweKeukenregels(orderId, pager);
        co_await guard(this, sending);
    }
    auto adding = addOrderToTable(tableId);
    co_await adding;
}

QCoro::Task<void> PosShellController::addOrderToTable(QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    auto running = _withBusy([this, tableId] { return _addOrderToTableSteps(tableId); });
    co_await running;
}

// Creates the order, shows it, has the surfaces reloaded and pushes its snapshot; the name for the
// message is looked up last. The table itself stays the active one, so the update carries a new
// order but no table id.
QCoro::Task<void> PosShellController::_addOrderToTableSteps(QString tableIdArgument) {
    using namespace pos_shell_controller_tables_detail;
    const QString tableId = tableIdArgument;
    auto resolving = _resolveOrderTicketPrintPolicy();
    const OrderTicketPrintPolicy policy = co_await guard(this, resolving);
    AddOrderToTableCommand command{
        _metadata(),
        tableId,
        _deps.deviceId,
        _actorUserId().value_or(QString()),
        NetworkOperatorMessages::deviceLabelForId(_deps.deviceId, _deps.deviceLabel),
        _readers.actorDisplayName ? _readers.actorDisplayName() : QString(),
        true};
    PosShellDependencies& deps = _deps;
    IdSource& ids = _ids;
    auto adding =
        pos_shell_commands::runCommand(_deps, std::move(command), [&deps, &ids, policy](AppDatabase& d) {
            return AddOrderToTableCommandExecutor(
                d, TableTicketSettings{deps.orderTicketService.get(), policy, &deps.printEvents}, ids);
        });
    const QString orderId = co_await guard(this, adding);

    auto loading = _loadOrderShellSnapshot(orderId);
    const PosTafelBonWeergave bill = co_await guard(this, loading);
    PosShellStateUpdate next{.activeOrderId = orderId,
                             .lines = bill.lines,
                             .receiptLines = consolidatePosReceiptLines(bill.lines),
                             .totalCents = bill.grossPayableCents};
    if (bill.lines.isEmpty())
        next.clearSelectedLine = true;
    else
        next.selectedLineId = bill.lines.first().id;
    update(next);
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
    co_await guard(this, invalidating);
    // Nobody waits for the push; it never throws.
    [[maybe_unused]] auto pushing = _pushOrderSnapshot(orderId);

    // By now the bill exists and is on the screen. The lookup serves only the message, so a
    // failure is caught and leaves the names empty instead of making the whole action look failed.
    auto naming = asOutcome(_deps.database.run([tableId, orderId](AppDatabase& d) {
        AddedBillNames names;
        if (const auto table = TableRepository(d).findById(tableId))
            names.tableName = table->name;
        // An order without a bill number counts as bill 1. For table "12" and number 2 the message
        // reads "Nieuwe rekening 12-2 geopend."
        if (const auto order = OrderFoundationRepository(d).findById(orderId))
            names.billNumber = QString::number(order->tableBillNumber.value_or(1));
        return names;
    }));
    const TaskOutcome<AddedBillNames> names = co_await guard(this, naming);
    const AddedBillNames shown = names ? names.value() : AddedBillNames{};
    _setFeedback(QStringLiteral("Nieuwe rekening ") + shown.tableName + QLatin1Char('-') + shown.billNumber +
                     QStringLiteral(" geopend."),
                 false);
}

// Switches to another bill of the active table. It does nothing, and says nothing, if no table is
// active or the requested bill is already shown. The bill being left is dealt with first: an empty
// one is ended, one with lines has its new lines sent to the kitchen.
QCoro::Task<void> PosShellController::openRekening(qint64 rekening) {
    const std::optional<QString> activeTable = _state.activeTableId();
    if (!activeTable || activeTable->isEmpty() || _state.activeOrderType() != QStringLiteral("table") ||
        _state.activeTableOrderIndex() == rekening)
        co_return;
    const QString tableId = *activeTable;
    // The empty bill has to be ended here, because activateTable does not do it:
    // _emptyActiveTableLeftFor ignores an order on the very table that is being opened.
    if (_state.receiptLines().isEmpty()) {
        const std::optional<QString> emptyOrder = _state.activeOrderId();
        auto keeping = suspendActiveTableOrder();
        co_await guard(this, keeping);
        // A keep that did not end the empty bill (refused, or another keep running) leaves it on the
        // screen with its message.
        if (emptyOrder && _state.activeOrderId() == emptyOrder)
            co_return;
    } else {
        // A bill with lines is not suspended. It remains on the table, and the activation below
        // simply puts the other bill in its place on the screen.
        const std::optional<QString> pager = _state.pendingBuzzerNumber();
        auto listing = _ordersVanActieveRekening();
        const QStringList orderIds = co_await guard(this, listing);
        for (const QString& orderId : orderIds) {
            auto sending = stuurNieuweKeukenregels(orderId, pager);
            co_await guard(this, sending);
        }
    }
    auto activating = activateTable(tableId, rekening);
    co_await activating;
}

// Checks whether the sale on the screen can be booked and then hands over to the steps. Each
// refusal gives a message and changes nothing else. The order id is fixed here, before the busy
// operation starts.
QCoro::Task<void> PosShellController::bookCurrentOrderToTable(QString tableIdArgument, bool nieuw,
                                                              std::optional<QString> pagerNumberArgument,
                                                              std::optional<qint64> bij) {
    using namespace pos_shell_controller_tables_detail;
    const QString tableId = tableIdArgument;
    const std::optional<QString> pagerNumber = pagerNumberArgument;
    const std::optional<QString> activeOrder = _state.activeOrderId();
    if (!activeOrder) {
        _setFeedback(QString::fromUtf8(kGeenActieveOrder), true);
        co_return;
    }
    if (_state.lines().isEmpty()) {
        _setFeedback(QString::fromUtf8(kGeenArtikelen), true);
        co_return;
    }
    // Booking a table order onto a table would leave it listed on its own table as well.
    if (_state.activeOrderType() == QStringLiteral("table")) {
        _setFeedback(QString::fromUtf8(kAlOpTafel), true);
        co_return;
    }
    const QString orderId = *activeOrder;
    auto running = _withBusy([this, orderId, tableId, nieuw, pagerNumber, bij] {
        return _bookCurrentOrderToTableSteps(orderId, tableId, nieuw, pagerNumber, bij);
    });
    co_await running;
}

QCoro::Task<void>
PosShellController::_bookCurrentOrderToTableSteps(QString orderIdArgument, QString tableIdArgument,
                                                  bool nieuw, std::optional<QString> pagerNumberArgument,
                                                  std::optional<qint64> bij) {
    using namespace pos_shell_controller_tables_detail;
    const QString orderId = orderIdArgument;
    const QString tableId = tableIdArgument;
    const std::optional<QString> pagerNumber = pagerNumberArgument;
    // The sale's own lines, which the booking's tickets carry.
    QStringList bookedLineIds;
    // Collected before the first await and before _showTableBill, which replaces the lines on the
    // screen with those of the whole bill. Afterwards the sale's own lines could no longer be told
    // apart.
    for (const PosOrderLineView& line : _state.lines())
        bookedLineIds.append(line.id);
    auto resolving = _resolveOrderTicketPrintPolicy();
    const OrderTicketPrintPolicy policy = co_await guard(this, resolving);
    AssignToTableCommand command{_metadata(),
                                 orderId,
                                 tableId,
                                 nieuw,
                                 bij,
                                 NetworkOperatorMessages::deviceLabelForId(_deps.deviceId, _deps.deviceLabel),
                                 _readers.actorDisplayName ? _readers.actorDisplayName() : QString(),
                                 pagerNumber};
    const std::shared_ptr<PosShellNumberSources> sources = _numberSources();
    PosShellDependencies& deps = _deps;
    IdSource& ids = _ids;
    auto assigning = pos_shell_commands::runCommand(
        _deps, std::move(command), [&deps, &ids, sources, policy](AppDatabase& d) {
            return AssignToTableCommandExecutor(d, *deps.voorraadBoeking, *deps.orderTicketService, policy,
                                                deps.printEvents,
                                                TableOrderNumberSources{sources.get(), sources.get()}, ids);
        });
    co_await guard(this, assigning);
    // The command does not report whether the sale kept its own order or joined another, so the
    // result is read back from the database.
    auto reading = _deps.database.run(
        [orderId, tableId, bij](AppDatabase& d) { return bookedTableBill(d, orderId, tableId, bij); });
    const BookedTableBill booked = co_await guard(this, reading);
    // Must come before the bill is shown: _showTableBill sets only the order, its lines and the
    // total, so the screen would otherwise still treat the bill as a direct sale.
    update({.activeOrderType = QStringLiteral("table"), .activeTableId = tableId});
    // The whole bill the sale joined is on the screen at once, as when it is opened.
    auto showing = _showTableBill(booked.orderIds.isEmpty() ? QStringList{orderId} : booked.orderIds);
    co_await guard(this, showing);
    // Suppose sale S was booked onto a bill with order B. Then merged is true, the list starts
    // with B and the work continues on B. If S stayed open as an order of its own, S is kept, even
    // when the bill's list starts with another order.
    const QString placedOrderId =
        booked.merged && !booked.orderIds.isEmpty() ? booked.orderIds.first() : orderId;
    if (placedOrderId != orderId) {
        // The bill's order is the one this register now works on.
        auto claiming = asOutcome(_claimActiveEditLock(placedOrderId, _deps.tenantId, _deps.locationId));
        // A failed claim is only logged. The booking has already been made, and throwing here
        // would skip the push, the kitchen stamps and the message.
        const TaskOutcome<void> claimed = co_await guard(this, claiming);
        if (!claimed)
            vlog(QStringLiteral("[PosShellController] rekening niet geclaimd: ") + claimed.errorMessage());
    }
    // Nobody waits for the push; it never throws.
    [[maybe_unused]] auto pushing = _pushOrderSnapshot(placedOrderId);
    // Stamping follows the tickets: if the policy prints none when booking, the lines are left
    // unstamped, as nothing was sent for them here.
    if (policy.printOrderTicketsOnTableBooking) {
        // A merged bill also holds lines from before this booking. Stamping all of them would mark
        // as sent what the booking's tickets did not carry, so the sale's line ids are passed
        // along. An order of its own consists of the sale and is stamped as a whole.
        if (booked.merged) {
            // Only the sale's own lines went with the booking's tickets.
            auto listing = _deps.database.run([placedOrderId](AppDatabase& d) {
                return OrderLineRepository(d).listAllByOrder(placedOrderId);
            });
            const std::vector<OrderLineEntry> lines = co_await guard(this, listing);
            auto stamping = _stempelKeukenregels(lines, bookedLineIds);
            co_await guard(this, stamping);
        } else {
            auto stamping = _stempelHeleBonAlsVerstuurd(orderId);
            co_await guard(this, stamping);
        }
    }
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::tables, InvalidationTopic::parkedOrders});
    co_await guard(this, invalidating);
    _setFeedback(QString::fromUtf8(kBonGeboekt), false);
}

} // namespace venquil
