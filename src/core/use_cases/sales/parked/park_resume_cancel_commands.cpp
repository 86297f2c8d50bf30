/*
 * Moves a direct sale between open, parked and cancelled. Three executors share one pattern: load
 * the order, pass it through the ownership gate, refuse table orders, ask the transition
 * validator, then write the new status and an audit record. Park and resume check the seller actor
 * first and may take a claim at the main register. After the gate, work goes on with the order it
 * returned, not with the loaded one. Parking publishes nothing during execute; that waits for
 * onCommitted, and on a satellite a pending note covers the time between. Resuming looks for a
 * copy at the main register before it reopens the order here.
 */
#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/validation/order_status_transition_validator.h"
#include "core/repositories/orders/parked_order_hub_pending_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/sales/orders/order_command_support.h"
#include "core/use_cases/sales/orders/order_ownership_gate.h"
#include "core/use_cases/sales/orders/runtime_completion_audit_writer.h"
#include "core/use_cases/sales/parked/parked_order_payload.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"

#include <exception>

namespace venquil {

namespace {

// These texts are built on first use and live until the program ends, so the returned references
// stay valid and no QString is constructed during static initialisation.
const QString& kParkResumeCancelOpen() {
    static const QString value = QStringLiteral("open");
    return value;
}
const QString& kParked() {
    static const QString value = QStringLiteral("parked");
    return value;
}
const QString& kParkResumeCancelCancelled() {
    static const QString value = QStringLiteral("cancelled");
    return value;
}
const QString& kParkResumeCancelTableOrder() {
    static const QString value = QStringLiteral("table");
    return value;
}
// Taken from the lock repository's own constant, so the checks for another holder and the acquire
// in this file name the same kind of lock.
const QString& kParkResumeCancelActiveEdit() {
    static const QString value = QString::fromLatin1(OrderLockRepository::kActiveEdit);
    return value;
}

using Result = CommandResult<QString>;

// Wraps a code and a text as a failed result. Callers return it before they write the new status,
// so a refusal built here leaves the order's status as it was.
Result failure(const QString& code, const QString& message) {
    return orderCommandFailure<QString>(ValidationIssue{code, message});
}

Result orderNotFound() {
    return failure(QStringLiteral("validation.related_record_not_found"), QStringLiteral("Order not found."));
}

Result alreadyResumed() {
    return failure(QStringLiteral("parked.order.already_resumed"),
                   QStringLiteral("Deze bon is al geopend op een ander apparaat."));
}

Result lockedByOther() {
    return failure(QStringLiteral("order.locked_by_other"),
                   QStringLiteral("Order is locked by another session."));
}

// An empty user id becomes an absent one, so the lock calls and the fiscal journal get "no user"
// instead of a user whose id is an empty text.
std::optional<QString> userOrNone(const QString& userId) {
    if (userId.isEmpty())
        return std::nullopt;
    return userId;
}

// Both conditions count: a gate with mode localOnly, the default of the context, takes no claim,
// and neither does hubValidated without a gate. The caller keeps the answer in a local, so that
// taking and releasing follow the same decision.
bool claimsAtHub(HubOrderClaimGate* gate, const TableOrderOperationContext& coordination) {
    return gate && coordination.mode == SharedOrderCoordinationMode::hubValidated;
}

// The audit snapshot holds the two statuses only, not the order itself. Parking an open order
// gives fromStatus "open" and toStatus "parked".
Json statusChangePayload(const QString& orderId, const QString& fromStatus, const QString& toStatus) {
    return Json{{"entityType", "order"},
                {"entityId", orderId},
                {"snapshot", Json{{"fromStatus", fromStatus}, {"toStatus", toStatus}}}};
}

} // namespace

OrderFoundationEntry orderWithStatus(const OrderFoundationEntry& order, const QString& status,
                                     const QDateTime& at) {
    // Works on a copy and stores nothing: the caller has to pass the result to update(). Its own
    // order keeps the old status and version, which is why the audit payloads can still read
    // order.status as fromStatus after the write. An order at version 4 is written as version 5.
    OrderFoundationEntry changed = order;
    changed.status = status;
    changed.version += 1;
    changed.updatedAt = at;
    return changed;
}

// ---- park ----

ParkOrderCommandExecutor::ParkOrderCommandExecutor(AppDatabase& database, ParkedOrderHubClient* hubClient,
                                                   HubOrderClaimGate* claimGate,
                                                   HandOffParkedOrder handOffParkedOrder, IdSource& ids,
                                                   const Clock& clock)
    : _database(database), _orders(database), _locks(database, ids, clock), _audit(database),
      _hubClient(hubClient), _claimGate(claimGate), _handOffParkedOrder(std::move(handOffParkedOrder)),
      _ids(ids), _clock(clock) {}

CommandResult<QString> ParkOrderCommandExecutor::execute(const ParkOrderCommand& command) {
    _printDocumentIds.clear();
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*issue);

