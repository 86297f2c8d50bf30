/*
 * Describes the one wide table of per-location device preferences by binding column names to
 * members of LocalPosPresentationPref. The table object is a function-local static, built once on
 * first use and shared by every caller, among them the device-local registry, which stores its
 * address.
 */
#include "core/database/schema/device_local_tables.h"

namespace venquil::schema {

using db::col;
using db::kCurrentUnixSeconds;

// Apart from locationId and updatedAt, every column maps to an optional member and has no SQL
// default. An insert that gives just the location therefore leaves all preferences NULL; a default
// on one of them would turn "not set here" into a value. Optional flags such as giftCardsEnabled
// have three states, so NULL must not be read as false.
const db::Table<LocalPosPresentationPref>& localPosPresentationPrefsTable() {
    using R = LocalPosPresentationPref;
    // The compiler checks that the member exists, not that the string beside it fits. Since
    // buzzerMode and buzzerInputMode have the same type, swapping their members would still
    // compile and exchange the two values in storage.
    static const db::Table<R> table(
        "localPosPresentationPrefs", "local_pos_presentation_prefs", "LocalPosPresentationPref",
        {
            col("locationId", &R::locationId),
            col("posProductScreenCategoryMode", &R::posProductScreenCategoryMode),
            col("posProductTileVisualMode", &R::posProductTileVisualMode),
            col("pinElectronicProvider", &R::pinElectronicProvider),
            col("pinMspTerminalId", &R::pinMspTerminalId),
            col("pinMspTerminalLabel", &R::pinMspTerminalLabel),
            col("pinCcvItsConfigJson", &R::pinCcvItsConfigJson),
            col("pinPaymentMethodProviderMapJson", &R::pinPaymentMethodProviderMapJson),
            col("pinMspApp2AppPackage", &R::pinMspApp2AppPackage),
            col("pinVivaTerminalId", &R::pinVivaTerminalId),
            col("uiScalePercent", &R::uiScalePercent),
            col("uiThemeMode", &R::uiThemeMode),
            col("dagStartUur", &R::dagStartUur),
            col("cashDrawerPrinterSlotId", &R::cashDrawerPrinterSlotId),
            col("deviceType", &R::deviceType),
            col("screensaverConfigJson", &R::screensaverConfigJson),
            col("klantendisplayResultaatSeconden", &R::klantendisplayResultaatSeconden),
            col("buzzerMode", &R::buzzerMode),
            col("buzzerInputMode", &R::buzzerInputMode),
            col("tafelNaamVragen", &R::tafelNaamVragen),
            col("buzzerRoleKeys", &R::buzzerRoleKeys),
            col("kasbeheerModus", &R::kasbeheerModus),
            col("factuurgegevensJson", &R::factuurgegevensJson),
            col("kdsForwardEnabled", &R::kdsForwardEnabled),
            col("kdsForwardHost", &R::kdsForwardHost),
            col("kdsForwardPort", &R::kdsForwardPort),
            col("kdsScreensJson", &R::kdsScreensJson),
            col("giftCardsEnabled", &R::giftCardsEnabled),
            col("giftCardValidityDays", &R::giftCardValidityDays),
            col("giftCardRedemptionScope", &R::giftCardRedemptionScope),
            col("autoReceiptPrint", &R::autoReceiptPrint),
            col("posTableViewMode", &R::posTableViewMode),
            col("posTableTileFields", &R::posTableTileFields),
            col("cachedCompanyName", &R::cachedCompanyName),
            col("cachedLocationName", &R::cachedLocationName),
            col("orderNumberStartValue", &R::orderNumberStartValue),
            col("uitverkochtTochVerkopen", &R::uitverkochtTochVerkopen),
            col("klantdisplayReclameConfigJson", &R::klantdisplayReclameConfigJson),
            col("updatedAt", &R::updatedAt, {.defaultSql = kCurrentUnixSeconds}),
        },
        {"location_id"});
    return table;
}

} // namespace venquil::schema
