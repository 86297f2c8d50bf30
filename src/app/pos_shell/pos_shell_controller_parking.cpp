// Parking a direct sale and taking it up again, and what happens to open work when the operator leaves the
// register: the sign-out preparation, the session transfer to another register and the user switch.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/pos_shell_parked_hub_ports.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "core/repositories/orders/parked_order_hub_pending_repository.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"
#include "core/use_cases/sales/parked/park_resume_cancel_commands.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "core/use_cases/sales/tables/suspend_table_commands.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/runtime/task_outcome.h"

namespace venquil {

namespace pos_shell_controller_parking_detail {

// Takes an open direct sale off the screen into a parked order and back, and clears up open work
// when the operator leaves. Parking runs a command on the database task with the ports to the main
// register. That register's answer comes back separately through a sink into
// _recordParkedPushAnswer, which keeps a list of bills it does not hold, and
// resendParkedOrdersToHub works that list off. _parkingOrderId and _parkRefusedWhileParking tie an
// early answer to the park still running, and _parkedResendBusy keeps resends from overlapping.
// The screen is emptied only after a park has succeeded.
constexpr const char* kBonGeparkeerd = "Bon geparkeerd.";
constexpr const char* kParkedResumed = "Geparkeerde bon hervat.";
constexpr const char* kNoodmodus = "Noodmodus: geparkeerde bonnen zijn niet beschikbaar via de hoofdkassa.";
constexpr const char* kTafelParkerenNiet = "Tafelbonnen kunnen niet worden geparkeerd.";
constexpr const char* kActieveTafel =
    "Er is nog een actieve tafel. Sluit de tafel of werk de bon af voordat u afmeldt.";
constexpr const char* kActieveTafelbon =
    "Er is nog een actieve tafelbon. Rond de tafel af of sluit de tafel voordat u afmeldt.";
constexpr const char* kGeparkeerdVoorAfmelden = "Bon geparkeerd voor afmelden.";
constexpr const char* kAlGeparkeerd = "Bon stond al geparkeerd. Afmelden gaat door.";

// Carries the stored lines and their total from the database task back to the event loop, so both
// come from one read of the order.
struct ResumedOrder {
    QList<PosOrderLineView> lines;
    qint64 grossPayableCents = 0;
};

// A park run straight through the bus under its own command id, with its failure returned.
struct DirectParkOutcome {
    // Starts as false, so an outcome that was never filled in counts as a failed park.
    bool succeeded = false;
    // Compared with the code for a command that was already executed; together with orderParked it
    // decides whether a failure may still count as parked.
    QString errorCode;
    QString errorText;
    bool orderParked = false; // the order, read again after a failure, is parked
};

} // namespace pos_shell_controller_parking_detail

// The reader is optional: without one nothing counts as blocked, and resuming goes ahead.
bool PosShellController::_hubBlocksSharedResources() const {
    return _readers.hubBlocksSharedResources && _readers.hubBlocksSharedResources();
}

// Parks the direct sale on screen. No active order ends it silently and a table order gets a
// refusal. Otherwise the paid check, the command, the emptying of the shell and the refresh of the
// lists run in that order under _withBusy, and the message comes last.
QCoro::Task<void> PosShellController::parkCurrentOrder() {
    using namespace pos_shell_controller_parking_detail;
    if (!_state.activeOrderId())
        co_return;
    if (_state.activeOrderType() == QStringLiteral("table")) {
        _setFeedback(QString::fromUtf8(kTafelParkerenNiet), true);
        co_return;
    }
    // Copied out of the state, because the steps below still need the id after the shell has been
    // emptied.
    const QString orderId = *_state.activeOrderId();
    auto running = _withBusy([this, orderId]() -> QCoro::Task<void> {
        // Comes before the command, so a paid order ends the body here with its sale still on
        // screen.
        auto checking = _refuseWhenPaid({orderId});
        co_await guard(this, checking);
        // Set before the command can send anything. From here on a refusal for this order is kept
        // in _parkRefusedWhileParking instead of being shown at once, where the closing message
        // would overwrite it.
        _parkingOrderId = orderId;
        // Drops what an earlier attempt may have left, so that its refusal is not shown for this
        // order.
        _parkRefusedWhileParking.reset();
        const PosShellParkedHubPorts hub =
            PosShellParkedHubPorts::from(_readers, _deps.deviceId, _parkedPushSink());
        ParkOrderCommand command{_metadata(),      orderId,
                                 _deps.deviceId,   _actorUserId().value_or(QString()),
                                 hub.coordination, false};
        // The ports are captured by value, since the executor is built later, inside the database
        // task, and uses them there.
        auto parking = pos_shell_commands::runCommand(_deps, std::move(command), [hub](AppDatabase& d) {
            return ParkOrderCommandExecutor(d, hub.client.get(), hub.claimGate, hub.store.handOff());
        });
        co_await guard(this, parking);
        // Reached only when the command succeeded. Emptying the shell earlier would take the sale
        // off the screen while it was still open in the database.
        auto resetting = _resetDirectSaleShellToEmpty();
        co_await guard(this, resetting);
        auto invalidating =
            ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
        co_await guard(this, invalidating);
        // The main register may have answered already: its refusal is what the operator must read.
        const std::optional<QString> refused = std::exchange(_parkRefusedWhileParking, std::nullopt);
        // There is no wait between taking the refusal and clearing this id, so no answer can fall
        // in between. An answer that comes later no longer matches and is shown directly.
        _parkingOrderId.reset();
        if (refused)
            _setFeedback(*refused, true);
        else
            _setFeedback(QString::fromUtf8(kBonGeparkeerd), false);
    });
    co_await running;
}

// The reason lands between the brackets of the sentence. The text tells the operator that the bill
// is parked here all the same, so it must only be used while the pending row exists.
QString PosShellController::parkedNotAtHubFeedback(const QString& reason) {
    return QStringLiteral("Bon geparkeerd op deze kassa, niet op de hoofdkassa (%1). De bon blijft in de "
                          "lijst en wordt later opnieuw verstuurd.")
        .arg(reason);
}

// Builds the callback that the hub ports call with the main register's answer. It holds a weak
// pointer, because the answer may arrive after the controller is gone.
ParkedPushSink PosShellController::_parkedPushSink() {
    // Called on the event loop, where the pointer is checked.
    return
        [self = QPointer<PosShellController>(this)](const QString& orderId, const ParkedPushAnswer& answer) {
            // Started without waiting: a QCoro task runs at once and goes on when its handle is
            // dropped. The last argument is true, so a refusal is told to the operator.
            if (self) [[maybe_unused]]
                auto recording = self->_recordParkedPushAnswer(orderId, answer, true);
        };
}

// Brings the pending list in line with one answer, then picks the follow-up: finalized marks the
// order transferred, an accepted bill or one no longer parked needs nothing more, and anything
// else may be announced and refreshes the list. Both the sink and the resend loop end here.
QCoro::Task<void> PosShellController::_recordParkedPushAnswer(QString orderIdArgument,
                                                              ParkedPushAnswer answerArgument,
                                                              bool announce) {
    using Outcome = ParkedPushAnswer::Outcome;
    const QString orderId = orderIdArgument;
    const ParkedPushAnswer answer = answerArgument;
    const QString reason = parkedPushReasonText(answer);
    const QDateTime now = _now();
    // Whether the bill is still parked here and not at the main register.
    auto recording = asOutcome(_deps.database.run([orderId, answer, reason, now](AppDatabase& d) {
        // Reading the status and changing the pending row share one transaction, so the decision
        // and the row rest on the same state of the order.
        return d.connection().transaction([&] {
            ParkedOrderHubPendingRepository pending(d);
            const auto order = OrderFoundationRepository(d).findById(orderId);
            const bool parked = order && order->status == QLatin1String("parked");
            // A bill that was resumed while its push was under way is no longer parked, so even an
            // unanswered push clears the row and raises no message.
            if (answer.outcome == Outcome::accepted || answer.outcome == Outcome::finalized || !parked) {
                pending.clear(orderId);
                return false;
            }
            pending.note(orderId, reason, now);
            return true;
        });
    }));
    const TaskOutcome<bool> recorded = co_await guard(this, recording);
    // Without a recorded answer nothing further is done: no message, no refresh and no change of
    // status. The cause goes to the log only.
    if (!recorded) {
        vlog(QStringLiteral("[parked] antwoord hoofdkassa voor %1 niet vastgelegd: %2")
                 .arg(orderId, recorded.errorMessage()));
        co_return;
    }
    // Paid on another register meanwhile: no parked bill any more.
    if (answer.outcome == Outcome::finalized) {
        // Must come before the check on recorded, which is false for a finalized answer and would
        // end the work with the order still parked.
        auto transferring = markParkedOrderTransferred(orderId, true);
        co_await guard(this, transferring);
        co_return;
    }
    // False means accepted or no longer parked. No list is refreshed on this way out, which is why
    // the resend loop counts accepted bills itself.
    if (!recorded.value())
        co_return;
    // The resend passes false, so the operator does not read the same refusal again on each new
    // attempt.
    if (announce) {
        const QString message = parkedNotAtHubFeedback(reason);
        // While parkCurrentOrder is still busy with this order the message waits for its last
        // step; for another order, or after that step, it is shown at once.
        if (_parkingOrderId == orderId)
            _parkRefusedWhileParking = message;
        else
            _setFeedback(message, true);
    }
    auto invalidating = ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders});
    co_await invalidating;
}

