/*
 * Derives the amounts of the checkout panel from the sales state, which it only reads. The
 * rounding is worked out separately from the selected payment method and the remaining amount; the
 * label and the combined calculation both take it as an argument, so both need the same value to
 * agree.
 */
#include "app/sales/checkout/pos_checkout_amounts.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/sales/payment_settlement.h"

#include <algorithm>
#include <cstdlib>

namespace venquil {

namespace pos_checkout_amounts_detail {

constexpr qint64 kMaxShownCents = 99999999;

qint64 clampShown(qint64 cents) {
    return std::clamp<qint64>(cents, 0, kMaxShownCents);
}

} // namespace pos_checkout_amounts_detail

QString formatCents(qint64 cents) {
    return formatEuroNl(cents);
}

QString teBetalenLabel(qint64 roundingCents) {
    if (roundingCents == 0)
        return QStringLiteral("Te betalen");
    // The sign is printed apart from the digits: -2 / 100 is 0 in integer division, so the minus
    // of "-0,02" would otherwise be lost.
    const qint64 magnitude = std::llabs(roundingCents);
    return QStringLiteral("Te betalen (afronding %1%2,%3)")
        .arg(roundingCents > 0 ? QLatin1Char('+') : QLatin1Char('-'))
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

qint64
afrondingVoorGeselecteerdeBetaalwijze(const std::optional<std::vector<PaymentMethodEntry>>& activeMethods,
                                      const PosShellState& state) {
    if (!activeMethods)
        return 0;
    const QString& selected = state.checkoutSelectedPaymentMethodId();
    const auto found = std::find_if(activeMethods->begin(), activeMethods->end(),
                                    [&selected](const PaymentMethodEntry& m) { return m.id == selected; });
    // A selected id that is not in the list counts as a method without rounding.
    if (found == activeMethods->end() || !found->roundsToFiveCents)
        return 0;
    const qint64 remaining = state.checkoutRemainingCents();
    // Only the difference is returned: when 1233 rounds to 1235 the result is 2, and when 1232
    // rounds to 1230 it is -2.
    return roundToFiveCents(remaining) - remaining;
}

CheckoutAmounts computeCheckoutAmounts(const PosShellState& state, qint64 roundingCents) {
    using pos_checkout_amounts_detail::clampShown;
    CheckoutAmounts a;
    a.total = state.totalCents();
    a.paid = state.checkoutPaidCents();
    a.rounding = roundingCents;
    a.amountToPay = roundingCents + state.checkoutRemainingCents();
    a.input = clampShown(parseCentInput(state.checkoutAmountInput()));
    a.cashSelected = state.checkoutSelectedMethod() == QLatin1String("cash");
    a.cardSelected = state.checkoutSelectedMethod() == QLatin1String("card");
    a.onAccount = state.checkoutSettlementIntent() == QLatin1String("account");
    a.received = a.onAccount ? a.paid : a.paid + a.input;
    // With total 1233, rounding 2, paid 500 and input 1000, received is 1500: rest is clamped from
    // -265 to 0 and extra becomes 265. The two differences are each other's opposite, so at most
    // one of them is above 0.
    a.rest = clampShown(a.total + a.rounding - a.received);
    a.extra = a.onAccount ? 0 : clampShown(a.received - a.total - a.rounding);
    a.showExtra = !a.onAccount && a.extra > 0;
    a.quickCash = state.checkoutQuickCashEnabled();
    a.hasInput = a.input >= 1 && !a.onAccount;
    return a;
}

} // namespace venquil
