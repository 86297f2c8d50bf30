// The checkout: opening and closing it, the summary of the order's payments, the amount keypad, the
// overpayment choices, the choice of payment method and the check that a table order is still this
// register's before it is paid.

#include "app/pos_shell/pos_shell_controller.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/checkout/checkout_bill_attempts.h"
#include "app/pos_shell/checkout/checkout_summary.h"
#include "app/pos_shell/pos_shell_error_text.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/orders/open_table_state_repository.h"
#include "services/runtime/task_outcome.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace venquil {

namespace pos_shell_controller_checkout_detail {

// The keypad text is an amount in cents, so six digits reach 999999, or € 9.999,99. That is the
// same ceiling kMaxAmountCents puts on the quick amounts; the two belong together and change
// together.
constexpr int kMaxAmountDigits = 6;
constexpr qint64 kMaxAmountCents = 999999;
constexpr const char* kTableStale =
    "checkout.table_stale: Deze bon is op een andere kassa al afgerekend of overgenomen. Ververs het "
    "tafeloverzicht en open de tafel opnieuw.";

// Fills just the fields that follow from a summary. Callers add their own fields to the returned
// update and apply it in one go, so the totals and the choices they were computed from change
// together.
PosShellStateUpdate summaryUpdate(const PosCheckoutSummary& summary) {
    PosShellStateUpdate changes;
    changes.checkoutPaidCents = summary.paidCents;
    changes.checkoutRemainingCents = summary.remainingCents;
    changes.checkoutCanFinalize = summary.canFinalize;
    changes.checkoutCompletedCashExcessCents = summary.completedCashExcessCents;
    changes.checkoutCompletedElectronicExcessCents = summary.completedElectronicExcessCents;
    return changes;
}

// No electronic payment at all compares unequal to each phase, so it counts as not running.
bool isRunningPhase(const std::optional<ElectronicPaymentPhase>& phase) {
    return phase == ElectronicPaymentPhase::starting || phase == ElectronicPaymentPhase::waiting ||
           phase == ElectronicPaymentPhase::verify;
}

// Decides whether the payments on the bill's other orders are loaded as well. False for a direct
// sale, and for an order that is no longer the active one.
bool isBillOfActiveTable(const PosShellState& state, const QString& orderId) {
    return state.activeTableId() && !state.activeTableId()->isEmpty() && state.activeOrderId() == orderId;
}

} // namespace pos_shell_controller_checkout_detail

namespace ckd = pos_shell_controller_checkout_detail;

QCoro::Task<void> PosShellController::openCheckout(std::optional<QString> buzzerNumberArgument) {
    const std::optional<QString> buzzerNumber = buzzerNumberArgument;
    if (!_state.activeOrderId())
        co_return;
    // Kept as a copy because the active order can change at each wait below; the check after the
    // load compares the state with this id.
    const QString orderId = *_state.activeOrderId();

    // The rounding per payment method has to be in place before the summary is computed, as the
    // computation reads _afrondingPerBetaalwijze.
    auto rounding = _laadAfrondingPerBetaalwijze();
    co_await guard(this, rounding);
    QStringList otherOrders;
    // A table's bill can span several orders with payments on any of them. If those orders cannot
    // be listed, the checkout stays closed with an error rather than opening with payments left
    // out.
    if (ckd::isBillOfActiveTable(_state, orderId)) {
        auto listing = asOutcome(_ordersVanActieveRekening());
        const TaskOutcome<QStringList> listed = co_await guard(this, listing);
        if (!listed) {
            _setFeedback(posShellFriendlyErrorMessage(listed.errorMessage()), true);
            co_return;
        }
        otherOrders = listed.value();
    }
    auto loading = asOutcome(_deps.database.run([orderId, otherOrders](AppDatabase& d) {
        return loadCheckoutBillAttempts(d, orderId, otherOrders);
    }));
    const TaskOutcome<QList<PosPaymentAttemptView>> loaded = co_await guard(this, loading);
    if (!loaded) {
        _setFeedback(posShellFriendlyErrorMessage(loaded.errorMessage()), true);
        co_return;
    }
    // Another bill came up while the attempts loaded: its own checkout opens with its own call.
    if (_state.activeOrderId() != orderId)
        co_return;

    const QList<PosPaymentAttemptView>& attempts = loaded.value();
    const QString immediate = QStringLiteral("immediate");
    // Computed without overpayment choices and with the immediate intent, exactly what the update
    // below stores. Choices left from an earlier checkout can therefore not make this one ready to
    // finalize.
    const PosCheckoutSummary summary = computePosCheckoutSummary(
        attempts, _afrondingPerBetaalwijze, std::nullopt, std::nullopt, immediate, _state.totalCents());
    PosShellStateUpdate changes = ckd::summaryUpdate(summary);
    changes.isCheckoutOpen = true;
    changes.checkoutSettlementIntent = immediate;
    changes.checkoutSelectedMethod = QStringLiteral("cash");
    changes.checkoutSelectedPaymentMethodId = QStringLiteral("cash");
    changes.checkoutSelectedProvider = QStringLiteral("manual");
    changes.checkoutAmountInput = QString();
    changes.checkoutAttempts = attempts;
    changes.clearCheckoutCashOverpaymentResolution = true;
    changes.clearCheckoutElectronicOverpaymentResolution = true;
    // Opening without a pager number also removes one left by an earlier bill; otherwise the
    // finalization would send that number along with this bill.
    if (buzzerNumber)
        changes.pendingBuzzerNumber = *buzzerNumber;
    else
        changes.clearPendingBuzzerNumber = true;
    // The state must hold the new summary, attempts and intent before finalizeCheckout runs,
    // because it reads them from the state and not from arguments.
    update(changes);

    // Payments completed earlier (before a restart, say) already cover the bill.
    if (summary.canFinalize && !attempts.isEmpty()) {
        // Reached only when at least one attempt exists, so a bill without any payment attempt is
        // not finalized by merely opening its checkout.
        auto finalizing = finalizeCheckout();
        co_await guard(this, finalizing);
    }
}

