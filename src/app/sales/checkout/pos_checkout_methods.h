#pragma once

// The payment-method buttons of the checkout: which options the order gets, which provider serves each
// electronic method on this register, and their QML form.

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace venquil {

struct PaymentMethodEntry;
struct VenquilPinIntegrationPrefs;

struct CheckoutMethodOption {
    // Icon name of the theme's glyph set.
    QString icon;
    // "cash", "card", "account" or "voucher".
    QString id;
    QString label;
    QString paymentMethodId;
    QString provider;

    bool operator==(const CheckoutMethodOption&) const = default;
};

// `activeMethods` is none while they are loading.
std::vector<CheckoutMethodOption>
buildCheckoutMethodOptions(bool customerAllowsAccount, bool customerApiConfigured, bool isRefund,
                           const std::optional<std::vector<PaymentMethodEntry>>& activeMethods,
                           const QString& cardLabel, const VenquilPinIntegrationPrefs& prefs);

// A card payment that no terminal integration settles ("manual": made on a separate terminal) is recorded
// only after the operator confirmed it; the demonstration register pays such a card at once.
bool cardNeedsOperatorConfirmation(const QString& checkoutMethod, const QString& provider,
                                   bool demonstrationRegister);

// The confirmation of such a payment: its question for the amount, and the two buttons.
QString cardConfirmationTitle();
QString cardConfirmationText(qint64 amountCents);
QString cardConfirmationYes();
QString cardConfirmationNo();
// The two buttons stand side by side in a column of at least 420, else one above the other.
bool cardConfirmationButtonsStacked(double columnWidth);

QString resolveElectronicProviderForMethod(bool customerApiConfigured, const QString& paymentMethodId,
                                           const VenquilPinIntegrationPrefs& prefs);

QString validateAndResolveProvider(const std::optional<QString>& providerCode, bool customerApiConfigured);

// Whether the provider is one of the integrated electronic flows ("multisafepay", "multisafepay_qr",
// "ccv_its", "msp_app2app", "viva"); a kiosk filters its options on it.
bool isIntegratedElectronicProvider(const QString& provider);

// The glyph of the packaged font for an option's icon name; empty for an unknown name.
QString checkoutMethodGlyph(const QString& icon);

// Maps with the keys icon, id, label, paymentMethodId, provider and glyph (PaymentMethodPanel's `options`).
QVariantList checkoutMethodOptionsToVariant(const std::vector<CheckoutMethodOption>& options);

} // namespace venquil
