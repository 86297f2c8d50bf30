#pragma once

// The checkout summary: what the completed payment attempts of an order pay against its amount due, what
// is still open, what was paid too much in cash and electronically, and whether the sale may be finalized.
// Pure functions over the attempt views; no database, no event loop.

#include "app/pos_shell/pos_shell_views.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

struct PaymentSettlementLineInput;

struct PosCheckoutSummary {
    bool canFinalize = false;
    qint64 completedCashExcessCents = 0;
    qint64 completedElectronicExcessCents = 0;
    qint64 paidCents = 0;
    qint64 remainingCents = 0;

    bool operator==(const PosCheckoutSummary&) const = default;
};

// Payment method id (or method) → whether the method rounds to five cents; a missing key does not round.
using PosCheckoutRoundingFlags = QHash<QString, bool>;

// One settlement line per "completed" attempt, in list order, with the rounding flag found under the
// attempt's payment method id, or under its method when it has none.
std::vector<PaymentSettlementLineInput>
posPaymentSettlementInputsFromAttempts(const QList<PosPaymentAttemptView>& attempts,
                                       const PosCheckoutRoundingFlags& rounding);

// The summary for `dueCents` (negative for a refund) under the settlement intent ("immediate" or
// "account") and the operator's overpayment resolutions (a blank one counts as not chosen). A due that the
// payments settle after five-cent rounding counts as paid (1000 in rounding cash on 1002 leaves nothing
// open).
PosCheckoutSummary computePosCheckoutSummary(const QList<PosPaymentAttemptView>& attempts,
                                             const PosCheckoutRoundingFlags& rounding,
                                             const std::optional<QString>& cashResolution,
                                             const std::optional<QString>& electronicResolution,
                                             const QString& settlementIntent, qint64 dueCents);

// Whether the completed payments already settle a positive due (nothing is left open, `remainingCents` as the
// summary gives it): such a checkout takes no further tender, which would only be handed back or be kept by
// mistake.
bool checkoutPaymentsCoverTheBill(const QList<PosPaymentAttemptView>& attempts, qint64 remainingCents,
                                  qint64 dueCents);

// What the result view shows once the sale is final: the change (the completed cash excess when the cash
// choice is "change") and the tip (the cash excess under "tip" plus the electronic excess under "tip"), as
// the sale's settlement books them; an excess below one cent counts as none.
struct PosCheckoutResultAmounts {
    qint64 changeCents = 0;
    qint64 tipCents = 0;

    bool operator==(const PosCheckoutResultAmounts&) const = default;
};

PosCheckoutResultAmounts checkoutResultAmounts(const std::optional<QString>& cashResolution,
                                               const std::optional<QString>& electronicResolution,
                                               qint64 completedCashExcessCents,
                                               qint64 completedElectronicExcessCents);

} // namespace venquil
