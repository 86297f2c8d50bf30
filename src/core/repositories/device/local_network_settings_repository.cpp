/*
 * Maps a device's network settings between their table row and VenquilNetworkSettings. Loading
 * selects by device id and passes the row through a mapper that replaces an unreadable role or an
 * empty protocol version; a missing row yields defaults without storing them. Saving writes the
 * settings as given, so values replaced during a load become permanent once those settings are
 * saved.
 */
#include "core/repositories/device/local_network_settings_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/device_local_stores_tables.h"
#include "core/diagnostics/pilot_diag.h"

namespace venquil {

namespace {

VenquilNetworkSettings localNetworkSettingsMapRow(const schema::LocalNetworkSetting& row) {
    VenquilNetworkSettings settings;
    settings.deviceId = row.deviceId;
    const std::optional<VenquilDeviceRole> role = VenquilDeviceRoleParsing::parseStored(row.deviceRole);
    // A damaged or unknown role never starts a (second) hub: the register runs on its own, network off.
    settings.role = role.value_or(VenquilDeviceRole::standalone);
    // An empty stored version reads as the current protocol version; other text is passed on
    // without being compared with it.
    settings.hubProtocolVersion = row.hubProtocolVersion.isEmpty()
                                      ? QString::fromLatin1(VenquilHubProtocolVersion::kCurrent)
                                      : row.hubProtocolVersion;
    // Needs both a readable role and the stored flag: with networkEnabled true and an unknown role
    // the result is still false. The check uses the parsed optional, because settings.role already
    // holds the fallback.
    settings.networkEnabled = role.has_value() && row.networkEnabled;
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
    if (!row)
        return VenquilNetworkSettings::defaultsForDevice(deviceId, _clock);
    const VenquilNetworkSettings settings = localNetworkSettingsMapRow(*row);
    // Tests the role after mapping, while the message shows the raw stored text, cut to 40
    // characters to keep a damaged value from flooding the log.
    if (settings.role == VenquilDeviceRole::standalone)
        PilotDiag::log(QStringLiteral("net"),
                       QStringLiteral("netwerkinstellingen: onbekende kassarol '%1' -- kassa draait "
                                      "zelfstandig, netwerk uit")
                           .arg(row->deviceRole.left(40)));
    return settings;
}

void NetworkSettingsRepository::save(const VenquilNetworkSettings& settings) {
    using R = schema::LocalNetworkSetting;
    // updatedAt comes from the settings and not from the repository's clock, so the caller sets it
    // before saving.
    schema::LocalNetworkSettingsCompanion row;
    row.set(&R::deviceId, settings.deviceId)
        .set(&R::deviceRole, toString(settings.role))
        .set(&R::hubEndpoint, settings.hubEndpoint)
        .set(&R::hubProtocolVersion, settings.hubProtocolVersion)
        .set(&R::networkEnabled, settings.networkEnabled)
        .set(&R::lastHubConnectionAt, settings.lastHubConnectionAt)
        .set(&R::lastHubLatencyMs, settings.lastHubLatencyMs)
        .set(&R::pairedHubDeviceId, settings.pairedHubDeviceId)
        .set(&R::updatedAt, settings.updatedAt);
    schema::localNetworkSettingsTable().upsert(_database.connection(), row);
}

} // namespace venquil
