/*
 * Carries out three commands on a table's bills: suspending gives up the edit lock while the order
 * stays open on its table, cancelling ends an empty bill, and releasing clears a table whose open
 * orders have no lines. Each `execute` returns its refusals before it changes an order, lock or
 * table state, and finishes with audit and journal records. Cancel and release share a payment
 * step: `beoordeelLegeBonBetalingen` sorts payments without a sale into lapsing and blocking, and
 * `laatVervallen` voids the lapsing ones. Blocking payments stop a cancel but not a release. Both
 * keep their outcome in members, which are reset at the start and filled just before success.
 */
#include "core/use_cases/sales/tables/suspend_table_commands.h"

#include "core/database/app_database.h"
#include "core/runtime/clock.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/tables/hub_resource_lock_gate.h"
#include "core/use_cases/stock/voorraad_boeking.h"

namespace venquil {

namespace {

using Result = CommandResult<QString>;

// A function-local static is built on first use, so these texts do not depend on the
// initialization order of globals in other source files.
const QString& kSuspendActiveEdit() {
    static const QString value = QString::fromLatin1(OrderLockRepository::kActiveEdit);
    return value;
}
const QString& kSuspendNotFound() {
    static const QString value = QStringLiteral("validation.related_record_not_found");
    return value;
}
const QString& kNotOnThisTable() {
    static const QString value = QStringLiteral("Deze bon hoort niet bij deze tafel.");
    return value;
}
const QString& kNotOnActiveList() {
    static const QString value =
        QStringLiteral("Deze bon staat niet (meer) op de actieve lijst van deze tafel.");
    return value;
}
const QString& kLockedByOther() {
    static const QString value = QStringLiteral("Table order is locked by another session.");
    return value;
}

// A completed payment by one of these methods may be voided along with its empty bill; one by
// another method blocks the cancel.
bool isLapsingMethod(const QString& method) {
    return method == QLatin1String("cash") || method == QLatin1String("account");
}

// Gives 0 for an empty list, so a group without payments needs no special case.
qint64 sumCents(const std::vector<PaymentAttemptEntry>& attempts) {
    qint64 sum = 0;
    for (const PaymentAttemptEntry& attempt : attempts)
        sum += attempt.amountCents;
    return sum;
}

Json suspendTableNullableText(const std::optional<QString>& text) {
    return text ? Json(*text) : Json(nullptr);
}

Json suspendTextArray(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return list;
}

// Also false for an absent order. Status is not part of the test, so callers compare it with open
// themselves.
bool isLiveTableOrderOf(const std::optional<OrderFoundationEntry>& order, const QString& tableId) {
    return order && !order->deletedAt && order->orderType == table_status::kTableOrderType() &&
           order->tableId == tableId;
}

// Takes the order as it was read before the cancel, because `vanStatus` must show the old status.
// An entry made from the updated row would show the same status on both sides.
void appendOrderCancelledEntry(FiscalJournalService& journal, const CommandMetadata& metadata,
                               const OrderFoundationEntry& before, const QString& tableId) {
    journal.appendEventEntry(metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId,
                             QStringLiteral("order_cancelled"), before.locationId,
                             Json{{"orderId", before.id},
                                  {"orderType", before.orderType},
                                  {"tableId", tableId},
                                  {"vanStatus", before.status},
                                  {"naarStatus", table_status::kCancelled()}},
                             before.id, before.tenantId);
}

// Adds no keys when there were no payments. A key present in both objects takes the summary's
// value.
void appendSummary(Json& snapshot, const LegeBonBetalingen& betalingen) {
    // Held in a named variable because items() refers into the object it iterates, which must
    // outlive the loop.
    const Json summary = betalingen.auditSamenvatting();
    for (const auto& [key, value] : summary.items())
        snapshot[key] = value;
}

} // namespace

// ---- payments on empty bills ----

qint64 LegeBonBetalingen::vervallenCents() const {
    return sumCents(vervallen);
}

qint64 LegeBonBetalingen::blokkerendCents() const {
    return sumCents(blokkerend);
}

// A group appears only when it has payments, so readers must expect either key to be absent.
// Blocking payments also record provider and status, as they can differ there; what lapses had
// status completed.
Json LegeBonBetalingen::auditSamenvatting() const {
    Json summary = Json::object();
    if (!vervallen.empty()) {
        Json list = Json::array();
        for (const PaymentAttemptEntry& a : vervallen)
            list.push_back(Json{{"id", a.id},
                                {"orderId", suspendTableNullableText(a.orderId)},
                                {"method", a.method},
                                {"amountCents", a.amountCents}});
        summary["vervallenBetalingen"] = std::move(list);
    }
    if (!blokkerend.empty()) {
        Json list = Json::array();
        for (const PaymentAttemptEntry& a : blokkerend)
            list.push_back(Json{{"id", a.id},
                                {"orderId", suspendTableNullableText(a.orderId)},
                                {"method", a.method},
                                {"provider", a.provider},
                                {"status", a.status},
                                {"amountCents", a.amountCents}});
        summary["openstaandeBetalingen"] = std::move(list);
    }
    return summary;
}

// Sorts without writing, so a caller can still refuse afterwards. A payment that belongs to a
// sale, failed or was cancelled is ignored. Of the rest, completed cash or account payments lapse
// and anything else blocks: a completed cash payment of 1000 cents goes to `vervallen`, the same
// payment still pending goes to `blokkerend`.
LegeBonBetalingen beoordeelLegeBonBetalingen(PaymentAttemptRepository& attempts,
                                             const QStringList& orderIds) {
    LegeBonBetalingen result;
    for (const QString& orderId : orderIds) {
        for (const PaymentAttemptEntry& attempt : attempts.listByOrderId(orderId)) {
            if (attempt.saleId)
                continue;
            if (attempt.status == QLatin1String("failed") || attempt.status == QLatin1String("cancelled"))
                continue;
            if (attempt.status == QLatin1String("completed") && isLapsingMethod(attempt.method))
                result.vervallen.push_back(attempt);
            else
                result.blokkerend.push_back(attempt);
        }
    }
    return result;
}

// Changes the lapsing group and leaves the blocking one untouched. The new status is one that
// `beoordeelLegeBonBetalingen` skips, so a later run over the same orders does not count these
// payments again. The list passed in keeps the old status, since copies are updated.
void laatVervallen(PaymentAttemptRepository& attempts, const LegeBonBetalingen& betalingen,
                   const QDateTime& at) {
    for (const PaymentAttemptEntry& attempt : betalingen.vervallen) {
        PaymentAttemptEntry lapsed = attempt;
        lapsed.status = QStringLiteral("cancelled");
        lapsed.failureReason = QStringLiteral("vervallen_lege_bon");
        lapsed.updatedAt = at;
        attempts.update(lapsed);
    }
}

// Writes cents with a decimal comma and two digits: 1205 gives "€ 12,05" and -5 gives "- € 0,05".
// The zero padding matters, as 5 cents would otherwise read as "0,5". No thousands separator is
// added.
QString euroTekst(qint64 cents) {
    // Through unsigned arithmetic, so that even the most negative amount has a magnitude.
    const quint64 magnitude = cents < 0 ? 0 - static_cast<quint64>(cents) : static_cast<quint64>(cents);
    const QString amount = QString::number(magnitude / 100) + QLatin1Char(',') +
                           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (cents < 0 ? QStringLiteral("- € ") : QStringLiteral("€ ")) + amount;
}

// ---- suspend ----

SuspendTableOrderCommandExecutor::SuspendTableOrderCommandExecutor(AppDatabase& database,
                                                                   FiscalJournalService& fiscalJournal,
                                                                   HubResourceLockGate* lockGate,
                                                                   VoorraadBoeking& voorraadBoeking,
                                                                   IdSource& ids)
    : _fiscalJournal(fiscalJournal), _lockGate(lockGate), _voorraadBoeking(voorraadBoeking), _ids(ids),
      _orders(database), _states(database), _locks(database, ids, SystemClock::instance()), _audit(database) {
}

// Leaves the order row, its lines and the table state alone; what changes is who holds the bill.
// The checks go from the order to the table state and then the lock, so the caller is told the
// first reason that applies. Success carries the order id.
CommandResult<QString> SuspendTableOrderCommandExecutor::execute(const SuspendTableOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return tableCommandFailure(*issue);

    const QString invalidState = QStringLiteral("table.suspend_invalid_order_state");
    const std::optional<OrderFoundationEntry> order = _orders.findById(command.orderId);
    if (!order || order->deletedAt)
        return tableCommandFailure(kSuspendNotFound(), QStringLiteral("Table order not found."));
    // The order is known to exist here, so a false result means another order type or another
    // table.
    if (!isLiveTableOrderOf(order, command.tableId))
        return tableCommandFailure(invalidState, kNotOnThisTable());
    if (order->status != table_status::kOpen())
        return tableCommandFailure(invalidState, QStringLiteral("Table order is not open (status=") +
                                                     order->status + QStringLiteral("); cannot suspend."));
    const std::optional<OpenTableStateEntry> state = _states.findByTableId(command.tableId);
    if (!state || state->status != table_status::kOccupied())
        return tableCommandFailure(QStringLiteral("table.suspend_no_active_state"),
                                   QStringLiteral("Deze tafel staat niet open, er is niets om te bewaren."));
    // The table id on the order is not enough: the table's own active list must hold the order
    // too, so one that has left the list is refused.
    if (!state->activeOrderIds.contains(order->id))
        return tableCommandFailure(invalidState, kNotOnActiveList());
    const std::optional<QString> lockUser = tableLockUser(command.lockUserId);
    // Tested before `release`, so that a lock held by another session ends the command with
    // nothing given up.
    if (_locks.isLockedByOther(order->id, command.lockDeviceId, kSuspendActiveEdit(), lockUser,
                               metadata.createdAt))
        return tableCommandFailure(QStringLiteral("order.locked_by_other"), kLockedByOther());

    _locks.release(order->id, command.lockDeviceId, lockUser, metadata.createdAt);
    // Order claims are given up only after the table claim's release has succeeded. If it reports
    // failure they are left alone, and the suspend still goes through.
    if (claimsAtMainRegister(_lockGate, command.coordination)) {
        if (releaseTableClaimQuietly(*_lockGate, command.tableId))
            releaseOrderClaimsQuietly(*_lockGate, QStringList{order->id});
    }
    // Covers the whole active list of the table and not just the suspended order.
    _voorraadBoeking.stemAf(state->activeOrderIds);
    writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.suspended"), QStringLiteral("table"),
                    command.tableId, Json{{"orderId", order->id}, {"tableId", command.tableId}});
    // Filed under the table id, with the order named in the payload; location and tenant come from
    // the order.
    _fiscalJournal.appendEventEntry(metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId,
                                    QStringLiteral("table_suspended"), order->locationId,
                                    Json{{"tableId", command.tableId}, {"orderId", order->id}},
                                    command.tableId, order->tenantId);
    return Result::success(order->id);
}

