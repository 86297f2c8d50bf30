#pragma once

#include "core/database/table.h"

namespace venquil::schema {

// LAN settings of one device; one row per device id, replaced by every save.
struct LocalNetworkSetting {
    QString deviceId;
    QString deviceRole;
    std::optional<QString> hubEndpoint;
    QString hubProtocolVersion;
    bool networkEnabled = false;
    std::optional<QDateTime> lastHubConnectionAt;
    std::optional<qint64> lastHubLatencyMs;
    bool promoteToHubEligible = false; // kept in the schema; nothing reads or writes it
    bool standbyEligible = false;      // idem
    bool emergencyModeActive = false;  // idem
    std::optional<QString> pairedHubDeviceId;
    QDateTime updatedAt;
    bool operator==(const LocalNetworkSetting&) const = default;
};
using LocalNetworkSettingsCompanion = db::Companion<LocalNetworkSetting>;
const db::Table<LocalNetworkSetting>& localNetworkSettingsTable();

// Receipt header and footer of one location; one row per location id.
struct LocalReceiptConfigData {
    QString locationId;
    QString tenantId;
    std::optional<QString> headerLogoPath;
    std::optional<QString> footerLogoPath;
    std::optional<QString> headerLinesJson; // compact JSON array of texts; never an empty array
    std::optional<QString> footerLinesJson;
    QDateTime updatedAt;
    std::optional<QString> updatedBy;
    QString source;     // "local", "hub" or "cloud"
    QString syncStatus; // "pending" or "synced"
    bool operator==(const LocalReceiptConfigData&) const = default;
};
using LocalReceiptConfigCompanion = db::Companion<LocalReceiptConfigData>;
const db::Table<LocalReceiptConfigData>& localReceiptConfigTable();

// Remote-support preferences of one device; one row per device id.
struct SupportModulePreference {
    QString deviceId;
    QString supportMode;
    std::optional<QDateTime> lastSessionSuccessAt;
    std::optional<QString> lastSessionTool;
    std::optional<QString> supportIdServerHost;
    std::optional<QString> supportRelayHost;
    std::optional<QString> supportConfigSource;
    std::optional<QString> supportImportedEnvelopeJson;
    QDateTime updatedAt;
    bool operator==(const SupportModulePreference&) const = default;
};
using SupportModulePreferencesCompanion = db::Companion<SupportModulePreference>;
const db::Table<SupportModulePreference>& supportModulePreferencesTable();

} // namespace venquil::schema
