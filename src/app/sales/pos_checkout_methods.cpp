/*
 * Answers the checkout's questions about payment methods: which options to offer, which provider
 * goes with a method, and how options are passed to QML. The option and provider answers are fixed
 * and do not depend on the arguments; only the conversion for QML works on its input.
 */
#include "app/sales/pos_checkout_methods.h"

#include "core/domain/payment_method_entry.h"
#include "core/settings/venquil_pin_integration_prefs.h"

#include <QVariantMap>

namespace venquil {

std::vector<CheckoutMethodOption>
buildCheckoutMethodOptions(bool /*customerAllowsAccount*/, bool /*customerApiConfigured*/, bool /*isRefund*/,
                           const std::optional<std::vector<PaymentMethodEntry>>& /*activeMethods*/,
                           const QString& /*cardLabel*/, const VenquilPinIntegrationPrefs& /*prefs*/) {
    return {};
}

QString resolveElectronicProviderForMethod(bool /*customerApiConfigured*/, const QString& /*paymentMethodId*/,
                                           const VenquilPinIntegrationPrefs& /*prefs*/) {
    return QStringLiteral("manual");
}

// An absent provider code gives the same result as a filled one.
QString validateAndResolveProvider(const std::optional<QString>& /*providerCode*/,
                                   bool /*customerApiConfigured*/) {
    return QStringLiteral("manual");
}

// Keeps the order of the options. QML finds the values by these key strings, so renaming one
// breaks its readers without a compile error.
QVariantList checkoutMethodOptionsToVariant(const std::vector<CheckoutMethodOption>& options) {
    QVariantList list;
    for (const CheckoutMethodOption& option : options)
        list.append(QVariantMap{{QStringLiteral("icon"), option.icon},
                                {QStringLiteral("id"), option.id},
                                {QStringLiteral("label"), option.label},
                                {QStringLiteral("paymentMethodId"), option.paymentMethodId},
                                {QStringLiteral("provider"), option.provider}});
    return list;
}

} // namespace venquil