    std::optional<OrderFoundationEntry> loaded = _orders.findById(command.orderId);
    if (!loaded)
        return orderNotFound();
    // The gate gets the repositories and the audit as well as the order, and hands back the order
    // to go on with. Building the new status on the loaded copy instead could write back values
    // from before the gate.
    OrderOwnershipGateResult gate =
        OrderOwnershipGate::prepareForMutation(_audit, metadata, *loaded, _orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    // A reference into the local gate result, so that result has to stay alive until the method
    // ends.
    const OrderFoundationEntry& order = gate.order;
    if (order.orderType == kParkResumeCancelTableOrder())
        return failure(QStringLiteral("table.order_cannot_be_parked"),
                       QStringLiteral("Table orders cannot be parked with the generic park flow."));
    // Asked before the claim, so a status that cannot become parked is refused without a call to
    // the main register and without a claim to hand back.
    if (std::optional<ValidationIssue> issue =
            OrderStatusTransitionValidator::validate(order.status, kParked()))
        return orderCommandFailure<QString>(*issue);

    const bool claimed = claimsAtHub(_claimGate, command.coordination);
    // The claim comes last of the checks. A refusal here returns with nothing to release, because
    // the claim was not granted.
    if (claimed) {
        if (std::optional<ValidationIssue> issue = _claimGate->acquireOrder(metadata.actorUserId, order.id))
            return orderCommandFailure<QString>(*issue);
    }
    // Status change and lock release stand together in one try block: whichever of them throws,
    // the claim goes back before the exception leaves.
    try {
        _orders.update(orderWithStatus(order, kParked(), metadata.createdAt));
        _locks.release(order.id, command.lockDeviceId, userOrNone(command.lockUserId), metadata.createdAt);
    } catch (...) {
        // The claim is only held for the park itself.
        if (claimed)
            _claimGate->releaseOrder(order.id);
        // Rethrown unchanged, so the caller still learns that the park failed and does not take
        // the command for a success.
        throw;
    }
    if (claimed)
        _claimGate->releaseOrder(order.id);
    // On an extra register the bill counts as not at the main register until it took it: so a refusal, a
    // lost answer or a stop before the push never takes it out of sight.
    if (_hubClient)
        ParkedOrderHubPendingRepository(_database).note(order.id, parkedPushNotSentText(),
                                                        metadata.createdAt);
    // Uses the order from before the change, so fromStatus is the status it was parked from.
    RuntimeCompletionAuditWriter(_audit, _ids)
        .write(command, statusChangePayload(order.id, order.status, kParked()),
               QStringLiteral("order.parked"));
    return Result::success(order.id);
}

// Runs after the commit, so the main register is not told of a park that could still be rolled
// back. A refused command publishes nothing.
void ParkOrderCommandExecutor::onCommitted(const ParkOrderCommand& command,
                                           const CommandResult<QString>& result) {
    if (!result.isSuccess())
        return;
    try {
        // Read again instead of kept from execute(), so the payload carries the stored status,
        // version and time of change.
        std::optional<OrderFoundationEntry> order = _orders.findById(command.orderId);
        if (!order)
            return;
        const Json payload = ParkedOrdersQuery(_database, _clock)
                                 .parkPushPayload(*order, command.metadata.sourceDeviceId,
                                                  command.isSessionTransfer, command.metadata.actorUserId);
        // A hub client goes before the local hand-over; with neither of them the order simply
        // stays parked in this database. The push returns at once, so the answer is not known
        // here.
        if (_hubClient)
            _hubClient->pushParkedOrder(payload);
        else if (_handOffParkedOrder)
            _handOffParkedOrder(order->id, payload);
    } catch (const std::exception& error) {
        // The park is already committed at this point, so a failure while building or handing over
        // the payload is logged and goes no further.
        vlog(QStringLiteral("[ParkOrderCommandExecutor] publiceren geparkeerde bon mislukt: ") +
             QString::fromStdString(error.what()));
    }
}

// ---- resume ----

ResumeOrderCommandExecutor::ResumeOrderCommandExecutor(AppDatabase& database, HubOrderClaimGate* claimGate,
                                                       ParkedOrderHubClient* hubClient,
                                                       LookupParkedPayload lookupParkedPayload,
                                                       RemoveParkedPayload removeParkedPayload,
                                                       IsClaimedElsewhere isClaimedElsewhere, IdSource& ids,
                                                       const Clock& clock)
    : _database(database), _orders(database), _locks(database, ids, clock), _audit(database),
      _lines(database), _claimGate(claimGate), _hubClient(hubClient),
      _lookupParkedPayload(std::move(lookupParkedPayload)),
      _removeParkedPayload(std::move(removeParkedPayload)),
      _isClaimedElsewhere(std::move(isClaimedElsewhere)), _ids(ids), _clock(clock) {}

std::optional<OrderFoundationEntry> ResumeOrderCommandExecutor::importAndReload(const Json& payload,
                                                                                const QString& orderId) {
    // Loading the order again belongs to the same try block, so a failure there also ends as none.
    // The caller answers none with "Order not found.", not with an exception.
    try {
        // In a savepoint of its own, so an import that fails part-way leaves nothing behind.
        _database.connection().transaction(
            [&] { ParkedOrderPayload::importFromHubPayload(payload, _lines, _orders, _clock); });
        return _orders.findById(orderId);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[ResumeOrderCommandExecutor] import geparkeerde bon mislukt: ") +
             QString::fromStdString(error.what()));
        return std::nullopt;
    }
}

