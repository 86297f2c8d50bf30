#pragma once

#include "core/integrations/payments/manual_payment_provider.h"

#include <QString>

#include <map>
#include <memory>

namespace venquil {

// Maps the provider id stored on a payment attempt to its provider. Filled once at start-up; the manual
// provider is always registered and is the fallback for an unknown or blank id, so resolving never fails.
class PaymentProviderRegistry {
public:
    PaymentProviderRegistry();

    // Stores the provider under its id, replacing one registered earlier under the same id.
    void registerProvider(std::shared_ptr<PaymentProvider> provider);

    // Blank id: the manual provider. Otherwise the provider registered under exactly that id (no trimming,
    // case-sensitive), or the manual provider when none is.
    PaymentProvider& resolve(const QString& providerId) const;

    ManualPaymentProvider& manual() const { return *_manual; }

private:
    std::shared_ptr<ManualPaymentProvider> _manual;
    std::map<QString, std::shared_ptr<PaymentProvider>> _providers;
};

} // namespace venquil
