#pragma once

#include "core/database/table.h"

namespace venquil::schema {

// Preferences of this device at one location that are not master data; at most one row per location id,
// created by the first write and never deleted. NULL always means "not set here".
struct LocalPosPresentationPref {
    QString locationId;
    std::optional<QString> posProductScreenCategoryMode;
    std::optional<QString> posProductTileVisualMode;
    std::optional<QString> pinElectronicProvider;
    std::optional<QString> pinMspTerminalId;
    std::optional<QString> pinMspTerminalLabel;
    std::optional<QString> pinCcvItsConfigJson;
    std::optional<QString> pinPaymentMethodProviderMapJson;
    std::optional<QString> pinMspApp2AppPackage;
    std::optional<QString> pinVivaTerminalId;
    std::optional<qint64> uiScalePercent;
    std::optional<QString> uiThemeMode;
    std::optional<qint64> dagStartUur;
    std::optional<QString> cashDrawerPrinterSlotId;
    std::optional<QString> deviceType;
    std::optional<QString> screensaverConfigJson;
    std::optional<qint64> klantendisplayResultaatSeconden;
    std::optional<QString> buzzerMode;
    std::optional<QString> buzzerInputMode;
    std::optional<bool> tafelNaamVragen;
    std::optional<QString> buzzerRoleKeys; // joined with ","
    std::optional<QString> kasbeheerModus;
    std::optional<QString> factuurgegevensJson;
    std::optional<bool> kdsForwardEnabled;
    std::optional<QString> kdsForwardHost;
    std::optional<qint64> kdsForwardPort;
    std::optional<QString> kdsScreensJson;
    std::optional<bool> giftCardsEnabled;
    std::optional<qint64> giftCardValidityDays;
    std::optional<QString> giftCardRedemptionScope;
    std::optional<bool> autoReceiptPrint;
    std::optional<QString> posTableViewMode;
    std::optional<QString> posTableTileFields; // "" is an explicit empty selection, NULL the default one
    std::optional<QString> cachedCompanyName;
    std::optional<QString> cachedLocationName;
    std::optional<qint64> orderNumberStartValue;
    std::optional<bool> uitverkochtTochVerkopen;
    std::optional<QString> klantdisplayReclameConfigJson;
    QDateTime updatedAt;
    bool operator==(const LocalPosPresentationPref&) const = default;
};
using LocalPosPresentationPrefsCompanion = db::Companion<LocalPosPresentationPref>;
const db::Table<LocalPosPresentationPref>& localPosPresentationPrefsTable();

} // namespace venquil::schema