// Returns false when the checkout has to stay open. Closing hides the checkout and drops the pager
// number; the typed amount, method and attempts stay in the state until openCheckout sets them
// anew.
bool PosShellController::closeCheckout() {
    // A running card payment stays in view until it has a result.
    if (ckd::isRunningPhase(_state.electronicPaymentPhase()))
        return false;
    update({.isCheckoutOpen = false, .clearPendingBuzzerNumber = true});
    return true;
}

bool PosShellController::_checkoutTakesTender() const {
    return !checkoutPaymentsCoverTheBill(_state.checkoutAttempts(), _state.checkoutRemainingCents(),
                                         _state.totalCents());
}

void PosShellController::appendCheckoutNumpad(const QString& key) {
    // A bill its payments already cover takes no further amount (a coin tapped while the sale is finalized).
    if (!_checkoutTakesTender())
        return;
    // The size is tested first, so an empty key never has its first character read. "00" is the
    // one key of two characters that is accepted.
    const bool digit = key.size() == 1 && key.at(0) >= QLatin1Char('0') && key.at(0) <= QLatin1Char('9');
    if (key != QLatin1String("00") && !digit)
        return;
    // Keys append on the right, so 1, 2, 5, 0 makes 1250 cents. What goes beyond six digits is cut
    // off at the end: "12345" followed by "00" becomes "123450".
    const QString typed = (_state.checkoutAmountInput() + key).left(ckd::kMaxAmountDigits);
    update({.checkoutAmountInput = typed});
}

void PosShellController::backspaceCheckoutNumpad() {
    const QString& typed = _state.checkoutAmountInput();
    if (typed.isEmpty())
        return;
    update({.checkoutAmountInput = typed.left(typed.size() - 1)});
}

void PosShellController::clearCheckoutNumpad() {
    update({.checkoutAmountInput = QString()});
}

// Adds to what is already typed instead of replacing it: with 1000 typed, a tap on 2000 gives
// 3000. Without an amount, the remaining sum of the bill is added.
void PosShellController::applyQuickCashAmount(std::optional<qint64> amountCents) {
    if (!_checkoutTakesTender())
        return;
    const qint64 amount = amountCents.value_or(_state.checkoutRemainingCents());
    const qint64 current = _parseCheckoutAmountCents();
    // A zero or negative amount leaves the typed one as it is. The sum stops at the ceiling:
    // 998000 plus 5000 becomes 999999.
    const qint64 next = std::clamp<qint64>(amount > 0 ? current + amount : current, 0, ckd::kMaxAmountCents);
    // Zero is stored as empty text, because a stored "0" would take up one of the six digits of
    // the next typed amount.
    update({.checkoutAmountInput = next == 0 ? QString() : QString::number(next)});
}

