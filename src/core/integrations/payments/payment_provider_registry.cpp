/*
 * Keeps the payment providers by id and finds the one for an attempt; a registered provider goes
 * before the fallback to the manual one. The registry shares ownership, so the plain pointer from
 * resolve must not be deleted by its caller.
 */
#include "core/integrations/payments/payment_provider_registry.h"

#include <QStringList>

namespace venquil {

PaymentProviderRegistry::PaymentProviderRegistry() : _manual(std::make_shared<ManualPaymentProvider>()) {
    registerProvider(_manual);
}

void PaymentProviderRegistry::registerProvider(std::shared_ptr<PaymentProvider> provider) {
    if (!provider)
        return;
    // The id is read first because the move below empties `provider`.
    const QString id = provider->providerId();
    _providers[id] = std::move(provider);
}

PaymentProvider* PaymentProviderRegistry::resolve(const QString& providerId) const {
    if (const auto found = _providers.find(providerId); found != _providers.end())
        return found->second.get();
    static const QStringList manualIds = {QStringLiteral("manual"), QStringLiteral("none"),
                                          QStringLiteral("local")};
    if (providerId.trimmed().isEmpty() || manualIds.contains(providerId))
        return _manual.get();
    return nullptr;
}

} // namespace venquil