// Offers the bills on the pending list to the main register again, one at a time, and records each
// answer. The payloads are built in one database task first, so no database work is held up by the
// network.
QCoro::Task<void> PosShellController::resendParkedOrdersToHub() {
    using Outcome = ParkedPushAnswer::Outcome;
    // A second call during a running one returns at once; otherwise the same bills would be pushed
    // twice.
    if (_parkedResendBusy)
        co_return;
    const PosShellParkedHubPorts hub = PosShellParkedHubPorts::from(_readers, _deps.deviceId);
    if (!hub.http)
        co_return;
    // Set only after the early returns above, none of which would clear it again.
    _parkedResendBusy = true;
    const QPointer<PosShellController> self(this);
    const QString deviceId = _deps.deviceId;
    auto reading = asOutcome(_deps.database.run([deviceId](AppDatabase& d) {
        std::vector<Json> payloads;
        ParkedOrderHubPendingRepository pending(d);
        OrderFoundationRepository orders(d);
        for (const ParkedOrderHubPending& row : pending.list()) {
            const auto order = orders.findById(row.orderId);
            // Rows whose order is gone, no longer parked or a table order are removed here instead
            // of being sent.
            if (!order || order->status != QLatin1String("parked") ||
                order->orderType == QLatin1String("table")) {
                pending.clear(row.orderId);
                continue;
            }
            payloads.push_back(ParkedOrdersQuery(d).parkPushPayload(*order, deviceId, false, std::nullopt));
        }
        return payloads;
    }));
    const TaskOutcome<std::vector<Json>> read = co_await guard(this, reading);
    bool changed = false;
    if (read) {
        for (const Json& payload : read.value()) {
            const QString orderId = QString::fromStdString(payload.value("orderId", std::string()));
            auto pushing = asOutcome(hub.http->pushParkedOrder(payload));
            const TaskOutcome<ParkedPushAnswer> pushed = co_await guard(this, pushing);
            // A push that ended in an error is recorded as a default-constructed answer, so the
            // row is still handled like the others.
            const ParkedPushAnswer answer = pushed ? pushed.value() : ParkedPushAnswer{};
            auto recording = _recordParkedPushAnswer(orderId, answer, false);
            co_await guard(this, recording);
            // Only accepted needs counting: the other answers already refresh the list inside
            // _recordParkedPushAnswer or markParkedOrderTransferred.
            changed = changed || answer.outcome == Outcome::accepted;
            // Stops after recording this bill. With three bills of which the second gets no
            // answer, the first is settled, the second is noted again and the third keeps its row
            // for the next run.
            if (answer.outcome == Outcome::unanswered)
                break;
        }
    } else {
        vlog(QStringLiteral("[parked] opnieuw versturen niet gelezen: ") + read.errorMessage());
    }
    // Also reached when the reading failed, so one bad read does not block later resends. The
    // pointer is checked because the flag belongs to the controller.
    if (self)
        _parkedResendBusy = false;
    if (changed) {
        auto invalidating = ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders});
        co_await guard(this, invalidating);
    }
}