// ---- cancel an empty bill ----

CancelTableOrderCommandExecutor::CancelTableOrderCommandExecutor(AppDatabase& database,
                                                                 FiscalJournalService& fiscalJournal,
                                                                 HubResourceLockGate* lockGate,
                                                                 VoorraadBoeking& voorraadBoeking,
                                                                 IdSource& ids)
    : _fiscalJournal(fiscalJournal), _lockGate(lockGate), _voorraadBoeking(voorraadBoeking), _ids(ids),
      _orders(database), _lines(database), _states(database), _locks(database, ids, SystemClock::instance()),
      _audit(database), _attempts(database) {}

// Cancels the given order together with its empty companions on the same bill, or refuses and
// cancels none. Orders with lines and orders on other bills stay, and then the table stays
// occupied. Success carries the given order's id; the full list goes to `_cancelledOrderIds`.
CommandResult<QString> CancelTableOrderCommandExecutor::execute(const CancelTableOrderCommand& command) {
    // Cleared first because the executor may be used again: after a refusal the list must not show
    // the orders of an earlier command.
    _cancelledOrderIds.clear();
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return tableCommandFailure(*issue);

    const QString invalidState = QStringLiteral("table.cancel_invalid_order_state");
    const std::optional<OrderFoundationEntry> order = _orders.findById(command.orderId);
    if (!order || order->deletedAt)
        return tableCommandFailure(kSuspendNotFound(), QStringLiteral("Table order not found."));
    if (!isLiveTableOrderOf(order, command.tableId))
        return tableCommandFailure(invalidState, kNotOnThisTable());
    if (order->status != table_status::kOpen())
        return tableCommandFailure(invalidState, QStringLiteral("Table order is not open (status=") +
                                                     order->status + QStringLiteral("); cannot cancel."));
    // A single line is enough to refuse. The check is made for the requested order here; a
    // companion with lines is passed over below instead.
    if (!_lines.listAllByOrder(order->id).empty())
        return tableCommandFailure(
            QStringLiteral("table.cancel_not_empty"),
            QStringLiteral("Table order has lines; use suspend/close instead of cancel."));
    const std::optional<OpenTableStateEntry> state = _states.findByTableId(command.tableId);
    if (!state || state->status != table_status::kOccupied())
        return tableCommandFailure(
            QStringLiteral("table.cancel_no_active_state"),
            QStringLiteral("Deze tafel staat niet open, er is niets om te annuleren."));
    if (!state->activeOrderIds.contains(order->id))
        return tableCommandFailure(invalidState, kNotOnActiveList());
    const std::optional<QString> lockUser = tableLockUser(command.lockUserId);
    if (_locks.isLockedByOther(order->id, command.lockDeviceId, kSuspendActiveEdit(), lockUser,
                               metadata.createdAt))
        return tableCommandFailure(QStringLiteral("order.locked_by_other"), kLockedByOther());

    // The other empty, free orders of the same bill go along.
    std::vector<OrderFoundationEntry> companions;
    // An order that fails one of these tests is skipped without a refusal. Say bill 1 has A and B,
    // both empty, and C with lines, while bill 2 has an empty D: cancelling A takes B along and
    // leaves C and D on the table.
    for (const QString& id : state->activeOrderIds) {
        if (id == order->id)
            continue;
        const std::optional<OrderFoundationEntry> other = _orders.findById(id);
        if (!isLiveTableOrderOf(other, command.tableId) || other->status != table_status::kOpen() ||
            tableBillNumberOf(*other) != tableBillNumberOf(*order) || !_lines.listAllByOrder(id).empty() ||
            _locks.isLockedByOther(id, command.lockDeviceId, kSuspendActiveEdit(), lockUser,
                                   metadata.createdAt))
            continue;
        companions.push_back(*other);
    }
    // The requested order must stay first, because the audit snapshot below drops the first id to
    // list the companions.
    QStringList cancelledIds{order->id};
    for (const OrderFoundationEntry& companion : companions)
        cancelledIds.append(companion.id);

    // Payments of the companions count as well, so one blocking payment on a companion refuses the
    // whole cancel. This has to come before the first update below.
    const LegeBonBetalingen betalingen = beoordeelLegeBonBetalingen(_attempts, cancelledIds);
    if (!betalingen.blokkerend.empty())
        return tableCommandFailure(
            QStringLiteral("table.cancel_unsettled_payments"),
            QStringLiteral("Op deze tafel staat ") + euroTekst(betalingen.blokkerendCents()) +
                QStringLiteral(" aan betalingen zonder verkoop (pin of nog bezig). Reken af "
                               "of laat support de tafel vrijgeven."));

    // `order` and the companions keep the values read earlier, as the changed status goes into a
    // separate row. The journal entries at the end depend on that.
    _orders.update(withCancelledStatus(*order, metadata.createdAt));
    _locks.release(order->id, command.lockDeviceId, lockUser, metadata.createdAt);
    for (const OrderFoundationEntry& companion : companions) {
        _orders.update(withCancelledStatus(companion, metadata.createdAt));
        _locks.release(companion.id, command.lockDeviceId, lockUser, metadata.createdAt);
    }
    // The blocking group is empty at this point, so no payment without a sale stays open on the
    // cancelled orders.
    laatVervallen(_attempts, betalingen, metadata.createdAt);
    _voorraadBoeking.stemAf(cancelledIds, true);

    // Stays true when no state row is found, as there is then nothing left to occupy the table.
    // Otherwise the table is free when removing the cancelled ids leaves an empty list.
    bool tableFree = true;
    if (const std::optional<OpenTableStateEntry> current = _states.findByTableId(command.tableId))
        tableFree = takeOrdersOffTableState(_states, *current, cancelledIds, metadata.createdAt).isEmpty();
    if (claimsAtMainRegister(_lockGate, command.coordination)) {
        // With orders still on the table, its claim is kept and the cancelled orders' claims go at
        // once. With the table free, its claim must be released first, and the order claims follow
        // only if that worked.
        if (!tableFree || releaseTableClaimQuietly(*_lockGate, command.tableId))
            releaseOrderClaimsQuietly(*_lockGate, cancelledIds);
    }

    Json snapshot{{"orderId", order->id}, {"tableId", command.tableId}};
    // mid(1) skips the requested order, which has its own key.
    if (!companions.empty())
        snapshot["alsoCancelledOrderIds"] = suspendTextArray(cancelledIds.mid(1));
    appendSummary(snapshot, betalingen);
    writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.cancelled_empty"), QStringLiteral("table"),
                    command.tableId, std::move(snapshot));
    // Each cancelled order gets its own journal entry, the requested one first, whereas the audit
    // trail has one event for the whole action.
    appendOrderCancelledEntry(_fiscalJournal, metadata, *order, command.tableId);
    for (const OrderFoundationEntry& companion : companions)
        appendOrderCancelledEntry(_fiscalJournal, metadata, companion, command.tableId);

    // Set as the last step, so a filled list means the cancel ran to its end.
    _cancelledOrderIds = cancelledIds;
    return Result::success(order->id);
}

