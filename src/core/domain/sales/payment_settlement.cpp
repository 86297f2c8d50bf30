/*
 * Works out how payment lines settle a total in cents: the rounding, what was paid too much, and
 * whether that excess becomes change, a tip or cashback. A sale goes through
 * evaluatePaymentSettlement, which takes rounding and excess from computePaymentExcessBuckets and
 * then applies the chosen resolutions. A refund goes through evaluateRefundSettlement, which
 * accepts no excess. Both depend on computePaymentRoundingCents and so on the order of the lines.
 * A failure comes back as an issue without a result, so the issue must be checked before the
 * result is read.
 */
#include "core/domain/sales/payment_settlement.h"

#include <algorithm>

namespace venquil {

namespace {

ValidationIssue invalidState(const QString& message) {
    return {QStringLiteral("validation.invalid_state"), message};
}

bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

PaymentExcessBucketsOutcome bucketsIssue(ValidationIssue issue) {
    return {std::move(issue), std::nullopt};
}

PaymentSettlementOutcome settlementIssue(ValidationIssue issue) {
    return {std::move(issue), std::nullopt};
}

PaymentSettlementOutcome settlementIssue(const char* code, const QString& message) {
    return settlementIssue(ValidationIssue{QString::fromLatin1(code), message});
}

} // namespace

// Rounds to the nearest multiple of five, alike on both sides of zero: 12 becomes 10, 13 becomes
// 15, -12 becomes -10 and -13 becomes -15.
qint64 roundToFiveCents(qint64 cents) {
    const qint64 remainder = cents % 5; // carries the sign of cents
    if (remainder == 0)
        return cents;
    const qint64 towardZero = cents - remainder;
    if (qAbs(remainder) >= 3)
        return cents > 0 ? towardZero + 5 : towardZero - 5;
    return towardZero;
}

// Decides which bucket an excess falls into; whether a line rounds is set separately by its
// roundsToFiveCents flag.
bool isCashPaymentMethodId(const QString& method) {
    return method == QLatin1String("cash");
}

// Walks the lines in order and rounds only what is left when a rounding line can finish the
// payment. With a total of 1003, a card line of 500 leaves 503; a rounding cash line of 505 then
// covers the rounded 505, so the result is 2.
qint64 computePaymentRoundingCents(qint64 totalCents, const std::vector<PaymentSettlementLineInput>& lines) {
    qint64 remaining = totalCents;
    for (const PaymentSettlementLineInput& line : lines) {
        // Only a zero total ends here, because a line that would use up the rest returns further
        // down. For the same reason the rest never changes sign.
        if (remaining == 0)
            return 0;
        // Lines pointing the other way, and zero lines, neither reduce the rest nor trigger
        // rounding.
        const bool counts = remaining > 0 ? line.amountCents > 0 : line.amountCents < 0;
        if (!counts)
            continue;
        const qint64 amount = qAbs(line.amountCents);
        if (line.roundsToFiveCents) {
            const qint64 rounded = roundToFiveCents(remaining);
            // Must come before the exact check below: cash of 1000 for a total of 1002 is enough
            // only after rounding, giving -2.
            if (amount >= qAbs(rounded))
                return rounded - remaining;
        }
        // Also reached by a rounding line that pays the exact amount: 1003 for 1003 falls short of
        // the rounded 1005 and settles without rounding.
        if (amount >= qAbs(remaining))
            return 0;
        remaining -= line.amountCents;
    }
    return 0;
}

PaymentExcessBucketsOutcome
computePaymentExcessBuckets(qint64 totalCents, const std::vector<PaymentSettlementLineInput>& lines) {
    if (lines.empty())
        return bucketsIssue(invalidState(QStringLiteral("Geen betalingen om af te rekenen.")));

    qint64 sum = 0;
    for (const PaymentSettlementLineInput& line : lines) {
        if (line.amountCents < 0)
            return bucketsIssue(invalidState(QStringLiteral("Negatieve betaalregel.")));
        sum += line.amountCents;
    }

    const qint64 rounding = computePaymentRoundingCents(totalCents, lines);
    const qint64 due = totalCents + rounding;
    // Compared with the rounded amount, so 1000 in cash covers a total of 1002.
    if (sum < due)
        return bucketsIssue(invalidState(QStringLiteral("Completed payment total must cover order total.")));

    PaymentExcessBuckets buckets;
    buckets.paidTotalCents = sum;
    buckets.roundingCents = rounding;
    // Nothing is allocated beyond what is due, and never less than nothing: with a negative total every
    // payment is wholly excess instead of being credited with more than it paid.
    qint64 stillDue = std::max<qint64>(due, 0);
    // Line order decides who overpaid. For a total of 1000, card 800 followed by cash 500 leaves
    // 300 of cash excess; with the cash first, the 300 is electronic excess.
    for (const PaymentSettlementLineInput& line : lines) {
        const qint64 allocation = std::min(line.amountCents, stillDue);
        stillDue -= allocation;
        const qint64 excess = line.amountCents - allocation;
        if (excess <= 0)
            continue;
        // Vouchers and account payments may not exceed what is still due; any other method that is
        // not cash counts as electronic.
        if (isCashPaymentMethodId(line.method))
            buckets.cashExcessCents += excess;
        else if (line.method == QLatin1String("voucher") || line.method == QLatin1String("account"))
            return bucketsIssue(invalidState(QStringLiteral("Te veel betaald voor deze betaalmethode.")));
        else
            buckets.electronicExcessCents += excess;
    }
    return {std::nullopt, buckets};
}

PaymentSettlementOutcome
evaluatePaymentSettlement(bool cashbackAllowed, bool tipsAllowed,
                          const std::optional<QString>& cashOverpaymentResolution,
                          const std::optional<QString>& electronicOverpaymentResolution, qint64 totalCents,
                          const std::vector<PaymentSettlementLineInput>& lines) {
    const PaymentExcessBucketsOutcome allocated = computePaymentExcessBuckets(totalCents, lines);
    if (allocated.issue)
        return settlementIssue(*allocated.issue);
    const PaymentExcessBuckets& buckets = *allocated.buckets;

    const bool hasCashExcess = buckets.cashExcessCents >= 1;
    const bool hasElectronicExcess = buckets.electronicExcessCents >= 1;
    // A choice is demanded only when there is an excess; without one, whatever was passed is
    // ignored. This check also guarantees a value for the dereference below.
    if (hasCashExcess && isBlank(cashOverpaymentResolution))
        return settlementIssue("checkout.overpayment_intent_required",
                               QStringLiteral("Kies wisselgeld of fooi voor het contante verschil."));
    if (hasElectronicExcess && isBlank(electronicOverpaymentResolution))
        return settlementIssue("checkout.overpayment_intent_required",
                               QStringLiteral("Kies cashback of fooi voor het pin/card verschil."));

    const ValidationIssue tipNotAllowed{QStringLiteral("checkout.tip_not_allowed"),
                                        QStringLiteral("Fooi is uitgeschakeld voor deze locatie.")};
    PaymentSettlementSnapshot snapshot;
    snapshot.paidTotalCents = buckets.paidTotalCents;
    snapshot.roundingCents = buckets.roundingCents;

    if (hasCashExcess) {
        const QString resolution = cashOverpaymentResolution->trimmed();
        if (resolution == QLatin1String("change")) {
            snapshot.changeCents = buckets.cashExcessCents;
        } else if (resolution == QLatin1String("tip")) {
            if (!tipsAllowed)
                return settlementIssue(tipNotAllowed);
            snapshot.tipCents = buckets.cashExcessCents;
        } else {
            return settlementIssue("checkout.invalid_overpayment_resolution",
                                   QStringLiteral("Ongeldige keuze voor contant verschil."));
        }
    }

    if (hasElectronicExcess) {
        const QString resolution = electronicOverpaymentResolution->trimmed();
        if (resolution == QLatin1String("cashback")) {
            if (!cashbackAllowed)
                return settlementIssue("checkout.cashback_not_allowed",
                                       QStringLiteral("Cashback is uitgeschakeld voor deze locatie."));
            snapshot.cashbackCents = buckets.electronicExcessCents;
        } else if (resolution == QLatin1String("tip")) {
            if (!tipsAllowed)
                return settlementIssue(tipNotAllowed);
            // Added rather than assigned, because a cash excess may already have been booked as a
            // tip above.
            snapshot.tipCents += buckets.electronicExcessCents;
        } else {
            return settlementIssue("checkout.invalid_overpayment_resolution",
                                   QStringLiteral("Ongeldige keuze voor pin/card verschil."));
        }
    }

    // Comes to zero for a total of zero or more. Cash 1500 for 1002 with change gives 1500 - 1002
    // + 2 - 500 = 0.
    snapshot.settlementDifferenceCents = snapshot.paidTotalCents - totalCents - snapshot.roundingCents -
                                         snapshot.tipCents - snapshot.changeCents - snapshot.cashbackCents;
    return {std::nullopt, snapshot};
}

PaymentSettlementOutcome evaluateRefundSettlement(qint64 totalCents,
                                                  const std::vector<PaymentSettlementLineInput>& lines) {
    if (totalCents >= 0)
        return settlementIssue(
            invalidState(QStringLiteral("Retour-settlement vereist een negatief totaal.")));
    if (lines.empty())
        return settlementIssue(invalidState(QStringLiteral("Geen retourbetaling om af te rekenen.")));

    qint64 sum = 0;
    for (const PaymentSettlementLineInput& line : lines) {
        if (line.amountCents > 0)
            return settlementIssue(
                invalidState(QStringLiteral("Retourregel moet negatief zijn (geld terug).")));
        sum += line.amountCents;
    }

    const qint64 rounding = computePaymentRoundingCents(totalCents, lines);
    // Rounding works for refunds too: a total of -1003 paid back with a rounding line of -1005
    // gives -2 and matches. Unlike a sale, paying back more than that is refused.
    if (totalCents + rounding != sum)
        return settlementIssue(
            "checkout.refund_amount_mismatch",
            QStringLiteral("Retourbedrag moet exact gelijk zijn aan het negatieve totaal."));

    PaymentSettlementSnapshot snapshot;
    snapshot.paidTotalCents = sum;
    snapshot.roundingCents = rounding;
    // Zero by the check above; tip, change and cashback are not set for a refund.
    snapshot.settlementDifferenceCents = sum - totalCents - rounding;
    return {std::nullopt, snapshot};
}

} // namespace venquil
