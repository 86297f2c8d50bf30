// The payment overlay's actions (ask again, confirm, close as not paid, cancel request, hide), the actions
// on single attempts of the checkout's list, and the booking of the negative rest of a refund.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/checkout/payment_failure_text.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/settings/venquil_pin_integration_prefs.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "services/payments/payment_execution_service.h"

#include <algorithm>

namespace venquil::pos_shell_controller_payment_overlay_detail {

using namespace std::chrono_literals;

constexpr const char* kBetalingNietGevonden = "Betaling niet gevonden.";
constexpr const char* kStatusBijgewerkt = "Status bijgewerkt.";
constexpr const char* kStatusOpvragen = "Status opvragen bij de betaalprovider\u2026";
constexpr const char* kNogGeenUitsluitsel =
    "Nog geen uitsluitsel van de betaalprovider. Probeer het zo nog eens, "
    "of handel de betaling hieronder zelf af.";
constexpr const char* kAfgeslotenNietBetaald = "Betaling afgesloten als niet betaald.";
// Stored as the failure reason of the verdict, so it is a code and not a text for the operator.
constexpr const char* kMarkedNotPaidReason = "operator.marked_not_paid";
constexpr const char* kAnnuleerverzoek =
    "Annuleerverzoek verzonden. Annuleer indien nodig ook op de terminal.";
constexpr const char* kHandmatigVoltooid = "Betaling handmatig voltooid.";
constexpr const char* kGeannuleerd = "Betaling geannuleerd.";
constexpr const char* kRetourGeboekt = "Retour geboekt.";
constexpr const char* kRefundComplete = "checkout.refund_complete: Retour is al volledig afgerekend.";
constexpr const char* kRefundMspNotAllowed =
    "checkout.refund_msp_not_allowed: Losse retour via MultiSafepay.";
// How long the completed phase stays visible before the overlay is cleared. Both users wait inside
// their _withBusy work, so that work ends only after this pause.
constexpr auto kCompletedShownMs = 1200ms;

// A failed command comes back as a value, not as an exception. Throwing here is what makes the
// calling coroutine skip its later steps, such as the refresh and the success message.
void throwOnFailure(const CommandResult<QString>& result) {
    if (result.isFailure())
        throw PosShellStateError(posShellCommandErrorText(&result.error()));
}

// Returns only the ids, so the work that follows does not lean on views of a list that a refresh
// can replace.
QStringList openElectronicAttemptIds(const QList<PosPaymentAttemptView>& attempts) {
    QStringList ids;
    for (const PosPaymentAttemptView& attempt : posOpenElectronicAttempts(attempts))
        ids.append(attempt.id);
    return ids;
}

// Records the operator's verdict on each attempt in turn, each with its own metadata; a refused record
// throws, so it never shows as recorded.
QCoro::Task<void> recordOperatorVerdicts(PaymentExecutionService& execution,
                                         std::function<CommandMetadata()> metadata, QStringList attemptIds,
                                         PaymentProviderStatusKind kind,
                                         std::optional<QString> failureReason) {
    // `execution` is only a reference, so the caller must keep the service alive until this task
    // has ended. The other values live in the coroutine's frame.
    const std::function<CommandMetadata()> fresh = metadata;
    const QStringList ids = attemptIds;
    const std::optional<QString> reason = failureReason;
    for (const QString& attemptId : ids) {
        // The records run strictly one after another. If the second of three ids is refused, the
        // first has already been recorded and the third is never tried.
        auto recording = execution.recoverFromKnownResult(attemptId, fresh(), kind, std::nullopt, reason);
        const CommandResult<QString> recorded = co_await recording;
        throwOnFailure(recorded);
    }
}

} // namespace venquil::pos_shell_controller_payment_overlay_detail

