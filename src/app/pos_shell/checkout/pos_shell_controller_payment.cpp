// Starting a checkout payment and following an electronic payment to its result: the attempt is created and
// started through the payment execution, then polled every 2 s while the card terminal's display texts and a
// cloud terminal's event stream are followed for the payment overlay.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/checkout/checkout_summary.h"
#include "app/pos_shell/checkout/overpayment_choice_memory.h"
#include "app/pos_shell/checkout/payment_failure_text.h"
#include "app/pos_shell/pos_shell_controller_commands.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/commands/command_metadata.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/sales/payment_settlement.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "services/payments/ccv_its_payment_provider.h"
#include "services/payments/multisafepay_cloud_payment_provider.h"
#include "services/payments/payment_execution_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace venquil::pos_shell_controller_payment_detail {

using namespace std::chrono_literals;

constexpr const char* kBetalingGestart = "Betaling gestart.";
// The part before the colon is a code and the rest is the text for the operator. The constants in
// this shape are thrown as a PosShellStateError, while the ones without a code are shown as
// feedback or on the payment overlay.
constexpr const char* kAmountRequired = "payment.amount_required: Voer een geldig bedrag in.";
constexpr const char* kIntentRequired = "checkout.overpayment_intent_required: Kies cashback of fooi.";
constexpr const char* kNothingLeftToPay =
    "checkout.nothing_left_to_pay: Deze rekening is al betaald: er is niets meer te betalen. Er is geen "
    "betaling gestart.";

// Whether the bill's completed payments already cover its total: a further tender would only be handed
// back, or be kept by mistake.
bool paidInFull(const PosShellState& state) {
    qint64 completed = 0;
    bool any = false;
    // Only completed attempts count. With a total of 1250, completed attempts of 1000 and 250 give
    // true, while a completed 1000 next to a failed 250 gives false.
    for (const PosPaymentAttemptView& attempt : state.checkoutAttempts())
        if (attempt.status == QLatin1String("completed")) {
            completed += attempt.amountCents;
            any = true;
        }
    return any && state.totalCents() > 0 && completed >= state.totalCents();
}
constexpr const char* kProviderTimeout = "provider.timeout: Betaling duurt te lang. Controleer de terminal.";
constexpr const char* kNoAnswerYet =
    "Geen antwoord van de betaalprovider \u2014 we proberen het opnieuw\u2026";
// The %1 is filled with the current number of missed answers, so the placeholder must stay in the
// text.
constexpr const char* kStillNoContact =
    "Nog steeds geen contact (%1 pogingen). De betaling op de terminal loopt mogelijk gewoon door.";
constexpr const char* kTimeoutMessage =
    "Controleer het scherm van de pin-terminal.\nBevestig \"Betaling was geslaagd\" als de terminal de "
    "betaling toont, of kies \"Sluiten\" als er niets is afgeschreven.";
constexpr const char* kVerifyMessage =
    "Geen contact met de betaalprovider. Kijk op het scherm van de pinautomaat of de betaling is gelukt.";

// The first cycle does not wait, so 45 cycles hold 44 waits of 2 s, about 88 s plus the time the
// calls take. The 180 cycles of a QR payment hold 179 waits, about 358 s.
constexpr int kPollCycles = 45;
constexpr int kQrPollCycles = 180;
// The first and second miss in a row show the plain retry text; from the third on the count is
// shown.
constexpr int kNoContactCountShownFrom = 3;
constexpr auto kPollInterval = 2000ms;
constexpr auto kEventStreamExtraWait = 5000ms;
constexpr auto kCompletedShown = 1200ms;
constexpr auto kTicketReprintDelay = 800ms;

// The payment as the screen showed it when it started: a key or another method pressed while its steps
// wait (the table check, the rounding) does not change it.
struct PaymentAsStarted {
    // A value below 1 means that no usable amount was typed; the remaining amount of the bill is
    // then taken.
    qint64 typedCents = 0;
    QString method;
    QString paymentMethodId;
    QString provider;
};

