// The checkout's payment-method buttons: which options an order gets (fallback pair, configured methods,
// the appended account and voucher buttons, refunds) and which provider serves each electronic method.

#include "app/sales/checkout/pos_checkout_methods.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/settings/venquil_pin_integration_prefs.h"
#include "support/qstring_print.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace pos_checkout_methods_test {

using namespace venquil;

// The tests here call the checkout's option and provider functions directly with hand-built
// values, so no register, database or screen takes part. Method entries and pin preferences go in,
// and the resulting options are compared by value, by label order or by provider code. An
// electronic method's provider is settled from its own override or the register's code, and that
// provider then decides the icon, the label and whether a refund may use the method. The later
// tests check the form handed to QML and the question asked before a card payment on a separate
// terminal.
PaymentMethodEntry method(const QString& id, const QString& name, const QString& behavior,
                          bool allowNegative = false) {
    PaymentMethodEntry entry;
    entry.id = id;
    entry.name = name;
    entry.behavior = behavior;
    // All entries built here are active, so these tests say nothing about how an inactive method
    // is treated.
    entry.isActive = true;
    entry.allowNegative = allowNegative;
    return entry;
}

// The code is the register-wide provider and may be absent; the map assigns a provider to single
// methods by their id.
VenquilPinIntegrationPrefs prefsWith(const std::optional<QString>& code, ProviderOverrideMap overrides = {}) {
    VenquilPinIntegrationPrefs prefs;
    prefs.electronicProviderCode = code;
    // An empty map leaves the field at its default, so tests without overrides run on preferences
    // in which none were set.
    if (!overrides.empty())
        prefs.paymentMethodProviderOverrides = overrides;
    return prefs;
}

// Keeps the order and the duplicates, so comparing the list also checks the position and number of
// the buttons.
QStringList labels(const std::vector<CheckoutMethodOption>& options) {
    QStringList list;
    for (const CheckoutMethodOption& option : options)
        list << option.label;
    return list;
}

TEST(PosCheckoutMethodsTest, FallbackPairWhenNoMethodsAreConfigured) {
    const auto prefs = prefsWith(QStringLiteral("ccv_its"));
    // Loading (absent) and an empty list both give the fallback pair.
    for (const auto& active :
         {std::optional<std::vector<PaymentMethodEntry>>{},
          std::optional<std::vector<PaymentMethodEntry>>{std::vector<PaymentMethodEntry>{}}}) {
        // The three flags are, in order: an account customer is present, the payment API is
        // available, and the order is a refund.
        const auto options =
            buildCheckoutMethodOptions(false, false, false, active, QStringLiteral("Pin"), prefs);
        // An assertion that stops the test, because the lines below index into the vector.
        ASSERT_EQ(options.size(), 3u);
        // The fields are icon, kind, label, payment method id and provider. Without a configured
        // entry there is no id to borrow, so the method id repeats the kind.
        EXPECT_EQ(options[0], (CheckoutMethodOption{"payments", "cash", "Contant", "cash", "manual"}));
        // The card takes its provider from the preferences; cash and voucher stay on "manual"
        // whatever is set there.
        EXPECT_EQ(options[1], (CheckoutMethodOption{"point_of_sale", "card", "Pin", "card", "ccv_its"}));
        EXPECT_EQ(options[2],
                  (CheckoutMethodOption{"card_giftcard", "voucher", "Kadobon", "voucher", "manual"}));
    }

    // With an account customer the account button goes between card and voucher, not at the end.
    const auto withAccount =
        buildCheckoutMethodOptions(true, false, false, std::nullopt, QStringLiteral("Pin"), prefs);
    EXPECT_EQ(labels(withAccount), (QStringList{"Contant", "Pin", "Op rekening", "Kadobon"}));
    EXPECT_EQ(withAccount[2],
              (CheckoutMethodOption{"receipt", "account", "Op rekening", "account", "manual"}));

    // A refund: the fallback card has no allowNegative, so only cash remains.
    EXPECT_EQ(labels(buildCheckoutMethodOptions(true, false, true, std::nullopt, "Pin", prefs)),
              (QStringList{"Contant"}));
}

