#pragma once

// The one writer and reader of the hub database for the hub state store. The whole savable state is
// rewritten in one transaction per save; locks with their table sessions, table-order snapshots, parked
// orders and sale receipts also have rows of their own, written when they change. Counters, the
// finalized marks of parked orders and sale receipts are written at once, each change in its own synced
// transaction (`durably`), before the store hands anything out.
//
// Every operation runs on the hub database's worker (inside a job) and throws database errors to its
// caller.

#include "core/hub/hub_pairing_guard.h"
#include "core/hub/hub_request_signature.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_tables.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace venquil {

class Clock;
class HubDatabase;

namespace hub_metadata_keys {
inline constexpr const char* kHubInstanceId = "hubInstanceId";
inline constexpr const char* kHubDeviceLabel = "hubDeviceLabel";
inline constexpr const char* kLocationLabel = "locationLabel";
inline constexpr const char* kPublicBaseUrl = "publicBaseUrl";
inline constexpr const char* kEventSequence = "eventSequence";
inline constexpr const char* kOrderSequencePrefix = "seq:order:";
inline constexpr const char* kReceiptSequencePrefix = "seq:bon:";
inline constexpr const char* kPendingCloseouts = "closeoutz:pending";
// JSON object of order id to the ISO 8601 UTC time it was finalized.
inline constexpr const char* kFinalizedParkedOrders = "parked:finalized";
// JSON object of device id to the hash of its pairing secret.
inline constexpr const char* kDeviceSecretHashes = "devices:secretHashes";
// JSON {"wrongCodes", "windowStart", "lastWrongAt"}: the location's wrong pairing codes of this hour.
inline constexpr const char* kPairingBudget = "pairing:locationWrongCodes";
} // namespace hub_metadata_keys

// The lock rows and table-session rows one lock change writes or deletes.
struct HubLockRowChange {
    std::vector<HubNetworkLock> putLocks;
    std::vector<QString> dropLockKeys;
    std::vector<HubTableSession> putTableSessions;
    std::vector<QString> dropTableSessions; // table ids

    bool empty() const {
        return putLocks.empty() && dropLockKeys.empty() && putTableSessions.empty() &&
               dropTableSessions.empty();
    }
};

// What one pairing writes before its answer: the device's record with its presence and every device's
// secret hash, the new one included.
struct HubPairedDeviceWrite {
    HubRegisteredDevice device;
    std::map<QString, QString> deviceSecretHashes;
};

class HubStatePersistence {
public:
    explicit HubStatePersistence(HubDatabase& database);
    HubStatePersistence(HubDatabase& database, const Clock& clock);

    HubDatabase& database() { return _database; }

    // Runs `action` in one transaction whose commit is synced to disk, with everything committed before
    // it. Inside an open transaction (SQLite cannot change its sync level there) it is an ordinary
    // nested transaction and the outer commit decides.
    void durably(const std::function<void()>& action);

    // Rewrites locks, table sessions, user sessions, devices with presence, the pairing offer (only when
    // it has not expired) and the metadata in one transaction; a failure leaves the previous save.
    void saveSnapshot(const HubStateSnapshot& snapshot);
    // Reads back what a save wrote; damaged values fall back as the loader's defaults say.
    HubStateSnapshot loadSnapshot();

    // One lock change row by row, in one transaction (not synced: locks expire on their own).
    void writeLockRows(const HubLockRowChange& change);

    // One counter step, durable before it returns: "seq:order:<key>" or "seq:bon:<key>".
    void storeOrderSequence(const QString& key, qint64 value);
    void storeReceiptSequence(const QString& key, qint64 value);

    // Finalized parked orders: the marks as stored, one row each. A finalization writes its one row,
    // drops the marks made before `forgetBefore` and deletes the order's row too when `deleteRow`, in one
    // synced transaction.
    std::vector<schema::HubParkedFinalizedRow> loadFinalizedParkedOrders();
    void storeParkedOrderFinalized(const QString& orderId, const QString& deviceId, const QDateTime& at,
                                   const QDateTime& forgetBefore, bool deleteRow);

