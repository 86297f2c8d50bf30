/*
 * Translates stored device preferences into the values a sales session works with, filling in a
 * fallback where something is missing or unknown. The functions keep no state and write nothing
 * back: each takes the stored values, some also a current one, and returns a result for the caller
 * to apply. The device type that results from the one function is the kind of text the screensaver
 * choice compares with "kiosk".
 */
#include "app/sales/page/pos_preference_hydration.h"

#include "core/domain/print_entries.h"
#include "core/json/peer_json.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"

#include <nlohmann/json.hpp>

namespace venquil {

QString posElectronicProviderCode(const std::optional<QString>& stored) {
    static const QStringList known = {QStringLiteral("multisafepay"), QStringLiteral("ccv_its"),
                                      QStringLiteral("msp_app2app"),  QStringLiteral("viva"),
                                      QStringLiteral("manual"),       QStringLiteral("multisafepay_qr")};
    if (!stored)
        return QStringLiteral("manual");
    // Normalised before the lookup, so " CCV_ITS " is found as "ccv_its".
    const QString code = stored->trimmed().toLower();
    return known.contains(code) ? code : QStringLiteral("manual");
}

VenquilPinIntegrationPrefs posPinPrefsFromStored(const PresentationPrefsSnapshot& stored,
                                                 bool demonstrationRegister) {
    VenquilPinIntegrationPrefs prefs;
    // "manual" comes back for nothing stored, for an unknown code and for a stored "manual". The
    // condition below therefore reads the raw value again: on the demonstration register a stored
    // "Manual" stays "manual", while nothing or "xyz" becomes "mock_async".
    prefs.electronicProviderCode = posElectronicProviderCode(stored.pinElectronicProvider);
    // Without a terminal the demonstration register pays through its demonstration provider; any other
    // register records a payment on a separate terminal once the operator confirmed it.
    if (demonstrationRegister && prefs.electronicProviderCode == QLatin1String("manual") &&
        (!stored.pinElectronicProvider ||
         stored.pinElectronicProvider->trimmed().toLower() != QLatin1String("manual")))
        prefs.electronicProviderCode = QStringLiteral("mock_async");
    prefs.mspTerminalId = stored.pinMspTerminalId;
    prefs.mspTerminalLabel = stored.pinMspTerminalLabel;
    prefs.ccvItsConfigJson = stored.pinCcvItsConfigJson;
    prefs.mspApp2AppPackage = stored.pinMspApp2AppPackage;
    prefs.vivaTerminalId = stored.pinVivaTerminalId;
    prefs.paymentMethodProviderOverrides =
        VenquilPinIntegrationPrefs::parseProviderMapJson(stored.pinPaymentMethodProviderMapJson);
    return prefs;
}

PersistedPresentationModes
posPersistedPresentationModes(const PresentationPrefsSnapshot& stored,
                              const std::optional<PrintRoutingSettingEntry>& routing) {
    PersistedPresentationModes modes;
    modes.buzzerInputMode = stored.buzzerInputMode;
    modes.buzzerMode = stored.buzzerMode;
    modes.buzzerRoleKeys = stored.buzzerRoleKeys;
    modes.posProductScreenCategoryMode = stored.categoryMode;
    modes.posTableTileFields = stored.tableTileFields;
    modes.posTableViewMode = stored.tableViewMode;
    modes.tafelNaamVragen = stored.tafelNaamVragen;
    modes.posProductTileVisualMode = stored.tileVisualMode;
    // Without a routing entry the print fields keep what a new PersistedPresentationModes holds.
    if (routing) {
        modes.printerRoutingMode = routing->printerRoutingMode;
        modes.kpTopMarginLines = static_cast<int>(routing->kpTopMarginLines);
        // An empty style counts as not set and is not copied, here and for the highlight style.
        if (!routing->orderTicketArticleStyle.isEmpty())
            modes.orderTicketArticleStyle = routing->orderTicketArticleStyle;
        if (!routing->orderTicketHighlightStyle.isEmpty())
            modes.orderTicketHighlightStyle = routing->orderTicketHighlightStyle;
    }
    return modes;
}

QString posEffectiveDeviceType(const std::optional<QString>& stored, const QString& current) {
    // Only a missing value falls back to `current`. A stored "  " becomes an empty text, which
    // posKiesScreensaver does not treat as a kiosk.
    return stored ? stored->trimmed() : current;
}

KioskScreensaverConfig posNonKioskScreensaverDefault() {
    KioskScreensaverConfig config;
    config.inactivitySeconds = 900;
    return config;
}

PosScreensaverChoice posKiesScreensaver(const KioskScreensaverConfig& current,
                                        const std::optional<QString>& storedJson, const QString& deviceType) {
    // Empty text counts as nothing stored, so fromJson is not called with it.
    const bool stored = storedJson && !storedJson->isEmpty();
    PosScreensaverChoice choice;
    choice.config = stored ? KioskScreensaverConfig::fromJson(*storedJson) : current;
    choice.kiosk = deviceType == QLatin1String("kiosk");
    // A kiosk starts the timer even when its configuration is not enabled, and keeps `current`
    // when nothing is stored.
    if (choice.kiosk) {
        choice.startIdleTimer = true;
    } else if (choice.config.enabled) {
        // Reached when only `current` is enabled: a `current` of 60 s then gives way to 900 s,
        // while a stored 60 s is kept.
        if (!stored)
            choice.config = posNonKioskScreensaverDefault();
        choice.startIdleTimer = true;
    }
    return choice;
}

} // namespace venquil