namespace venquil {

// Takes one of two paths: a failed attempt is followed by a new payment, while an attempt in any
// other status is kept and only has its status checked. Without an active order nothing happens.
QCoro::Task<void> PosShellController::retryCheckoutAttempt(QString attemptIdArgument) {
    using namespace pos_shell_controller_payment_overlay_detail;
    const QString attemptId = attemptIdArgument;
    if (!_state.activeOrderId())
        co_return;
    // A copy, so the refresh after the awaits still addresses the order this action began with,
    // even if the state has moved on.
    const QString orderId = *_state.activeOrderId();
    std::optional<PosPaymentAttemptView> view;
    for (const PosPaymentAttemptView& attempt : _state.checkoutAttempts())
        if (attempt.id == attemptId)
            view = attempt;
    if (!view) {
        _setFeedback(QString::fromUtf8(kBetalingNietGevonden), true);
        co_return;
    }
    if (view->status == QLatin1String("failed")) {
        // A new attempt for the same amount, method and provider.
        update({.checkoutAmountInput = QString::number(view->amountCents)});
        // The call gets no amount, so the amount input has to be set in the state first. An
        // attempt of 1250 cents puts "1250" there, as plain cents without a decimal separator.
        auto paying = selectCheckoutMethodAndProcess(view->method, view->paymentMethodId, view->provider);
        co_await paying;
        co_return;
    }
    // The captures live in the lambda object and not in the coroutine it starts, so _withBusy has
    // to hold the lambda until the task is done.
    auto running = _withBusy([this, attemptId, orderId]() -> QCoro::Task<void> {
        auto checking = _deps.paymentExecution->checkStatus(attemptId, _metadata());
        const CommandResult<QString> checked = co_await guard(this, checking);
        throwOnFailure(checked);
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        // Comes last, so a failed check or refresh never leaves a message of success.
        _setFeedback(QString::fromUtf8(kStatusBijgewerkt), false);
    });
    // Awaits after which the controller is used again go through guard(this, …). Nothing follows
    // this one, so it is awaited directly.
    co_await running;
}

// Probes the open electronic attempts, refreshes the checkout and then derives one outcome for the
// overlay from the refreshed list: completed, declined or still to be verified.
QCoro::Task<void> PosShellController::recheckElectronicPaymentStatus() {
    using namespace pos_shell_controller_payment_overlay_detail;
    if (!_state.activeOrderId())
        co_return;
    const QString orderId = *_state.activeOrderId();
    QStringList attemptIds;
    for (const PosPaymentAttemptView& attempt : posOpenElectronicAttempts(_state.checkoutAttempts()))
        attemptIds.append(attempt.id);
    // With no open attempt there is nothing to ask the provider, so the overlay is cleared and no
    // outcome is shown.
    if (attemptIds.isEmpty()) {
        update({.clearElectronicPayment = true});
        co_return;
    }
    update({.electronicPaymentStatusText = QString::fromUtf8(kStatusOpvragen)});
    auto running = _withBusy([this, attemptIds, orderId]() -> QCoro::Task<void> {
        for (const QString& attemptId : attemptIds) {
            // What the probe returns is not read. The outcome is taken from the attempts after the
            // refresh, so the refresh must follow the last probe.
            auto probing = _deps.paymentExecution->probeStatus(attemptId, _metadata());
            co_await guard(this, probing);
        }
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        // Picks the attempts by the ids noted before the probes and does not ask again which are
        // open, so one that has just completed or failed still counts.
        QList<PosPaymentAttemptView> current;
        for (const PosPaymentAttemptView& attempt : _state.checkoutAttempts())
            if (attemptIds.contains(attempt.id))
                current.append(attempt);
        // std::all_of is true for an empty list. Without the isEmpty test, a refresh that returns
        // none of the probed attempts would show the payment as completed.
        const bool allCompleted =
            !current.isEmpty() && std::all_of(current.cbegin(), current.cend(), [](const auto& attempt) {
                return attempt.status == QLatin1String("completed");
            });
        if (allCompleted) {
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::completed, std::nullopt,
                                          std::nullopt));
            auto showing = _sleep(kCompletedShownMs);
            co_await guard(this, showing);
            update({.clearElectronicPayment = true});
            co_return;
        }
        // One failed attempt outweighs the others: completed, failed and in_progress together show
        // as declined. The first failed one in list order supplies the reason.
        const auto failed = std::find_if(current.cbegin(), current.cend(), [](const auto& attempt) {
            return attempt.status == QLatin1String("failed");
        });
        if (failed != current.cend()) {
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::declined,
                                          posTranslateFailureReason(failed->failureReason), std::nullopt));
            co_return;
        }
        // Reached when no attempt failed but not all completed, and also when none of the ids was
        // found. The overlay stays open in the verify phase so that the operator can decide.
        update({.electronicPaymentPhase = ElectronicPaymentPhase::verify,
                .electronicPaymentStatusText = QString::fromUtf8(kNogGeenUitsluitsel)});
    });
    co_await running;
}

