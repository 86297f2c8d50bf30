/*
 * Turns payment attempts and an amount due, in cents, into the figures of the checkout. The
 * summary adds up the completed attempts and answers refunds, empty sales and sales on account by
 * itself; other sales go as settlement lines to the excess calculation, which accepts the payments
 * or reports an issue. The excess found there is what the result amounts split into change and
 * tip. No state is kept between calls.
 */
#include "app/pos_shell/checkout/checkout_summary.h"

#include "core/domain/sales/payment_settlement.h"

#include <algorithm>

namespace venquil {

namespace checkout_summary_detail {

bool isChosenResolution(const std::optional<QString>& resolution) {
    return resolution && !resolution->trimmed().isEmpty();
}

} // namespace checkout_summary_detail

std::vector<PaymentSettlementLineInput>
posPaymentSettlementInputsFromAttempts(const QList<PosPaymentAttemptView>& attempts,
                                       const PosCheckoutRoundingFlags& rounding) {
    std::vector<PaymentSettlementLineInput> lines;
    for (const PosPaymentAttemptView& attempt : attempts) {
        if (attempt.status != QLatin1String("completed"))
            continue;
        // An attempt with an id does not fall back to its method: when the id has no flag the
        // payment does not round, even if the method text has one.
        const QString key = attempt.paymentMethodId.value_or(attempt.method);
        lines.push_back({attempt.method, attempt.amountCents, rounding.value(key, false)});
    }
    return lines;
}

PosCheckoutSummary computePosCheckoutSummary(const QList<PosPaymentAttemptView>& attempts,
                                             const PosCheckoutRoundingFlags& rounding,
                                             const std::optional<QString>& cashResolution,
                                             const std::optional<QString>& electronicResolution,
                                             const QString& settlementIntent, qint64 dueCents) {
    using namespace checkout_summary_detail;
    PosCheckoutSummary summary;
    for (const PosPaymentAttemptView& attempt : attempts)
        if (attempt.status == QLatin1String("completed"))
            summary.paidCents += attempt.amountCents;
    const qint64 open = dueCents - summary.paidCents;
    // The bounds swap with the sign of the due, as a clamp needs its lower bound first. Paid 1200
    // on 1000 gives -200, held at 0; -200 paid on a refund of -500 leaves -300.
    summary.remainingCents =
        dueCents > 0 ? std::clamp<qint64>(open, 0, dueCents) : std::clamp<qint64>(open, dueCents, 0);

    // A refund has to be paid out exactly: -400 on -500 cannot be finalized, and neither rounding
    // nor excess is considered.
    if (dueCents < 0) {
        summary.canFinalize = summary.paidCents == dueCents;
        return summary;
    }
    // A due of zero with money paid does not stop here, because that money may be excess that
    // needs a choice.
    if (dueCents == 0 && summary.paidCents == 0) {
        summary.canFinalize = true;
        return summary;
    }
    // On account the sale may be finalized with an amount still open; the remainder stays in the
    // summary and the excess fields stay zero.
    if (settlementIntent == QLatin1String("account")) {
        summary.canFinalize = true;
        return summary;
    }
    const std::vector<PaymentSettlementLineInput> lines =
        posPaymentSettlementInputsFromAttempts(attempts, rounding);
    if (summary.remainingCents > 0 && lines.empty())
        return summary;
    // On an issue the paid and remaining amounts from above stand, and the sale cannot be
    // finalized.
    const PaymentExcessBucketsOutcome buckets = computePaymentExcessBuckets(dueCents, lines);
    if (buckets.issue || !buckets.buckets)
        return summary;
    summary.completedCashExcessCents = buckets.buckets->cashExcessCents;
    summary.completedElectronicExcessCents = buckets.buckets->electronicExcessCents;
    // The settlement accepted the payments: a rounded cash payment covered the rest (1000 in cash on a
    // due of 1002), so the rounding difference is not left open.
    summary.remainingCents = 0;
    // Each kind of excess needs its own choice: 200 too much in cash stays blocked when there is
    // just an electronic choice.
    summary.canFinalize =
        (summary.completedCashExcessCents == 0 || isChosenResolution(cashResolution)) &&
        (summary.completedElectronicExcessCents == 0 || isChosenResolution(electronicResolution));
    return summary;
}

bool checkoutPaymentsCoverTheBill(const QList<PosPaymentAttemptView>& attempts, qint64 remainingCents,
                                  qint64 dueCents) {
    const bool anyCompleted =
        std::any_of(attempts.begin(), attempts.end(),
                    [](const PosPaymentAttemptView& a) { return a.status == QLatin1String("completed"); });
    // The due must be positive because a half-paid refund also has a remainder below zero, such as
    // -300 on -500.
    return anyCompleted && dueCents > 0 && remainingCents <= 0;
}

PosCheckoutResultAmounts checkoutResultAmounts(const std::optional<QString>& cashResolution,
                                               const std::optional<QString>& electronicResolution,
                                               qint64 completedCashExcessCents,
                                               qint64 completedElectronicExcessCents) {
    // Trimmed like the check that allows finalizing, so a choice with stray spaces counts the same
    // in both.
    const auto chose = [](const std::optional<QString>& resolution, QLatin1String choice) {
        return resolution && resolution->trimmed() == choice;
    };
    const qint64 cash = std::max<qint64>(completedCashExcessCents, 0);
    const qint64 electronic = std::max<qint64>(completedElectronicExcessCents, 0);
    PosCheckoutResultAmounts amounts;
    if (chose(cashResolution, QLatin1String("change")))
        amounts.changeCents = cash;
    if (chose(cashResolution, QLatin1String("tip")))
        amounts.tipCents += cash;
    // Both tips add up: 150 in cash and 250 electronically give a tip of 400 and no change.
    if (chose(electronicResolution, QLatin1String("tip")))
        amounts.tipCents += electronic;
    return amounts;
}

} // namespace venquil
