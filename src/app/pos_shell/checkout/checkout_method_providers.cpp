/*
 * Reads payment methods in coroutines: the listing runs as a database job, and the quick-checkout
 * lookup awaits that same listing and picks from it, so both share one filter and order.
 */
#include "app/pos_shell/checkout/checkout_method_providers.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/repositories/catalogue/payment_method_repository.h"

#include <QCoroFuture>

namespace venquil {

QCoro::Task<std::vector<PaymentMethodEntry>> activeCheckoutPaymentMethods(PosShellDependencies& deps) {
    // The job holds the bare store pointer, so the store has to stay alive until the job has run.
    PaymentMethodRepository* store = deps.paymentMethods.get();
    auto listing = deps.database.run([store](AppDatabase&) { return store->listAll(false); });
    std::vector<PaymentMethodEntry> methods = co_await listing;
    co_return methods;
}

QCoro::Task<std::optional<PaymentMethodEntry>> quickCheckoutPaymentMethod(PosShellDependencies& deps) {
    // Only live methods: an inactive or removed one that still carries the flag is never offered.
    auto listing = activeCheckoutPaymentMethods(deps);
    const std::vector<PaymentMethodEntry> methods = co_await listing;
    // Several methods may carry the flag; the first in the list wins.
    for (const PaymentMethodEntry& method : methods)
        if (method.isQuickCheckout)
            co_return method;
    co_return std::nullopt;
}

} // namespace venquil
