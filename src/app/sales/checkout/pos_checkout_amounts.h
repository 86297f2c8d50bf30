#pragma once

// The amounts the checkout panel shows, in whole euro cents: what is still to be paid (with the 5-cent cash
// rounding of the selected method), what was typed, received, what is left and what was paid beyond the
// amount due. Pure functions of the sales state; the panel only displays them.

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

class PosShellState;
struct PaymentMethodEntry;

// "€ 12,35" (the sales screens' euro notation).
QString formatCents(qint64 cents);
// "Te betalen" without rounding, else "Te betalen (afronding +0,02)" / "Te betalen (afronding -0,02)".
QString teBetalenLabel(qint64 roundingCents);
// The rounding the selected payment method adds to the remaining amount: the remaining amount rounded to
// 5 cents minus the remaining amount when the method (by checkoutSelectedPaymentMethodId) rounds; else 0.
// `activeMethods` is none while they load (0 then).
qint64
afrondingVoorGeselecteerdeBetaalwijze(const std::optional<std::vector<PaymentMethodEntry>>& activeMethods,
                                      const PosShellState& state);

// The panel's values for one build.
struct CheckoutAmounts {
    qint64 total = 0;
    qint64 paid = 0;
    qint64 rounding = 0;
    // rounding + the remaining amount
    qint64 amountToPay = 0;
    // the typed amount, 0 … 99999999
    qint64 input = 0;
    // paid + input (paid alone on account)
    qint64 received = 0;
    // total + rounding − received, 0 … 99999999
    qint64 rest = 0;
    // received − total − rounding, 0 … 99999999; 0 on account
    qint64 extra = 0;
    bool showExtra = false;
    bool quickCash = false;
    bool cashSelected = false;
    bool cardSelected = false;
    bool onAccount = false;
    // Digits were typed and the sale is not on account.
    bool hasInput = false;

    bool operator==(const CheckoutAmounts&) const = default;
};

CheckoutAmounts computeCheckoutAmounts(const PosShellState& state, qint64 roundingCents);

} // namespace venquil