// Skips everything but the digits 0 to 9, so "12,50" reads as 1250 cents. Empty text, zero and a
// number too large for 64 bits all give 0.
qint64 PosShellController::_parseCheckoutAmountCents() const {
    QString digits;
    for (const QChar c : _state.checkoutAmountInput().trimmed())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 cents = digits.toLongLong(&ok);
    return ok && cents > 0 ? cents : 0;
}

// The order matters: the choice is stored first, the summary is recomputed from it, and only then
// can the last step see whether the sale may be finalized.
void PosShellController::setCheckoutCashOverpaymentResolution(const QString& resolution) {
    update({.checkoutCashOverpaymentResolution = resolution});
    _recomputeCheckoutSummaryFields();
    _finishPaidCheckoutOnChoice();
}

void PosShellController::setCheckoutElectronicOverpaymentResolution(const QString& resolution) {
    update({.checkoutElectronicOverpaymentResolution = resolution});
    _recomputeCheckoutSummaryFields();
    _finishPaidCheckoutOnChoice();
}

void PosShellController::_finishPaidCheckoutOnChoice() {
    // Payments already made cover the bill with an excess (a stop came between the payment and the sale):
    // the choice of what the excess is was the one thing missing, so it finishes the sale.
    const bool paidWithExcess =
        _state.checkoutCompletedCashExcessCents() > 0 || _state.checkoutCompletedElectronicExcessCents() > 0;
    // An open result view or running sale work means a sale is already being finished, so a second
    // tap on a choice does not start another finalization.
    if (!_state.isCheckoutOpen() || _state.checkoutResultVisible() || saleWorkRunning() || !paidWithExcess ||
        _state.checkoutRemainingCents() > 0 || !_state.checkoutCanFinalize())
        return;
    // Not awaited, since this is a plain function. The task starts at once and registers its sale
    // work before its first wait, which is what the check above relies on.
    [[maybe_unused]] auto finalizing = finalizeCheckout();
}

// Takes back both choices and recomputes, so an excess that needs a choice is open again. It does
// not try to finish the sale.
void PosShellController::clearCheckoutOverpaymentResolutions() {
    update({.clearCheckoutCashOverpaymentResolution = true,
            .clearCheckoutElectronicOverpaymentResolution = true});
    _recomputeCheckoutSummaryFields();
}

void PosShellController::setCheckoutPaymentMethod(const QString& method,
                                                  const std::optional<QString>& paymentMethodId,
                                                  const QString& provider, const QString& settlementIntent) {
    // Only the method and the intent count as a change. Going from one card provider to another,
    // or to another payment method id under the same method, keeps the overpayment choices.
    const bool changed = method.trimmed() != _state.checkoutSelectedMethod().trimmed() ||
                         settlementIntent != _state.checkoutSettlementIntent();
    // A choice made for one method and intent does not carry over to another.
    const PosCheckoutSummary summary =
        computePosCheckoutSummary(_state.checkoutAttempts(), _afrondingPerBetaalwijze,
                                  changed ? std::nullopt : _state.checkoutCashOverpaymentResolution(),
                                  changed ? std::nullopt : _state.checkoutElectronicOverpaymentResolution(),
                                  settlementIntent, _state.totalCents());
    // The summary was computed with the new intent before the state holds it, so one update brings
    // method, intent and totals together and no state in between shows the old totals with the new
    // method.
    PosShellStateUpdate changes = ckd::summaryUpdate(summary);
    changes.checkoutSelectedMethod = method;
    // A method without an id of its own is stored under its method name, as "cash" is when the
    // checkout opens.
    changes.checkoutSelectedPaymentMethodId = paymentMethodId.value_or(method);
    changes.checkoutSelectedProvider = provider;
    changes.checkoutSettlementIntent = settlementIntent;
    changes.clearCheckoutCashOverpaymentResolution = changed;
    changes.clearCheckoutElectronicOverpaymentResolution = changed;
    update(changes);
}

QCoro::Task<void> PosShellController::selectCheckoutMethodAndProcess(
    QString methodArgument, std::optional<QString> paymentMethodIdArgument, QString providerArgument) {
    const QString method = methodArgument;
    const std::optional<QString> paymentMethodId = paymentMethodIdArgument;
    const QString provider = providerArgument;
    const bool onAccount = method == QLatin1String("account");
    // A payment recorded here and now (not on a card terminal) and the sale it completes are local work
    // the close of the program waits for, so a paid sale is never left unfinished.
    const bool electronic = method == QLatin1String("card") && provider != QLatin1String("manual");
    std::optional<SaleWork> work;
    if (!electronic)
        work.emplace(_beginSaleWork());
    setCheckoutPaymentMethod(method, paymentMethodId, provider,
                             onAccount ? QStringLiteral("account") : QStringLiteral("immediate"));
    // A sale on account takes no payment here; it goes straight to the finalization, which does
    // the credit-limit check.
    if (!onAccount) {
        auto paying = startCheckoutPayment();
        co_await guard(this, paying);
    }
    // Read again after the payment. When the bill is only partly paid, nothing is finalized and
    // the checkout stays open for the rest.
    if (_state.checkoutCanFinalize()) {
        auto finalizing = finalizeCheckout();
        // Released only after finalizeCheckout has started and taken its own sale work, so the two
        // overlap without a gap. Holding it through the wait would keep the work running past the
        // point where the finalization ends its own.
        work.reset();
        co_await guard(this, finalizing);
    }
}

