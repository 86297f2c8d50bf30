/*
 * Fixes the stored spelling of the settings enums and how each parser treats unexpected text. The
 * parsers are not alike: some ignore case and outer spaces, some only trim, and one wants the
 * exact name. Unknown text gives a fallback value in some and nullopt in others, so each table
 * below records the contract of a single parser.
 */
#include "core/settings/venquil_settings_enums.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace venquil_settings_enums_test {

TEST(VenquilSettingsEnums, StoredNamesRoundTripExactly) {
    // These strings are the stored form, so renaming an enumerator would break settings saved
    // earlier. The pairs are a sample with at least one value per listed enum, not the full set.
    const std::vector<std::pair<QString, QString>> stored = {
        {toString(VenquilUserRole::admin), "admin"},
        {toString(VenquilKasbeheerModus::optioneel), "optioneel"},
        {toString(VenquilBuzzerMode::directSalesOnly), "directSalesOnly"},
        {toString(VenquilBuzzerInputMode::text), "text"},
        {toString(VenquilPosTableViewMode::plattegrond), "plattegrond"},
        {toString(VenquilPosProductScreenCategoryMode::eigenSchermcategorieenOvernemen),
         "eigenSchermcategorieenOvernemen"},
        {toString(VenquilPosProductScreenCategoryMode::manualGridLayout), "manualGridLayout"},
        {toString(VenquilPosProductTileVisualMode::colorAndImage), "colorAndImage"},
        {toString(VenquilPosLoginMode::userSelectThenPinOptional), "userSelectThenPinOptional"},
        {toString(VenquilThemeMode::dark), "dark"},
    };
    for (const auto& [actual, expected] : stored)
        EXPECT_EQ(actual, expected);
    // Walks all values of this enum, so one added later is covered without touching the test.
    for (const auto mode : allValues<VenquilPosProductScreenCategoryMode>())
        EXPECT_EQ(parseEnum<VenquilPosProductScreenCategoryMode>(toString(mode)), mode);
    // The generic parser is case-sensitive and reports a mismatch as nullopt; choosing a fallback
    // is left to the specific parsers.
    EXPECT_EQ(parseEnum<VenquilPosProductTileVisualMode>("ColorOnly"), std::nullopt);
}

TEST(VenquilSettingsEnums, UserRole) {
    // Case and surrounding whitespace, tabs included, are ignored. Empty or unknown text such as
    // "owner" falls back to cashier, so a misspelt role does not give manager or admin.
    const std::vector<std::pair<QString, VenquilUserRole>> cases = {
        {"  Admin ", VenquilUserRole::admin},    {"manager", VenquilUserRole::manager},
        {"MANAGER\t", VenquilUserRole::manager}, {"cashier", VenquilUserRole::cashier},
        {"", VenquilUserRole::cashier},          {"owner", VenquilUserRole::cashier},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseVenquilUserRole(text), expected) << text.toStdString();
}

TEST(VenquilSettingsEnums, KasbeheerModus) {
    // Tolerates case and spaces as the role parser does, but the whole word must match:
    // "verplicht!" falls back to uit, the same result as absent text.
    const std::vector<std::pair<std::optional<QString>, VenquilKasbeheerModus>> cases = {
        {std::nullopt, VenquilKasbeheerModus::uit},
        {"", VenquilKasbeheerModus::uit},
        {" VERPLICHT", VenquilKasbeheerModus::verplicht},
        {"Optioneel ", VenquilKasbeheerModus::optioneel},
        {"uit", VenquilKasbeheerModus::uit},
        {"verplicht!", VenquilKasbeheerModus::uit},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseVenquilKasbeheerModus(text), expected) << text.value_or("<absent>").toStdString();
}

TEST(VenquilSettingsEnums, BuzzerModes) {
    // Here spaces are trimmed but case counts, so " everyOrder " is accepted while "everyorder"
    // and "EveryOrder" both end up as off.
    const std::vector<std::pair<std::optional<QString>, VenquilBuzzerMode>> modes = {
        {std::nullopt, VenquilBuzzerMode::off},
        {" everyOrder ", VenquilBuzzerMode::everyOrder},
        {"everyorder", VenquilBuzzerMode::off},
        {"EveryOrder", VenquilBuzzerMode::off},
        {"directSalesOnly", VenquilBuzzerMode::directSalesOnly},
    };
    for (const auto& [text, expected] : modes)
        EXPECT_EQ(parseBuzzerMode(text), expected) << text.value_or("<absent>").toStdString();

    // Same rule as for the mode above, with number as the fallback; "Text" therefore gives number,
    // not text.
    const std::vector<std::pair<std::optional<QString>, VenquilBuzzerInputMode>> inputModes = {
        {std::nullopt, VenquilBuzzerInputMode::number},
        {" text ", VenquilBuzzerInputMode::text},
        {"Text", VenquilBuzzerInputMode::number},
        {"number", VenquilBuzzerInputMode::number},
    };
    for (const auto& [text, expected] : inputModes)
        EXPECT_EQ(parseBuzzerInputMode(text), expected) << text.value_or("<absent>").toStdString();
}

TEST(VenquilSettingsEnums, TableViewModeIsExact) {
    // No trimming and no fallback: a leading space or a capital already gives nullopt, so the
    // caller can tell an unusable value from a chosen one.
    const std::vector<std::pair<std::optional<QString>, std::optional<VenquilPosTableViewMode>>> cases = {
        {std::nullopt, std::nullopt},
        {" tegels", std::nullopt},
        {"Tegels", std::nullopt},
        {"tegels", VenquilPosTableViewMode::tegels},
        {"plattegrond", VenquilPosTableViewMode::plattegrond},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseVenquilPosTableViewMode(text), expected) << text.value_or("<absent>").toStdString();
}

TEST(VenquilSettingsEnums, ThemeMode) {
    // Ignores case and outer spaces. Everything unknown becomes light, including the Dutch word
    // "donker", since only the enumerator's own name counts.
    const std::vector<std::pair<std::optional<QString>, VenquilThemeMode>> cases = {
        {std::nullopt, VenquilThemeMode::light},
        {" DARK ", VenquilThemeMode::dark},
        {"light", VenquilThemeMode::light},
        {"donker", VenquilThemeMode::light},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseVenquilThemeMode(text), expected) << text.value_or("<absent>").toStdString();
}

} // namespace venquil_settings_enums_test
