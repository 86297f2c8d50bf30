#pragma once

// The main register's shared LAN state while it runs the hub role: registered devices and their presence,
// the pairing offer, the hub's presentation, locks, table and user sessions, order and receipt counters,
// table-order snapshots, parked orders, sale receipts and the location Z closeout marks.
//
// The store is synchronous and lives on the hub database's worker: every call runs inside a hub database
// job (the services layer wraps route handlers in `HubDatabase::run`). Counter steps and finalized marks
// are written before the call returns. The rest of the savable state is written as one whole snapshot by
// a queued save: while a save is queued further changes join it, and presence marks alone start at most
// one save per 5 s. The save queue runs through a `HubSaveScheduler` that the services layer implements
// with a timer posting back to the worker.

#include "core/hub/hub_lock_ports.h"
#include "core/hub/hub_pairing_guard.h"
#include "core/hub/hub_request_signature.h"
#include "core/hub/hub_state_records.h"
#include "core/hub/hub_tables.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace venquil {

class Clock;
class HubStatePersistence;
struct HubLockRowChange;
struct HubManagerRecoveryResult;
struct HubSessionLoginOutcome;

// Runs a queued save later, on the hub database's worker.
class HubSaveScheduler {
public:
    virtual ~HubSaveScheduler() = default;
    // `delay` 0 means as soon as the running job has ended. A task may be run after the store is gone;
    // the store's tasks then do nothing.
    virtual void runAfter(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// An HTTP status with a JSON object, as some hooks answer.
struct HubHookAnswer {
    int status = 200;
    Json body = Json::object();
};

class HubStateStore final : public HubLockStore {
public:
    static constexpr qint64 kPairingOfferSeconds = 600;
    static constexpr qint64 kFinalizedMarkSeconds = 7200;
    static constexpr qint64 kReconnectingSeconds = 120;
    static constexpr std::chrono::seconds kPresenceSaveInterval{5};
    static constexpr int kMaxRegisterNameLength = 80;

    HubStateStore(HubStatePersistence& persistence, HubSaveScheduler& scheduler);
    HubStateStore(HubStatePersistence& persistence, HubSaveScheduler& scheduler, const Clock& clock);
    ~HubStateStore();
    HubStateStore(const HubStateStore&) = delete;
    HubStateStore& operator=(const HubStateStore&) = delete;

    // Durations.
    std::chrono::seconds lockTtl{300};
    std::chrono::seconds presenceTimeout{90};
    std::chrono::seconds staleTimeout{300};

    // Presentation.
    QString hubDeviceLabel = QStringLiteral("Hoofdkassa");
    QString locationLabel = QStringLiteral("Vestiging");
    QString publicBaseUrl;
    QString hubInstanceId;
    std::optional<QString> hubDeviceId;

    // Hooks, set from outside after construction; an empty hook is skipped.
    std::function<void(const HubCloseoutZDeviceResult&)> onCloseoutZResult;
    std::function<int(const Json& body)> satellietSyncHandler;
    std::function<std::optional<bool>()> bestelwijzeVoorExtraKassas;
    std::function<std::optional<QString>()> bestelwijzenLijst;
    std::function<void(const HubPendingCloseoutZ&)> onPendingCloseoutZDelivered;
    std::function<void()> onSaleReceiptStored;
    std::function<void(const HubEventEnvelope&)> onEventBroadcast;

    // --- presentation, pairing offer, presence ---
    // Stores the presentation and (re)registers the main register itself, then marks it seen.
    void configureHubPresentation(const QString& hubDeviceId, const QString& hubInstanceId,
                                  const QString& locationLabel, const QString& baseUrl);
    // A new six-digit code from the system's cryptographic random source, valid 600 s; replaces the
    // previous offer. Saved with the next save.
    HubPairingOffer refreshPairingCode(const QString& hubDeviceId,
                                       std::optional<QDateTime> now = std::nullopt);
    // A new code asked for on the main register's own screen ("Nieuwe code"): as refreshPairingCode, and
    // the location's count of wrong codes starts again for it, so guessing from the network cannot keep the
    // owner from pairing (the per-address waits and the code's own limit stay). Stored at once.
    HubPairingOffer renewPairingCodeOnScreen(const QString& hubDeviceId,
                                             std::optional<QDateTime> now = std::nullopt);
    // Keeps a valid offer (one from before a restart keeps its code and its count of wrong codes) with the
    // current labels; otherwise a new one.
    void ensurePairingOffer(const QString& hubDeviceId);
    // The offer while it has not expired at `now` and is not void.
    std::optional<HubPairingOffer> currentPairingOffer(const QDateTime& now) const;
    const std::optional<HubPairingOffer>& pairingOffer() const { return _pairingOffer; }
    void markDeviceOnline(const QString& deviceId, const QDateTime& time);
    void recordDeviceCommand(const QString& deviceId, const QDateTime& time);
    // Takes over a satellite's own name (trimmed, 1 to 80 characters).
    void werkKassanaamBij(const QString& deviceId, const QString& name);
    // A paired device whose event stream names a kitchen screen is a kitchen display ("kds"), no register.
    void markKitchenDisplay(const QString& deviceId);
    // The cash management mode a satellite reported ("uit", "optioneel" or "verplicht"; any other text is
    // ignored). Kept in memory only: after a restart it is unknown until the device reports again.
    void noteKasbeheerModus(const QString& deviceId, const QString& mode);
    HubDeviceConnectionStatus resolveConnectionStatus(const QString& deviceId, const QDateTime& now) const;
    // Registered devices in registry order with fresh presence fields.
    std::vector<HubRegisteredDevice> listRegisteredDevices(const QDateTime& now) const;
    std::vector<HubDeviceOpenLockSummary> locksForDevice(const QString& deviceId, const QDateTime& now) const;
    // Devices seen within the presence timeout (registered or not).
    int connectedDeviceCount(const QDateTime& now) const;

    // --- counters ---
    // The next number of the key, stored durably before it is returned; a database failure throws and
    // hands out nothing.
    qint64 nextOrderSequence(const QString& key, qint64 startValue);
    qint64 nextReceiptSequence(const QString& key);
    void resetOrderSequence(const QString& key, qint64 startValue);
    void resetReceiptSequence(const QString& key);
    // Both counters of the key continue from the given numbers (an absent order number: from the start
    // value), also when they stood higher.
    void restartSequencesAt(const QString& key, qint64 receipt, std::optional<qint64> order);
    std::optional<qint64> orderSequence(const QString& key) const;
    std::optional<qint64> receiptSequence(const QString& key) const;

    // Whether a parked order or a table-order snapshot fits its space (bounds below).
    enum class ParkedOrderFit { fits, tooDeep, tooLarge, deviceFull, full };

    // --- table-order snapshots ---
    // Kept within the bounds of parked orders, on a space of their own: 32 levels and 512 KB each, a
    // device's (the snapshot's "sourceDeviceId") within 2 MiB and 200 snapshots, all within
    // `tableOrderSnapshotsMaxBytes`. A snapshot larger than `kSnapshotEventInlineBytes` goes out as an
    // event of its small fields only, marked "snapshotOmitted": the readers fetch the list.
    static constexpr std::size_t kSnapshotEventInlineBytes = 64 * 1024;
    std::size_t tableOrderSnapshotsMaxBytes = kParkedOrdersMaxBytes;
    // Whether the snapshot may be kept under `orderId` (in place of what is stored under it now).
    ParkedOrderFit tableOrderSnapshotFit(const QString& orderId, const Json& snapshot) const;
    // False (nothing changes) when the stored snapshot names another owner device.
    bool upsertTableOrderSnapshot(const QString& orderId, const Json& snapshot);
    std::optional<QString> tableOrderOwner(const QString& orderId) const;
    bool hasTableOrderSnapshot(const QString& orderId) const {
        return _tableOrderSnapshots.contains(orderId);
    }
    void removeTableOrderSnapshot(const QString& orderId, const QString& deviceId);
    std::vector<Json> listTableOrderSnapshots() const;
    std::optional<Json> tableOrderSnapshot(const QString& orderId) const {
        const Json* stored = _tableOrderSnapshots.find(orderId);
        return stored ? std::optional<Json>(*stored) : std::nullopt;
    }

    // --- parked orders ---
    // What the hub keeps of one parked order, so that the whole list always reads on every register: the
    // readers take JSON 64 levels deep and 32 MiB large, and the list {"orders": […]} adds two levels. An
    // order is at most `kParkedOrderMaxDepth` deep and `kParkedOrderMaxBytes` as compact JSON, all of them
    // together at most `kParkedOrdersMaxBytes` (the main register's own parked orders join the list too).
    // Each device (the order's owner) has a share of its own, `kParkedOrdersDeviceMaxBytes` and
    // `kParkedOrdersDeviceMaxCount`, so one device cannot fill the space the others park in.
    static constexpr std::size_t kParkedOrderMaxDepth = 32;
    static constexpr std::size_t kParkedOrderMaxBytes = 512 * 1024;
    static constexpr std::size_t kParkedOrdersMaxBytes = 16 * 1024 * 1024;
    static constexpr std::size_t kParkedOrdersDeviceMaxBytes = 2 * 1024 * 1024;
    static constexpr std::size_t kParkedOrdersDeviceMaxCount = 200;
    // The location's bound in use (a test lowers it to fill the space quickly).
    std::size_t parkedOrdersMaxBytes = kParkedOrdersMaxBytes;
    // The reason a refused order is answered with: "too_deep", "too_large", "device_full" or "full".
    static const char* parkedOrderRefusal(ParkedOrderFit fit);
    // Whether `parkedOrder` may be kept under `orderId` (in place of what is stored under it now).
    ParkedOrderFit parkedOrderFit(const QString& orderId, const Json& parkedOrder) const;
    // Stores the order when it fits (logged and left out when not); says which.
    ParkedOrderFit upsertParkedOrder(const QString& orderId, const Json& parkedOrder);
    std::optional<Json> getParkedOrder(const QString& orderId) const;
    std::vector<Json> listParkedOrders() const;
    bool isParkedOrderFinalized(const QString& orderId) const;
    // Finalized marks: order ids of at most `kMaxOrderIdLength` characters, and a device other than the
    // main register keeps at most `kFinalizedMarksPerDevice` within the marks' 2 hours.
    static constexpr int kMaxOrderIdLength = 128;
    static constexpr std::size_t kFinalizedMarksPerDevice = 2000;
    enum class FinalizedMark { marked, idTooLong, tooMany };
    // Drops the parked order and stores its finalized mark as one row (durable before it returns); a
    // refused mark changes nothing.
    FinalizedMark markParkedOrderFinalized(const QString& orderId, const QString& deviceId);
    // Whether the order was held; sets no finalized mark.
    bool removeParkedOrder(const QString& orderId, const QString& deviceId);

    // --- sale receipts (hub database only) ---
    // A sale receipt is written once, synced before this returns. The same sale id again with the same
    // content (the summary and the document as stored, compared as JSON) changes nothing; other content
    // is a conflict. With `callerDeviceId` (a register over the network) only that register's own
    // receipts are written or compared, others are refused. Refusals are logged. Throws HubProtocolError
    // without a non-empty text "saleId" or for a field of the wrong type.
    enum class SaleReceiptWrite { stored, unchanged, conflict, notOwner };
    SaleReceiptWrite upsertSaleReceipt(const Json& receipt,
                                       const std::optional<QString>& callerDeviceId = std::nullopt);
    std::optional<Json> findSaleReceipt(const QString& saleId);
    std::vector<Json> listSaleReceipts(int limit);
    std::vector<HubUnrelayedSaleReceipt> listUnrelayedSaleReceipts();
    void markSaleReceiptsRelayed(const std::vector<QString>& saleIds, const QDateTime& time);
    std::vector<Json> listOpenSaleReceipts();
    void markSaleReceiptsClosed(const std::vector<QString>& saleIds, const QDateTime& time);

    // --- cloud relay of sale receipts ---
    // A receipt the relay failed on this many times is set aside (still unrelayed, no longer tried) so
    // later receipts keep moving. Attempts and set-aside marks live in the hub metadata and survive a
    // restart.
    static constexpr int kCloudRelayMaxAttempts = 5;
    // Up to 200 receipts not yet relayed and not set aside, oldest first.
    std::vector<HubUnrelayedSaleReceipt> listCloudRelayCandidates();
    // Marks the receipts relayed and forgets their failed attempts, in one transaction.
    void markCloudRelayed(const std::vector<QString>& saleIds, const QDateTime& time);
    // Counts one failed attempt per (sale id, reason). A receipt reaching the maximum is set aside with a
    // "hub.sale_receipt.relay_skipped" audit row in the same transaction. Gives the sale ids set aside.
    std::vector<QString> recordCloudRelayFailures(const std::vector<std::pair<QString, QString>>& failures,
                                                  const QString& sourceDeviceId, const QDateTime& time);
    int cloudRelayAttempts(const QString& saleId);
    bool isCloudRelaySetAside(const QString& saleId);

    // --- location Z closeout ---
    void markPendingCloseoutZ(const QString& commandId, const std::vector<QString>& deviceIds);
    void recordCloseoutZResult(const HubCloseoutZDeviceResult& result);
    void clearPendingCloseoutZ(const QString& deviceId);
    std::optional<HubPendingCloseoutZ> pendingCloseoutZ(const QString& deviceId) const;
    std::optional<HubCloseoutZDeviceResult> closeoutZResult(const QString& commandId,
                                                            const QString& deviceId) const;

    // --- operations ---
    // Relays a kitchen ticket to every open event stream as "kds.ticket" {"screenKey", "documentId",
    // "ticket"}; keeps nothing. Gives the event id.
    QString broadcastKdsTicket(const QString& documentId, const QString& screenKey,
                               const QString& sourceDeviceId, const Json& ticket);

    // --- server ---
    // (records in core/hub/hub_session_records.h)
    // A user's login on a device: replaces the user's session; a session of the user on another device
    // gives a "loginOnOtherDevice" revoke event (not broadcast here). Marks the device seen.
    HubSessionLoginOutcome registerSessionLogin(const std::optional<QString>& displayName,
                                                const QString& sessionId, const QString& deviceId,
                                                const QString& userId);
    // Removes the user's session only when it was made on this device.
    void registerSessionLogout(const QString& deviceId, const QString& userId);
    // Manager recovery: ends the user's session wherever it is, announces "user.session.revoked" and waits
    // for its audit row (a failed write throws after the change and the event). The manager is checked
    // like the lock actions.
    HubManagerRecoveryResult managerForceLogoutUser(const QString& commandId, const QString& managerDeviceId,
                                                    const QString& managerUserId, const QString& userId);
    // The device opened its event stream at `time`: stream-connect time and last-seen time.
    void recordDeviceSsePing(const QString& deviceId, const QDateTime& time);
    // A listening device with a pending location Z closeout gets "location.closeout.z" again (only when
    // the hub's device id is set) and the pending mark goes to `onPendingCloseoutZDelivered`.
    void notifyDeviceListening(const QString& deviceId);
    // "location.closeout.z" with {"commandId"} to every register listening to the event stream.
    void broadcastLocationCloseoutZ(const std::optional<QString>& actorUserId, const QString& commandId,
                                    const QString& sourceDeviceId);

    // --- events ---
    // "hub-evt-" followed by the next event number.
    QString nextEventId();
    qint64 eventSequence() const { return _eventSequence; }
    void broadcastEvent(const HubEventEnvelope& envelope);

    // --- device registry and pairing ---
    // Who asks for a manager action on a device: the network (a route) or the main register itself.
    enum class DeviceActionOrigin { network, mainRegister };
    // Called when a device's event stream must end (it went offline, was marked defective or was
    // disconnected); the event-stream side closes that device's listening connection.
    std::function<void(const QString& deviceId)> onDeviceStreamClosed;

    // Pairs with the current six-digit code. Wrong codes are limited per caller address and for the
    // location over every code (HubPairingLocationBudget), and after `HubPairingOffer::kMaxWrongCodes` in
    // total the offer is void for everyone; the counts are stored at once. A code pairs one device: a
    // grant ends the offer (the main register's screen draws the next code). The main register's own id is
    // refused, and so is a device id that is registered already unless the request was signed with that
    // device's current key (`provenByDevice`; the secret is then rotated). A grant carries the device's new
    // secret, stored durably before this returns (a failed write throws and grants nothing).
    HubPairingValidationResult validatePairingCode(const QString& code, const QString& displayName,
                                                   const std::optional<QString>& remoteIp,
                                                   const QString& deviceId, bool provenByDevice = false);
    // Pairs without a code; only while the pairing window opened on the hub is open, and only a device
    // the manager allowed on the main register's screen: each asks once (listed with its name and
    // address) and pairs at its next try after "Toestaan"; after "Weigeren" its address asks no more in
    // this window. Refuses like the pairing with a code.
    HubPairingValidationResult registerDeviceWithoutCode(const QString& displayName,
                                                         const std::optional<QString>& remoteIp,
                                                         const QString& deviceId,
                                                         bool provenByDevice = false);
    // Opens the window for pairing without a code for `duration` from now (0 or less closes it); it pairs
    // at most `kMaxDevicesPerWindow` devices, then closes by itself. Tries while it is closed count toward
    // the address's wait as wrong codes do (a count of its own, so a register's one try before it asks for
    // the code costs its code nothing).
    static constexpr int kMaxDevicesPerWindow = 3;
    void openPairingWindow(std::chrono::seconds duration);
    void closePairingWindow();
    bool isPairingWindowOpen(const QDateTime& now) const;
    std::optional<QDateTime> pairingWindowUntil() const { return _pairingWindowUntil; }
    // The devices paired in the window opened last, in order.
    const std::vector<HubWindowPairing>& pairedInWindow() const { return _pairedInWindow; }
    // The right code after wrong ones, and the devices asking through the open window, waiting for the
    // manager (at most `kMaxApprovals` of each; more wait until one is answered). The window keeps one
    // place per address: a new device id from it takes that place again. Its requests that paired stay in
    // their place, marked `paired`, while the window is open.
    static constexpr int kMaxApprovals = 4;
    // A waiting request (neither allowed nor paired) whose device made no try for this long leaves the
    // list and its place, so a device that stopped asking holds no place the manager's register needs.
    static constexpr std::chrono::seconds kPairingRequestKept{30};
    std::vector<HubPairingApproval> pairingApprovals() const;
    // Addresses that asked through the open window while its places were full and have no place yet.
    int windowRequestsTurnedAway() const;
    // The manager's "refuse all": every waiting request (through the window: its address asks no more in
    // this window); the number refused.
    int refuseAllPairingApprovals();
    // The manager's answer on the main register's screen: allowed, the device pairs at its next try;
    // refused, the request goes (through the window: every request of its address, which asks no more
    // while the window is open). False when no such request waits.
    bool answerPairingApproval(const QString& address, const QString& deviceId, bool allow);
    // The registered device whose secret this is, compared by hash in constant time; none otherwise.
    std::optional<QString> resolveDeviceBySecret(const QString& secret) const;
    // The key the registered device signs its requests with (the stored hash of its secret, 32 bytes);
    // none for an unknown device and for the main register itself.
    std::optional<QByteArray> deviceSigningKey(const QString& deviceId) const;
    bool isDeviceRegistered(const QString& deviceId) const;
    // The addresses where a paired device (not the main register) last proved itself, kept with its
    // record, so a restarted hub still tells them from strangers' addresses.
    std::vector<QString> provenDeviceAddresses() const;
    // A request signed by the device came from `address`: kept as its last known address (saved with the
    // state when it changed). False for an unknown device or the main register.
    bool noteProvenAddress(const QString& deviceId, const QString& address);
    // The nonces of signed requests, in the hub database until their timestamps leave the window, so a
    // restart does not forget them (the server's nonce cache is filled from them when it starts); the
    // rows hold what the cache holds (it refuses a nonce it has no room for, so none is written), at most
    // `maxRows` are read (the last to expire), and those the cache does not take again are forgotten.
    // All throw database errors.
    void rememberSeenNonce(const QString& deviceId, const QByteArray& nonce, qint64 forgetAtMs, qint64 nowMs);
    std::vector<schema::HubSeenNonceRow> seenNonces(qint64 nowMs, std::size_t maxRows);
    void forgetSeenNonces(const std::vector<HubNonceKey>& dropped);
    // Drops the device's last-seen time and ends its event stream.
    void markDeviceOffline(const QString& deviceId);
    // Marks the device defective, takes it offline, announces it and waits for its audit row (a failed
    // audit write throws after the mark and the event). From the network the main register's own
    // record is refused.
    HubManagerRecoveryResult markDeviceDefective(const QString& commandId, const QString& managerDeviceId,
                                                 const QString& managerUserId, const QString& deviceId,
                                                 DeviceActionOrigin origin = DeviceActionOrigin::network);
    // False for an unknown id, the main register, or a device still online or reconnecting.
    bool removeOfflineDevice(const QString& deviceId, const std::optional<QString>& managerUserId);
    // False for an unknown id or the main register; the device has to pair again.
    bool disconnectDevice(const QString& deviceId);
    // The trimmed display name of a registered device other than the hub, when not empty.
    std::optional<QString> kassanaamVan(const QString& deviceId) const;
    // Read access for the routes and for tests: how many wrong codes an address gave in a row.
    const HubPairingThrottle& pairingThrottle() const { return _pairingThrottle; }
    // The location's wrong codes of this hour, over every code and address.
    const HubPairingLocationBudget& pairingBudget() const { return _pairingBudget; }

    // --- locks and claims ---
    // The permission a manager user needs for a takeover or a forced release.
    static const QString& kManagerLockPermission() {
        static const QString value = QStringLiteral("devices.manage");
        return value;
    }
    // Whether the user holds the permission in the hub's own users and roles. Manager actions are refused
    // when it says no or is not set.
    std::function<bool(const QString& userId, const QString& permission)> isManagerAllowed;

    // Grants a free resource, renews the caller's own lock, refuses another device's live lock (or takes
    // it over with `takeover`). Locks live `lockTtl` from the grant or the last renewal.
    HubOrderClaimResponse claimResource(const QString& resourceType, const QString& resourceId,
                                        const QString& deviceId, const std::optional<QString>& actorUserId,
                                        const QString& commandId, bool takeover) override;
    HubOrderClaimResponse claimResource(const QString& resourceType, const QString& resourceId,
                                        const QString& deviceId, const std::optional<QString>& actorUserId,
                                        const QString& commandId, bool takeover, const QDateTime& now);
    // False (nothing changes) when another device owns the lock and `force` is false; true otherwise,
    // also when there was no lock.
    bool releaseResource(const QString& resourceId, const QString& resourceType, const QString& deviceId,
                         bool force) override;
    // The lock while it has not expired; removes nothing.
    std::optional<HubNetworkLock> activeLock(const QString& resourceType, const QString& resourceId) const;
    // Sessions of tables that have a live lock, in the order they were stored.
    std::vector<HubTableSession> listTableSessions();
    const HubInsertionMap<HubTableSession>& tableSessions() const { return _tableSessions; }
    // The holder of a table's lock takes over the table-order snapshots pushed for that table. Gives the
    // selected snapshots as now stored, or the error code "lock_not_held".
    std::pair<std::vector<Json>, std::optional<QString>> adoptTableOrders(const QString& deviceId,
                                                                          const QString& tableId);
    // Manager recovery: both check the manager user first and wait for their final audit row (a failed
    // write throws after the state change and the event).
    HubManagerRecoveryResult managerTakeoverLock(const QString& commandId, const QString& managerDeviceId,
                                                 const QString& managerUserId, const QString& resourceId,
                                                 const QString& resourceType);
    HubManagerRecoveryResult managerForceReleaseLock(const QString& commandId, const QString& managerDeviceId,
                                                     const QString& managerUserId, const QString& resourceId,
                                                     const QString& resourceType);
    QString lockConflictOperatorMessage(const QString& ownerDeviceId, const QString& resourceType) override;
    bool isExternallyClaimed(const QString& orderId) const;
    void broadcastTableClaimed(bool granted, const QString& sourceDeviceId, const QString& tableId,
                               const std::optional<QString>& ownerDeviceId) override;
    void broadcastOrderClaimed(bool granted, const QString& orderId,
                               const std::optional<QString>& ownerDeviceId, const QString& sourceDeviceId);
    void broadcastTableReleased(const QString& releasingDeviceId, const QString& tableId) override;
    void broadcastLockTakeover(const std::optional<QString>& actorUserId,
                               const std::optional<QString>& commandId, const QString& newOwnerDeviceId,
                               const std::optional<QString>& previousOwnerDeviceId, const QString& resourceId,
                               const QString& resourceType, const std::optional<QString>& managerUserId);
    // Gives the id of the event sent.
    QString broadcastManagerLockReleased(const QString& managerDeviceId, const QString& managerUserId,
                                         const QString& previousOwnerDeviceId, const QString& resourceId,
                                         const QString& resourceType);
    // After the restore, before the server listens: audits and removes expired locks, drops the user
    // sessions of devices silent for more than the presence timeout (never the main register's own), makes
    // a pairing offer when none is valid, announces "hub.restarted" and saves the whole state. A failed
    // audit write throws and ends the recovery at that step.
    void performStartupRecovery(const QString& hubDeviceId);

    // --- whole state, restore, clean-up ---
    HubStateSnapshot exportSnapshot() const;
    // Replaces the saved part of the state; schedules no save.
    void importSnapshot(const HubStateSnapshot& snapshot);
    // Loads the saved state, the stored order snapshots and the finalized marks younger than 2 hours.
    // Throws on a database error or a stored payload that is no JSON object.
    void restoreFromPersistence();
    // Runs a queued save now (if any), then saves the whole state once more. Throws when that save fails.
    void flushPersistence();
    bool hasQueuedSave() const { return _queuedSaveDueAt.has_value(); }
    // Purges expired locks (with their table sessions) and finalized marks older than 2 hours, and drops
    // the user sessions of devices silent for more than the presence timeout, never those of the main
    // register itself; gives the number of sessions dropped.
    int cleanupStaleRuntimeState(const QDateTime& now);
    void purgeExpiredLocks(const QDateTime& now);
    void purgeExpiredParkedTombstones(const QDateTime& now);

    // Read access for the routes and for tests.
    const HubInsertionMap<HubNetworkLock>& locks() const { return _locks; }
    const HubInsertionMap<HubLocationSession>& userSessions() const { return _userSessions; }
    const HubInsertionMap<HubRegisteredDevice>& devices() const { return _devices; }
    const std::map<QString, QDateTime>& lastSeenAt() const { return _lastSeenAt; }
    const std::map<QString, QDateTime>& finalizedParkedOrders() const { return _finalizedParkedOrders; }

private:
    enum class SaveCause { stateChange, presence };
    // Writes one lock change row by row; a failed write is logged and left to the next whole save.
    void persistLockRows(const HubLockRowChange& rows);
    void schedulePersist(SaveCause cause = SaveCause::stateChange);
    void runQueuedSave(quint64 ticket);
    void saveNow();
    QDateTime now() const;
    const HubLocationSession* newestSessionOfDevice(const QString& deviceId) const;
    std::optional<QString> activeUserIdForDevice(const QString& deviceId) const;
    std::optional<QString> activeUserDisplayNameForDevice(const QString& deviceId) const;
    void broadcastStoreEvent(const QString& eventType, const QString& sourceDeviceId, Json payload);

    // --- device registry and pairing ---
    struct HubAuditRefs {
        std::optional<QString> id; // a new UUID when none
        std::optional<QString> actorUserId;
        std::optional<QString> targetDeviceId;
        std::optional<QString> resourceType;
        std::optional<QString> resourceId;
    };
    // Appends one row to the hub audit trail inside the running job and gives its id; a database error
    // throws.
    QString _appendHubAudit(const QString& eventType, const QDateTime& time, const Json& payload,
                            const QString& sourceDeviceId, const HubAuditRefs& refs = {});
    // The same for rows nobody waits for: a failed write is logged and lost.
    void appendHubAuditLogged(const QString& eventType, const QDateTime& time, const Json& payload,
                              const QString& sourceDeviceId, const HubAuditRefs& refs = {});
    HubPairingValidationResult admitDevice(const QString& displayName, const std::optional<QString>& remoteIp,
                                           const QString& deviceId, bool withoutCode);
    // The refusal for a device id that cannot pair now (the hub's own, or registered and not proven).
    std::optional<HubPairingValidationResult> refuseDeviceId(const QString& deviceId, bool provenByDevice);
    void countWrongCode(const QString& address, const QDateTime& at);
    // Whether the manager allowed the device at the address to pair (with the code, or through the
    // window: `withoutCode`); asks when it did not ask yet.
    bool takeApproval(const QString& address, const QString& deviceId, const QString& displayName,
                      const QDateTime& at, bool withoutCode = false);
    // Drops the waiting requests of one kind: the code's when its offer changes, the window's when it
    // opens or closes (with the addresses refused in it).
    void forgetApprovals(bool withoutCode);
    // Keeps the window's waiting requests (at most `kMaxApprovals`, one per address) for its next opening.
    void rememberWindowWaiting();
    // Whether a waiting request's device stopped asking (see kPairingRequestKept).
    static bool isStalePairingRequest(const HubPairingApproval& asked, const QDateTime& at);
    void dropStalePairingRequests(const QDateTime& at);
    // A try while no code is valid counts for the address only: otherwise trying for free until the
    // answer changes would tell a guesser the moment a new code appears.
    void countTryWithoutCode(const QString& address, const QDateTime& at);
    void storeWrongCodeOf(const QString& address, const QDateTime& at);
    // Ends the offer whose code just paired a device, in memory and on disk.
    void endPairingOfferAfterGrant();
    bool isHubDeviceId(const QString& deviceId) const;
    // Removes a device with its presence, marks and secret (not its subscriber, sessions or locks).
    void forgetDevice(const QString& deviceId);
    // The parked orders with their sizes kept in step.
    void keepParkedOrder(const QString& orderId, Json parkedOrder);
    bool forgetParkedOrder(const QString& orderId);
    // The finalized mark in memory, counted for its device.
    void keepFinalizedMark(const QString& orderId, const QString& deviceId, const QDateTime& at);

    // --- locks and claims ---
    // The claim with the record id of its "network.lock.acquired" row (the command id when none).
    HubOrderClaimResponse claimAt(const QString& resourceType, const QString& resourceId,
                                  const QString& deviceId, const std::optional<QString>& actorUserId,
                                  const QString& commandId, bool takeover, const QDateTime& now,
                                  const std::optional<QString>& auditRecordId);
    bool managerMayActOnLocks(const QString& managerUserId) const;
    // Devices other than the main register whose last sign of life is more than the presence timeout old.
    std::vector<QString> silentDeviceIds(const QDateTime& now) const;

    HubStatePersistence& _persistence;
    HubSaveScheduler& _scheduler;
    const Clock& _clock;

    HubInsertionMap<HubNetworkLock> _locks;
    HubInsertionMap<HubLocationSession> _userSessions;
    std::map<QString, QDateTime> _lastSeenAt;
    std::map<QString, QDateTime> _lastCommandAt;
    std::map<QString, QDateTime> _lastSsePingAt;
    std::map<QString, QDateTime> _markedDefectiveAt;
    std::map<QString, QString> _kasbeheerModi;
    HubInsertionMap<HubRegisteredDevice> _devices;
    HubInsertionMap<HubTableSession> _tableSessions;
    std::map<QString, qint64> _orderSequences;
    std::map<QString, qint64> _receiptSequences;
    HubInsertionMap<Json> _parkedOrders;
    // What an owner holds in a space of orders.
    struct ParkedOrderShare {
        std::size_t bytes = 0;
        std::size_t count = 0;
    };
    // The compact size and owner of each order kept, what each owner holds and the size of all of them.
    struct OrderSpace {
        std::map<QString, std::pair<QString, std::size_t>> held; // order id to owner and compact size
        std::map<QString, ParkedOrderShare> shares;
        std::size_t total = 0;
        void keep(const QString& orderId, const QString& owner, std::size_t bytes);
        void forget(const QString& orderId);
        // Whether `order` of `owner` fits in place of what is kept under `orderId` now: within one order's
        // depth and size, the owner's share and `maxTotal` for all.
        ParkedOrderFit fit(const QString& orderId, const Json& order, const QString& owner,
                           std::size_t maxTotal) const;
    };
    OrderSpace _parkedSpace;
    OrderSpace _snapshotSpace; // the table-order snapshots
    // Keeps the snapshot and gives its compact size.
    std::size_t keepTableOrderSnapshot(const QString& orderId, Json snapshot);
    HubInsertionMap<Json> _tableOrderSnapshots;
    std::map<QString, QDateTime> _finalizedParkedOrders;
    std::map<QString, QString> _finalizedBy;                // order id to the device that marked it
    std::map<QString, std::size_t> _finalizedMarksOfDevice; // device to its marks held
    std::set<QString> _externallyClaimedParkedOrders;
    std::map<QString, HubCloseoutZDeviceResult> _closeoutZResults;
    HubInsertionMap<HubPendingCloseoutZ> _pendingCloseoutZ;
    std::optional<HubPairingOffer> _pairingOffer;
    // --- device registry and pairing ---
    std::map<QString, QString> _deviceSecretHashes; // device id to SHA-256 hex of its secret
    std::optional<QDateTime> _pairingWindowUntil;
    HubPairingThrottle _pairingThrottle;
    // Tries of pairing without a code while the window was closed, per address (in memory only).
    HubPairingThrottle _windowThrottle;
    std::vector<HubWindowPairing> _pairedInWindow;
    std::vector<HubPairingApproval> _pairingApprovals;
    // The addresses whose request through the window open now the manager refused.
    std::set<QString> _windowRefusedAddresses;
    // Addresses turned away from the window's full places (bounded), and the window's requests that were
    // waiting when it closed: listed again when it opens.
    std::set<QString> _windowTurnedAway;
    std::vector<HubPairingApproval> _windowWaitingAtClose;
    // Wrong codes for the offer shown, per address (in memory only).
    std::map<QString, int> _offerWrongCodesFrom;
    HubPairingLocationBudget _pairingBudget;
    qint64 _eventSequence = 0;

    // The save queue: when the queued save is due, which ticket it carries, when the last save started.
    std::optional<QDateTime> _queuedSaveDueAt;
    quint64 _saveTicket = 0;
    std::optional<QDateTime> _lastSaveStartedAt;
    std::shared_ptr<HubStateStore*> _alive;
};

} // namespace venquil
