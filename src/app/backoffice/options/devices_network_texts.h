#pragma once

// The texts and small rules of the devices and network panel and its two sheets: the status of this
// register, the device cards and their buttons, the count of held locks, the lock rows with their minutes
// and the pairing code line of the main register.

#include "core/hub/hub_state_records.h"
#include "core/network/ui/network_ui_status.h"
#include "core/use_cases/network/venquil_network_settings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// The role of the stored settings; none counts as hub.
VenquilDeviceRole devicesNetworkRole(const std::optional<VenquilNetworkSettings>& settings);
// "Extra kassa" for a satellite, else "Hoofdkassa".
QString devicesNetworkRoleText(VenquilDeviceRole role);
// "Actief als hoofdkassa", "Verbonden met hoofdkassa", ... (first matching rule).
// `hubListening`: this register's hub server answers; a main register whose hub does not listen yet is
// described by its LAN status like any other register.
QString devicesNetworkStatusLabel(VenquilDeviceRole role, NetworkUiStatus status, bool hubListening = true);
// "Online", "Opnieuw verbinden", "Offline", "Niet bereikbaar", "Defect gemarkeerd".
QString hubDeviceStatusText(HubDeviceConnectionStatus status);
// Role and address, status with the number of locks, the active user; lines joined by "\n".
QString hubDeviceCardSubtitle(const HubRegisteredDevice& device);

struct HubDeviceCardButtons {
    bool recover = false;    // "Herstel"
    bool disconnect = false; // "Ontkoppelen"
    bool remove = false;     // "Verwijder offline apparaat"
    bool operator==(const HubDeviceCardButtons&) const = default;
};
// `ownDeviceId`: this register's device id of its network settings.
HubDeviceCardButtons hubDeviceCardButtons(const HubRegisteredDevice& device, bool canManage,
                                          const QString& ownDeviceId);

// Locks over all devices that have not expired at `now`.
int unexpiredLockCount(const std::vector<HubRegisteredDevice>& devices, const QDateTime& now);
// "3 bezette resources gevonden.", "1 bezette resource gevonden.", "Geen bezette tafels of bonnen."
QString lockedResourcesSummaryText(int count);

// A lock row of the locked resources sheet.
struct HubLockRowTexts {
    QString key; // resourceType ":" resourceId
    QString title;
    QString subtitle;
    bool isTable = false;
    bool operator==(const HubLockRowTexts&) const = default;
};
// `tableName`: the name this register knows for a locked table ("7"); without it the table's id is shown.
HubLockRowTexts hubLockRowTexts(const HubRegisteredDevice& device, const HubDeviceOpenLockSummary& lock,
                                const QDateTime& now, const std::optional<QString>& tableName = std::nullopt);
// Whole minutes until `expiresAt`, 0..9999; "< 1" for 0.
QString lockMinutesLeftText(const QDateTime& expiresAt, const QDateTime& now);
// Whole minutes between the last sighting and now, without sign, 1..9999.
int staleMinutes(const QDateTime& lastSeenAt, const QDateTime& now);

// "Koppelcode 123 456 · geldig tot 14:32" (local time).
QString pairingCodeLine(const QString& code, const QDateTime& expiresAt);
// "Koppelvenster open tot 14:32" (local time).
QString pairingWindowLine(const QDateTime& until);
// "Gekoppeld in dit venster: Terras (192.168.1.23, 14:31)" (local time), for the manager to check.
QString windowPairedLine(const HubWindowPairing& paired);

// This register's LAN addresses as the panel shows them: the primary (private) address first, then every
// other ranked address, joined by ", "; empty without any address.
QString lanAddressesText(const std::optional<QString>& primary, const QStringList& ranked);
// "IP-adres" for one address, "IP-adressen" for more.
QString lanAddressesLabel(const QStringList& ranked);
// Beside the pairing code: "Adres van deze kassa: 192.168.1.20" (or "Adressen van deze kassa: …");
// empty without any address.
QString pairingAddressLine(const std::optional<QString>& primary, const QStringList& ranked);

} // namespace venquil
