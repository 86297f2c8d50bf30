#pragma once

// The pure parts of copying a location's device-local preferences into the sales session's settings: the
// card-payment preferences, the merge of the stored presentation and print values, the device type and the
// screensaver configuration that applies, and the customer-display advertising image list.

#include "app/controls/kiosk_screensaver.h"
#include "core/settings/presentation_modes_merge.h"
#include "core/settings/venquil_pin_integration_prefs.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

struct PresentationPrefsSnapshot;
struct PrintRoutingSettingEntry;

// The stored provider code, trimmed and in lower case, when it is one of "multisafepay", "ccv_its",
// "msp_app2app", "viva", "manual" and "multisafepay_qr"; "manual" for any other code and for none.
QString posElectronicProviderCode(const std::optional<QString>& stored);

// The card-payment preferences of the stored record.
// The demonstration register alone falls back to the internal demonstration provider.
VenquilPinIntegrationPrefs posPinPrefsFromStored(const PresentationPrefsSnapshot& stored,
                                                 bool demonstrationRegister = false);

// The stored values the location settings take over: presentation and buzzer values of the preferences,
// and the kitchen-ticket print values of the routing entry when there is one.
PersistedPresentationModes
posPersistedPresentationModes(const PresentationPrefsSnapshot& stored,
                              const std::optional<PrintRoutingSettingEntry>& routing);

// The device type that decides the screensaver: the stored one trimmed (a stored blank stays blank), the
// current one when none is stored.
QString posEffectiveDeviceType(const std::optional<QString>& stored, const QString& current);

// The screensaver of a register that is not a kiosk and has none stored: 900 s of inactivity.
KioskScreensaverConfig posNonKioskScreensaverDefault();

struct PosScreensaverChoice {
    KioskScreensaverConfig config;
    bool kiosk = false;
    // Whether the inactivity timer starts.
    bool startIdleTimer = false;
};

// The screensaver after hydration: a stored non-empty configuration replaces `current`; a kiosk always
// starts its timer; another register starts it only when the configuration is enabled, with the 900 s
// default when nothing is stored.
PosScreensaverChoice posKiesScreensaver(const KioskScreensaverConfig& current,
                                        const std::optional<QString>& storedJson, const QString& deviceType);

} // namespace venquil