// Takes a parked order up again: the command claims and reopens it, its lines are read back from
// the database, and one update puts them on screen. A failing command leaves the screen as it was.
QCoro::Task<void> PosShellController::resumeParkedOrder(QString orderIdArgument) {
    using namespace pos_shell_controller_parking_detail;
    const QString orderId = orderIdArgument;
    auto running = _withBusy([this, orderId]() -> QCoro::Task<void> {
        // Checked before any command is built, so in this mode the parked order stays untouched.
        if (_hubBlocksSharedResources()) {
            _setFeedback(QString::fromUtf8(kNoodmodus), true);
            co_return;
        }
        const PosShellParkedHubPorts hub = PosShellParkedHubPorts::from(_readers, _deps.deviceId);
        ResumeOrderCommand command{_metadata(), orderId, _deps.deviceId, _actorUserId().value_or(QString()),
                                   hub.coordination};
        // The executor gets the claim gate and the store's lookup, remove and claimed-elsewhere
        // functions, because the bill may be shared with other registers.
        auto resuming = pos_shell_commands::runCommand(_deps, std::move(command), [hub](AppDatabase& d) {
            return ResumeOrderCommandExecutor(d, hub.claimGate, hub.client.get(), hub.store.lookup(),
                                              hub.store.remove(), hub.store.isClaimedElsewhere());
        });
        co_await guard(this, resuming);
        // Runs after the command, so the screen shows what is stored for the order now.
        auto loading = _deps.database.run([orderId](AppDatabase& d) {
            const std::vector<OrderLineEntry> entries = OrderLineRepository(d).listByOrder(orderId);
            ResumedOrder resumed;
            for (const OrderLineEntry& entry : entries)
                resumed.lines.append(posOrderLineViewFromEntry(entry));
            // Calculated from the stored entries, not from the views built above, so the total
            // does not depend on how lines are displayed.
            resumed.grossPayableCents = OrderTotalsCalculator::instance().calculate(entries).totalCents;
            return resumed;
        });
        const ResumedOrder resumed = co_await guard(this, loading);
        // Order id, lines, receipt lines and total go in together, so the screen never shows the
        // new order with an old total. The receipt lines are the consolidated form of the same
        // lines.
        PosShellStateUpdate next{.activeOrderId = orderId,
                                 .lines = resumed.lines,
                                 .receiptLines = consolidatePosReceiptLines(resumed.lines),
                                 .totalCents = resumed.grossPayableCents};
        // first() needs a non-empty list; for an order without lines the update simply carries no
        // selection.
        if (!resumed.lines.isEmpty())
            next.selectedLineId = resumed.lines.first().id;
        update(next);
        auto invalidating =
            ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
        co_await guard(this, invalidating);
        _setFeedback(QString::fromUtf8(kParkedResumed), false);
    });
    co_await running;
}