// Records "completed" for the open electronic attempts on the operator's word. The lambda is the
// closing step, which _recordOperatorVerdict runs only after the records and the refresh have
// succeeded.
QCoro::Task<void> PosShellController::confirmPaymentManually() {
    using namespace pos_shell_controller_payment_overlay_detail;
    auto settling = _recordOperatorVerdict(
        PaymentProviderStatusKind::completed, std::nullopt, [this]() -> QCoro::Task<void> {
            // Passes on the current status text, where the recheck above passes none for the same
            // phase.
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::completed, std::nullopt,
                                          _state.electronicPaymentStatusText()));
            auto showing = _sleep(kCompletedShownMs);
            co_await guard(this, showing);
            update({.clearElectronicPayment = true});
        });
    co_await settling;
}

// Records the open electronic attempts as failed, with a fixed reason code. The overlay then
// closes at once, without the pause that a completed payment gets.
QCoro::Task<void> PosShellController::markElectronicPaymentNotPaid() {
    using namespace pos_shell_controller_payment_overlay_detail;
    auto settling =
        _recordOperatorVerdict(PaymentProviderStatusKind::failed, QString::fromLatin1(kMarkedNotPaidReason),
                               [this]() -> QCoro::Task<void> {
                                   update({.clearElectronicPayment = true});
                                   _setFeedback(QString::fromUtf8(kAfgeslotenNietBetaald), false);
                                   // This co_return makes the lambda a coroutine. Without it the
                                   // body would hold no coroutine keyword and would return no
                                   // task.
                                   co_return;
                               });
    co_await settling;
}

// The shared part of confirming and closing as not paid. `then` is the caller's closing step. It
// does not run when there is no open attempt: the overlay is then cleared without any feedback.
QCoro::Task<void> PosShellController::_recordOperatorVerdict(PaymentProviderStatusKind kind,
                                                             std::optional<QString> reason,
                                                             std::function<QCoro::Task<void>()> then) {
    using namespace pos_shell_controller_payment_overlay_detail;
    if (!_state.activeOrderId())
        co_return;
    const QString orderId = *_state.activeOrderId();
    const QStringList attemptIds = openElectronicAttemptIds(_state.checkoutAttempts());
    if (attemptIds.isEmpty()) {
        update({.clearElectronicPayment = true});
        co_return;
    }
    // This lambda is not a coroutine itself. It copies its captures into the by-value parameters
    // of _recordOperatorVerdictSteps, so they live in that coroutine's frame across its awaits.
    auto running = _withBusy([this, attemptIds, orderId, kind, reason, then]() -> QCoro::Task<void> {
        return _recordOperatorVerdictSteps(attemptIds, orderId, kind, reason, then);
    });
    co_await running;
}

// The order matters: record, refresh, then close. An exception in one step skips the rest, so
// `then` never closes the overlay after a refused record.
QCoro::Task<void> PosShellController::_recordOperatorVerdictSteps(QStringList attemptIds, QString orderId,
                                                                  PaymentProviderStatusKind kind,
                                                                  std::optional<QString> reason,
                                                                  std::function<QCoro::Task<void>()> then) {
    using namespace pos_shell_controller_payment_overlay_detail;
    auto recording = recordOperatorVerdicts(
        *_deps.paymentExecution, [this] { return _metadata(); }, attemptIds, kind, reason);
    co_await guard(this, recording);
    auto refreshing = _refreshCheckoutSummary(orderId);
    co_await guard(this, refreshing);
    // `then` is a by-value parameter and stays in this frame until its task ends. The callers'
    // lambdas are coroutines that read their captured `this` from it.
    auto finishing = then();
    co_await finishing;
}

