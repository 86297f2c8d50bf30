#include "core/integrations/payments/payment_provider_registry.h"

namespace venquil {

PaymentProviderRegistry::PaymentProviderRegistry() : _manual(std::make_shared<ManualPaymentProvider>()) {
    registerProvider(_manual);
}

void PaymentProviderRegistry::registerProvider(std::shared_ptr<PaymentProvider> provider) {
    if (!provider)
        return;
    const QString id = provider->providerId();
    _providers[id] = std::move(provider);
}

PaymentProvider& PaymentProviderRegistry::resolve(const QString& providerId) const {
    if (providerId.trimmed().isEmpty())
        return *_manual;
    const auto found = _providers.find(providerId);
    if (found == _providers.end())
        return *_manual;
    return *found->second;
}

} // namespace venquil
