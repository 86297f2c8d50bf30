#pragma once

// The twelve tables of the main register's hub database (`venquil_hub.sqlite`). Times are whole Unix seconds,
// flags 0/1 with their check, JSON documents text. Nothing links them to the register database.

#include "core/database/table.h"

#include <vector>

namespace venquil::schema {

// A lock the hub holds on a table or an order; the key is the resource type, ":" and the resource id.
struct HubNetworkOrderLock {
    QString lockKey;
    QString id;
    QString resourceType;
    QString resourceId;
    QString lockedByDeviceId;
    std::optional<QString> lockedByUserId;
    QDateTime lockedAt;
    QDateTime expiresAt;
    QString commandId;
    bool operator==(const HubNetworkOrderLock&) const = default;
};
using HubNetworkOrderLocksCompanion = db::Companion<HubNetworkOrderLock>;
const db::Table<HubNetworkOrderLock>& hubNetworkOrderLocksTable();

// A floor table the hub tracks as held by a register.
struct HubNetworkTableSession {
    QString tableId;
    QString status;
    QString assignedDeviceId;
    std::optional<QString> assignedUserId;
    QDateTime updatedAt;
    bool operator==(const HubNetworkTableSession&) const = default;
};
using HubNetworkTableSessionsCompanion = db::Companion<HubNetworkTableSession>;
const db::Table<HubNetworkTableSession>& hubNetworkTableSessionsTable();

// A user signed in somewhere at the location (one session per user).
struct HubLocationUserSession {
    QString userId;
    QString sessionId;
    QString sourceDeviceId;
    std::optional<QString> displayName;
    QDateTime startedAt;
    bool operator==(const HubLocationUserSession&) const = default;
};
using HubLocationUserSessionsCompanion = db::Companion<HubLocationUserSession>;
const db::Table<HubLocationUserSession>& hubLocationUserSessionsTable();

// A device registered at the hub, the hub's own record included.
struct HubRegisteredDeviceRow {
    QString deviceId;
    QString displayName;
    QString deviceRole = QStringLiteral("satellite");
    bool isHub = false;
    QDateTime pairedAt;
    QDateTime lastSeenAt;
    QString connectionStatus;
    std::optional<QDateTime> lastCommandAt;
    std::optional<QDateTime> lastSsePingAt;
    std::optional<QString> lastKnownIp;
    QString protocolVersion = QStringLiteral("1.0.0");
    bool emergencyModeActive = false;
    std::optional<QDateTime> markedDefectiveAt;
    bool operator==(const HubRegisteredDeviceRow&) const = default;
};
using HubRegisteredDeviceRowsCompanion = db::Companion<HubRegisteredDeviceRow>;
const db::Table<HubRegisteredDeviceRow>& hubRegisteredDeviceRowsTable();

// Presence times per device, rewritten with every state save; `recoveryReason` stays NULL.
struct HubNetworkDevicePresenceData {
    QString deviceId;
    QDateTime lastHeartbeatAt;
    std::optional<QDateTime> lastCommandAt;
    std::optional<QDateTime> lastSsePingAt;
    std::optional<QString> recoveryReason;
    bool operator==(const HubNetworkDevicePresenceData&) const = default;
};
using HubNetworkDevicePresenceCompanion = db::Companion<HubNetworkDevicePresenceData>;
const db::Table<HubNetworkDevicePresenceData>& hubNetworkDevicePresenceTable();

// The open pairing offer: at most one row, id "active". `code` stays empty (rows of before schema version 8
// held the code as text); `codeHash` is the code's PinHash text.
struct HubActivePairingRow {
    QString id;
    QString code;
    QDateTime expiresAt;
    QString hubDeviceId;
    QString hubDeviceLabel;
    QString locationLabel;
    // Wrong codes given for this offer, from every address; the offer is void at 10.
    qint64 wrongCodes = 0;
    QString codeHash;
    bool operator==(const HubActivePairingRow&) const = default;
};
using HubActivePairingRowsCompanion = db::Companion<HubActivePairingRow>;
const db::Table<HubActivePairingRow>& hubActivePairingRowsTable();

// Wrong pairing codes of one caller address in a row (the address text, empty when unknown).
struct HubPairingWrongCodeRow {
    QString address;
    qint64 wrongInARow = 0;
    QDateTime lastWrongAt;
    bool operator==(const HubPairingWrongCodeRow&) const = default;
};
using HubPairingWrongCodeRowsCompanion = db::Companion<HubPairingWrongCodeRow>;
const db::Table<HubPairingWrongCodeRow>& hubPairingWrongCodeRowsTable();

// A nonce a paired device signed a request with, kept until its timestamp has left the signature window
// (`forgetAtMs`, Unix milliseconds), so a request captured before a restart is refused after it too.
struct HubSeenNonceRow {
    QString deviceId;
    QString nonce;
    qint64 forgetAtMs = 0;
    bool operator==(const HubSeenNonceRow&) const = default;
};
using HubSeenNonceRowsCompanion = db::Companion<HubSeenNonceRow>;
const db::Table<HubSeenNonceRow>& hubSeenNonceRowsTable();

// The mark that a parked order was finalized (by `deviceId`, at `finalizedAtMs`, Unix milliseconds): a
// late push of it is refused while the mark lasts (2 hours). One row per mark, so a mark costs the same
// however many there are.
struct HubParkedFinalizedRow {
    QString orderId;
    QString deviceId;
    qint64 finalizedAtMs = 0;
    bool operator==(const HubParkedFinalizedRow&) const = default;
};
using HubParkedFinalizedRowsCompanion = db::Companion<HubParkedFinalizedRow>;
const db::Table<HubParkedFinalizedRow>& hubParkedFinalizedRowsTable();

// Append-only trail of hub events (pairing, devices, locks, sessions).
struct HubPairingAuditRow {
    QString id;
    QString eventType;
    QString sourceDeviceId;
    std::optional<QString> actorUserId;
    std::optional<QString> targetDeviceId;
    std::optional<QString> resourceType;
    std::optional<QString> resourceId;
    QString payloadJson;
    QDateTime occurredAt;
    bool operator==(const HubPairingAuditRow&) const = default;
};
using HubPairingAuditRowsCompanion = db::Companion<HubPairingAuditRow>;
const db::Table<HubPairingAuditRow>& hubPairingAuditRowsTable();

// The hub's key-value store (instance id, labels, counters, pending location Z marks).
struct HubRuntimeMetadataRow {
    QString key;
    QString value;
    QDateTime updatedAt;
    bool operator==(const HubRuntimeMetadataRow&) const = default;
};
using HubRuntimeMetadataRowsCompanion = db::Companion<HubRuntimeMetadataRow>;
const db::Table<HubRuntimeMetadataRow>& hubRuntimeMetadataRowsTable();

// The latest snapshot of a table order or a parked order.
struct HubOrderSnapshotRow {
    QString orderId;
    QString snapshotType;
    std::optional<QString> tableId;
    QString locationId;
    QString sourceDeviceId;
    std::optional<qint64> orderNumber;
    QString payloadJson;
    QDateTime updatedAt;
    bool operator==(const HubOrderSnapshotRow&) const = default;
};
using HubOrderSnapshotRowsCompanion = db::Companion<HubOrderSnapshotRow>;
const db::Table<HubOrderSnapshotRow>& hubOrderSnapshotRowsTable();

// A sale receipt a register handed to the hub; `closedAt` and `cloudRelayedAt` are set later.
struct HubSaleReceiptRow {
    QString saleId;
    QString locationId;
    QString sourceDeviceId;
    qint64 totalCents = 0;
    QDateTime createdAt;
    QString summaryJson;
    QString receiptPayloadJson;
    std::optional<QDateTime> closedAt;
    std::optional<QDateTime> cloudRelayedAt;
    bool operator==(const HubSaleReceiptRow&) const = default;
};
using HubSaleReceiptRowsCompanion = db::Companion<HubSaleReceiptRow>;
const db::Table<HubSaleReceiptRow>& hubSaleReceiptRowsTable();

// The twelve tables in creation order.
const std::vector<const db::TableDef*>& hubSchemaTables();

// Insert-or-update of a sale receipt on `sale_id`: sets the first seven columns and leaves `closed_at` and
// `cloud_relayed_at` as stored.
void upsertHubSaleReceipt(sql::Connection& connection, const HubSaleReceiptRow& row);

// Insert-or-update of a metadata key: value and `updated_at`, one row per key.
void putHubMetadata(sql::Connection& connection, const QString& key, const QString& value,
                    const QDateTime& updatedAt);

} // namespace venquil::schema
