/*
 * Turns the configured payment methods into the options the checkout shows, and settles which
 * provider handles each electronic one. buildCheckoutMethodOptions sends each method through
 * mapMethod, which drops what the customer or a refund does not permit, and then adds the standard
 * account and voucher options where they are absent. Provider codes pass through
 * validateAndResolveProvider, so a cloud provider without a configured customer API ends up as
 * "manual". The options finally become maps with a glyph for QML, and separate helpers word the
 * confirmation for a card payment on an unconnected terminal.
 */
#include "app/sales/checkout/pos_checkout_methods.h"

#include "app/sales/page/pos_preference_hydration.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/domain/money/euro_bedragen.h"
#include "core/settings/venquil_pin_integration_prefs.h"

#include <QVariantMap>

#include <algorithm>

namespace venquil {

namespace pos_checkout_methods_detail {

// The cloud flows and the on-device app cannot pay money back.
bool refusesRefund(const QString& provider) {
    // "viva", "ccv_its" and "manual" are not listed, so they can refund when the method itself
    // allows negative amounts.
    return provider == QLatin1String("multisafepay") || provider == QLatin1String("multisafepay_qr") ||
           provider == QLatin1String("msp_app2app");
}

// Expects a resolved provider code; "manual" ends at the plain credit card. A new icon name also
// needs an entry in checkoutMethodGlyph, or its glyph is empty.
QString electronicIcon(const QString& provider) {
    if (provider == QLatin1String("multisafepay_qr"))
        return QStringLiteral("qr_code");
    if (provider == QLatin1String("multisafepay") || provider == QLatin1String("viva"))
        return QStringLiteral("contactless");
    if (provider == QLatin1String("ccv_its"))
        return QStringLiteral("point_of_sale");
    if (provider == QLatin1String("msp_app2app"))
        return QStringLiteral("smartphone");
    return QStringLiteral("credit_card");
}

QString withoutManualMark(QString name) {
    // The form with the leading space goes first: "Pin (handmatig) balie" becomes "Pin balie",
    // where the other order would leave two spaces. The second removal catches a mark without a
    // space before it.
    name.remove(QStringLiteral(" (handmatig)"));
    name.remove(QStringLiteral("(handmatig)"));
    return name.trimmed();
}

// Holds the preferences by reference, so a context must not outlive the object it was built from.
struct MethodContext {
    bool customerAllowsAccount = false;
    bool customerApiConfigured = false;
    bool isRefund = false;
    const VenquilPinIntegrationPrefs& prefs;
};

// Gives the option for one method, or none when it may not be offered. The option's `id` is the
// kind of checkout ("cash", "card", "account", "voucher") while `paymentMethodId` keeps the
// configured id, so two electronic methods both carry "card". A behaviour outside the four known
// ones yields no option.
std::optional<CheckoutMethodOption> mapMethod(const MethodContext& context, const QString& id,
                                              const QString& label, const QString& behavior,
                                              bool allowNegative = false) {
    // Cash has no refund condition: it is offered for sales and refunds alike.
    if (behavior == QLatin1String("cash"))
        return CheckoutMethodOption{QStringLiteral("payments"), QStringLiteral("cash"), label, id,
                                    QStringLiteral("manual")};
    if (behavior == QLatin1String("electronic")) {
        const QString provider =
            resolveElectronicProviderForMethod(context.customerApiConfigured, id, context.prefs);
        // A connected provider makes the "(handmatig)" mark in a configured name untrue, so it is
        // removed; a method that falls back to "manual" keeps it.
        const QString shown = isIntegratedElectronicProvider(provider) ? withoutManualMark(label) : label;
        // A refund needs both the method's permission and a provider that can pay back. With
        // allowNegative set, "ccv_its" is offered and "multisafepay_qr" is not, which is why the
        // provider is resolved first.
        if (context.isRefund && (!allowNegative || refusesRefund(provider)))
            return std::nullopt;
        return CheckoutMethodOption{electronicIcon(provider), QStringLiteral("card"), shown, id, provider};
    }
    if (behavior == QLatin1String("account")) {
        // Charging to an account needs a customer who is allowed it, and refunds never go there.
        if (context.isRefund || !context.customerAllowsAccount)
            return std::nullopt;
        return CheckoutMethodOption{QStringLiteral("receipt"), QStringLiteral("account"), label, id,
                                    QStringLiteral("manual")};
    }
    if (behavior == QLatin1String("voucher")) {
        if (context.isRefund)
            return std::nullopt;
        return CheckoutMethodOption{QStringLiteral("card_giftcard"), QStringLiteral("voucher"), label, id,
                                    QStringLiteral("manual")};
    }
    return std::nullopt;
}

// Compares the kind of checkout, not the configured method id, so a renamed account or voucher
// method still counts as present.
bool hasOptionId(const std::vector<CheckoutMethodOption>& options, const QString& id) {
    return std::any_of(options.begin(), options.end(),
                       [&id](const CheckoutMethodOption& option) { return option.id == id; });
}

} // namespace pos_checkout_methods_detail

std::vector<CheckoutMethodOption>
buildCheckoutMethodOptions(bool customerAllowsAccount, bool customerApiConfigured, bool isRefund,
                           const std::optional<std::vector<PaymentMethodEntry>>& activeMethods,
                           const QString& cardLabel, const VenquilPinIntegrationPrefs& prefs) {
    using namespace pos_checkout_methods_detail;
    const MethodContext context{customerAllowsAccount, customerApiConfigured, isRefund, prefs};
    std::vector<CheckoutMethodOption> options;
    // A missing list and an empty one are treated alike, so the checkout never opens without a way
    // to pay.
    if (!activeMethods || activeMethods->empty()) {
        options.push_back(CheckoutMethodOption{QStringLiteral("payments"), QStringLiteral("cash"),
                                               QStringLiteral("Contant"), QStringLiteral("cash"),
                                               QStringLiteral("manual")});
        // allowNegative keeps its default of false here, so a refund without configured methods
        // offers cash only.
        if (auto card = mapMethod(context, QStringLiteral("card"), cardLabel, QStringLiteral("electronic")))
            options.push_back(*card);
    } else {
        for (const PaymentMethodEntry& method : *activeMethods)
            if (auto option =
                    mapMethod(context, method.id, method.name, method.behavior, method.allowNegative))
                options.push_back(*option);
    }
    // Runs after both branches, so a configured account method takes precedence over this standard
    // one and no second entry appears.
    if (!isRefund && !hasOptionId(options, QStringLiteral("account")) && customerAllowsAccount)
        options.push_back(CheckoutMethodOption{QStringLiteral("receipt"), QStringLiteral("account"),
                                               QStringLiteral("Op rekening"), QStringLiteral("account"),
                                               QStringLiteral("manual")});
    // Every sale ends up with a voucher option, configured or not. With no methods and no account
    // permission a sale gets cash, card and voucher, in that order.
    if (!isRefund && !hasOptionId(options, QStringLiteral("voucher")))
        options.push_back(CheckoutMethodOption{QStringLiteral("card_giftcard"), QStringLiteral("voucher"),
                                               QStringLiteral("Kadobon"), QStringLiteral("voucher"),
                                               QStringLiteral("manual")});
    return options;
}

bool cardNeedsOperatorConfirmation(const QString& checkoutMethod, const QString& provider,
                                   bool demonstrationRegister) {
    // A blank provider counts as manual. A provider that is connected reports its own result, and
    // a demonstration register skips the question.
    return checkoutMethod == QLatin1String("card") &&
           (provider.trimmed().isEmpty() || provider == QLatin1String("manual")) && !demonstrationRegister;
}

QString cardConfirmationTitle() {
    return QStringLiteral("Pinnen op de losse pinautomaat");
}

QString cardConfirmationText(qint64 amountCents) {
    // The amount is in cents and appears formatted in the middle of the sentence, so the texts on
    // both sides keep their spaces.
    return QStringLiteral("Deze kassa heeft geen gekoppelde pinautomaat. Laat de klant ") +
           formatteerEuroUitCenten(amountCents) +
           QStringLiteral(" pinnen op de losse pinautomaat en bevestig pas als die de betaling heeft "
                          "goedgekeurd.");
}

QString cardConfirmationYes() {
    return QStringLiteral("Betaling goedgekeurd");
}

QString cardConfirmationNo() {
    return QStringLiteral("Annuleren");
}

bool cardConfirmationButtonsStacked(double columnWidth) {
    // At exactly 420 the buttons still stand side by side.
    return columnWidth < 420;
}

QString resolveElectronicProviderForMethod(bool customerApiConfigured, const QString& paymentMethodId,
                                           const VenquilPinIntegrationPrefs& prefs) {
    // Starts from the general provider; an override for this method id replaces it. A method can
    // thus be set to "manual" while the others stay connected.
    std::optional<QString> code = prefs.electronicProviderCode;
    if (prefs.paymentMethodProviderOverrides) {
        for (const auto& [methodId, provider] : *prefs.paymentMethodProviderOverrides) {
            // A blank override is skipped instead of clearing the provider, and the search goes
            // on. The first usable entry for the id wins.
            if (methodId == paymentMethodId && !provider.trimmed().isEmpty()) {
                code = provider;
                break;
            }
        }
    }
    // Overrides get the same check as the general code, so they cannot bring in a cloud provider
    // without the customer API.
    return validateAndResolveProvider(code, customerApiConfigured);
}

QString validateAndResolveProvider(const std::optional<QString>& providerCode, bool customerApiConfigured) {
    // Trimmed and in lower case; anything unknown is already "manual" here.
    const QString code = posElectronicProviderCode(providerCode);
    const bool cloud = code == QLatin1String("multisafepay") || code == QLatin1String("multisafepay_qr") ||
                       code == QLatin1String("viva");
    // The three cloud codes need the customer API; "ccv_its" and "msp_app2app" pass unchanged. For
    // example " VIVA " is normalized to "viva", which stays so with the API and becomes "manual"
    // without it.
    if (cloud)
        return customerApiConfigured ? code : QStringLiteral("manual");
    return code;
}

bool isIntegratedElectronicProvider(const QString& provider) {
    // Matches resolved codes exactly, so raw preference text with capitals or spaces would count
    // as not integrated.
    return provider == QLatin1String("multisafepay") || provider == QLatin1String("multisafepay_qr") ||
           provider == QLatin1String("ccv_its") || provider == QLatin1String("msp_app2app") ||
           provider == QLatin1String("viva");
}

// Gives a text character for an icon name. An unknown name returns an empty string, so the caller
// shows no symbol rather than a wrong one.
QString checkoutMethodGlyph(const QString& icon) {
    if (icon == QLatin1String("payments"))
        return QStringLiteral("\u20AC"); // euro sign
    if (icon == QLatin1String("qr_code"))
        return QStringLiteral("\u25A6"); // square with crosshatch
    if (icon == QLatin1String("contactless"))
        return QStringLiteral("\u2637");
    if (icon == QLatin1String("point_of_sale"))
        return QStringLiteral("\u2328"); // keyboard: a terminal's keypad
    if (icon == QLatin1String("smartphone"))
        return QStringLiteral("\u260E");
    if (icon == QLatin1String("receipt"))
        return QStringLiteral("\u2630");
    if (icon == QLatin1String("card_giftcard"))
        return QStringLiteral("\u2740");
    if (icon == QLatin1String("credit_card"))
        return QStringLiteral("\u25AD"); // rectangle
    return QString();
}

QVariantList checkoutMethodOptionsToVariant(const std::vector<CheckoutMethodOption>& options) {
    QVariantList list;
    // The keys are the names QML reads, so renaming one breaks the view without a compile error.
    // The glyph is derived here from the icon and is not part of the option itself.
    for (const CheckoutMethodOption& option : options)
        list.append(QVariantMap{{QStringLiteral("icon"), option.icon},
                                {QStringLiteral("id"), option.id},
                                {QStringLiteral("label"), option.label},
                                {QStringLiteral("paymentMethodId"), option.paymentMethodId},
                                {QStringLiteral("provider"), option.provider},
                                {QStringLiteral("glyph"), checkoutMethodGlyph(option.icon)}});
    return list;
}

} // namespace venquil
