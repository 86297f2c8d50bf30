/*
 * Settles a table: it merges the selected open orders into one, has FinalizeSaleCommandExecutor
 * turn that order into a sale, and takes the orders off the table. First everything is read and
 * checked without writing, and the expected total and tax are summed per order. Then one
 * transaction copies the lines, moves open payment attempts, finalizes, cancels the empty orders,
 * updates the table state and writes the audit entry. The expected amounts are compared twice,
 * after the merge and after the sale. A refusal inside the transaction travels as an exception and
 * comes out of execute as a failed result.
 */
#include "core/use_cases/sales/tables/close_table_command.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/finalize/finalize_sale_command.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "core/use_cases/sales/tables/table_command_support.h"
#include "core/use_cases/stock/voorraad_boeking.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace venquil {

namespace {

using Result = CommandResult<QString>;

const QString& kActiveEdit() {
    static const QString value = QString::fromLatin1(OrderLockRepository::kActiveEdit);
    return value;
}
const QString& kInvalidOrderState() {
    static const QString value = QStringLiteral("table.close_invalid_order_state");
    return value;
}
const QString& kInconsistentState() {
    static const QString value = QStringLiteral("table.close_inconsistent_state");
    return value;
}
const QString& kTransferred() {
    static const QString value = QStringLiteral("transferred");
    return value;
}

// Carries a failure out of the savepoint, which rolls back everything the close wrote before it.
struct CloseRefusal {
    CommandError error;
};

// Never returns, so the code after a call may rely on the tested condition, such as the sale being
// present.
[[noreturn]] void abortClose(const QString& code, const QString& message) {
    throw CloseRefusal{CommandError{code, message}};
}

// Used before the transaction and again for the second look at the table state inside it, so both
// moments report the same code.
Result noActiveState() {
    return tableCommandFailure(QStringLiteral("table.close_no_active_state"),
                               QStringLiteral("Deze tafel staat niet meer open — mogelijk net op een ander "
                                              "apparaat afgerekend of vrijgegeven."));
}

Result noActiveOrders() {
    return tableCommandFailure(
        QStringLiteral("table.close_no_active_orders"),
        QStringLiteral("Deze tafel heeft geen bon meer om af te rekenen — mogelijk net "
                       "op een ander apparaat afgerekend of vrijgegeven."));
}

const QString& emptyOrderMessage() {
    static const QString message = QStringLiteral(
        "Deze tafel heeft geen artikelen op de bon(nen) en kan niet worden afgerekend. Gebruik "
        "\"Bewaren\" om de tafel vrij te geven.");
    return message;
}

Result unexpected(const QString& code, const QString& detail) {
    return tableCommandFailure(code, closeTableUnexpectedStateMessage(detail));
}

// The finalize command tells absent from present, while the close command passes plain strings in
// which empty means absent.
std::optional<QString> closeTableOptionalText(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString totalsText(qint64 total, qint64 tax) {
    return QString::number(total) + QLatin1Char('/') + QString::number(tax);
}

// A non-empty order of the selection with its live lines.
struct MergeSource {
    OrderFoundationEntry order;
    std::vector<OrderLineEntry> lines;
};

// Everything not reset here is taken over from the source line, the booked stock quantity
// included, which is why the caller sets the source's booking to zero. The copy starts as a new
// row at version 1, and the caller must already have mapped the parent to its new id.
OrderLineEntry mergedCopy(const OrderLineEntry& line, const QString& id, const QString& targetOrderId,
                          std::optional<QString> parentId, const QDateTime& at) {
    OrderLineEntry copy = line;
    copy.id = id;
    copy.orderId = targetOrderId;
    copy.parentOrderLineId = std::move(parentId);
    copy.isWeightLine = false;
    copy.kitchenAnnouncedAt.reset();
    copy.version = 1;
    copy.createdAt = at;
    copy.updatedAt = at;
    copy.deletedAt.reset();
    return copy;
}

} // namespace

QString closeTableUnexpectedStateMessage(const QString& detail) {
    return QStringLiteral("Deze tafel kan niet worden afgerekend door een onverwachte status (") + detail +
           QStringLiteral("). Neem contact op met support.");
}

QString closeTableLabel(const QString& tableName, std::optional<qint64> billNumber, qsizetype selectedCount,
                        qsizetype activeCount) {
    // The plain name is used when no bill was chosen, or when bill 1 covers everything open on the
    // table. For table "T5", bill 1 with two of two orders gives "T5", bill 1 with one of two
    // gives "T5-1", and bill 2 gives "T5-2" in either case.
    if (!billNumber || (*billNumber <= 1 && selectedCount >= activeCount))
        return tableName;
    return tableName + QLatin1Char('-') + QString::number(*billNumber);
}

// The repositories work on the same database object whose connection opens the transaction in
// execute. The lock gate is a pointer and is dereferenced only after claimsAtMainRegister has
// accepted it.
CloseTableCommandExecutor::CloseTableCommandExecutor(
    AppDatabase& database, FiscalJournalService& fiscalJournal, VoorraadBoeking& voorraadBoeking,
    PrintRequestPublisher& printPublisher, SatelliteWithHubSource& isSatelliteWithHub,
    HubReceiptSequenceSource& hubReceiptSequence, HubResourceLockGate* lockGate,
    CloseTableSettlementSettings settlement, QString documentsFolder, IdSource& ids)
    : _database(database), _fiscalJournal(fiscalJournal), _voorraadBoeking(voorraadBoeking),
      _printPublisher(printPublisher), _isSatelliteWithHub(isSatelliteWithHub),
      _hubReceiptSequence(hubReceiptSequence), _lockGate(lockGate), _settlement(settlement),
      _documentsFolder(std::move(documentsFolder)), _ids(ids), _tables(database), _orders(database),
      _lines(database), _states(database), _locks(database, ids, SystemClock::instance()),
      _attempts(database), _sales(database), _audit(database) {}

CommandResult<QString> CloseTableCommandExecutor::execute(const CloseTableCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    // One moment from the command serves the lock checks and the writes made here, so the records
    // of one close carry the same time.
    const QDateTime& now = metadata.createdAt;
    const std::optional<QString> lockUser = tableLockUser(command.lockUserId);

    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return tableCommandFailure(*issue);
    const std::optional<TableFoundationEntry> table = _tables.findById(command.tableId);
    if (!table)
        return tableCommandFailure(QStringLiteral("validation.related_record_not_found"),
                                   QStringLiteral("Tafel niet gevonden."));
    const std::optional<OpenTableStateEntry> state = _states.findByTableId(command.tableId);
    if (!state || state->status != table_status::kOccupied())
        return noActiveState();
    if (state->activeOrderIds.isEmpty())
        return noActiveOrders();

    QStringList selection;
    // Without a bill number the whole table is settled; with one, only the active orders carrying
    // that number. In the second case an id whose order is not found is passed over, whereas in
    // the first it stays in the selection and fails the check below.
    if (!command.billNumber) {
        selection = state->activeOrderIds;
    } else {
        for (const QString& id : state->activeOrderIds) {
            const std::optional<OrderFoundationEntry> order = _orders.findById(id);
            if (order && tableBillNumberOf(*order) == *command.billNumber)
                selection.append(id);
        }
    }
    if (selection.isEmpty())
        return noActiveOrders();

    // Every order is checked and listed whole before the first write.
    std::vector<MergeSource> nonEmpty;
    std::vector<OrderFoundationEntry> empty;
    qint64 expectedTotal = 0;
    qint64 expectedTax = 0;
    // These checks return directly, as nothing has been written yet. One failing order stops the
    // whole close, also when the others are fine.
    for (const QString& id : selection) {
        const std::optional<OrderFoundationEntry> order = _orders.findById(id);
        if (!order)
            return unexpected(kInvalidOrderState(), QStringLiteral("order not found"));
        if (order->deletedAt)
            return unexpected(kInvalidOrderState(), QStringLiteral("order is deleted"));
        if (order->orderType != table_status::kTableOrderType())
            return unexpected(kInvalidOrderState(), QStringLiteral("orderType is not table"));
        if (order->status != table_status::kOpen())
            return unexpected(kInvalidOrderState(),
                              QStringLiteral("status must be open, got ") + order->status);
        // Being listed in the table state is not enough: the order itself must point to the same
        // table, tenant and location.
        if (order->tenantId != table->tenantId || order->locationId != table->locationId ||
            order->tableId != table->id)
            return unexpected(kInconsistentState(), QStringLiteral("order ") + id +
                                                        QStringLiteral(" does not match table "
                                                                       "tenant/location/table linkage"));
        if (_locks.isLockedByOther(id, command.lockDeviceId, kActiveEdit(), lockUser, now))
            return tableCommandFailure(QStringLiteral("order.locked_by_other"),
                                       QStringLiteral("Order is locked by another session."));
        std::vector<OrderLineEntry> lines = _lines.listAllByOrder(id);
        // An order without lines adds nothing to the sale. It is set aside here and cancelled once
        // the sale has succeeded.
        if (lines.empty()) {
            empty.push_back(*order);
            continue;
        }
        // Calculated per order before the merge, as the reference for later: orders of 1210 with
        // tax 210 and 605 with tax 105 must give 1815 and 315 afterwards.
        const OrderTotalsComputation totals = OrderTotalsCalculator::instance().calculate(lines);
        expectedTotal += totals.totalCents;
        expectedTax += totals.taxCents;
        nonEmpty.push_back({*order, std::move(lines)});
    }
    if (nonEmpty.empty())
        return tableCommandFailure(QStringLiteral("table.close_empty_order"), emptyOrderMessage());

    // The first order with lines, in the sequence of the table state, receives the others. The
    // reference stays valid because nonEmpty does not change from here on.
    const OrderFoundationEntry& target = nonEmpty.front().order;
    try {
        return _database.connection().transaction([&]() -> Result {
            // Starts at 1 because the target at 0 keeps its own lines. With a single order the
            // loop does nothing, but the checks after it still run.
            for (std::size_t i = 1; i < nonEmpty.size(); ++i) {
                const MergeSource& merged = nonEmpty[i];
                QHash<QString, QString> newIds;
                // All new ids are drawn before the first copy, so a child listed ahead of its
                // parent still finds the parent's new id.
                for (const OrderLineEntry& line : merged.lines)
                    newIds.insert(line.id, _ids.newId());
                for (const OrderLineEntry& line : merged.lines) {
                    // A parent that is not among the lines of this order is dropped, and the copy
                    // becomes a top-level line.
                    std::optional<QString> parent;
                    if (line.parentOrderLineId && newIds.contains(*line.parentOrderLineId))
                        parent = newIds.value(*line.parentOrderLineId);
                    // The source line stays in its own order; leaving its booked quantity there as
                    // well would count the same stock twice.
                    _lines.create(mergedCopy(line, newIds.value(line.id), target.id, parent, now));
                    // The booking moves with the line.
                    if (line.stockBookedQty != 0)
                        _lines.setStockBookedQty(line.id, 0);
                }
                _voorraadBoeking.stemAf(QStringList{merged.order.id}, true);

                // With this status the order no longer passes the open check above, so it cannot
                // be settled a second time.
                OrderFoundationEntry transferred = merged.order;
                transferred.status = kTransferred();
                transferred.version += 1;
                transferred.updatedAt = now;
                _orders.update(transferred);
                _locks.release(merged.order.id, command.lockDeviceId, lockUser, now);

                const qint64 lineCount = static_cast<qint64>(merged.lines.size());
                writeTableAudit(
                    _audit, _ids, metadata, QStringLiteral("order.merged"), QStringLiteral("order"),
                    merged.order.id,
                    Json{{"tableId", table->id}, {"samengevoegdIn", target.id}, {"aantalRegels", lineCount}});
                _fiscalJournal.appendEventEntry(metadata.actorUserId, now, metadata.sourceDeviceId,
                                                QStringLiteral("order_merged"), merged.order.locationId,
                                                Json{{"tableId", table->id},
                                                     {"tafelnaam", table->name},
                                                     {"samengevoegdIn", target.id},
                                                     {"aantalRegels", lineCount}},
                                                merged.order.id, merged.order.tenantId);
            }

            // Another command may have changed the table meanwhile.
            const std::optional<OpenTableStateEntry> reread = _states.findByTableId(command.tableId);
            if (!reread || reread->status != table_status::kOccupied())
                throw CloseRefusal{noActiveState().error()};
            // The merge has not touched the table state, so the number of active orders must still
            // be that of the first read.
            if (reread->activeOrderIds.size() != state->activeOrderIds.size())
                abortClose(kInconsistentState(), closeTableUnexpectedStateMessage(QStringLiteral(
                                                     "active order count changed during close")));
            for (const QString& id : selection) {
                if (!reread->activeOrderIds.contains(id))
                    abortClose(kInconsistentState(), closeTableUnexpectedStateMessage(QStringLiteral(
                                                         "active order set changed during close operation")));
            }
            // Read back from the store instead of joined from memory, so that lines added or
            // changed since the first reading show up in the totals.
            const std::vector<OrderLineEntry> mergedLines = _lines.listAllByOrder(target.id);
            if (mergedLines.empty())
                abortClose(QStringLiteral("table.close_empty_order"), emptyOrderMessage());
            const OrderTotalsComputation merged = OrderTotalsCalculator::instance().calculate(mergedLines);
            // The tax is compared as well, since two sets of lines can agree on the total and
            // differ in tax. Equality is exact: one cent of difference undoes the merge.
            if (merged.totalCents != expectedTotal || merged.taxCents != expectedTax)
                abortClose(kInconsistentState(),
                           closeTableUnexpectedStateMessage(
                               QStringLiteral("merged totals mismatch expected totals: merged=") +
                               totalsText(merged.totalCents, merged.taxCents) + QStringLiteral(" expected=") +
                               totalsText(expectedTotal, expectedTax)));

            // Open payments of the other orders are settled with the sale.
            for (const QString& id : selection) {
                if (id == target.id)
                    continue;
                for (PaymentAttemptEntry attempt : _attempts.listByOrderId(id)) {
                    // An attempt already tied to a sale stays with its own order. The others must
                    // move before the finalizer runs, because it is given the target's id alone.
                    if (attempt.saleId)
                        continue;
                    attempt.orderId = target.id;
                    attempt.updatedAt = now;
                    _attempts.update(attempt);
                }
            }

            // Runs on the same database inside the open transaction, so an abort after it undoes
            // the sale too.
            FinalizeSaleCommandExecutor finalizer(
                _database, _fiscalJournal, _voorraadBoeking, _printPublisher,
                {_isSatelliteWithHub, _hubReceiptSequence, nullptr, nullptr}, {}, _documentsFolder, _ids);
            FinalizeSaleCommand finalize;
            finalize.metadata = metadata;
            finalize.saleId = command.saleId;
            finalize.orderId = target.id;
            // Both counts include empty orders, so an empty second bill left on the table still
            // gives bill 1 its number.
            finalize.tableName = closeTableLabel(table->name, command.billNumber, selection.size(),
                                                 state->activeOrderIds.size());
            finalize.cashierUserId = closeTableOptionalText(command.cashierUserId);
            finalize.cashierDisplayName = closeTableOptionalText(command.cashierDisplayName);
            finalize.deviceLabel = closeTableOptionalText(command.deviceLabel);
            finalize.settlementIntent = closeTableOptionalText(command.settlementIntent);
            // The same device and user as in the lock checks above, so the finalizer judges the
            // order's lock for the same holder.
            finalize.lockDeviceId = command.lockDeviceId;
            finalize.lockUserId = lockUser;
            finalize.allowTableOrder = true;
            finalize.cashOverpaymentResolution = closeTableOptionalText(command.cashOverpaymentResolution);
            finalize.electronicOverpaymentResolution =
                closeTableOptionalText(command.electronicOverpaymentResolution);
            finalize.tipAllowed = _settlement.tipAllowed;
            finalize.cashbackAllowed = _settlement.cashbackAllowed;
            finalize.recordCashMovements = _settlement.recordCashMovements;
            const Result finalized = finalizer.execute(finalize);
            // A failed finalize comes back as a value and is turned into a refusal here, so that
            // the merge is undone as well. An empty code or message is replaced by a general one.
            if (finalized.isFailure()) {
                const CommandError& error = finalized.error();
                abortClose(error.code.isEmpty() ? QStringLiteral("runtime.command_failed") : error.code,
                           error.message.isEmpty() ? QStringLiteral("Failed to finalize table order.")
                                                   : error.message);
            }

            // Looked up under the id the command supplied; its amounts must equal those summed
            // before the merge.
            const std::optional<SaleEntry> sale = _sales.findById(command.saleId);
            if (!sale)
                abortClose(kInconsistentState(), closeTableUnexpectedStateMessage(QStringLiteral(
                                                     "sale not found after successful finalize result")));
            if (sale->totalCents != expectedTotal || sale->taxCents != expectedTax)
                abortClose(kInconsistentState(),
                           closeTableUnexpectedStateMessage(
                               QStringLiteral("sale totals mismatch expected totals: sale=") +
                               totalsText(sale->totalCents, sale->taxCents) + QStringLiteral(" expected=") +
                               totalsText(expectedTotal, expectedTax)));

            // Comes after the sale has passed its checks. These orders are cancelled and not
            // transferred, as they have no lines to hand over.
            QStringList emptyIds;
            for (const OrderFoundationEntry& order : empty) {
                _orders.update(withCancelledStatus(order, now));
                _locks.release(order.id, command.lockDeviceId, lockUser, now);
                _fiscalJournal.appendEventEntry(metadata.actorUserId, now, metadata.sourceDeviceId,
                                                QStringLiteral("order_cancelled"), order.locationId,
                                                Json{{"orderId", order.id},
                                                     {"orderType", order.orderType},
                                                     {"tableId", table->id},
                                                     {"vanStatus", table_status::kOpen()},
                                                     {"naarStatus", table_status::kCancelled()}},
                                                order.id, order.tenantId);
                emptyIds.append(order.id);
            }
            if (!emptyIds.isEmpty())
                _voorraadBoeking.stemAf(emptyIds, true);

            // The selection holds the merged and the empty orders alike, so both leave the table.
            // With three active orders and two selected, one id remains and the table stays
            // occupied.
            const QStringList remaining = takeOrdersOffTableState(_states, *state, selection, now);
            // The register leaves the table with the payment: the bills it still held of it are free for
            // another operator or register at once, not only when their claim lapses.
            for (const QString& orderId : remaining)
                _locks.release(orderId, command.lockDeviceId, lockUser, now);
            if (claimsAtMainRegister(_lockGate, command.coordination))
                releaseTableClaimQuietly(*_lockGate, command.tableId);

            // The orderCount covers the whole selection: two orders with lines and one empty give
            // 3. The keys added conditionally below are absent when there were no empty orders, no
            // chosen bill or nothing left on the table.
            Json snapshot =
                Json{{"saleId", command.saleId}, {"orderCount", static_cast<qint64>(selection.size())}};
            if (!emptyIds.isEmpty()) {
                Json ids = Json::array();
                for (const QString& id : emptyIds)
                    ids.push_back(id);
                snapshot["emptyOrderIds"] = std::move(ids);
            }
            if (command.billNumber)
                snapshot["tableBillNumber"] = *command.billNumber;
            snapshot["status"] = remaining.isEmpty() ? "free" : "occupied";
            if (!remaining.isEmpty())
                snapshot["remainingOrderCount"] = static_cast<qint64>(remaining.size());
            writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.closed"), QStringLiteral("table"),
                            table->id, std::move(snapshot));
            return Result::success(command.saleId);
        });
    } catch (const CloseRefusal& refusal) {
        // Only refusals become a failed result; any other exception leaves execute as it is.
        return Result::failure(refusal.error);
    }
}

} // namespace venquil