// A missing attempt gives false for every status, so a caller that must tell "gone" from "not in
// this status" has to test the optional itself.
bool isStatus(const std::optional<PaymentAttemptEntry>& attempt, const char* status) {
    return attempt && attempt->status == QLatin1String(status);
}

// The completion signal of a cloud terminal's event stream: fires at most once and ends the poll's wait
// that is running at that moment.
struct PaymentEventSignal {
    // Stays true once set. Later poll cycles see it and go back to a plain sleep instead of
    // waiting on the signal.
    bool fired = false;
    // Set only while the poll is in a wait that may be cut short, and empty otherwise. The sleep
    // timer holds the same promise, so either of the two can finish it.
    std::shared_ptr<QPromise<void>> pendingWait;

    void fire() {
        // The exchange tests and sets the flag in one step, which makes a second call return
        // before it touches a wait.
        if (std::exchange(fired, true))
            return;
        // The timer may have ended this wait already, hence the test before finishing.
        if (pendingWait && !pendingWait->future().isFinished())
            pendingWait->finish();
    }
};

// Both parameters are taken by value, so this task keeps the promise alive after the poll has let
// go of it. When an event ends the wait early, the sleep still runs out and then finds the promise
// finished.
QCoro::Task<void> finishWaitAfter(QCoro::Task<void> sleeping, std::shared_ptr<QPromise<void>> wait) {
    co_await sleeping;
    if (!wait->future().isFinished())
        wait->finish();
}

// Records the result a cloud terminal's event stream reports; errors are swallowed, the poll reads the
// attempt again anyway.
QCoro::Task<void> resolveViaMspEvents(PaymentAttemptEntry attempt, std::function<void()> onRecorded,
                                      std::chrono::milliseconds wait,
                                      std::shared_ptr<MultisafepayCloudPaymentProvider> provider,
                                      PaymentExecutionService* execution,
                                      std::function<CommandMetadata()> metadata) {
    // The outcome has two layers: a thrown error makes it false, and a stream that ends without a
    // status gives an empty optional. Both leave the result to the poll.
    auto waiting = asOutcome(provider->awaitStatusViaEvents(attempt, wait));
    const TaskOutcome<std::optional<PaymentProviderStatus>> status = co_await waiting;
    if (!status || !status.value())
        co_return;
    const PaymentProviderStatus& result = *status.value();
    // Only a completed or failed payment is recorded from here. Any other kind is no end, and the
    // attempt is left as it is.
    if (result.kind != PaymentProviderStatusKind::completed &&
        result.kind != PaymentProviderStatusKind::failed)
        co_return;
    const bool completed = result.kind == PaymentProviderStatusKind::completed;
    // A completed payment is recorded without a failure reason. A failed one gets the reason the
    // provider gave, or "provider.declined" when it gave none.
    auto recording = asOutcome(execution->recoverFromKnownResult(
        attempt.id, metadata(), result.kind, result.externalReference,
        completed
            ? std::nullopt
            : std::optional<QString>(result.failureReason.value_or(QStringLiteral("provider.declined")))));
    const TaskOutcome<CommandResult<QString>> recorded = co_await recording;
    if (!recorded) {
        vlog(QStringLiteral("[PosShellController] uitkomst van de eventstream niet vastgelegd: ") +
             recorded.errorMessage());
        co_return;
    }
    // Called after the recording has returned, so the poll that it wakes can already find the
    // final status in the database.
    onRecorded();
}

// Asks the card terminal for its last ticket again and prints it; every error is swallowed.
QCoro::Task<void> ccvItsTicketReprint(std::function<QCoro::Task<void>(std::chrono::milliseconds)> sleep,
                                      std::shared_ptr<CcvItsPaymentProvider> provider) {
    auto pausing = sleep(kTicketReprintDelay);
    co_await pausing;
    if (!provider)
        co_return;
    auto asking = asOutcome(provider->sendTicketReprint());
    const TaskOutcome<QStringList> lines = co_await asking;
    if (!lines) {
        vlog(QStringLiteral("[PosShellController] terminalbon niet opgevraagd: ") + lines.errorMessage());
        co_return;
    }
    // No lines means there is nothing to print, and the printer is not called.
    if (lines->isEmpty())
        co_return;
    // Wrapped as an outcome that is not looked at, so a printer error ends here and does not reach
    // the payment.
    auto printing = asOutcome(provider->printTerminalReceipt(lines.value()));
    co_await printing;
}