// Sets the status of a local order after another register has dealt with it. With finalized true,
// a parked or open order becomes transferred; with false, only a parked order changes, and it
// becomes open. An unknown order or any other status is left alone, so a repeated call changes
// nothing more.
QCoro::Task<void> PosShellController::markParkedOrderTransferred(QString orderIdArgument, bool finalized) {
    const QString orderId = orderIdArgument;
    const QDateTime now = _now();
    // A direct write of the status, in one transaction.
    auto writing = _deps.database.run([orderId, finalized, now](AppDatabase& d) {
        d.connection().transaction([&] {
            OrderFoundationRepository orders(d);
            const auto order = orders.findById(orderId);
            if (!order)
                return;
            const bool parked = order->status == QLatin1String("parked");
            // Covers a bill that was resumed here while it was being paid elsewhere: it is open by
            // now, but must still become transferred.
            const bool openFinalized = finalized && order->status == QLatin1String("open");
            if (!parked && !openFinalized)
                return;
            orders.update(orderWithStatus(
                *order, finalized ? QStringLiteral("transferred") : QStringLiteral("open"), now));
        });
    });
    // An error in the write goes on to the caller, and the list is then not refreshed.
    co_await guard(this, writing);
    auto invalidating = ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders});
    co_await invalidating;
}

