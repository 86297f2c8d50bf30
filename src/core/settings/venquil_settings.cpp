/*
 * Produces changed copies of the settings values, so a holder of the old value never sees it
 * change. Optional arguments overwrite a field only when present, which means these methods can
 * set an optional field but cannot make it absent again.
 */
#include "core/settings/venquil_settings.h"

#include "core/domain/record_copy.h"

namespace venquil {

ModuleSettings ModuleSettings::copyWith(std::optional<bool> cashManagementRequired,
                                        std::optional<bool> cashManagementEnabled) const {
    ModuleSettings copy = *this;
    replaceIfGiven(copy.cashManagementRequired, cashManagementRequired);
    replaceIfGiven(copy.cashManagementEnabled, cashManagementEnabled);
    return copy;
}

DeviceSettings DeviceSettings::copyWith(const QString& deviceType,
                                        const std::optional<QString>& deviceSubType) const {
    DeviceSettings copy = *this;
    // The type is a plain argument, not an optional one, so it is overwritten even when the text
    // is empty.
    copy.deviceType = deviceType;
    replaceIfGiven(copy.deviceSubType, deviceSubType);
    return copy;
}

ReportingSettings ReportingSettings::copyWith(std::optional<int> dagStartUur,
                                              std::optional<qint64> orderNumberStartValue) const {
    ReportingSettings copy = *this;
    replaceIfGiven(copy.dagStartUur, dagStartUur);
    replaceIfGiven(copy.orderNumberStartValue, orderNumberStartValue);
    return copy;
}

VenquilSettings VenquilSettings::copyWith(const VenquilSettingsChanges& changes) const {
    VenquilSettings copy = *this;
    // Groups are replaced whole, not merged. To change one module switch, pass a copy of the
    // present modules with that switch changed; a freshly built group would reset its other
    // switches to their defaults.
    replaceIfGiven(copy.checkout, changes.checkout);
    replaceIfGiven(copy.ui, changes.ui);
    replaceIfGiven(copy.modules, changes.modules);
    replaceIfGiven(copy.permissions, changes.permissions);
    replaceIfGiven(copy.device, changes.device);
    replaceIfGiven(copy.reporting, changes.reporting);
    replaceIfGiven(copy.pinIntegrationEnabled, changes.pinIntegrationEnabled);
    return copy;
}

} // namespace venquil
