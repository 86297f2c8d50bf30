#pragma once

// The records the main register's hub state store keeps in memory and writes to its hub database: locks,
// table and user sessions, registered devices with their presence, the pairing offer, the location Z
// closeout marks and results, event envelopes and the savable state as a whole. Times are UTC; JSON
// times are ISO 8601 UTC texts.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace venquil {

// The text under `key` of a record, none when absent or null; another type throws HubProtocolError.
std::optional<QString> hubOptionalText(const Json& json, const char* key);

enum class HubDeviceConnectionStatus { online, reconnecting, offline, stale, markedDefective };

// "online", "reconnecting", "offline", "stale", "marked_defective".
QString hubDeviceConnectionStatusWireName(HubDeviceConnectionStatus status);
// No text or any other text gives offline.
HubDeviceConnectionStatus hubDeviceConnectionStatusFromWire(const std::optional<QString>& wire);

// A lock on a table or an order; its key is the resource type, ":" and the resource id.
struct HubNetworkLock {
    QString id;
    QString resourceType; // "table" or "order"
    QString resourceId;
    QString lockedByDeviceId;
    std::optional<QString> lockedByUserId;
    QDateTime lockedAt;
    QDateTime expiresAt;
    QString commandId;

    bool operator==(const HubNetworkLock&) const = default;
    QString key() const { return resourceType + QLatin1Char(':') + resourceId; }
    // Expired unless `now` is before the expiry: at the expiry itself it is expired.
    bool isExpired(const QDateTime& now) const { return !(now < expiresAt); }
    HubNetworkLock copyWith(const QDateTime& newExpiresAt) const;
};

struct HubTableSession {
    QString tableId;
    QString status;
    QString assignedDeviceId;
    std::optional<QString> assignedUserId;
    QDateTime updatedAt;
    bool operator==(const HubTableSession&) const = default;
};

// One user's login at the location; at most one per user.
struct HubLocationSession {
    QString sessionId;
    QString userId;
    QString deviceId;
    std::optional<QString> displayName;
    QDateTime startedAt;
    bool operator==(const HubLocationSession&) const = default;
};

struct HubDeviceOpenLockSummary {
    QString resourceType;
    QString resourceId;
    QDateTime expiresAt;
    bool operator==(const HubDeviceOpenLockSummary&) const = default;
    Json toJson() const;
};

// The device role of a kitchen display paired with the main register (registers are "hub" and "satellite").
inline constexpr const char* kKitchenDisplayRole = "kds";

struct HubRegisteredDevice {
    QString deviceId;
    QString displayName;
    QString deviceRole = QStringLiteral("satellite");
    bool isHub = false;
    QDateTime pairedAt;
    QDateTime lastSeenAt;
    std::optional<QString> activeUserId;
    std::optional<QString> activeUserDisplayName;
    HubDeviceConnectionStatus connectionStatus = HubDeviceConnectionStatus::offline;
    std::optional<QDateTime> lastCommandAt;
    std::optional<QDateTime> lastSsePingAt;
    std::optional<QString> lastKnownIp;
    QString protocolVersion = QStringLiteral("1.0.0");
    bool emergencyModeActive = false;
    std::optional<QDateTime> markedDefectiveAt;
    std::vector<HubDeviceOpenLockSummary> openLocks;
    // The cash management mode the device last reported ("uit", "optioneel", "verplicht"); none: not
    // reported (an older version, a kitchen display, or not since the hub started). Not on the wire.
    std::optional<QString> kasbeheerModus;

    bool operator==(const HubRegisteredDevice&) const = default;
    // Keys in the protocol's order; optional fields without a value are left out, "openLocks" always
    // written.
    Json toJson() const;
};

struct HubPairingOffer {
    // Six digits, leading zeros kept; only in memory (for the main register's screen): after a restart it
    // is empty and the offer can no longer be shown.
    QString code;
    QDateTime expiresAt;
    QString hubDeviceId;
    QString hubDeviceLabel;
    QString locationLabel;
    // Wrong codes given for this offer from every address; once there is one from another address than
    // the caller's, the right code pairs only after the manager's approval on the main register's screen
    // (so guessing never voids the code).
    int wrongCodes = 0;
    // The code's PinHash text: all the hub database keeps of it. Empty: the code is compared as text.
    QString codeHash;
    // All of `wrongCodes` came from one address (held in memory only: after a restart every wrong code
    // counts as from elsewhere): the register there pairs with the right code without approval, any other
    // only after it.
    bool wrongCodesFromOneAddress = false;
    bool operator==(const HubPairingOffer&) const = default;
    bool isExpired(const QDateTime& now) const { return !(now < expiresAt); }
    // Whether `given` is this offer's code (checked against the hash when there is one).
    bool admits(const QString& given) const;
    // The code, expiry and labels (the wrong-code count stays inside the hub).
    Json toJson() const;
};

// A device that asked to pair with the right code after wrong ones were given, or through the pairing
// window (`withoutCode`), from `address`: it waits for the manager's "Toestaan" on the main register's
// screen. A window request that paired keeps its place in the list (`paired`), so the list does not shift.
struct HubPairingApproval {
    QString address;
    QString deviceId;
    QString displayName;
    QDateTime askedAt;
    bool allowed = false;
    bool withoutCode = false;
    bool paired = false;
    // The device's last try (none: `askedAt`); a request whose device stopped asking leaves the list.
    QDateTime lastTriedAt;
    bool operator==(const HubPairingApproval&) const = default;
};