// Tries to park the direct sale when the session moves to another register. Nothing is shown to
// the operator and the shell is not emptied; errors go to the diagnostic log and the caller
// carries on. An order without lines or of a table is skipped.
QCoro::Task<void> PosShellController::parkForSessionTransfer() {
    if (!_state.activeOrderId() || _state.lines().isEmpty() ||
        _state.activeOrderType() == QStringLiteral("table"))
        co_return;
    const QString orderId = *_state.activeOrderId();
    // A paid order is not parked (its payment would lose its sale); it stays open here.
    auto checking = asOutcome(_refuseWhenPaid({orderId}));
    const TaskOutcome<void> paid = co_await guard(this, checking);
    if (!paid) {
        PilotDiag::log(QStringLiteral("net"), QStringLiteral("session-transfer: parkeren van ") + orderId +
                                                  QStringLiteral(" mislukt: ") + paid.errorMessage());
        co_return;
    }
    CommandMetadata metadata = _metadata();
    // The new id at the end makes each attempt a command of its own. An order that is parked,
    // resumed and parked again would otherwise meet its first id, and the second park would count
    // as a repeat.
    metadata.commandId =
        QStringLiteral("pos.session.transfer_park:v2:") + orderId + QLatin1Char(':') + _newId();
    const PosShellParkedHubPorts hub =
        PosShellParkedHubPorts::from(_readers, _deps.deviceId, _parkedPushSink());
    const ParkOrderCommand command{
        metadata, orderId, _deps.deviceId, _actorUserId().value_or(QString()), hub.coordination, true};
    PosShellDependencies& deps = _deps;
    auto parking = asOutcome(_deps.database.run([&deps, command, hub](AppDatabase& d) {
        ParkOrderCommandExecutor executor(d, hub.client.get(), hub.claimGate, hub.store.handOff());
        // A refused park is not reported: the operator is signing out.
        deps.commandHandler->run(command, executor,
                                 RunOptions{.runInTransaction = true, .requireIdempotency = true});
    }));
    const TaskOutcome<void> outcome = co_await guard(this, parking);
    // Only a thrown error gets here, since the command's own result is dropped inside the task.
    if (!outcome)
        PilotDiag::log(QStringLiteral("net"), QStringLiteral("session-transfer: parkeren van ") + orderId +
                                                  QStringLiteral(" mislukt: ") + outcome.errorMessage());
}