// ---- release an empty table ----

ReleaseEmptyTableCommandExecutor::ReleaseEmptyTableCommandExecutor(AppDatabase& database,
                                                                   FiscalJournalService& fiscalJournal,
                                                                   HubResourceLockGate* lockGate,
                                                                   IdSource& ids)
    : _fiscalJournal(fiscalJournal), _lockGate(lockGate), _ids(ids), _orders(database), _lines(database),
      _states(database), _locks(database, ids, SystemClock::instance()), _audit(database),
      _attempts(database) {}

// Clears the whole table, whatever bill its orders are on, and unlike a cancel it does not stop
// for another session's lock or for blocking payments. A reason is required, and what was still
// outstanding is recorded. Success carries the table id.
CommandResult<QString> ReleaseEmptyTableCommandExecutor::execute(const ReleaseEmptyTableCommand& command) {
    // Reset before the first check, so that a refusal leaves no ids or amounts from an earlier
    // command.
    _activeOrderIds.clear();
    _vervallenCents = 0;
    _blokkerendCents = 0;
    const CommandMetadata& metadata = command.metadata;

    // Trimmed before the test, so a reason of blanks is refused; the trimmed text is what the
    // audit event stores.
    const QString reden = command.reden.trimmed();
    if (reden.isEmpty())
        return tableCommandFailure(QStringLiteral("table.release_reason_required"),
                                   QStringLiteral("Geef een reden op; die komt in het audit-spoor."));
    const std::optional<OpenTableStateEntry> state = _states.findByTableId(command.tableId);
    if (!state)
        return tableCommandFailure(QStringLiteral("table.release_no_state"),
                                   QStringLiteral("Deze tafel staat niet bezet."));
    // Gathers the orders to cancel. Missing, deleted or no longer open orders are passed over,
    // even when they have lines, but their ids still count in the active list used further down.
    // One open order with lines refuses the release, and since nothing is written in this loop,
    // the orders gathered before it are unaffected.
    std::vector<OrderFoundationEntry> collected;
    for (const QString& id : state->activeOrderIds) {
        const std::optional<OrderFoundationEntry> order = _orders.findById(id);
        if (!order || order->deletedAt || order->status != table_status::kOpen())
            continue;
        if (!_lines.listAllByOrder(id).empty())
            return tableCommandFailure(QStringLiteral("table.release_not_empty"),
                                       QStringLiteral("Op deze tafel staan nog artikelen. Reken af, of haal "
                                                      "ze eerst weg en geef hem dan vrij."));
        collected.push_back(*order);
    }
    QStringList cancelledIds;
    for (const OrderFoundationEntry& order : collected)
        cancelledIds.append(order.id);
    // No test on the blocking group follows: those payments keep their status and are reported
    // through the audit summary and `_blokkerendCents`.
    const LegeBonBetalingen betalingen = beoordeelLegeBonBetalingen(_attempts, cancelledIds);

    for (const OrderFoundationEntry& order : collected) {
        _orders.update(withCancelledStatus(order, metadata.createdAt));
        // Takes no device or user, unlike the `release` call in the other two commands, so it is
        // not tied to the session that gives the command.
        _locks.releaseAllForOrder(order.id, kSuspendActiveEdit(), metadata.createdAt);
    }
    laatVervallen(_attempts, betalingen, metadata.createdAt);
    // Removes the state row outright instead of taking ids off its list, so ids of orders that
    // were passed over disappear with it. `state` is a copy read earlier and stays usable below.
    _states.deleteByTableId(command.tableId);
    if (claimsAtMainRegister(_lockGate, command.coordination)) {
        // Uses the full active list and not just the cancelled ids, because the table is given up
        // as a whole.
        if (releaseTableClaimQuietly(*_lockGate, command.tableId))
            releaseOrderClaimsQuietly(*_lockGate, state->activeOrderIds);
    }

    // Both lists are stored: an id in `orderIds` but not in `geannuleerdeOrderIds` was on the
    // table without being an open order.
    Json snapshot{{"tableId", command.tableId},
                  {"reden", reden},
                  {"orderIds", suspendTextArray(state->activeOrderIds)},
                  {"geannuleerdeOrderIds", suspendTextArray(cancelledIds)}};
    appendSummary(snapshot, betalingen);
    writeTableAudit(_audit, _ids, metadata, QStringLiteral("table.released_empty"), QStringLiteral("table"),
                    command.tableId, std::move(snapshot));
    // Orders that were passed over get no entry, as their status did not change. With no open
    // orders on the table the loop writes nothing, and the audit event alone records the release.
    for (const OrderFoundationEntry& order : collected)
        appendOrderCancelledEntry(_fiscalJournal, metadata, order, command.tableId);

    // Holds the ids that were on the table before the release, including those that were not
    // cancelled.
    _activeOrderIds = state->activeOrderIds;
    // Summed from the groups as sorted before `laatVervallen` ran, so the lapsed amount still
    // counts although those payments are now cancelled.
    _vervallenCents = betalingen.vervallenCents();
    _blokkerendCents = betalingen.blokkerendCents();
    return Result::success(command.tableId);
}

} // namespace venquil