    std::vector<schema::HubOrderSnapshotRow> loadOrderSnapshots();
    void upsertOrderSnapshot(const QString& locationId, const QString& orderId, const Json& payload,
                             const QString& snapshotType, const QString& sourceDeviceId,
                             const std::optional<QString>& tableId, const std::optional<qint64>& orderNumber);
    void removeOrderSnapshot(const QString& orderId);

    // Synced before it returns.
    void upsertSaleReceipt(const QString& saleId, const QString& locationId, const QString& sourceDeviceId,
                           qint64 totalCents, const QDateTime& createdAt, const Json& summary,
                           const QString& receiptPayloadJson);
    std::optional<schema::HubSaleReceiptRow> findSaleReceiptRow(const QString& saleId);
    // Decoded summaries, newest `created_at` first, at most `limit`. A summary that is no JSON object
    // throws.
    std::vector<Json> listSaleReceipts(int limit);
    // The summary with "receiptPayloadJson" set to the stored document text, or none.
    std::optional<Json> findSaleReceipt(const QString& saleId);
    // Up to 200 receipts not yet relayed, oldest first.
    std::vector<HubUnrelayedSaleReceipt> listUnrelayedSaleReceipts();
    void markSaleReceiptsRelayed(const std::vector<QString>& saleIds, const QDateTime& time);
    // Receipts without a close mark, oldest first, as {"saleId", "locationId", "sourceDeviceId",
    // "totalCents", "createdAt", "deviceLabel", "receiptPayload"}.
    std::vector<Json> listOpenSaleReceipts();
    void markSaleReceiptsClosed(const std::vector<QString>& saleIds, const QDateTime& time);

    // A pairing, in one synced transaction: the device's secret is on disk before the hub answers.
    void storePairedDevice(const HubPairedDeviceWrite& write);

    // Wrong pairing codes: one wrong code of `address` with the offer's count, in one transaction that
    // also forgets addresses silent since `forgetBefore`; a right code clears the address.
    // The location's count over every code (`budget`) is written in the same transaction.
    void storePairingWrongCode(const QString& address, const HubPairingThrottle::Entry& entry,
                               const std::optional<HubPairingOffer>& offer, const QDateTime& forgetBefore,
                               const HubPairingLocationBudget::State& budget);
    void clearPairingWrongCodes(const QString& address);
    // A code renewed on the main register's own screen: the new offer and the location's fresh count of
    // wrong codes, in one transaction.
    void storePairingRenewal(const HubPairingOffer& offer, const HubPairingLocationBudget::State& budget);
    std::map<QString, HubPairingThrottle::Entry> loadPairingWrongCodes();
    HubPairingLocationBudget::State loadPairingBudget();
    // The open offer (its code only as the hash), or none: written at once.
    void storePairingOffer(const std::optional<HubPairingOffer>& offer);

    // A nonce a request was signed with, kept until `forgetAtMs`; rows whose time passed before `nowMs`
    // are deleted in the same transaction, so the table holds what the nonce cache holds: the nonces whose
    // timestamps are still within the window.
    void storeSeenNonce(const QString& deviceId, const QByteArray& nonce, qint64 forgetAtMs, qint64 nowMs);
    // The nonces still to be kept at `nowMs`, at most `maxRows` of them (the last to expire); the rows
    // that expired or lie beyond that bound are deleted.
    std::vector<schema::HubSeenNonceRow> loadSeenNonces(qint64 nowMs, std::size_t maxRows);
    void deleteSeenNonces(const std::vector<HubNonceKey>& nonces);

    // One row of the hub audit trail, every column as the caller gives it; when its id has a row already
    // (a command id seen before) under a fresh id with "commandId" in its payload. Gives the row's id.
    QString appendPairingAudit(const schema::HubPairingAuditRow& row);

private:
    sql::Connection& connection();
    void putPairingBudget(sql::Connection& c, const HubPairingLocationBudget::State& budget);
    QDateTime now() const;

    HubDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