// Decides what happens to open work before sign-out. An active table or table order blocks, no
// active order passes, an untouched direct sale is cancelled and any other is parked. The caller
// gets either blocked or failed with a text, or the default result.
QCoro::Task<PosLogoutPreparationResult> PosShellController::prepareSessionBeforePosLogout() {
    using namespace pos_shell_controller_parking_detail;
    using Kind = PosLogoutPreparationResult::Kind;
    // A table id of nothing but spaces counts as no table.
    if (_state.activeTableId() && !_state.activeTableId()->trimmed().isEmpty())
        co_return PosLogoutPreparationResult{Kind::blocked, QString::fromUtf8(kActieveTafel)};
    // Catches a table order that is active without a table id, which the check above lets through.
    if (_state.activeOrderType() == QStringLiteral("table"))
        co_return PosLogoutPreparationResult{Kind::blocked, QString::fromUtf8(kActieveTafelbon)};
    if (!_state.activeOrderId())
        co_return PosLogoutPreparationResult{};
    const QString orderId = *_state.activeOrderId();
    // A sale without lines can still hold work: with an open checkout or a pending return it is
    // not empty, so it is parked instead of cancelled.
    const bool emptySale = _state.lines().isEmpty() && _state.totalCents() < 1 && !_state.isCheckoutOpen() &&
                           !_state.pendingReturnSale();
    // Digits typed on the keypad are no sale: they are cleared and the empty order is dropped.
    if (emptySale && !_state.pendingQuantity().trimmed().isEmpty())
        _clearPendingQuantity();
    // The quantity is read again, so the sale counts as untouched only if the clearing above
    // really left it blank.
    const bool untouched = emptySale && _state.pendingQuantity().trimmed().isEmpty();

    // Lives in this coroutine, which waits for the work below, so the lambda can fill it by
    // reference.
    std::optional<QString> failure;
    auto running = _withBusy([this, orderId, untouched, &failure]() -> QCoro::Task<void> {
        auto step = asOutcome(untouched ? _cancelEmptyOpenDirectSaleOrderIfNeeded(orderId)
                                        : _parkOpenDirectSaleCommandForLogout(orderId));
        const TaskOutcome<void> outcome = co_await guard(this, step);
        if (!outcome) {
            // Filled before the rethrow: the error itself goes to _withBusy, and the result below
            // is built from this text.
            failure = posShellFriendlyErrorMessage(outcome.errorMessage());
            outcome.rethrow();
        }
    });
    co_await guard(this, running);
    if (failure)
        co_return PosLogoutPreparationResult{Kind::failed, *failure};
    co_return PosLogoutPreparationResult{};
}

