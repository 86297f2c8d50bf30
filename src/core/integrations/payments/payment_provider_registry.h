#pragma once

#include "core/integrations/payments/manual_payment_provider.h"

#include <QString>

#include <map>
#include <memory>

namespace venquil {

// Maps the provider id stored on a payment attempt to its provider. Filled once at start-up; the manual
// provider is always registered. Only a blank id and the manual ids ("manual", "none", "local") fall back to
// it: an attempt of a provider that is not registered here (a cloud provider without a configured customer
// API address, an unknown id) must fail, never be settled as paid.
class PaymentProviderRegistry {
public:
    PaymentProviderRegistry();

    // Stores the provider under its id, replacing one registered earlier under the same id.
    void registerProvider(std::shared_ptr<PaymentProvider> provider);

    // The provider registered under exactly that id (no trimming, case-sensitive); else the manual provider
    // for a blank id, "manual", "none" or "local"; else none.
    PaymentProvider* resolve(const QString& providerId) const;

    ManualPaymentProvider& manual() const { return *_manual; }

private:
    std::shared_ptr<ManualPaymentProvider> _manual;
    std::map<QString, std::shared_ptr<PaymentProvider>> _providers;
};

} // namespace venquil
