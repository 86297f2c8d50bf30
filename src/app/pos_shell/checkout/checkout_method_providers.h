#pragma once

// The payment methods the checkout offers, read from the payment-method store of the session's dependency
// holder: the buttons of the checkout panel and the one quick-checkout method of the sales screen. Each call
// reads the store anew on the database worker; a store error reaches the caller.

#include <QCoroTask>

#include <optional>
#include <vector>

namespace venquil {

struct PaymentMethodEntry;
struct PosShellDependencies;

// The active, not removed payment methods, by name.
QCoro::Task<std::vector<PaymentMethodEntry>> activeCheckoutPaymentMethods(PosShellDependencies& deps);

// The first active, not removed method (by name) marked for quick checkout; none when there is none.
QCoro::Task<std::optional<PaymentMethodEntry>> quickCheckoutPaymentMethod(PosShellDependencies& deps);

} // namespace venquil