// Parks the direct sale for sign-out. Unlike parkCurrentOrder it runs the command itself and
// examines the result, because a refusal has to reach prepareSessionBeforePosLogout as an
// exception and a bill that is already parked must not hold up the sign-out.
QCoro::Task<void> PosShellController::_parkOpenDirectSaleCommandForLogout(QString orderIdArgument) {
    using namespace pos_shell_controller_parking_detail;
    const QString orderId = orderIdArgument;
    auto checking = _refuseWhenPaid({orderId});
    co_await guard(this, checking);
    CommandMetadata metadata = _metadata();
    // A new id for each attempt, as in parkForSessionTransfer, so a sign-out that is tried again
    // is not taken for a repeat of the first.
    metadata.commandId =
        QStringLiteral("pos.session.logout_park:v2:") + orderId + QLatin1Char(':') + _newId();
    const PosShellParkedHubPorts hub =
        PosShellParkedHubPorts::from(_readers, _deps.deviceId, _parkedPushSink());
    const ParkOrderCommand command{
        metadata, orderId, _deps.deviceId, _actorUserId().value_or(QString()), hub.coordination, false};
    PosShellDependencies& deps = _deps;
    auto parking = _deps.database.run([&deps, command, hub](AppDatabase& d) {
        ParkOrderCommandExecutor executor(d, hub.client.get(), hub.claimGate, hub.store.handOff());
        const CommandResult<QString> result = deps.commandHandler->run(
            command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
        DirectParkOutcome outcome;
        outcome.succeeded = result.isSuccess();
        if (!outcome.succeeded) {
            outcome.errorCode = result.error().code;
            outcome.errorText = posShellCommandErrorText(&result.error());
            // Read in the same database task, directly after the failure, so the status belongs to
            // this attempt.
            const auto order = OrderFoundationRepository(d).findById(command.orderId);
            outcome.orderParked = order && order->status == QLatin1String("parked");
        }
        return outcome;
    });
    const DirectParkOutcome outcome = co_await guard(this, parking);
    // The error code alone is not enough: if the command was already executed but the order is
    // open again, orderParked is false and the sign-out fails with the error text.
    const bool alreadyParked = !outcome.succeeded &&
                               outcome.errorCode == QLatin1String("runtime.command_already_executed") &&
                               outcome.orderParked;
    if (!outcome.succeeded && !alreadyParked)
        throw PosShellStateError(outcome.errorText);
    // Done for a fresh park and for a bill that was already parked, as neither belongs on the
    // screen any more.
    auto resetting = _resetDirectSaleShellToEmpty();
    co_await guard(this, resetting);
    auto invalidating =
        ingestExternalSurfaceInvalidation({InvalidationTopic::parkedOrders, InvalidationTopic::tables});
    co_await guard(this, invalidating);
    _setFeedback(QString::fromUtf8(alreadyParked ? kAlGeparkeerd : kGeparkeerdVoorAfmelden), false);
}

// Clears up table work when another user takes over: the active table order is suspended, then the
// edit locks this user still holds on this register are released. A direct sale is not touched
// here. Failures are only logged, so neither step can stop the switch.
QCoro::Task<void> PosShellController::parkOutgoingWorkForUserSwitch(QString outgoingUserIdArgument) {
    const QString outgoingUserId = outgoingUserIdArgument;
    const std::optional<QString> tableId = _state.activeTableId();
    if (_state.activeOrderId() && _state.activeOrderType() == QStringLiteral("table") && tableId &&
        !tableId->isEmpty()) {
        auto suspending =
            asOutcome(_suspendTableForOutgoingUser(*tableId, *_state.activeOrderId(), outgoingUserId));
        const TaskOutcome<void> outcome = co_await guard(this, suspending);
        if (!outcome)
            vlog(QStringLiteral(
                     "[PosShellController] tafel apart zetten voor wisselende gebruiker mislukt: ") +
                 outcome.errorMessage());
    }
    // Without a user there is nobody whose locks could be released. The suspension above has been
    // tried by then.
    if (outgoingUserId.isEmpty())
        co_return;
    // The operator leaves every table of this register: the bills they still held (another bill of a
    // table they worked on) are free for the next operator at once.
    const QString deviceId = _deps.deviceId;
    const QDateTime now = _now().toUTC();
    // Limited to this register, this user and the active-edit kind of lock, so locks of colleagues
    // and of other registers stay.
    auto releasing = asOutcome(_deps.database.run([deviceId, outgoingUserId, now](AppDatabase& d) {
        OrderLockRepository(d).releaseTableOrdersOfUser(
            deviceId, outgoingUserId, QString::fromLatin1(OrderLockRepository::kActiveEdit), now);
    }));
    const TaskOutcome<void> released = co_await guard(this, releasing);
    if (!released)
        vlog(QStringLiteral("[PosShellController] tafelbonnen van wisselende gebruiker niet vrijgegeven: ") +
             released.errorMessage());
}

// Suspends one table order under the name of the given user, then releases its edit locks in the
// same database task. The metadata is built for that user, so the command does not depend on who
// is signed in at that moment.
QCoro::Task<void> PosShellController::_suspendTableForOutgoingUser(QString tableIdArgument,
                                                                   QString orderIdArgument,
                                                                   QString userIdArgument) {
    using namespace pos_shell_controller_parking_detail;
    const SuspendTableOrderCommand command{
        _metadataForUser(userIdArgument), tableIdArgument, orderIdArgument, _deps.deviceId, userIdArgument,
        TableOrderOperationContext{}};
    PosShellDependencies& deps = _deps;
    auto suspending = _deps.database.run([&deps, command](AppDatabase& d) {
        SuspendTableOrderCommandExecutor executor(d, *deps.fiscalJournal, nullptr, *deps.voorraadBoeking);
        // The result is not examined: the locks go in any case.
        deps.commandHandler->run(command, executor,
                                 RunOptions{.runInTransaction = true, .requireIdempotency = true});
        // The release runs after the command's transaction has ended, so a rolled-back suspension
        // does not bring the locks back. Its own error is logged here and does not reach the
        // caller.
        try {
            OrderLockRepository(d).releaseAllForOrder(command.orderId,
                                                      QString::fromLatin1(OrderLockRepository::kActiveEdit));
        } catch (const std::exception& error) {
            vlog(QStringLiteral("[PosShellController] locks vrijgeven mislukt: ") +
                 QString::fromUtf8(error.what()));
        }
    });
    co_await suspending;
}

} // namespace venquil
