#pragma once

// Settlement of a sale's completed payments against its total: 5-cent cash rounding, allocation of the total
// over the payments in the order they were taken, and the operator's resolution of what was paid too much
// (change, tip or cashback). Refunds (negative totals) are settled separately and must match exactly.

#include "core/commands/command_result.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace venquil {

// One completed payment, in the order the payments were taken.
struct PaymentSettlementLineInput {
    QString method;         // a PaymentAttemptMethod name
    qint64 amountCents = 0; // positive for a sale, negative for money given back on a refund
    bool roundsToFiveCents = false;

    bool operator==(const PaymentSettlementLineInput&) const = default;
};

// The allocation of a sale's payments.
struct PaymentExcessBuckets {
    qint64 paidTotalCents = 0;
    qint64 cashExcessCents = 0;
    qint64 electronicExcessCents = 0;
    qint64 roundingCents = 0; // positive when the customer pays more, negative when less

    bool operator==(const PaymentExcessBuckets&) const = default;
};

// Either an issue or the buckets.
struct PaymentExcessBucketsOutcome {
    std::optional<ValidationIssue> issue;
    std::optional<PaymentExcessBuckets> buckets;

    bool operator==(const PaymentExcessBucketsOutcome&) const = default;
};

// The settled amounts a sale stores. settlementDifferenceCents is
// paid − total − rounding − tip − change − cashback, 0 for every snapshot built here. All fields 0 stand for
// a sale without settlement.
struct PaymentSettlementSnapshot {
    qint64 paidTotalCents = 0;
    qint64 roundingCents = 0;
    qint64 changeCents = 0;
    qint64 tipCents = 0;
    qint64 cashbackCents = 0;
    qint64 settlementDifferenceCents = 0;

    bool operator==(const PaymentSettlementSnapshot&) const = default;
};

// Either an issue or the snapshot.
struct PaymentSettlementOutcome {
    std::optional<ValidationIssue> issue;
    std::optional<PaymentSettlementSnapshot> snapshot;

    bool operator==(const PaymentSettlementOutcome&) const = default;
};

// Cents rounded to the nearest multiple of 5, symmetric around 0: remainders 1 and 2 toward zero, 3 and 4
// away.
qint64 roundToFiveCents(qint64 cents);

// True exactly when the method text is "cash".
bool isCashPaymentMethodId(const QString& method);

// The rounding to add to the total: only when the payment that completes the total is a rounding payment, on
// the part still open when it is taken; otherwise 0.
qint64 computePaymentRoundingCents(qint64 totalCents, const std::vector<PaymentSettlementLineInput>& lines);

// The allocation of the payments of a sale over its total.
PaymentExcessBucketsOutcome computePaymentExcessBuckets(qint64 totalCents,
                                                        const std::vector<PaymentSettlementLineInput>& lines);

// The settlement of a sale with a total of 0 or more. The resolutions are the operator's choices for the cash
// excess ("change" or "tip") and the electronic excess ("cashback" or "tip"); a resolution is ignored when
// there is no excess of its kind.
PaymentSettlementOutcome
evaluatePaymentSettlement(bool cashbackAllowed, bool tipsAllowed,
                          const std::optional<QString>& cashOverpaymentResolution,
                          const std::optional<QString>& electronicOverpaymentResolution, qint64 totalCents,
                          const std::vector<PaymentSettlementLineInput>& lines);

// The settlement of a refund (a negative total): the money given back must match the total exactly.
PaymentSettlementOutcome evaluateRefundSettlement(qint64 totalCents,
                                                  const std::vector<PaymentSettlementLineInput>& lines);

} // namespace venquil