// A device paired without a code in the window opened last.
struct HubWindowPairing {
    QString deviceId;
    QString displayName;
    QString address;
    QDateTime pairedAt;
    bool operator==(const HubWindowPairing&) const = default;
};

// The six-digit form of a drawn number from 0 to 999,999: 42 gives "000042".
QString formatHubPairingCode(quint32 value);

// A location-wide Z closeout that a register still has to run.
struct HubPendingCloseoutZ {
    QString commandId;
    QString deviceId;
    std::optional<QString> actorUserId;
    QDateTime requestedAt;

    bool operator==(const HubPendingCloseoutZ&) const = default;
    Json toJson() const;
    // Missing texts are empty, an absent or unreadable "requestedAt" is `now`. Throws HubProtocolError
    // when one of the four keys holds something other than text.
    static HubPendingCloseoutZ fromJson(const Json& json, const QDateTime& now);
};

enum class HubCloseoutZStatus { pending, running, closed, offline, refused, failed };
QString hubCloseoutZStatusWireName(HubCloseoutZStatus status);
// The six names exactly; anything else, or none, is failed.
HubCloseoutZStatus hubCloseoutZStatusFromWire(const std::optional<QString>& wire);

struct HubCloseoutZDeviceResult {
    QString commandId;
    QString deviceId;
    HubCloseoutZStatus status = HubCloseoutZStatus::failed;
    std::optional<QString> reportId;
    std::optional<QString> message;
    std::optional<Json> payload; // an object when set

    bool operator==(const HubCloseoutZDeviceResult&) const = default;
    Json toJson() const;
    // Throws HubProtocolError when a text key holds another type.
    static HubCloseoutZDeviceResult fromJson(const Json& json);
};

// One event of the LAN protocol.
struct HubEventEnvelope {
    QString eventId;
    QString protocolVersion = QStringLiteral("1.0.0");
    QString sourceDeviceId;
    std::optional<QString> actorUserId;
    std::optional<QString> tenantId;
    std::optional<QString> locationId;
    QString eventType;
    QDateTime occurredAt;
    Json payload = Json::object();

    bool operator==(const HubEventEnvelope&) const = default;
    Json toJson() const;
};

// The whole savable state of the store, as exported for a save and as loaded back.
struct HubStateSnapshot {
    std::vector<HubNetworkLock> locks;
    std::vector<HubTableSession> tableSessions;
    std::vector<HubLocationSession> userSessions;
    std::vector<HubRegisteredDevice> registeredDevices;
    std::map<QString, QDateTime> lastSeenAt;
    std::map<QString, QDateTime> lastCommandAt;
    std::map<QString, QDateTime> lastSsePingAt;
    std::map<QString, HubDeviceConnectionStatus> connectionStatus;
    QString hubInstanceId;
    QString hubDeviceLabel = QStringLiteral("Hoofdkassa");
    QString locationLabel = QStringLiteral("Vestiging");
    QString publicBaseUrl;
    qint64 eventSequence = 0;
    std::optional<HubPairingOffer> pairingOffer;
    std::map<QString, qint64> orderSequences;
    std::map<QString, qint64> receiptSequences;
    std::vector<HubPendingCloseoutZ> pendingCloseouts;
    // Device id to the SHA-256 hex of the device's pairing secret (never the secret itself).
    std::map<QString, QString> deviceSecretHashes;

    bool operator==(const HubStateSnapshot&) const = default;
};

struct HubUnrelayedSaleReceipt {
    QString saleId;
    QString locationId;
    QString sourceDeviceId;
    QDateTime createdAt;
    QString receiptPayloadJson;
    bool operator==(const HubUnrelayedSaleReceipt&) const = default;
};

// A map that keeps its keys in the order they were first put (the store's registry, lock and snapshot
// orders); a replaced value keeps its place. Sized for tens to hundreds of entries.
template <typename V> class HubInsertionMap {
public:
    const V* find(const QString& key) const {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    V* find(const QString& key) {
        auto it = _index.find(key);
        return it == _index.end() ? nullptr : &_entries[it->second].second;
    }
    bool contains(const QString& key) const { return _index.count(key) > 0; }
    void put(const QString& key, V value) {
        if (V* existing = find(key)) {
            *existing = std::move(value);
            return;
        }
        _index.emplace(key, _entries.size());
        _entries.emplace_back(key, std::move(value));
    }
    bool erase(const QString& key) {
        auto it = _index.find(key);
        if (it == _index.end())
            return false;
        _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
        reindex();
        return true;
    }
    template <typename Pred> std::size_t eraseIf(Pred pred) {
        const std::size_t before = _entries.size();
        std::erase_if(_entries, [&](const auto& entry) { return pred(entry.first, entry.second); });
        reindex();
        return before - _entries.size();
    }
    void clear() {
        _entries.clear();
        _index.clear();
    }
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const std::vector<std::pair<QString, V>>& entries() const { return _entries; }

private:
    void reindex() {
        _index.clear();
        for (std::size_t i = 0; i < _entries.size(); ++i)
            _index.emplace(_entries[i].first, i);
    }
    std::vector<std::pair<QString, V>> _entries;
    std::unordered_map<QString, std::size_t> _index;
};

} // namespace venquil