// Only sends the requests and does not await them, so it returns without knowing the outcome. The
// overlay stays open and just gets another status text.
void PosShellController::cancelElectronicPayment() {
    using namespace pos_shell_controller_payment_overlay_detail;
    if (!_state.activeOrderId())
        return;
    bool requested = false;
    for (const PosPaymentAttemptView& attempt : _state.checkoutAttempts()) {
        // Only attempts that are "in_progress" get a request. If there are none, `requested` stays
        // false and the status text is left alone.
        if (attempt.status != QLatin1String("in_progress"))
            continue;
        // Swallows every error of the provider; a running poll sees the outcome.
        [[maybe_unused]] auto cancelling = _deps.paymentExecution->cancelElectronicPaymentAttempt(attempt.id);
        requested = true;
    }
    if (requested)
        update({.electronicPaymentStatusText = QString::fromUtf8(kAnnuleerverzoek)});
}

// Changes only the overlay's state. No attempt is cancelled or recorded here, so an open one can
// still be handled from the checkout's list.
void PosShellController::dismissElectronicPaymentOverlay() {
    update({.clearElectronicPayment = true});
}

// Marks one attempt as completed with a command on the database, without asking the payment
// service. The id is not looked up in the state first but goes to the command as given.
QCoro::Task<void> PosShellController::completeManualCheckoutAttempt(QString attemptIdArgument) {
    using namespace pos_shell_controller_payment_overlay_detail;
    const QString attemptId = attemptIdArgument;
    if (!_state.activeOrderId())
        co_return;
    const QString orderId = *_state.activeOrderId();
    auto running = _withBusy([this, attemptId, orderId]() -> QCoro::Task<void> {
        auto completing = pos_shell_commands::runCommand(
            _deps, MarkPaymentCompletedCommand{_metadata(), attemptId, std::nullopt},
            [](AppDatabase& d) { return MarkPaymentCompletedCommandExecutor(d); });
        co_await guard(this, completing);
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        _setFeedback(QString::fromUtf8(kHandmatigVoltooid), false);
    });
    co_await running;
}

// Cancels one attempt with a database command, unlike cancelElectronicPayment, which sends its
// requests through the payment service.
QCoro::Task<void> PosShellController::cancelCheckoutAttempt(QString attemptIdArgument) {
    using namespace pos_shell_controller_payment_overlay_detail;
    const QString attemptId = attemptIdArgument;
    if (!_state.activeOrderId())
        co_return;
    const QString orderId = *_state.activeOrderId();
    auto running = _withBusy([this, attemptId, orderId]() -> QCoro::Task<void> {
        auto cancelling = pos_shell_commands::runCommand(
            _deps, CancelPaymentAttemptCommand{_metadata(), attemptId},
            [](AppDatabase& d) { return CancelPaymentAttemptCommandExecutor(d); });
        co_await guard(this, cancelling);
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        _setFeedback(QString::fromUtf8(kGeannuleerd), false);
    });
    co_await running;
}

// The order id comes from the caller, but the amount, method and provider come from the checkout
// state. Both must therefore belong to the same order when this is called.
QCoro::Task<void> PosShellController::_startRefundPayment(QString orderIdArgument) {
    using namespace pos_shell_controller_payment_overlay_detail;
    const QString orderId = orderIdArgument;
    auto running = _withBusy([this, orderId]() -> QCoro::Task<void> {
        // Read inside the work, so it is the rest at the moment the booking starts. Only a
        // negative rest is a refund: -1250 goes on, while 0 or more is refused.
        const qint64 remaining = _state.checkoutRemainingCents();
        if (remaining >= 0)
            throw PosShellStateError(QString::fromUtf8(kRefundComplete));
        // A refund never goes to a terminal: the cloud terminals refuse a refund without its sale, the rest
        // is booked by hand.
        if (VenquilPinIntegrationPrefs::isMultisafepay(_state.checkoutSelectedProvider()))
            throw PosShellStateError(QString::fromUtf8(kRefundMspNotAllowed));
        // The whole rest is booked at once and keeps its sign, so -1250 is passed as -1250. The
        // provider is fixed to "manual" whatever was selected, while the selected method is kept.
        auto booking =
            _createAndStartPaymentAttempt(orderId, remaining, _state.checkoutSelectedMethod(),
                                          _state.checkoutSelectedPaymentMethodId(), QStringLiteral("manual"));
        co_await guard(this, booking);
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        update({.checkoutAmountInput = QString()});
        _setFeedback(QString::fromUtf8(kRetourGeboekt), false);
    });
    co_await running;
}

} // namespace venquil