// _resetAfterCheckoutResult compares the generation it was started with and returns when it
// differs, so the result stays visible instead of being emptied after five seconds.
void PosShellController::houdCheckoutResultaatOpen() {
    // A new generation makes the pending automatic reset of the result view do nothing.
    if (_state.checkoutResultVisible())
        ++_checkoutResultGeneration;
}

// Reloads the payments while keeping the chosen method, intent and overpayment choices, unlike
// openCheckout. Failures are not turned into feedback here; they reach the caller as exceptions.
QCoro::Task<void> PosShellController::_refreshCheckoutSummary(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    auto rounding = _laadAfrondingPerBetaalwijze();
    co_await guard(this, rounding);
    QStringList otherOrders;
    if (ckd::isBillOfActiveTable(_state, orderId)) {
        auto listing = _ordersVanActieveRekening();
        otherOrders = co_await guard(this, listing);
    }
    auto loading = _deps.database.run(
        [orderId, otherOrders](AppDatabase& d) { return loadCheckoutBillAttempts(d, orderId, otherOrders); });
    const QList<PosPaymentAttemptView> attempts = co_await guard(this, loading);
    // The choices, intent and total are read after the waits, so a choice made while the attempts
    // loaded is counted.
    const PosCheckoutSummary summary = computePosCheckoutSummary(
        attempts, _afrondingPerBetaalwijze, _state.checkoutCashOverpaymentResolution(),
        _state.checkoutElectronicOverpaymentResolution(), _state.checkoutSettlementIntent(),
        _state.totalCents());
    PosShellStateUpdate changes = ckd::summaryUpdate(summary);
    changes.checkoutAttempts = attempts;
    update(changes);
}

// Works without the database, from the attempts already in the state and the rounding loaded last.
// Newly stored payments need _refreshCheckoutSummary.
void PosShellController::_recomputeCheckoutSummaryFields() {
    const PosCheckoutSummary summary = computePosCheckoutSummary(
        _state.checkoutAttempts(), _afrondingPerBetaalwijze, _state.checkoutCashOverpaymentResolution(),
        _state.checkoutElectronicOverpaymentResolution(), _state.checkoutSettlementIntent(),
        _state.totalCents());
    update(ckd::summaryUpdate(summary));
}

// Returning normally means the bill may be paid; a refusal is an exception carrying the operator's
// text. Orders that are not on a table pass at once.
QCoro::Task<void> PosShellController::_controleerTafelVoorAfrekenen(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    if (_state.activeOrderType() != QStringLiteral("table") || !_state.activeTableId() ||
        _state.activeTableId()->isEmpty())
        co_return;
    const QString tableId = *_state.activeTableId();
    OpenTableStateRepository* openTables = _deps.openTableState.get();
    auto reading = _deps.database.run([openTables, tableId](AppDatabase&) {
        const std::optional<OpenTableStateEntry> open = openTables->findByTableId(tableId);
        // A table without a stored state gives an empty list, which the check below treats as a
        // refusal.
        return open ? open->activeOrderIds : QStringList();
    });
    const QStringList stored = co_await guard(this, reading);
    auto cleaning = _normaliseerTafelbonnen(tableId, stored);
    const QStringList remaining = co_await guard(this, cleaning);
    // The order must survive the cleaning of the table's list. With orders 1 and 2 stored and only
    // 2 remaining, paying 2 goes on and paying 1 is refused.
    if (!stored.isEmpty() && remaining.contains(orderId))
        co_return;
    // Another register paid or took the bill: the tables overview reloads before the refusal is shown.
    auto reloading = ingestExternalSurfaceInvalidation({InvalidationTopic::tables});
    co_await guard(this, reloading);
    throw std::runtime_error(ckd::kTableStale);
}

} // namespace venquil
