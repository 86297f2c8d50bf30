#pragma once

// The resolved settings every screen and service reads: immutable values, changed only by copying.

#include "core/settings/permission_settings.h"

#include <QString>

#include <optional>

namespace venquil {

// Checkout switches; resolution turns every switch on and leaves the number at 0.
struct CheckoutSettings {
    bool quickCashEnabled = true;
    bool cashRoundingEnabled = true; // handed by the sales screen to sale finalization
    bool splitPaymentEnabled = true;
    bool partialPaymentEnabled = true;
    bool discountsEnabled = true;
    bool changeCalculationEnabled = true;
    qint64 minimumCardAmountCents = 0;
    bool operator==(const CheckoutSettings&) const = default;
};

// Screen switches.
struct UiSettings {
    bool touchLayoutEnabled = true;
    bool operator==(const UiSettings&) const = default;
};

// Which functional modules are on.
struct ModuleSettings {
    bool tablesEnabled = true;
    bool parkedOrdersEnabled = true;
    bool customersEnabled = true;
    bool invoicesEnabled = true;
    bool cashManagementEnabled = false;
    bool depositsEnabled = true;
    bool cashManagementRequired = false;

    // Replaces only the two cash-management switches; absent keeps the present value.
    ModuleSettings copyWith(std::optional<bool> cashManagementRequired = std::nullopt,
                            std::optional<bool> cashManagementEnabled = std::nullopt) const;
    bool operator==(const ModuleSettings&) const = default;
};

// What kind of device this is: "pos", "kiosk" (self-service) or "kds" (kitchen display).
struct DeviceSettings {
    QString deviceType = QStringLiteral("pos");
    std::optional<QString> deviceSubType; // no settings source sets it; carried unchanged

    // A new device type; an absent sub-type keeps the present one.
    DeviceSettings copyWith(const QString& deviceType,
                            const std::optional<QString>& deviceSubType = std::nullopt) const;
    bool operator==(const DeviceSettings&) const = default;
};

// Business-day and order-number settings.
struct ReportingSettings {
    int dagStartUur = 0;                         // hour at which the business day starts
    std::optional<qint64> orderNumberStartValue; // readers use 1 when absent

    // Absent arguments keep the present values.
    ReportingSettings copyWith(std::optional<int> dagStartUur = std::nullopt,
                               std::optional<qint64> orderNumberStartValue = std::nullopt) const;
    bool operator==(const ReportingSettings&) const = default;
};

struct VenquilSettingsChanges;

// The resolved settings.
struct VenquilSettings {
    CheckoutSettings checkout;
    UiSettings ui;
    ModuleSettings modules;
    PermissionSettings permissions;
    DeviceSettings device;
    ReportingSettings reporting;
    bool pinIntegrationEnabled = true; // card-terminal payments are available

    VenquilSettings copyWith(const VenquilSettingsChanges& changes) const;
    bool operator==(const VenquilSettings&) const = default;
};

// The fields a VenquilSettings copy replaces; absent ones are kept.
struct VenquilSettingsChanges {
    std::optional<CheckoutSettings> checkout;
    std::optional<UiSettings> ui;
    std::optional<ModuleSettings> modules;
    std::optional<PermissionSettings> permissions;
    std::optional<DeviceSettings> device;
    std::optional<ReportingSettings> reporting;
    std::optional<bool> pinIntegrationEnabled;
};

} // namespace venquil
