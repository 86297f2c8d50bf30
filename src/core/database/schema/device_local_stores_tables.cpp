/*
 * Describes three small tables, keyed by device or by location, as column lists that bind a name
 * to a struct member. Each function builds its table on the first call and returns a reference to
 * that same static object ever after, so deviceLocalSchemaTables can hand out its address.
 * Defaults are SQL text and take effect only when an insert leaves the column out.
 */
#include "core/database/schema/device_local_stores_tables.h"

namespace venquil::schema {

using db::col;
using db::kCurrentUnixSeconds;

// The key is written as device_id, the SQL spelling of the deviceId field, so renaming the field
// means changing both strings.
const db::Table<LocalNetworkSetting>& localNetworkSettingsTable() {
    using R = LocalNetworkSetting;
    // Text defaults carry their own single quotes inside the C++ string, because a bare hub would
    // be read by SQL as a name and not as a text. An insert that gives only deviceId becomes a hub
    // with protocol version 1.0.0 and networkEnabled 0, while a fresh LocalNetworkSetting object
    // starts with an empty role and version.
    static const db::Table<R> table(
        "localNetworkSettings", "local_network_settings", "LocalNetworkSetting",
        {
            col("deviceId", &R::deviceId),
            col("deviceRole", &R::deviceRole, {.defaultSql = "'hub'"}),
            col("hubEndpoint", &R::hubEndpoint),
            col("hubProtocolVersion", &R::hubProtocolVersion, {.defaultSql = "'1.0.0'"}),
            col("networkEnabled", &R::networkEnabled, {.defaultSql = "0"}),
            col("lastHubConnectionAt", &R::lastHubConnectionAt),
            col("lastHubLatencyMs", &R::lastHubLatencyMs),
            col("promoteToHubEligible", &R::promoteToHubEligible, {.defaultSql = "0"}),
            col("standbyEligible", &R::standbyEligible, {.defaultSql = "0"}),
            col("emergencyModeActive", &R::emergencyModeActive, {.defaultSql = "0"}),
            col("pairedHubDeviceId", &R::pairedHubDeviceId),
            col("updatedAt", &R::updatedAt, {.defaultSql = kCurrentUnixSeconds}),
        },
        {"device_id"});
    return table;
}

// The key is location_id alone; tenantId is an ordinary column and does not separate rows with the
// same location id.
const db::Table<LocalReceiptConfigData>& localReceiptConfigTable() {
    using R = LocalReceiptConfigData;
    // An insert that names neither source nor syncStatus becomes a local, pending row, so code
    // that stores a hub or cloud copy must set source itself.
    static const db::Table<R> table("localReceiptConfig", "local_receipt_config", "LocalReceiptConfigData",
                                    {
                                        col("locationId", &R::locationId),
                                        col("tenantId", &R::tenantId),
                                        col("headerLogoPath", &R::headerLogoPath),
                                        col("footerLogoPath", &R::footerLogoPath),
                                        col("headerLinesJson", &R::headerLinesJson),
                                        col("footerLinesJson", &R::footerLinesJson),
                                        col("updatedAt", &R::updatedAt, {.defaultSql = kCurrentUnixSeconds}),
                                        col("updatedBy", &R::updatedBy),
                                        col("source", &R::source, {.defaultSql = "'local'"}),
                                        col("syncStatus", &R::syncStatus, {.defaultSql = "'pending'"}),
                                    },
                                    {"location_id"});
    return table;
}

const db::Table<SupportModulePreference>& supportModulePreferencesTable() {
    using R = SupportModulePreference;
    // The default of updatedAt works at insert only; an update that leaves the column out keeps
    // the old time.
    static const db::Table<R> table("supportModulePreferences", "support_module_preferences",
                                    "SupportModulePreference",
                                    {
                                        col("deviceId", &R::deviceId),
                                        col("supportMode", &R::supportMode, {.defaultSql = "'onDemand'"}),
                                        col("lastSessionSuccessAt", &R::lastSessionSuccessAt),
                                        col("lastSessionTool", &R::lastSessionTool),
                                        col("supportIdServerHost", &R::supportIdServerHost),
                                        col("supportRelayHost", &R::supportRelayHost),
                                        col("supportConfigSource", &R::supportConfigSource),
                                        col("supportImportedEnvelopeJson", &R::supportImportedEnvelopeJson),
                                        col("updatedAt", &R::updatedAt, {.defaultSql = kCurrentUnixSeconds}),
                                    },
                                    {"device_id"});
    return table;
}

} // namespace venquil::schema