TEST(PosCheckoutMethodsTest, ConfiguredMethodsKeepTheirOrderAndReplaceTheFixedButtons) {
    // Five entries give four options: the behaviour "crypto" is not a known one, so that entry is
    // dropped without an error. Account and voucher are both configured, so the fixed buttons for
    // them are not appended as well.
    const std::vector<PaymentMethodEntry> active = {
        method("m-pin", "Pin (handmatig)", "electronic"),
        method("m-cash", "Contant geld", "cash"),
        method("m-acc", "Rekening", "account"),
        method("m-bon", "Cadeaukaart", "voucher"),
        method("m-x", "Onbekend", "crypto"),
    };
    const auto options = buildCheckoutMethodOptions(true, false, false, active, "Pin", prefsWith("ccv_its"));
    // "Pin (handmatig)" shows as "Pin" because ccv_its serves it, and the method id is now the
    // configured entry's id. The order is that of the entries, with card before cash.
    EXPECT_EQ(options, (std::vector<CheckoutMethodOption>{
                           {"point_of_sale", "card", "Pin", "m-pin", "ccv_its"},
                           {"payments", "cash", "Contant geld", "m-cash", "manual"},
                           {"receipt", "account", "Rekening", "m-acc", "manual"},
                           {"card_giftcard", "voucher", "Cadeaukaart", "m-bon", "manual"}}));

    // Without an account customer the configured account method is left out and none is appended.
    EXPECT_EQ(labels(buildCheckoutMethodOptions(false, false, false, active, "Pin", prefsWith("ccv_its"))),
              (QStringList{"Pin", "Contant geld", "Cadeaukaart"}));

    // Only cash configured: the fixed buttons follow it.
    EXPECT_EQ(labels(buildCheckoutMethodOptions(true, false, false, std::vector{method("c", "Cash", "cash")},
                                                "Pin", prefsWith("manual"))),
              (QStringList{"Cash", "Op rekening", "Kadobon"}));
}

// Runs one set of four methods through a sale and a refund for each provider, so differences in
// icon, label and refund come from the provider and the API flag alone.
TEST(PosCheckoutMethodsTest, ElectronicLabelsIconsAndRefunds) {
    struct Case {
        QString provider;
        bool api;
        // The provider after resolution, which differs from the configured one when that one needs
        // the API and the API is off.
        QString expectedProvider;
        QString icon;
        QString label;
        bool refundOffered; // with allowNegative
    };
    // multisafepay is listed twice on purpose: with the API it keeps its own icon and offers no
    // refund, without it the method falls back to "manual" and so gets the credit card icon, the
    // "(handmatig)" label and the refund. The refund therefore follows the resolved provider, not
    // the configured one.
    const std::vector<Case> cases = {
        {"ccv_its", false, "ccv_its", "point_of_sale", "Pin", true},
        {"viva", true, "viva", "contactless", "Pin", true},
        {"multisafepay", true, "multisafepay", "contactless", "Pin", false},
        {"multisafepay_qr", true, "multisafepay_qr", "qr_code", "Pin", false},
        {"msp_app2app", false, "msp_app2app", "smartphone", "Pin", false},
        {"manual", false, "manual", "credit_card", "Pin (handmatig)", true},
        {"multisafepay", false, "manual", "credit_card", "Pin (handmatig)", true},
    };
    for (const Case& c : cases) {
        // Names the provider in a failure message, and adds the API flag because multisafepay
        // occurs with both values.
        SCOPED_TRACE(c.provider.toStdString() + (c.api ? " api" : ""));
        const std::vector<PaymentMethodEntry> active = {
            method("m-pin", "Pin (handmatig)", "electronic", true),
            method("m-pin2", "Pin2", "electronic", false), method("m-cash", "Contant", "cash"),
            method("m-bon", "Bon", "voucher")};
        const auto sale =
            buildCheckoutMethodOptions(true, c.api, false, active, "Pin", prefsWith(c.provider));
        ASSERT_GE(sale.size(), 1u);
        // The first option belongs to m-pin, the first entry, since configured order is kept.
        EXPECT_EQ(sale[0], (CheckoutMethodOption{c.icon, "card", c.label, "m-pin", c.expectedProvider}));

        const auto refund =
            buildCheckoutMethodOptions(true, c.api, true, active, "Pin", prefsWith(c.provider));
        // A refund needs both allowNegative on the method and a provider that can refund. For viva
        // the list is the card label and then "Contant"; for multisafepay with the API it is
        // "Contant" alone.
        QStringList expected;
        if (c.refundOffered)
            expected << c.label;
        expected << "Contant"; // no second card without allowNegative, no voucher, no account
        EXPECT_EQ(labels(refund), expected);
    }
    // Every "(handmatig)" goes, with or without the space before it.
    const auto options = buildCheckoutMethodOptions(
        false, false, false, std::vector{method("p", " Pin(handmatig) kaart (handmatig)", "electronic")},
        "Pin", prefsWith("ccv_its"));
    // Both marks are removed and the outer spaces trimmed, while the single space before "kaart"
    // stays.
    EXPECT_EQ(options[0].label, "Pin kaart");
}