// The error's text as it carries it: code, colon and message.
QString errorTextOf(const TaskOutcome<void>& outcome) {
    // The code and message of a PosShellStateError are read from the exception itself, and the
    // outcome gives that up only by throwing it again. Other errors use the outcome's own text.
    if (outcome.holds<PosShellStateError>()) {
        QString text;
        try {
            outcome.rethrow();
        } catch (const PosShellStateError& error) {
            text = error.message();
        }
        return text;
    }
    return outcome.errorMessage();
}

// What the poll knows while it runs.
struct PollProgress {
    // Counts misses in a row: an answered probe sets it back to 0.
    int noContactCount = 0;
    // Unlike the count, this is not cleared by a later answer. One miss in cycle 5 followed by
    // good answers still makes an unresolved payment end in the verify phase and not in the
    // timeout.
    bool contactLost = false;
    bool ended = false; // the attempt reached an end (or is gone); nothing more to do
};

} // namespace venquil::pos_shell_controller_payment_detail

namespace venquil {

// The sign of the total picks the route: below zero starts a refund, zero finalizes without a
// payment, and above zero runs the payment steps under the busy state. An error in those steps is
// thrown inside that busy task.
QCoro::Task<void> PosShellController::startCheckoutPayment() {
    using namespace pos_shell_controller_payment_detail;
    // A bill that is settled on account gets no payment attempt, and neither does a checkout
    // without an active order.
    if (!_state.activeOrderId() || _state.checkoutSettlementIntent() == QLatin1String("account"))
        co_return;
    const QString orderId = *_state.activeOrderId();
    if (_state.totalCents() < 0) {
        auto refunding = _startRefundPayment(orderId);
        co_await refunding;
        co_return;
    }
    if (_state.totalCents() == 0) {
        auto finalizing = finalizeCheckout();
        co_await finalizing;
        co_return;
    }
    // Taken before the busy task starts, so the values belong to the moment of the key press. The
    // task captures them by value and no longer reads the typed amount or the selected method from
    // the state for this payment.
    const PaymentAsStarted start{_parseCheckoutAmountCents(), _state.checkoutSelectedMethod(),
                                 _state.checkoutSelectedPaymentMethodId(), _state.checkoutSelectedProvider()};
    auto running = _withBusy([this, orderId, start]() -> QCoro::Task<void> {
        auto checking = _controleerTafelVoorAfrekenen(orderId);
        co_await guard(this, checking);
        // Tested after the table check, on the state as it is by then, and before an attempt is
        // created.
        if (paidInFull(_state))
            throw PosShellStateError(QString::fromUtf8(kNothingLeftToPay));

        // Kept to see afterwards whether this payment added money. With a total of 5000 and
        // nothing paid, a completed card payment of 2000 raises paid to 2000 and leaves 3000, so
        // the method switches to cash. A declined one leaves paid at 0 and the method as it was.
        const qint64 paidBefore = _state.checkoutPaidCents();
        qint64 amount = start.typedCents;
        auto rounding = _laadAfrondingPerBetaalwijze();
        co_await guard(this, rounding);
        // A payment method that is not in the map counts as not rounding.
        const bool roundsToFiveCents = _afrondingPerBetaalwijze.value(start.paymentMethodId, false);
        // Only an amount taken over from the bill is rounded. A typed 1003 stays 1003, even for a
        // method that rounds to five cents.
        if (amount < 1) {
            amount = _state.checkoutRemainingCents();
            if (roundsToFiveCents)
                amount = roundToFiveCents(amount);
        }
        // Reached when nothing was typed and the remainder is zero, negative, or has become zero
        // by rounding.
        if (amount < 1)
            throw PosShellStateError(QString::fromUtf8(kAmountRequired));

        // Overpayment: a cash excess is handed back unless the operator chose otherwise; an electronic one
        // needs a choice unless cashback is the default.
        std::vector<PaymentSettlementLineInput> lines =
            posPaymentSettlementInputsFromAttempts(_state.checkoutAttempts(), _afrondingPerBetaalwijze);
        // Summed before the new tender is added to the lines; done the other way round, the tender
        // would count twice in the comparison below.
        qint64 completedCents = 0;
        for (const PaymentSettlementLineInput& line : lines)
            completedCents += line.amountCents;
        lines.push_back({start.method, amount, roundsToFiveCents});
        // With a total of 2000 and 1500 already in the lines, a tender of 300 gives 1800 and skips
        // this block, while 1000 gives 2500 and has its excess of 500 divided over the buckets. An
        // exact fit also enters, so the choice is stored for each tender that covers the bill.
        if (amount + completedCents >= _state.totalCents()) {
            const PaymentExcessBucketsOutcome excess =
                computePaymentExcessBuckets(_state.totalCents(), lines);
            if (excess.issue)
                throw PosShellStateError(excess.issue->reasonCode + QStringLiteral(": ") +
                                         excess.issue->message);
            const PaymentExcessBuckets buckets = excess.buckets.value_or(PaymentExcessBuckets{});
            // A resolution of only spaces counts as not chosen.
            const auto blank = [](const std::optional<QString>& resolution) {
                return !resolution || resolution->trimmed().isEmpty();
            };
            if (buckets.cashExcessCents > 0 && blank(_state.checkoutCashOverpaymentResolution()))
                update({.checkoutCashOverpaymentResolution = QStringLiteral("change")});
            if (buckets.electronicExcessCents > 0 &&
                blank(_state.checkoutElectronicOverpaymentResolution())) {
                // Without a configured reader cashback is the default, so the operator is asked
                // only when the reader says no.
                const bool cashbackDefault = !_readers.cashbackDefaultForCardOverpayment ||
                                             _readers.cashbackDefaultForCardOverpayment();
                if (!cashbackDefault)
                    throw PosShellStateError(QString::fromUtf8(kIntentRequired));
                update({.checkoutElectronicOverpaymentResolution = QStringLiteral("cashback")});
            }
            // Kept before the payment is, so a sale that a crash leaves paid is finished as it was meant.
            const RememberedOverpaymentChoice choice{_state.checkoutCashOverpaymentResolution(),
                                                     _state.checkoutElectronicOverpaymentResolution()};
            // Runs after the defaults above are filled in, so the stored choice holds them too,
            // and is awaited before the attempt is created.
            auto remembering = _deps.database.run(
                [orderId, choice](AppDatabase& d) { rememberOverpaymentChoice(d, orderId, choice); });
            co_await guard(this, remembering);
        }

        const QString method = start.method;
        const QString paymentMethodId = start.paymentMethodId;
        const QString provider = start.provider;
        // A card payment with the manual provider has no terminal to follow: it gets no overlay
        // and is not polled.
        const bool electronic = method == QLatin1String("card") && provider != QLatin1String("manual");
        if (electronic) {
            // The first copy clears what an earlier electronic payment left, such as its QR
            // address or status text, and the second fills in the new one. Done before the attempt
            // exists, so the overlay is there while the terminal is being started.
            assign(_state.copyWith({.clearElectronicPayment = true})
                       .copyWith({.electronicPaymentPhase = ElectronicPaymentPhase::starting,
                                  .electronicPaymentAmountCents = amount}));
        }
        // Held as an outcome so that the starting overlay can be removed before the error goes on
        // to the caller.
        auto starting = asOutcome([&] {
            return _createAndStartPaymentAttempt(orderId, amount, method, paymentMethodId, provider);
        });
        const TaskOutcome<QString> started = co_await guard(this, starting);
        if (!started) {
            if (electronic)
                update({.clearElectronicPayment = true});
            started.rethrow();
        }
        const QString attemptId = started.value();

        // Must come before the poll, which looks up the attempt's amount in the refreshed list of
        // checkout attempts.
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        if (electronic) {
            auto polling = _pollElectronicPaymentToResolution(attemptId, orderId);
            co_await guard(this, polling);
        }
        // Not reached when the poll throws, so after a timeout or an error the typed amount stays.
        // A declined or cancelled payment returns normally and does clear it.
        update({.checkoutAmountInput = QString()});
        // A part paid and a rest left: what is typed next is for the rest, in cash unless another method is
        // tapped, so an amount above the rest is a cash excess (change or tip), not the card's. A payment
        // that failed keeps its method for the next try.
        if (_state.isCheckoutOpen() && _state.checkoutPaidCents() > paidBefore &&
            _state.checkoutRemainingCents() > 0 && _state.checkoutSelectedMethod() != QLatin1String("cash"))
            update({.checkoutSelectedMethod = QStringLiteral("cash"),
                    .checkoutSelectedPaymentMethodId = QStringLiteral("cash"),
                    .checkoutSelectedProvider = QStringLiteral("manual")});
        _setFeedback(QString::fromUtf8(kBetalingGestart), false);
    });
    co_await running;
}

// Works in two steps: a command stores the attempt and yields its id, then the payment execution
// starts it by that id. The id is returned only when the start succeeded; otherwise the start's
// error is thrown.
QCoro::Task<QString> PosShellController::_createAndStartPaymentAttempt(QString orderIdArgument,
                                                                       qint64 amountCents,
                                                                       QString methodArgument,
                                                                       QString paymentMethodIdArgument,
                                                                       QString providerArgument) {
    using namespace pos_shell_controller_payment_detail;
    // The values are matched by position. Method, payment method id and provider are neighbouring
    // strings, so swapping two of them would still compile.
    CreatePaymentAttemptCommand command{_metadata(),
                                        _newId(),
                                        orderIdArgument,
                                        amountCents,
                                        QStringLiteral("EUR"),
                                        methodArgument,
                                        paymentMethodIdArgument,
                                        providerArgument,
                                        _newId()};
    auto creating = pos_shell_commands::runCommand(
        _deps, std::move(command), [](AppDatabase& d) { return CreatePaymentAttemptCommandExecutor(d); });
    const QString attemptId = co_await guard(this, creating);
    auto starting = _deps.paymentExecution->start(attemptId, _metadata());
    const CommandResult<QString> started = co_await guard(this, starting);
    // A refused start comes back as a failed result and not as an exception, so it is turned into
    // one here for the caller.
    if (started.isFailure())
        throw PosShellStateError(posShellCommandErrorText(&started.error()));
    co_return attemptId;
}

// Returns normally when the payment completed, was declined or cancelled, is gone, or must be
// verified on the terminal. It throws on a timeout and on an error during polling. In both cases
// the terminal texts and the event stream are released first.
QCoro::Task<void> PosShellController::_pollElectronicPaymentToResolution(QString attemptIdArgument,
                                                                         QString orderIdArgument) {
    using namespace pos_shell_controller_payment_detail;
    const QString attemptId = attemptIdArgument;
    const QString orderId = orderIdArgument;

    const auto readAttempt = [this, attemptId] {
        return _deps.database.run(
            [attemptId](AppDatabase& d) { return PaymentAttemptRepository(d).findById(attemptId); });
    };
    // The phase can change while a step is awaited. Testing it before writing keeps a late status
    // text or error from replacing a result that is already shown.
    const auto isWaiting = [this] {
        return _state.electronicPaymentPhase() == ElectronicPaymentPhase::waiting;
    };

    std::optional<qint64> amount;
    for (const PosPaymentAttemptView& view : _state.checkoutAttempts())
        if (view.id == attemptId)
            amount = view.amountCents;
    auto reading = readAttempt();
    const std::optional<PaymentAttemptEntry> attempt = co_await guard(this, reading);
    // An attempt that cannot be found counts as not QR; the first poll cycle then normally finds
    // it gone and closes the overlay.
    const bool qr = attempt && attempt->provider == QLatin1String("multisafepay_qr");
    {
        // Prefers the amount of the attempt in the state, and falls back to the one the starting
        // overlay already shows.
        const std::optional<qint64> shownAmount = amount ? amount : _state.electronicPaymentAmountCents();
        const std::optional<QString> qrUrl =
            attempt ? posReadQrUrlFromAttempt(attempt->externalReference) : std::nullopt;
        // The fallback for the QR address can still be read from the state although the copy
        // clears it, because the state itself is replaced only after the whole argument is built.
        assign(_state.copyWith({.clearElectronicPayment = true})
                   .copyWith({.electronicPaymentPhase = ElectronicPaymentPhase::waiting,
                              .electronicPaymentAmountCents = shownAmount,
                              .electronicPaymentQrUrl = qrUrl ? qrUrl : _state.electronicPaymentQrUrl()}));
    }

    // The card terminal's display texts while the payment waits.
    std::shared_ptr<CcvItsDisplayTextStream> terminalTexts =
        _deps.ccvItsProvider ? _deps.ccvItsProvider->statusStreamForAttempt(attemptId) : nullptr;
    // Stays unconnected when there is no text stream, which is what the test before disconnecting
    // relies on.
    QMetaObject::Connection terminalTextsConnection;
    if (terminalTexts)
        terminalTextsConnection = connect(
            terminalTexts.get(), &CcvItsDisplayTextStream::textAdded, this, [this](const QString& text) {
                if (_state.electronicPaymentPhase() == ElectronicPaymentPhase::waiting)
                    update({.electronicPaymentStatusText = text});
            });

    const int cycles = qr ? kQrPollCycles : kPollCycles;

    // A cloud terminal's event stream may report the result before the next poll.
    std::shared_ptr<PaymentEventSignal> eventSignal;
    // Held here as well as by the listener, because this method has to abort the stream when the
    // poll is over.
    std::shared_ptr<MultisafepayCloudPaymentProvider> eventProvider;
    if (attempt && attempt->provider == QLatin1String(MultisafepayCloudPaymentProvider::kProviderId) &&
        posHasMspEventsToken(attempt->externalReference)) {
        eventSignal = std::make_shared<PaymentEventSignal>();
        const QString baseUrl = _deps.emailConfig.baseUrl.trimmed();
        eventProvider = std::make_shared<MultisafepayCloudPaymentProvider>(
            _deps.database, PosDeviceIdentity{_deps.tenantId, _deps.locationId, _deps.deviceId},
            baseUrl.isEmpty() ? std::nullopt : std::optional<QString>(baseUrl), *_deps.network);
        // With 45 cycles this is 45 x 2000 + 5000 = 95000 ms, longer than the waits of the poll
        // together.
        const std::chrono::milliseconds wait = cycles * kPollInterval + kEventStreamExtraWait;
        // The listener is not awaited and may still run when the controller is gone. It then uses
        // the metadata made now instead of asking the controller for new metadata.
        QPointer<PosShellController> self(this);
        // The task starts with this call and runs beside the poll. It reaches the poll only
        // through the signal and through the status it records in the database.
        [[maybe_unused]] auto listening = resolveViaMspEvents(
            *attempt, [eventSignal] { eventSignal->fire(); }, wait, eventProvider,
            _deps.paymentExecution.get(),
            [self, fallback = _metadata()] { return self ? self->_metadata() : fallback; });
    }

    PollProgress progress;
    // Ends the poll on a final status; true when it did.
    const auto endOnFinalStatus = [this](const std::optional<PaymentAttemptEntry>& current,
                                         bool reprintTicket) -> QCoro::Task<bool> {
        // A missing attempt can no longer get a result, so the overlay is closed and the poll ends
        // without an error.
        if (!current) {
            update({.clearElectronicPayment = true});
            co_return true;
        }
        if (isStatus(current, "completed")) {
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::completed, std::nullopt,
                                          _state.electronicPaymentStatusText()));
            // The completed phase stays visible for 1.2 s before the overlay closes by itself.
            // Declined and cancelled are left standing.
            auto showing = _sleep(kCompletedShown);
            co_await guard(this, showing);
            update({.clearElectronicPayment = true});
            co_return true;
        }
        if (isStatus(current, "failed")) {
            const std::optional<QString> reason =
                current->failureReason ? std::optional<QString>(current->failureReason->trimmed())
                                       : std::nullopt;
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::declined,
                                          posTranslateFailureReason(reason),
                                          _state.electronicPaymentStatusText()));
            // Compares the raw reason, not the translated text on the overlay. The reprint is not
            // awaited, so the declined result does not wait for the terminal or the printer.
            if (reprintTicket && reason == CcvItsPaymentProvider::kPrintLastTicket()) {
                [[maybe_unused]] auto reprinting = ccvItsTicketReprint(
                    [this](std::chrono::milliseconds duration) { return _sleep(duration); },
                    _deps.ccvItsProvider);
            }
            co_return true;
        }
        if (isStatus(current, "cancelled")) {
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::cancelled, std::nullopt,
                                          _state.electronicPaymentStatusText()));
            co_return true;
        }
        // Every other status, requires_reconciliation included, lets the poll go on.
        co_return false;
    };

    // Kept in a named local because a lambda coroutine reads its captures from the lambda object,
    // which has to live until the task has finished. The same holds for the two functions below.
    const std::function<QCoro::Task<void>()> pollCycles = [&]() -> QCoro::Task<void> {
        for (int cycle = 0; cycle < cycles; ++cycle) {
            // Each cycle starts with the stored attempt, so an end recorded by the previous probe,
            // the event stream or an action on the overlay is seen before the provider is asked
            // again.
            auto rereading = readAttempt();
            const std::optional<PaymentAttemptEntry> current = co_await guard(this, rereading);
            auto ending = endOnFinalStatus(current, true);
            const bool ended = co_await guard(this, ending);
            if (ended) {
                progress.ended = true;
                co_return;
            }
            // The first cycle probes at once; the wait comes before each later probe.
            if (cycle > 0) {
                if (eventSignal && !eventSignal->fired) {
                    // Each wait needs its own promise, since a finished one would let the next
                    // cycle pass without waiting.
                    auto wait = std::make_shared<QPromise<void>>();
                    wait->start();
                    // Set before the wait begins, with no await since the test of the fired flag,
                    // so a signal on this thread cannot fall in between.
                    eventSignal->pendingWait = wait;
                    [[maybe_unused]] auto sleeping = finishWaitAfter(_sleep(kPollInterval), wait);
                    auto waiting = wait->future();
                    co_await guard(this, waiting);
                    eventSignal->pendingWait.reset();
                } else {
                    // Used when there is no event stream, or when it has already fired and can no
                    // longer cut a wait short.
                    auto sleeping = _sleep(kPollInterval);
                    co_await guard(this, sleeping);
                }
            }
            // Also runs after an event has woken the poll. The attempt may have ended by then, and
            // the refusal that can follow is handled below.
            auto probing = _deps.paymentExecution->probeStatus(attemptId, _metadata());
            const PaymentStatusProbe probe = co_await guard(this, probing);
            if (probe.kind == PaymentProviderStatusKind::unknown) {
                ++progress.noContactCount;
                // The miss is counted in every case, but its text is written only while the
                // overlay is still waiting.
                if (isWaiting())
                    update({.electronicPaymentStatusText =
                                progress.noContactCount >= kNoContactCountShownFrom
                                    ? QString::fromUtf8(kStillNoContact).arg(progress.noContactCount)
                                    : QString::fromUtf8(kNoAnswerYet)});
                progress.contactLost = true;
            } else {
                if (probe.result && probe.result->isFailure()) {
                    // Refused because the attempt reached its end meanwhile (the event stream, an action on
                    // the overlay): the next cycle reports that end instead of this refusal.
                    auto checking = readAttempt();
                    const std::optional<PaymentAttemptEntry> now = co_await guard(this, checking);
                    const bool endedMeanwhile =
                        isStatus(now, "completed") || isStatus(now, "failed") || isStatus(now, "cancelled");
                    // An attempt that is still open, or cannot be found, makes the refusal a real
                    // error and ends the poll.
                    if (!endedMeanwhile)
                        throw PosShellStateError(posShellCommandErrorText(&probe.result->error()));
                }
                progress.noContactCount = 0;
            }
            auto refreshing = _refreshCheckoutSummary(orderId);
            co_await guard(this, refreshing);
        }
    };

    // The last word after the cycles: one more status check, which hands an unanswered attempt to
    // reconciliation.
    const std::function<QCoro::Task<void>()> finalCheck = [&]() -> QCoro::Task<void> {
        // The answer of this check is not looked at; the attempt read afterwards decides.
        auto checking = _deps.paymentExecution->checkStatus(attemptId, _metadata());
        co_await guard(this, checking);
        auto refreshing = _refreshCheckoutSummary(orderId);
        co_await guard(this, refreshing);
        auto rereading = readAttempt();
        const std::optional<PaymentAttemptEntry> current = co_await guard(this, rereading);
        if (current && (isStatus(current, "completed") || isStatus(current, "failed") ||
                        isStatus(current, "cancelled"))) {
            // Passes false, so a payment that turns out to have failed only in this last check
            // does not trigger a ticket reprint.
            auto ending = endOnFinalStatus(current, false);
            co_await guard(this, ending);
            progress.ended = true;
            co_return;
        }
        // Steers the end to the verify phase, where the operator is asked to look at the terminal,
        // and away from the timeout error.
        if (isStatus(current, "requires_reconciliation"))
            progress.contactLost = true;
    };

    const std::function<QCoro::Task<void>()> poll = [&]() -> QCoro::Task<void> {
        auto cycling = pollCycles();
        co_await guard(this, cycling);
        if (progress.ended)
            co_return;
        // An error in the last check does not end the payment as declined, because the outcome on
        // the terminal is then unknown. It is logged and counts as lost contact.
        auto checking = asOutcome([&] { return finalCheck(); });
        const TaskOutcome<void> checked = co_await guard(this, checking);
        if (!checked) {
            vlog(QStringLiteral("[PosShellController] laatste statuscontrole mislukt: ") +
                 checked.errorMessage());
            progress.contactLost = true;
        }
        if (progress.ended)
            co_return;
        if (!progress.contactLost) {
            // The phase is set before the throw. The error handling at the end changes only a
            // waiting overlay, so this message is not replaced by a declined one.
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::timeout,
                                          QString::fromUtf8(kTimeoutMessage),
                                          _state.electronicPaymentStatusText()));
            throw PosShellStateError(QString::fromUtf8(kProviderTimeout));
        }
        // Returns without an error and drops the last status text, which could still say that a
        // new attempt at contact is being made.
        assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::verify,
                                      QString::fromUtf8(kVerifyMessage), std::nullopt));
    };

    // Held as an outcome so that the cleanup below runs after a success as well as after an error.
    auto running = asOutcome([&] { return poll(); });
    const TaskOutcome<void> outcome = co_await guard(this, running);

    if (terminalTextsConnection)
        disconnect(terminalTextsConnection);
    // Without this the listener could go on until its own waiting time is over, long after the
    // payment has its result.
    if (eventProvider)
        eventProvider->abortEvents();

    if (!outcome) {
        // Only an overlay that still waits is turned into declined with the error's text; a phase
        // set earlier, such as timeout, stays.
        if (isWaiting())
            assign(posElectronicPaymentAs(_state, ElectronicPaymentPhase::declined, errorTextOf(outcome),
                                          _state.electronicPaymentStatusText()));
        // The error goes on to the caller, which then skips clearing the amount and the started
        // message.
        outcome.rethrow();
    }
}

} // namespace venquil
