/*
 * Reads and writes a device's hub networking settings in the local settings table. Loading turns a
 * row into VenquilNetworkSettings and fills in an empty protocol version, or builds defaults when
 * the device has no row. Saving stores the values exactly as handed in, without that fallback.
 */
#include "core/repositories/local_network_settings_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/device_local_stores_tables.h"

namespace venquil {

namespace {

VenquilNetworkSettings localNetworkSettingsMapRow(const schema::LocalNetworkSetting& row) {
    VenquilNetworkSettings settings;
    settings.deviceId = row.deviceId;
    settings.role = VenquilDeviceRoleParsing::parse(row.deviceRole);
    // Only the read side replaces an empty version, so the row itself keeps its empty text until a
    // later save writes the filled-in value back.
    settings.protocolVersion = row.hubProtocolVersion.isEmpty()
                                   ? QString::fromLatin1(VenquilHubProtocolVersion::kCurrent)
                                   : row.hubProtocolVersion;
    settings.networkEnabled = row.networkEnabled;
    settings.hubEndpoint = row.hubEndpoint;
    settings.pairedHubDeviceId = row.pairedHubDeviceId;
    settings.lastHubConnectionAt = row.lastHubConnectionAt;
    settings.lastHubLatencyMs = row.lastHubLatencyMs;
    settings.updatedAt = row.updatedAt;
    return settings;
}

} // namespace

VenquilNetworkSettings NetworkSettingsRepository::loadForDevice(const QString& deviceId) {
    const auto row = schema::localNetworkSettingsTable().selectOne(_database.connection(),
                                                                   "WHERE device_id = ?", deviceId);
    // The defaults exist in memory only; no row is created until save runs.
    if (!row)
        return VenquilNetworkSettings::defaultsForDevice(deviceId, _clock);
    return localNetworkSettingsMapRow(*row);
}

// The update time comes from the settings, not from the clock, so a caller sets it before saving.
// A new field has to be added both here and in the row mapping to survive a save and a load.
void NetworkSettingsRepository::save(const VenquilNetworkSettings& settings) {
    using R = schema::LocalNetworkSetting;
    schema::LocalNetworkSettingsCompanion row;
    row.set(&R::deviceId, settings.deviceId)
        .set(&R::deviceRole, toString(settings.role))
        .set(&R::hubEndpoint, settings.hubEndpoint)
        .set(&R::hubProtocolVersion, settings.protocolVersion)
        .set(&R::networkEnabled, settings.networkEnabled)
        .set(&R::lastHubConnectionAt, settings.lastHubConnectionAt)
        .set(&R::lastHubLatencyMs, settings.lastHubLatencyMs)
        .set(&R::pairedHubDeviceId, settings.pairedHubDeviceId)
        .set(&R::updatedAt, settings.updatedAt);
    schema::localNetworkSettingsTable().upsert(_database.connection(), row);
}

} // namespace venquil