CommandResult<QString> ResumeOrderCommandExecutor::execute(const ResumeOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (std::optional<ValidationIssue> issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return orderCommandFailure<QString>(*issue);

    // True once the copy at the main register has been dealt with, whether or not it answered. It
    // keeps the cleanup near the end from asking for the same removal twice.
    bool hubCopyGone = false;
    std::optional<Json> heldPayload;
    // Without a hub client the answers come from this register's own hub state, through the
    // callbacks. Any of them may be empty, and calling an empty std::function throws, hence the
    // test before each call.
    if (!_hubClient) {
        // Asked before the held payload is looked up or removed, so an order that another register
        // has claimed is refused with that payload untouched.
        if (_isClaimedElsewhere && _isClaimedElsewhere(command.orderId))
            return alreadyResumed();
        if (_lookupParkedPayload)
            heldPayload = _lookupParkedPayload(command.orderId);
        // The payload was returned by value, so the import further down can still use it after the
        // held one has been removed.
        if (heldPayload) {
            if (_removeParkedPayload)
                _removeParkedPayload(command.orderId);
            hubCopyGone = true;
        }
    }

    std::optional<OrderFoundationEntry> loaded = _orders.findById(command.orderId);
    if (_hubClient) {
        if (!loaded) {
            std::optional<Json> fetched;
            try {
                // A failed fetch leaves fetched empty. With no copy here either, the command then
                // ends as order not found.
                fetched = _hubClient->fetchParkedOrder(command.orderId);
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[ResumeOrderCommandExecutor] ophalen geparkeerde bon mislukt: ") +
                     QString::fromStdString(error.what()));
            }
            if (fetched) {
                // The answer has three values. True: the main register still held the bill and
                // this register has it now. False: it was already gone, so another register was
                // first and this one stops. None: no answer, which does not equal false, so the
                // resume goes on.
                if (_hubClient->deleteParkedOrder(command.orderId) == std::optional<bool>(false))
                    return alreadyResumed();
                loaded = importAndReload(*fetched, command.orderId);
                hubCopyGone = true;
            }
        } else if (loaded->status == kParked()) {
            // A bill the main register never took is not taken elsewhere either.
            const bool neverAtHub =
                ParkedOrderHubPendingRepository(_database).find(command.orderId).has_value();
            // False normally means that another register took the bill. With a pending note it
            // only means that the main register never received it, so the local copy may be
            // resumed. Example: parked while the main register was out of reach, then resumed
            // here: the answer is false, the note exists, and the order opens.
            if (_hubClient->deleteParkedOrder(command.orderId) == std::optional<bool>(false) && !neverAtHub)
                return alreadyResumed();
            hubCopyGone = true;
        }
    } else if (heldPayload) {
        if (!loaded) {
            loaded = importAndReload(*heldPayload, command.orderId);
        } else if (loaded->status == kParkResumeCancelOpen() ||
                   loaded->status == QLatin1String("transferred")) {
            // A copy left behind when the order was parked on another register.
            loaded = orderWithStatus(*loaded, kParked(), _clock.nowUtc());
            _orders.update(*loaded);
        }
    }
    if (!loaded)
        return orderNotFound();

    // The cross-user gate, unlike the one used for parking: a parked order may be picked up by
    // someone other than its owner, subject to the gate's own denial.
    OrderOwnershipGateResult gate =
        OrderOwnershipGate::prepareForCrossUserResume(_audit, metadata, *loaded, _orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    const OrderFoundationEntry& order = gate.order;
    if (order.orderType == kParkResumeCancelTableOrder())
        return failure(QStringLiteral("table.order_resume_requires_table_flow"),
                       QStringLiteral("Table orders must be resumed through table runtime flow."));
    if (std::optional<ValidationIssue> issue =
            OrderStatusTransitionValidator::validate(order.status, kParkResumeCancelOpen()))
        return orderCommandFailure<QString>(*issue);

    // Table orders and forbidden transitions have been refused by now, so those refusals have no
    // claim to give back. After a successful resume the claim is not released here, unlike in
    // parking, where it ends with the command.
    const bool claimed = claimsAtHub(_claimGate, command.coordination);
    if (claimed) {
        if (std::optional<ValidationIssue> issue = _claimGate->acquireOrder(metadata.actorUserId, order.id))
            return orderCommandFailure<QString>(*issue);
    }
    const std::optional<QString> lockUser = userOrNone(command.lockUserId);
    // Has to come before acquire(): it tests whether another device or user holds the edit lock at
    // the command's time, and the order is not reopened while that is so.
    if (_locks.isLockedByOther(order.id, command.lockDeviceId, kParkResumeCancelActiveEdit(), lockUser,
                               metadata.createdAt)) {
        // The claim was taken for this resume only; hand it back so other registers are not blocked.
        if (claimed)
            _claimGate->releaseOrder(order.id);
        return lockedByOther();
    }
    // Tenant and location come from the order itself, so the lock is filed under the same ones as
    // the order, also when that was imported a moment ago.
    _locks.acquire(order.tenantId, order.locationId, order.id, command.lockDeviceId, lockUser,
                   metadata.createdAt, kParkResumeCancelActiveEdit());
    _orders.update(orderWithStatus(order, kParkResumeCancelOpen(), metadata.createdAt));
    // The note means "parked, but not at the main register". An open order no longer fits that,
    // and a note left behind would make a later resume read a false answer wrongly.
    if (_hubClient)
        ParkedOrderHubPendingRepository(_database).clear(order.id);

    // Reached when no held payload was found, or when a satellite's own copy was not parked.
    // Removal is only tidying up here: the answer is not looked at, and an exception is logged
    // without undoing the resume.
    if (!hubCopyGone) {
        if (_removeParkedPayload)
            _removeParkedPayload(order.id);
        if (_hubClient) {
            try {
                _hubClient->deleteParkedOrder(order.id);
            } catch (const std::exception& error) {
                vlog(QStringLiteral("[ResumeOrderCommandExecutor] verwijderen bij hoofdkassa mislukt: ") +
                     QString::fromStdString(error.what()));
            }
        }
    }
    RuntimeCompletionAuditWriter(_audit, _ids)
        .write(command, statusChangePayload(order.id, order.status, kParkResumeCancelOpen()),
               QStringLiteral("order.resumed"));
    return Result::success(order.id);
}

// ---- cancel ----

CancelOrderCommandExecutor::CancelOrderCommandExecutor(AppDatabase& database,
                                                       FiscalJournalService& fiscalJournal, IdSource& ids,
                                                       const Clock& clock)
    : _orders(database), _locks(database, ids, clock), _audit(database), _fiscalJournal(fiscalJournal),
      _ids(ids) {}

// Takes no claim and makes no call to the main register; it works on this register's database and
// the fiscal journal alone.
CommandResult<QString> CancelOrderCommandExecutor::execute(const CancelOrderCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    std::optional<OrderFoundationEntry> loaded = _orders.findById(command.orderId);
    if (!loaded)
        return orderNotFound();
    // A parked order passes the gate that allows another user, as in resuming; in any other status
    // the stricter gate for ordinary changes applies. The status is read from the loaded order,
    // because the gate has not answered yet.
    OrderOwnershipGateResult gate =
        loaded->status == kParked()
            ? OrderOwnershipGate::prepareForCrossUserResume(_audit, metadata, *loaded, _orders, _ids)
            : OrderOwnershipGate::prepareForMutation(_audit, metadata, *loaded, _orders, _ids);
    if (gate.denial)
        return orderCommandFailure<QString>(*gate.denial);
    const OrderFoundationEntry& order = gate.order;
    if (order.orderType == kParkResumeCancelTableOrder())
        return failure(QStringLiteral("table.order_cancel_requires_table_flow"),
                       QStringLiteral("Table orders can only be cancelled through table-aware flow."));
    if (std::optional<ValidationIssue> issue =
            OrderStatusTransitionValidator::validate(order.status, kParkResumeCancelCancelled()))
        return orderCommandFailure<QString>(*issue);
    const std::optional<QString> lockUser = userOrNone(command.lockUserId);
    // Checked before the status changes, so an order that someone else is editing is not cancelled
    // underneath them.
    if (_locks.isLockedByOther(order.id, command.lockDeviceId, kParkResumeCancelActiveEdit(), lockUser,
                               metadata.createdAt))
        return lockedByOther();

    _orders.update(orderWithStatus(order, kParkResumeCancelCancelled(), metadata.createdAt));
    _locks.release(order.id, command.lockDeviceId, lockUser, metadata.createdAt);
    RuntimeCompletionAuditWriter(_audit, _ids)
        .write(command, statusChangePayload(order.id, order.status, kParkResumeCancelCancelled()),
               QStringLiteral("order.cancelled"));

    // Unlike parking and resuming, cancelling leaves a journal event. The order still holds its
    // old status here, so cancelling a parked order records vanStatus "parked" and naarStatus
    // "cancelled". The key tableId is left out when there is no table, not written as null.
    Json fiscal{{"orderId", order.id}, {"orderType", order.orderType}};
    if (order.tableId)
        fiscal["tableId"] = *order.tableId;
    fiscal["vanStatus"] = order.status;
    fiscal["naarStatus"] = kParkResumeCancelCancelled();
    // The event carries the same user, time, tenant and location as the change itself; an empty
    // lockUserId is recorded as no user.
    _fiscalJournal.appendEventEntry(lockUser, metadata.createdAt, metadata.sourceDeviceId,
                                    QStringLiteral("order_cancelled"), order.locationId, fiscal, order.id,
                                    order.tenantId);
    return Result::success(order.id);
}

} // namespace venquil
