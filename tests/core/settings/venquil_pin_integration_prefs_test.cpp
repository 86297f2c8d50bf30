/*
 * Pins down the value object that says which payment provider handles which payment method. The
 * tests follow the overrides between map and JSON text, through single-key changes and through
 * copies. The recurring point is the difference between an absent value and an empty one, which
 * the operations treat differently.
 */
#include "core/settings/venquil_pin_integration_prefs.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace venquil_pin_integration_prefs_test {

TEST(VenquilPinIntegrationPrefs, StartValue) {
    const VenquilPinIntegrationPrefs prefs;
    EXPECT_EQ(prefs.electronicProviderCode, "manual");
    EXPECT_EQ(prefs.mspTerminalId, std::nullopt);
    EXPECT_EQ(prefs.vivaTerminalId, std::nullopt);
    EXPECT_EQ(prefs.paymentMethodProviderOverrides, std::nullopt);
    EXPECT_EQ(prefs.paymentMethodProviderMapJson(), std::nullopt);
}

// Absent, blank, malformed and non-object input all give nullopt, while a valid empty object gives
// an empty map. Scalar values are not rejected but turned into their JSON text, so 3 becomes "3"
// and null becomes "null".
TEST(VenquilPinIntegrationPrefs, ParseProviderMapJson) {
    struct Case {
        std::optional<QString> text;
        std::optional<ProviderOverrideMap> expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt},
        {"  ", std::nullopt},
        {"[\"a\"]", std::nullopt},
        {"{not json", std::nullopt},
        {"\"text\"", std::nullopt},
        {"{}", ProviderOverrideMap{}},
        {"{\"pin\":\"ccv_its\",\"b\":3,\"c\":null,\"d\":true}",
         ProviderOverrideMap{{"pin", "ccv_its"}, {"b", "3"}, {"c", "null"}, {"d", "true"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VenquilPinIntegrationPrefs::parseProviderMapJson(c.text), c.expected)
            << c.text.value_or("<absent>").toStdString();
}

TEST(VenquilPinIntegrationPrefs, OverridesAndMapJson) {
    VenquilPinIntegrationPrefs prefs;
    // An empty map yields no JSON at all, although parsing "{}" yields an empty map, so the round
    // trip holds only for maps with entries.
    prefs.paymentMethodProviderOverrides = ProviderOverrideMap{};
    EXPECT_EQ(prefs.paymentMethodProviderMapJson(), std::nullopt);

    prefs = prefs.withProviderOverride("pin", QStringLiteral("ccv_its"));
    prefs = prefs.withProviderOverride("qr", QStringLiteral("multisafepay_qr"));
    // A second override for "pin" replaces the first, leaving two entries, which appear in the
    // JSON in key order.
    prefs = prefs.withProviderOverride("pin", QStringLiteral("manual"));
    EXPECT_EQ(prefs.paymentMethodProviderMapJson(), "{\"pin\":\"manual\",\"qr\":\"multisafepay_qr\"}");
    EXPECT_EQ(VenquilPinIntegrationPrefs::parseProviderMapJson(prefs.paymentMethodProviderMapJson()),
              prefs.paymentMethodProviderOverrides);

    // A null QString is still a present optional here, yet it removes the key just as nullopt
    // does.
    prefs = prefs.withProviderOverride("qr", QString());
    EXPECT_EQ(prefs.paymentMethodProviderOverrides, (ProviderOverrideMap{{"pin", "manual"}}));
    prefs = prefs.withProviderOverride("unknown", std::nullopt);
    EXPECT_EQ(prefs.paymentMethodProviderOverrides, (ProviderOverrideMap{{"pin", "manual"}}));
    // Removing the last entry resets the field to nullopt instead of leaving an empty map behind.
    prefs = prefs.withProviderOverride("pin", std::nullopt);
    EXPECT_EQ(prefs.paymentMethodProviderOverrides, std::nullopt);
    EXPECT_EQ(prefs.electronicProviderCode, "manual");
}

TEST(VenquilPinIntegrationPrefs, CopyWith) {
    VenquilPinIntegrationPrefs prefs;
    prefs.vivaTerminalId = QStringLiteral("viva-1");
    prefs.mspTerminalId = QStringLiteral("msp-1");

    // Only the named fields are replaced; both terminal ids must survive the copy.
    const auto changed = prefs.copyWith(
        {.electronicProviderCode = QStringLiteral("ccv_its"), .ccvItsConfigJson = QStringLiteral("{}")});
    EXPECT_EQ(changed.electronicProviderCode, "ccv_its");
    EXPECT_EQ(changed.ccvItsConfigJson, "{}");
    EXPECT_EQ(changed.mspTerminalId, "msp-1");
    EXPECT_EQ(changed.vivaTerminalId, "viva-1");

    EXPECT_EQ(prefs.copyWith({.vivaTerminalId = QStringLiteral("viva-2")}).vivaTerminalId, "viva-2");
    // Nullopt in a copy means "keep", so clearing needs its own flag, and that flag wins over a
    // value given alongside it.
    EXPECT_EQ(prefs.copyWith({.vivaTerminalId = QStringLiteral("viva-2"), .clearVivaTerminal = true})
                  .vivaTerminalId,
              std::nullopt);
    EXPECT_EQ(prefs.copyWith({}), prefs);
}

TEST(VenquilPinIntegrationPrefs, IsMultisafepay) {
    // The comparison is case-sensitive, which is why "MultiSafepay" is refused.
    const std::vector<std::pair<std::optional<QString>, bool>> cases = {
        {"multisafepay", true}, {"multisafepay_qr", true}, {"msp_app2app", true},
        {"ccv_its", false},     {"MultiSafepay", false},   {std::nullopt, false},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(VenquilPinIntegrationPrefs::isMultisafepay(code), expected)
            << code.value_or("<absent>").toStdString();
}

} // namespace venquil_pin_integration_prefs_test