TEST(PosCheckoutMethodsTest, ProviderResolutionWithOverrides) {
    // Each row is the configured code, whether the API is available, and the provider expected.
    // viva, multisafepay and multisafepay_qr need the API; ccv_its and msp_app2app work without
    // it. Codes are trimmed and compared without regard to case, so " VIVA " gives "viva". An
    // unsupported or absent code ends at "manual".
    const std::vector<std::tuple<std::optional<QString>, bool, QString>> validation = {
        {QStringLiteral("multisafepay"), true, "multisafepay"},
        {QStringLiteral("multisafepay"), false, "manual"},
        {QStringLiteral("multisafepay_qr"), true, "multisafepay_qr"},
        {QStringLiteral("multisafepay_qr"), false, "manual"},
        {QStringLiteral("viva"), false, "manual"},
        {QStringLiteral(" VIVA "), true, "viva"},
        {QStringLiteral("Ccv_Its"), false, "ccv_its"},
        {QStringLiteral("msp_app2app"), false, "msp_app2app"},
        {QStringLiteral("mock_async"), true, "manual"},
        {QStringLiteral(""), true, "manual"},
        {std::nullopt, true, "manual"},
    };
    for (const auto& [code, api, expected] : validation)
        EXPECT_EQ(validateAndResolveProvider(code, api), expected)
            << code.value_or("(geen)").toStdString() << api;

    // Three overrides on a ccv_its register: one that needs the API, one that is blank and one
    // that does not need the API.
    const auto prefs = prefsWith(QStringLiteral("ccv_its"),
                                 {{"m-qr", "multisafepay_qr"}, {"m-leeg", "  "}, {"m-app", "msp_app2app"}});
    EXPECT_EQ(resolveElectronicProviderForMethod(true, "m-qr", prefs), "multisafepay_qr");
    // An override that cannot be used falls to "manual", not back to the register's ccv_its.
    EXPECT_EQ(resolveElectronicProviderForMethod(false, "m-qr", prefs), "manual");
    EXPECT_EQ(resolveElectronicProviderForMethod(false, "m-app", prefs), "msp_app2app");
    // A blank override counts as none, so the register's provider applies, just as for the
    // unlisted id below.
    EXPECT_EQ(resolveElectronicProviderForMethod(false, "m-leeg", prefs), "ccv_its");
    EXPECT_EQ(resolveElectronicProviderForMethod(false, "m-anders", prefs), "ccv_its");
    EXPECT_EQ(resolveElectronicProviderForMethod(true, "m", prefsWith(std::nullopt)), "manual");
}

TEST(PosCheckoutMethodsTest, VariantFormAndIntegratedFilter) {
    const auto options =
        buildCheckoutMethodOptions(false, false, false, std::nullopt, "Pin", prefsWith("ccv_its"));
    // The variant list keeps the order of the options, so index 1 is still the card.
    const QVariantList list = checkoutMethodOptionsToVariant(options);
    ASSERT_EQ(list.size(), 3);
    const QVariantMap card = list[1].toMap();
    EXPECT_EQ(card.value("id").toString(), "card");
    EXPECT_EQ(card.value("provider").toString(), "ccv_its");
    EXPECT_EQ(card.value("paymentMethodId").toString(), "card");
    EXPECT_EQ(card.value("label").toString(), "Pin");
    // The map carries a glyph for the icon; the test asks that there is one, not which one.
    EXPECT_FALSE(card.value("glyph").toString().isEmpty());

    std::vector<CheckoutMethodOption> integrated;
    // Cash and voucher run on "manual", which is not an integrated provider, so filtering the
    // fallback buttons leaves the card on ccv_its.
    std::copy_if(
        options.begin(), options.end(), std::back_inserter(integrated),
        [](const CheckoutMethodOption& option) { return isIntegratedElectronicProvider(option.provider); });
    ASSERT_EQ(integrated.size(), 1u);
    EXPECT_EQ(integrated[0].id, "card");
}

TEST(PosCheckoutMethodsTest, OnlyACardOnASeparateTerminalOutsideTheDemonstrationAsksFirst) {
    // The question is asked for a card when no integrated provider handles it and the register is
    // not in demonstration mode. Changing one of these three conditions in the first row turns it
    // off, as the other rows show.
    const struct {
        const char* method;
        const char* provider;
        bool demonstration;
        bool asks;
    } rows[] = {
        {"card", "manual", false, true},     {"card", "", false, true},      {"card", "manual", true, false},
        {"card", "ccv_its", false, false},   {"card", "viva", false, false}, {"cash", "manual", false, false},
        {"account", "manual", false, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(cardNeedsOperatorConfirmation(QString::fromLatin1(row.method),
                                                QString::fromLatin1(row.provider), row.demonstration),
                  row.asks)
            << row.method << " " << row.provider << " " << row.demonstration;
    // The amount is in cents, so 1250 must appear as "€ 12,50"; the rest of the sentence is left
    // free.
    EXPECT_TRUE(cardConfirmationText(1250).contains(QStringLiteral("€ 12,50")));
    // The two values lie on either side of the switch from stacked to side by side, without fixing
    // where it happens.
    EXPECT_TRUE(cardConfirmationButtonsStacked(352));
    EXPECT_FALSE(cardConfirmationButtonsStacked(560));
}

} // namespace pos_checkout_methods_test
