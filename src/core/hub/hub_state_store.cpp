/*
 * Keeps the main register's shared state in memory maps and decides when and how each change
 * reaches the hub database. Presence, devices, sessions, locks and the pairing offer are saved
 * together as one snapshot, which schedulePersist queues and runQueuedSave writes. Counters, order
 * snapshots, settlement marks and sale receipts have their own rows and are written during the
 * call itself. Changes to orders are then announced through broadcastStoreEvent. After a restart
 * restoreFromPersistence loads the snapshot first and the separate rows after it. The code takes
 * no mutex, so calls and the scheduler's callbacks must run one at a time.
 */
#include "core/hub/hub_state_store.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_claim_records.h"
#include "core/hub/hub_state_persistence.h"
#include "core/json/peer_json.h"
#include "core/runtime/clock.h"
#include "core/settings/pin_hash.h"

#include <QRandomGenerator>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace hub_state_store_detail {

// The text under `key` when it is one, else none (never throws).
std::optional<QString> textIfText(const Json& json, const char* key) {
    // On a value that is no object, find gives end(), so a stray array or number also yields none
    // here.
    auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// A whole number under `key`; a fraction is cut toward zero; none when absent or null; another type throws.
std::optional<qint64> wholeField(const Json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            throw HubProtocolError(QStringLiteral("%1 is te groot").arg(QLatin1String(key)));
        return static_cast<qint64>(value);
    }
    // 12.9 becomes 12 and -12.9 becomes -12. The bound lies just under 2^53, up to which a double
    // holds each whole number exactly; NaN and infinity are refused before the cast, which is
    // undefined for them.
    if (it->is_number_float()) {
        const double value = std::trunc(it->get<double>());
        if (!std::isfinite(value) || std::fabs(value) > 9.0e15)
            throw HubProtocolError(QStringLiteral("%1 valt buiten het bereik").arg(QLatin1String(key)));
        return static_cast<qint64>(value);
    }
    throw HubProtocolError(QStringLiteral("%1 is geen getal").arg(QLatin1String(key)));
}

// A whole number under `key` when it is one (never throws).
std::optional<qint64> wholeIfNumber(const Json& json, const char* key) {
    // For fields that may be left empty: an order number sent as text is stored as no number
    // instead of failing the whole order.
    try {
        return wholeField(json, key);
    } catch (const HubProtocolError&) {
        return std::nullopt;
    }
}

// A JSON text as a value whose objects compare without regard to key order; none when it is no JSON.
std::optional<nlohmann::json> canonicalJson(const std::string& text) {
    // With exceptions switched off a syntax error gives a discarded value. Plain nlohmann::json
    // sorts object keys, so {"a":1,"b":2} and {"b":2,"a":1} compare equal; array order still
    // counts.
    nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// Whether the stored JSON text holds the same value as `value`.
bool sameStoredJson(const QString& stored, const Json& value) {
    // The new value is dumped and parsed again so that both sides have the same type. A stored
    // text that is no JSON matches nothing.
    const auto left = canonicalJson(stored.toStdString());
    return left && left == canonicalJson(value.dump());
}

// Whether two receipt documents are the same: the same JSON value, or the same text when either is no
// JSON.
bool sameStoredDocument(const QString& stored, const QString& document) {
    // Comes first so that two equal texts that are no JSON, two empty ones included, count as the
    // same. After this, a pair with unreadable JSON on either side differs.
    if (stored == document)
        return true;
    const auto left = canonicalJson(stored.toStdString());
    return left && left == canonicalJson(document.toStdString());
}

void logFailedWrite(const QString& what, const std::exception& error) {
    vlog(QStringLiteral("[hub] %1 niet opgeslagen: %2").arg(what, QString::fromUtf8(error.what())));
}

} // namespace hub_state_store_detail

HubStateStore::HubStateStore(HubStatePersistence& persistence, HubSaveScheduler& scheduler)
    : HubStateStore(persistence, scheduler, SystemClock::instance()) {}

// _alive holds this object's address in a shared pointer that queued saves watch through a weak
// one. Once the store is destroyed, a save that still fires finds the pointer expired and does
// nothing.
HubStateStore::HubStateStore(HubStatePersistence& persistence, HubSaveScheduler& scheduler,
                             const Clock& clock)
    : _persistence(persistence), _scheduler(scheduler), _clock(clock),
      _alive(std::make_shared<HubStateStore*>(this)) {}

HubStateStore::~HubStateStore() = default;

QDateTime HubStateStore::now() const {
    return _clock.nowUtc();
}

// --- presentation, pairing offer, presence ---

void HubStateStore::configureHubPresentation(const QString& deviceId, const QString& instanceId,
                                             const QString& location, const QString& baseUrl) {
    // One instant serves as pairing time and last-seen time, so the two match in the record.
    const QDateTime at = now();
    hubInstanceId = instanceId;
    hubDeviceId = deviceId;
    hubDeviceLabel = QStringLiteral("Hoofdkassa");
    locationLabel = location;
    publicBaseUrl = baseUrl;
    HubRegisteredDevice hub;
    hub.deviceId = deviceId;
    hub.displayName = QStringLiteral("Hoofdkassa");
    hub.deviceRole = QStringLiteral("hub");
    hub.isHub = true;
    hub.pairedAt = at;
    hub.lastSeenAt = at;
    hub.connectionStatus = HubDeviceConnectionStatus::online;
    // Replaces an earlier record under this id as a whole, pairing time included, while its place
    // in the device list stays.
    _devices.put(deviceId, hub);
    schedulePersist();
    markDeviceOnline(deviceId, at);
}

HubPairingOffer HubStateStore::refreshPairingCode(const QString& deviceId, std::optional<QDateTime> at) {
    const QDateTime when = at ? at->toUTC() : now();
    HubPairingOffer offer;
    // The bound itself is excluded, so the draw runs from 0 to 999,999 and fits six digits.
    // QRandomGenerator::system() draws from the operating system's random source, which a code
    // that must not be predictable needs.
    offer.code = formatHubPairingCode(QRandomGenerator::system()->bounded(1000000u));
    // PBKDF2, not the PINs' Argon2id: the code lives ten minutes and each attempt is checked on the hub's
    // worker, which must stay quick.
    offer.codeHash = hashPinWith(offer.code, newPinSalt(), PinHash::currentPbkdf2Iterations()).encoded();
    offer.expiresAt = when.addSecs(kPairingOfferSeconds);
    offer.hubDeviceId = deviceId;
    offer.hubDeviceLabel = hubDeviceLabel;
    offer.locationLabel = locationLabel;
    // The fresh offer starts with zero wrong codes, so the count of the previous code ends here
    // together with its approvals and addresses.
    _pairingOffer = offer;
    // Approvals and the wrong codes' addresses were for the code shown before.
    forgetApprovals(false);
    _offerWrongCodesFrom.clear();
    return offer;
}

void HubStateStore::ensurePairingOffer(const QString& deviceId) {
    // The same instant decides whether the offer has expired and starts the new one. After a
    // restart the restored offer has no readable code, so a new code is drawn here even when the
    // old one had time left.
    const QDateTime at = now();
    if (!currentPairingOffer(at)) {
        refreshPairingCode(deviceId, at);
        return;
    }
    // The kept offer names the hub as it presents itself now.
    _pairingOffer->hubDeviceId = deviceId;
    _pairingOffer->hubDeviceLabel = hubDeviceLabel;
    _pairingOffer->locationLabel = locationLabel;
}

std::optional<HubPairingOffer> HubStateStore::currentPairingOffer(const QDateTime& at) const {
    // An offer restored from the database has only the code's hash: it cannot be shown, so it counts as none.
    if (!_pairingOffer || _pairingOffer->isExpired(at) || _pairingOffer->code.isEmpty())
        return std::nullopt;
    return _pairingOffer;
}

void HubStateStore::markDeviceOnline(const QString& deviceId, const QDateTime& time) {
    // The time is kept for ids without a device record too. Saving with the presence cause lets
    // frequent signs of life share one write per interval.
    _lastSeenAt[deviceId] = time.toUTC();
    schedulePersist(SaveCause::presence);
}

void HubStateStore::recordDeviceCommand(const QString& deviceId, const QDateTime& time) {
    const QDateTime at = time.toUTC();
    // The maps are what listRegisteredDevices reads for the last command; the copy in the record
    // follows only when the device is registered. A command is also a sign of life, hence the call
    // to markDeviceOnline.
    _lastCommandAt[deviceId] = at;
    if (HubRegisteredDevice* device = _devices.find(deviceId)) {
        device->lastSeenAt = at;
        device->lastCommandAt = at;
    }
    markDeviceOnline(deviceId, at);
}

void HubStateStore::werkKassanaamBij(const QString& deviceId, const QString& name) {
    // Trimmed before both checks, so a name of spaces counts as empty and outer spaces do not use
    // up the length. Such names leave the old one in place.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > kMaxRegisterNameLength)
        return;
    // The main register is recognised by its record's flag or by the configured id, and keeps its
    // fixed name. An unchanged name returns as well, so a register that repeats its name does not
    // queue a save each time.
    HubRegisteredDevice* device = _devices.find(deviceId);
    if (!device || device->isHub || (hubDeviceId && *hubDeviceId == deviceId) ||
        device->displayName == trimmed)
        return;
    device->displayName = trimmed;
    schedulePersist();
}

void HubStateStore::markKitchenDisplay(const QString& deviceId) {
    // Unknown devices and the main register itself keep their role. A display already marked
    // returns without queuing a save.
    HubRegisteredDevice* device = _devices.find(deviceId);
    if (!device || device->isHub || (hubDeviceId && *hubDeviceId == deviceId) ||
        device->deviceRole == QLatin1String(kKitchenDisplayRole))
        return;
    device->deviceRole = QString::fromLatin1(kKitchenDisplayRole);
    schedulePersist();
}

void HubStateStore::noteKasbeheerModus(const QString& deviceId, const QString& mode) {
    // Any other text leaves the last accepted mode in place. The mode is kept apart from the
    // device record and queues no save.
    if (mode != QLatin1String("uit") && mode != QLatin1String("optioneel") &&
        mode != QLatin1String("verplicht"))
        return;
    _kasbeheerModi[deviceId] = mode;
}

HubDeviceConnectionStatus HubStateStore::resolveConnectionStatus(const QString& deviceId,
                                                                 const QDateTime& at) const {
    // A defective mark outranks the rest: even a device that was seen a second ago, or the main
    // register itself, shows as defective.
    if (_markedDefectiveAt.count(deviceId))
        return HubDeviceConnectionStatus::markedDefective;
    const HubRegisteredDevice* registered = _devices.find(deviceId);
    // The main register is online by definition, so its status does not depend on the age of its
    // own last-seen time.
    if ((hubDeviceId && *hubDeviceId == deviceId) || (registered && registered->isHub))
        return HubDeviceConnectionStatus::online;
    auto seen = _lastSeenAt.find(deviceId);
    if (seen == _lastSeenAt.end())
        return HubDeviceConnectionStatus::offline;
    // A last-seen time later than `at` gives a negative age and falls in the first band, online.
    // Each band includes its upper limit, and the limits must rise from presenceTimeout through
    // kReconnectingSeconds to staleTimeout, or a middle status can no longer occur.
    const qint64 ageMs = seen->second.msecsTo(at);
    if (ageMs <= std::chrono::duration_cast<std::chrono::milliseconds>(presenceTimeout).count())
        return HubDeviceConnectionStatus::online;
    if (ageMs <= kReconnectingSeconds * 1000)
        return HubDeviceConnectionStatus::reconnecting;
    if (ageMs <= std::chrono::duration_cast<std::chrono::milliseconds>(staleTimeout).count())
        return HubDeviceConnectionStatus::stale;
    return HubDeviceConnectionStatus::offline;
}

std::vector<HubRegisteredDevice> HubStateStore::listRegisteredDevices(const QDateTime& at) const {
    auto lookup = [](const std::map<QString, QDateTime>& times,
                     const QString& id) -> std::optional<QDateTime> {
        auto it = times.find(id);
        return it == times.end() ? std::nullopt : std::optional<QDateTime>(it->second);
    };
    // Builds new records instead of copying the stored ones: identity fields come from the record,
    // while presence, user, status and locks are worked out for `at`. What a stored record says
    // about those last fields can be out of date.
    std::vector<HubRegisteredDevice> devices;
    for (const auto& [id, stored] : _devices.entries()) {
        HubRegisteredDevice device;
        device.deviceId = stored.deviceId;
        device.displayName = stored.displayName;
        device.deviceRole = stored.deviceRole;
        device.isHub = stored.isHub;
        device.pairedAt = stored.pairedAt;
        device.lastKnownIp = stored.lastKnownIp;
        device.protocolVersion = stored.protocolVersion;
        device.emergencyModeActive = stored.emergencyModeActive;
        // Falls back to the time in the record when there is no sign of life in the map. The
        // command, ping and defective times below have no such fallback and stay empty.
        device.lastSeenAt = lookup(_lastSeenAt, id).value_or(stored.lastSeenAt);
        device.activeUserId = activeUserIdForDevice(id);
        device.activeUserDisplayName = activeUserDisplayNameForDevice(id);
        device.connectionStatus = resolveConnectionStatus(id, at);
        device.lastCommandAt = lookup(_lastCommandAt, id);
        device.lastSsePingAt = lookup(_lastSsePingAt, id);
        device.markedDefectiveAt = lookup(_markedDefectiveAt, id);
        if (auto mode = _kasbeheerModi.find(id); mode != _kasbeheerModi.end())
            device.kasbeheerModus = mode->second;
        device.openLocks = locksForDevice(id, at);
        devices.push_back(std::move(device));
    }
    return devices;
}

std::vector<HubDeviceOpenLockSummary> HubStateStore::locksForDevice(const QString& deviceId,
                                                                    const QDateTime& at) const {
    std::vector<HubDeviceOpenLockSummary> summaries;
    for (const auto& [key, lock] : _locks.entries()) {
        // Expired locks stay in the map until purgeExpiredLocks runs, so they are filtered out
        // here.
        if (lock.lockedByDeviceId == deviceId && !lock.isExpired(at))
            summaries.push_back({lock.resourceType, lock.resourceId, lock.expiresAt});
    }
    return summaries;
}

int HubStateStore::connectedDeviceCount(const QDateTime& at) const {
    const qint64 limitMs = std::chrono::duration_cast<std::chrono::milliseconds>(presenceTimeout).count();
    // Goes by the last sign of life alone, with the same limit that resolveConnectionStatus uses
    // for online. Neither the registry nor a defective mark is consulted, so an id without a
    // record counts too.
    return static_cast<int>(std::count_if(_lastSeenAt.begin(), _lastSeenAt.end(), [&](const auto& entry) {
        return entry.second.msecsTo(at) <= limitMs;
    }));
}

// The device's newest session: whoever signed in there last is its operator now.
const HubLocationSession* HubStateStore::newestSessionOfDevice(const QString& deviceId) const {
    // The pointer refers into _userSessions and holds only until that map changes. Sessions are
    // keyed by user, so several can name the same device.
    const HubLocationSession* newest = nullptr;
    for (const auto& [userId, session] : _userSessions.entries()) {
        // Not-before instead of after: of two sessions with the same start time the one later in
        // the map wins.
        if (session.deviceId == deviceId && (!newest || !(session.startedAt < newest->startedAt)))
            newest = &session;
    }
    return newest;
}

std::optional<QString> HubStateStore::activeUserIdForDevice(const QString& deviceId) const {
    const HubLocationSession* session = newestSessionOfDevice(deviceId);
    return session ? std::optional<QString>(session->userId) : std::nullopt;
}

std::optional<QString> HubStateStore::activeUserDisplayNameForDevice(const QString& deviceId) const {
    // None can mean that nobody is signed in, or that the session has no display name.
    const HubLocationSession* session = newestSessionOfDevice(deviceId);
    return session ? session->displayName : std::nullopt;
}

// --- counters ---

qint64 HubStateStore::nextOrderSequence(const QString& key, qint64 startValue) {
    // The map holds the last number given out. With start value 100 an unknown key counts as 99
    // and gives 100; a stored 150 gives 151; a stored 40 is lifted to 99 and gives 100.
    auto it = _orderSequences.find(key);
    const qint64 last = it == _orderSequences.end() ? startValue - 1 : it->second;
    const qint64 next = std::max(last, startValue - 1) + 1;
    // The database comes before memory: when the write throws, no number is handed out and the
    // counter in memory stays where it was. The reverse order could hand out a number that a
    // restart would give again.
    _persistence.storeOrderSequence(key, next);
    _orderSequences[key] = next;
    return next;
}

qint64 HubStateStore::nextReceiptSequence(const QString& key) {
    auto it = _receiptSequences.find(key);
    // An unknown key counts as 0, so its first receipt is number 1. As with orders, the row is
    // written before the number is used.
    const qint64 next = (it == _receiptSequences.end() ? 0 : it->second) + 1;
    _persistence.storeReceiptSequence(key, next);
    _receiptSequences[key] = next;
    return next;
}

void HubStateStore::resetOrderSequence(const QString& key, qint64 startValue) {
    // One below the start value, because the counter means the last number used: a reset to 1
    // stores 0, and the next call with start value 1 gives 1.
    _persistence.storeOrderSequence(key, startValue - 1);
    _orderSequences[key] = startValue - 1;
    schedulePersist();
}

void HubStateStore::resetReceiptSequence(const QString& key) {
    // The next receipt under this key gets number 1.
    _persistence.storeReceiptSequence(key, 0);
    _receiptSequences[key] = 0;
    schedulePersist();
}

void HubStateStore::restartSequencesAt(const QString& key, qint64 receipt, std::optional<qint64> order) {
    // Both values are last numbers used, not next ones: receipt 41 makes the following receipt 42.
    // Negative values become 0, and so does a missing order number, which therefore restarts the
    // order counter instead of leaving it alone.
    const qint64 receiptAt = std::max<qint64>(receipt, 0);
    const qint64 orderAt = std::max<qint64>(order.value_or(0), 0);
    _persistence.storeReceiptSequence(key, receiptAt);
    _receiptSequences[key] = receiptAt;
    _persistence.storeOrderSequence(key, orderAt);
    _orderSequences[key] = orderAt;
    schedulePersist();
}

std::optional<qint64> HubStateStore::orderSequence(const QString& key) const {
    // The last number given out or set by a reset; none when the key has no counter yet.
    auto it = _orderSequences.find(key);
    return it == _orderSequences.end() ? std::nullopt : std::optional<qint64>(it->second);
}

std::optional<qint64> HubStateStore::receiptSequence(const QString& key) const {
    auto it = _receiptSequences.find(key);
    return it == _receiptSequences.end() ? std::nullopt : std::optional<qint64>(it->second);
}

// --- table-order snapshots ---

void HubStateStore::OrderSpace::keep(const QString& orderId, const QString& owner, std::size_t bytes) {
    // Takes the earlier version out of the sums first, so replacing an order of 300 bytes with one
    // of 500 raises the total by 200. It also moves the order to the new owner's share when the
    // owner changed. No limit is checked here; that is the work of fit.
    forget(orderId);
    held[orderId] = {owner, bytes};
    ParkedOrderShare& share = shares[owner];
    share.bytes += bytes;
    share.count += 1;
    total += bytes;
}

void HubStateStore::OrderSpace::forget(const QString& orderId) {
    const auto found = held.find(orderId);
    if (found == held.end())
        return;
    // Taken out as copies because the entry they come from is erased at the end. The rule to keep
    // is that total equals the sum of the held sizes and also the sum of all shares.
    const QString owner = found->second.first;
    const std::size_t bytes = found->second.second;
    total -= bytes;
    if (const auto share = shares.find(owner); share != shares.end()) {
        share->second.bytes -= bytes;
        share->second.count -= 1;
        // An owner without orders leaves the map, so ids of devices that no longer keep anything
        // do not pile up.
        if (share->second.count == 0)
            shares.erase(share);
    }
    held.erase(found);
}

HubStateStore::ParkedOrderFit HubStateStore::OrderSpace::fit(const QString& orderId, const Json& order,
                                                             const QString& owner,
                                                             std::size_t maxTotal) const {
    // Depth is checked before the order is dumped, because dump descends into each nested level.
    if (!peerJsonWithinDepth(order, kParkedOrderMaxDepth))
        return ParkedOrderFit::tooDeep;
    // Size means the bytes of the serialized text, the same measure the keep functions record, so
    // the limits and the sums agree.
    const std::size_t bytes = order.dump().size();
    if (bytes > kParkedOrderMaxBytes)
        return ParkedOrderFit::tooLarge;
    // What is kept under the id now makes room for its replacement.
    const auto kept = held.find(orderId);
    const std::size_t heldBytes = kept == held.end() ? 0 : kept->second.second;
    ParkedOrderShare share;
    if (const auto found = shares.find(owner); found != shares.end())
        share = found->second;
    // Room is credited only to the owner that already holds the order. A device at its maximum
    // count can thus replace its own order (minus one, plus one), but taking over an order from
    // another owner counts as a new one.
    if (kept != held.end() && kept->second.first == owner) {
        share.bytes -= heldBytes;
        share.count -= 1;
    }
    if (share.count + 1 > kParkedOrdersDeviceMaxCount || share.bytes + bytes > kParkedOrdersDeviceMaxBytes)
        return ParkedOrderFit::deviceFull;
    // The total gets the old size back whoever owned it: 900 bytes held, of which 300 under this
    // id, and a new size of 350 give 950 to compare with the maximum. The held size is part of the
    // total, so the subtraction cannot drop below zero.
    return total - heldBytes + bytes > maxTotal ? ParkedOrderFit::full : ParkedOrderFit::fits;
}

std::size_t HubStateStore::keepTableOrderSnapshot(const QString& orderId, Json snapshot) {
    // Owner and size are read before the snapshot is moved into the map; afterwards it must not be
    // read. An order without a source counts for the main register under the name "hub".
    const QString owner =
        hub_state_store_detail::textIfText(snapshot, "sourceDeviceId").value_or(QStringLiteral("hub"));
    const std::size_t bytes = snapshot.dump().size();
    _snapshotSpace.keep(orderId, owner, bytes);
    _tableOrderSnapshots.put(orderId, std::move(snapshot));
    return bytes;
}

HubStateStore::ParkedOrderFit HubStateStore::tableOrderSnapshotFit(const QString& orderId,
                                                                   const Json& snapshot) const {
    // Uses the same owner rule as keepTableOrderSnapshot, so the answer concerns the share the
    // order would be booked on. Nothing is changed.
    const QString owner =
        hub_state_store_detail::textIfText(snapshot, "sourceDeviceId").value_or(QStringLiteral("hub"));
    return _snapshotSpace.fit(orderId, snapshot, owner, tableOrderSnapshotsMaxBytes);
}

bool HubStateStore::upsertTableOrderSnapshot(const QString& orderId, const Json& snapshot) {
    // Kept optional for the ownership check: an order without a source is not treated as owned by
    // "hub" there.
    const auto newOwner = hub_state_store_detail::textIfText(snapshot, "sourceDeviceId");
    if (const Json* stored = _tableOrderSnapshots.find(orderId)) {
        const auto storedOwner = hub_state_store_detail::textIfText(*stored, "sourceDeviceId");
        // Refused only when both versions name a source and these differ; nothing is stored or
        // announced then. When either side names none, the new version replaces the old.
        if (storedOwner && newOwner && *storedOwner != *newOwner)
            return false;
    }
    const std::size_t bytes = keepTableOrderSnapshot(orderId, snapshot);
    const auto tableId = hub_state_store_detail::textIfText(snapshot, "tableId");
    const QString locationId = hub_state_store_detail::textIfText(snapshot, "locationId").value_or(QString());
    const QString source = newOwner.value_or(QStringLiteral("hub"));
    const auto orderNumber = hub_state_store_detail::wholeIfNumber(snapshot, "orderNumber");
    const QDateTime at = now();
    if (tableId) {
        // The text is built like HubNetworkLock::key(). Saving the order counts as activity at the
        // table and extends the lock, but only for its holder and only while it still runs; an
        // expired lock is not revived.
        if (HubNetworkLock* lock = _locks.find(QStringLiteral("table:") + *tableId)) {
            if (lock->lockedByDeviceId == source && at < lock->expiresAt)
                *lock = lock->copyWith(at.addSecs(lockTtl.count()));
        }
    }
    // A failed write is only logged: the order stays available in memory and the event still goes
    // out, so the registers can go on working with it.
    try {
        _persistence.upsertOrderSnapshot(locationId, orderId, snapshot, QStringLiteral("table_order"), source,
                                         tableId, orderNumber);
    } catch (const std::exception& error) {
        hub_state_store_detail::logFailedWrite(QStringLiteral("tafelorder ") + orderId, error);
    }
    Json payload = Json::object();
    payload["orderId"] = orderId;
    payload["snapshotType"] = "table_order";
    // A large snapshot would fill every event stream's backlog: its small fields go out, the readers
    // fetch the rest.
    const bool omitted = bytes > kSnapshotEventInlineBytes;
    // A snapshot that is no object sends only the two fields above.
    if (snapshot.is_object()) {
        for (const auto& [key, value] : snapshot.items()) {
            // Of a large snapshot objects, arrays and texts over 256 bytes stay out. Numbers,
            // booleans, nulls and short texts still go along, so readers can see which order and
            // table it concerns.
            if (omitted && (value.is_structured() ||
                            (value.is_string() && value.get_ref<const std::string&>().size() > 256)))
                continue;
            // A field of the snapshot with the name orderId or snapshotType replaces the value set
            // before the loop.
            payload[key] = value;
        }
    }
    // Lets a reader tell an event with fields left out from a small order that is complete.
    if (omitted)
        payload["snapshotOmitted"] = true;
    broadcastStoreEvent(QStringLiteral("order.snapshot.updated"), source, std::move(payload));
    return true;
}

std::optional<QString> HubStateStore::tableOrderOwner(const QString& orderId) const {
    // None covers two cases: no order is kept under this id, or the kept one names no source.
    const Json* stored = _tableOrderSnapshots.find(orderId);
    return stored ? hub_state_store_detail::textIfText(*stored, "sourceDeviceId") : std::nullopt;
}

void HubStateStore::removeTableOrderSnapshot(const QString& orderId, const QString& deviceId) {
    // The map and the space accounting must change together, or the order's bytes would stay
    // booked on its owner.
    _tableOrderSnapshots.erase(orderId);
    _snapshotSpace.forget(orderId);
    // Removing a row goes by order id alone, without the snapshot type. While a parked order is
    // kept under the same id the row must stay, or that order would be gone after a restart.
    if (!_parkedOrders.contains(orderId)) {
        try {
            _persistence.removeOrderSnapshot(orderId);
        } catch (const std::exception& error) {
            hub_state_store_detail::logFailedWrite(QStringLiteral("verwijderen tafelorder ") + orderId,
                                                   error);
        }
    }
    // Sent even when no order was kept here, so registers that still show it can drop it.
    broadcastStoreEvent(QStringLiteral("order.snapshot.removed"), deviceId,
                        Json{{"orderId", orderId}, {"snapshotType", "table_order"}});
}

std::vector<Json> HubStateStore::listTableOrderSnapshots() const {
    // Copies, in the order in which the ids were first put; later versions of an order keep their
    // place.
    std::vector<Json> snapshots;
    for (const auto& [id, snapshot] : _tableOrderSnapshots.entries())
        snapshots.push_back(snapshot);
    return snapshots;
}

// --- parked orders ---

namespace hub_state_store_detail {

// The device a parked order is kept for: "ownerDeviceId", else "sourceDeviceId", else the main register.
QString parkedOrderOwner(const Json& parkedOrder) {
    return textIfText(parkedOrder, "ownerDeviceId")
        .value_or(textIfText(parkedOrder, "sourceDeviceId").value_or(QStringLiteral("hub")));
}

} // namespace hub_state_store_detail

const char* HubStateStore::parkedOrderRefusal(ParkedOrderFit fit) {
    // Without a default label a compiler can warn when a new outcome has no text here. The empty
    // text stands for an order that fits.
    switch (fit) {
    case ParkedOrderFit::tooDeep:
        return "too_deep";
    case ParkedOrderFit::tooLarge:
        return "too_large";
    case ParkedOrderFit::deviceFull:
        return "device_full";
    case ParkedOrderFit::full:
        return "full";
    case ParkedOrderFit::fits:
        break;
    }
    return "";
}

HubStateStore::ParkedOrderFit HubStateStore::parkedOrderFit(const QString& orderId,
                                                            const Json& parkedOrder) const {
    // Parked orders and table orders have separate accounts and maxima, so filling one leaves the
    // other's room untouched. The limits per order and per device come from the same fit.
    return _parkedSpace.fit(orderId, parkedOrder, hub_state_store_detail::parkedOrderOwner(parkedOrder),
                            parkedOrdersMaxBytes);
}

void HubStateStore::keepParkedOrder(const QString& orderId, Json parkedOrder) {
    // Erasing first means that an order parked again moves to the end of the list, whereas a plain
    // put would keep its old place.
    forgetParkedOrder(orderId);
    // Must come before the move below, since owner and size are read from the order itself.
    _parkedSpace.keep(orderId, hub_state_store_detail::parkedOrderOwner(parkedOrder),
                      parkedOrder.dump().size());
    _parkedOrders.put(orderId, std::move(parkedOrder));
}

bool HubStateStore::forgetParkedOrder(const QString& orderId) {
    // Clears the accounting and the map together; the result tells whether the order was there.
    _parkedSpace.forget(orderId);
    return _parkedOrders.erase(orderId);
}

HubStateStore::ParkedOrderFit HubStateStore::upsertParkedOrder(const QString& orderId,
                                                               const Json& parkedOrder) {
    // The check comes before any change, so a refused order leaves the version kept earlier in
    // memory and in the database.
    const ParkedOrderFit fit = parkedOrderFit(orderId, parkedOrder);
    if (fit != ParkedOrderFit::fits) {
        const QString why = fit == ParkedOrderFit::tooDeep    ? QStringLiteral("te diep genest")
                            : fit == ParkedOrderFit::tooLarge ? QStringLiteral("te groot")
                            : fit == ParkedOrderFit::deviceFull
                                ? QStringLiteral("geen ruimte meer voor ") +
                                      hub_state_store_detail::parkedOrderOwner(parkedOrder)
                                : QStringLiteral("geen ruimte meer");
        vlog(QStringLiteral("[hub] geparkeerde bon %1 niet bewaard: %2").arg(orderId, why));
        return fit;
    }
    keepParkedOrder(orderId, parkedOrder);
    // Parked anew, the order is back on the hub, which ends the note that another register had
    // taken it.
    _externallyClaimedParkedOrders.erase(orderId);
    const QString owner = hub_state_store_detail::parkedOrderOwner(parkedOrder);
    // As with table orders, a failed write is logged and the order stays usable in memory. The
    // outcome is then still fits.
    try {
        _persistence.upsertOrderSnapshot(
            hub_state_store_detail::textIfText(parkedOrder, "locationId").value_or(QString()), orderId,
            parkedOrder, QStringLiteral("parked_order"), owner,
            hub_state_store_detail::textIfText(parkedOrder, "tableId"), std::nullopt);
    } catch (const std::exception& error) {
        hub_state_store_detail::logFailedWrite(QStringLiteral("geparkeerde bon ") + orderId, error);
    }
    // Carries the id and at most two fields, not the order's content; that is available through
    // getParkedOrder.
    Json payload = Json::object();
    payload["orderId"] = orderId;
    auto transfer = parkedOrder.find("isSessionTransfer");
    // Only a JSON true counts; the text "true" or the number 1 leaves the field out.
    if (transfer != parkedOrder.end() && transfer->is_boolean() && transfer->get<bool>())
        payload["isSessionTransfer"] = true;
    auto ownerUser = parkedOrder.find("ownerUserId");
    if (ownerUser != parkedOrder.end() && !ownerUser->is_null())
        payload["ownerUserId"] = *ownerUser;
    broadcastStoreEvent(QStringLiteral("parked.order.updated"), owner, std::move(payload));
    return fit;
}

std::optional<Json> HubStateStore::getParkedOrder(const QString& orderId) const {
    const Json* stored = _parkedOrders.find(orderId);
    return stored ? std::optional<Json>(*stored) : std::nullopt;
}

std::vector<Json> HubStateStore::listParkedOrders() const {
    std::vector<Json> orders;
    for (const auto& [id, order] : _parkedOrders.entries())
        orders.push_back(order);
    return orders;
}

bool HubStateStore::isParkedOrderFinalized(const QString& orderId) const {
    // Looks at the presence of the mark, not its age. An expired mark still counts until the next
    // purge.
    return _finalizedParkedOrders.count(orderId) > 0;
}

HubStateStore::FinalizedMark HubStateStore::markParkedOrderFinalized(const QString& orderId,
                                                                     const QString& deviceId) {
    const QDateTime at = now();
    // Purging first keeps expired marks from counting against the device's maximum below.
    purgeExpiredParkedTombstones(at);
    if (orderId.size() > kMaxOrderIdLength) {
        vlog(QStringLiteral("[hub] afrekenmarkering geweigerd: order-id van %1 tekens").arg(orderId.size()));
        return FinalizedMark::idTooLong;
    }
    // An order that already has a mark may be marked again at the maximum, since that adds no
    // mark. The main register has no maximum.
    const bool known = _finalizedParkedOrders.count(orderId) > 0;
    if (!known && !isHubDeviceId(deviceId) && _finalizedMarksOfDevice[deviceId] >= kFinalizedMarksPerDevice) {
        vlog(QStringLiteral("[hub] afrekenmarkering %1 van %2 geweigerd: al %3 markeringen")
                 .arg(orderId.left(80), deviceId)
                 .arg(kFinalizedMarksPerDevice));
        return FinalizedMark::tooMany;
    }
    // Stored before anyone hears of it: a restart within the 2 hours still refuses a late push.
    _persistence.storeParkedOrderFinalized(orderId, deviceId, at, at.addSecs(-kFinalizedMarkSeconds),
                                           !_tableOrderSnapshots.contains(orderId));
    // Reached only when the write above succeeded. If it throws, the parked order is still there,
    // the mark is not set and no event has gone out.
    forgetParkedOrder(orderId);
    keepFinalizedMark(orderId, deviceId, at);
    broadcastStoreEvent(QStringLiteral("parked.order.finalized"), deviceId, Json{{"orderId", orderId}});
    return FinalizedMark::marked;
}

// Three maps must stay in step: the time per order, the device per order and the number of marks
// per device. Restoring from the database uses this method too, so the counts are rebuilt the same
// way.
void HubStateStore::keepFinalizedMark(const QString& orderId, const QString& deviceId, const QDateTime& at) {
    // A repeated mark first leaves the count of the device that held it. If A has 3 marks and B
    // has 1, and B marks one of A's orders, both end at 2; the same device again ends where it
    // was.
    if (const auto held = _finalizedBy.find(orderId); held != _finalizedBy.end()) {
        if (const auto count = _finalizedMarksOfDevice.find(held->second);
            count != _finalizedMarksOfDevice.end() && count->second > 0)
            count->second -= 1;
    }
    // The new time replaces the old one, so a repeated mark starts its full period again.
    _finalizedParkedOrders[orderId] = at;
    _finalizedBy[orderId] = deviceId;
    _finalizedMarksOfDevice[deviceId] += 1;
}

bool HubStateStore::removeParkedOrder(const QString& orderId, const QString& deviceId) {
    // The outcome is needed twice: only an order that was really here is noted as taken by another
    // register, and the caller learns whether it got one.
    const bool existed = forgetParkedOrder(orderId);
    // Taken off the hub by another register: the main register must not resume it as well.
    if (existed && !isHubDeviceId(deviceId))
        _externallyClaimedParkedOrders.insert(orderId);
    // The row stays while a table order is kept under the same id, the counterpart of the check in
    // removeTableOrderSnapshot.
    if (!_tableOrderSnapshots.contains(orderId)) {
        try {
            _persistence.removeOrderSnapshot(orderId);
        } catch (const std::exception& error) {
            hub_state_store_detail::logFailedWrite(QStringLiteral("verwijderen geparkeerde bon ") + orderId,
                                                   error);
        }
    }
    broadcastStoreEvent(QStringLiteral("parked.order.removed"), deviceId, Json{{"orderId", orderId}});
    return existed;
}

// --- sale receipts ---

HubStateStore::SaleReceiptWrite
HubStateStore::upsertSaleReceipt(const Json& receipt, const std::optional<QString>& callerDeviceId) {
    // All fields are read and checked before the database is touched, so a malformed receipt
    // throws without leaving anything behind.
    if (!receipt.is_object())
        throw HubProtocolError(QStringLiteral("bon is geen object"));
    const auto saleId = hubOptionalText(receipt, "saleId");
    if (!saleId || saleId->isEmpty())
        throw HubProtocolError(QStringLiteral("saleId required"));
    // The receipt is stored in two parts: the document text on its own and the remaining fields as
    // the summary. The comparison with a stored receipt further down uses the same split.
    Json summary = receipt;
    summary.erase("receiptPayloadJson");
    const QString payload = hubOptionalText(receipt, "receiptPayloadJson").value_or(QString());
    const QString locationId = hubOptionalText(receipt, "locationId").value_or(QString());
    const QString source = hubOptionalText(receipt, "sourceDeviceId").value_or(QStringLiteral("hub"));
    const qint64 total = hub_state_store_detail::wholeField(receipt, "totalCents").value_or(0);
    // Read more leniently than the fields above: a missing, non-text or unreadable time becomes
    // the current time instead of an error.
    QDateTime createdAt;
    if (const auto created = hub_state_store_detail::textIfText(receipt, "createdAt"))
        createdAt = QDateTime::fromString(*created, Qt::ISODateWithMs);
    createdAt = createdAt.isValid() ? createdAt.toUTC() : now();
    // A register may only report receipts that name it as their source. A missing source counts as
    // "hub". Without a caller id this check and the one on the stored row are both skipped.
    if (callerDeviceId && source != *callerDeviceId) {
        vlog(QStringLiteral("[hub] bon %1 geweigerd: %2 meldt een bon van %3")
                 .arg(*saleId, *callerDeviceId, source));
        return SaleReceiptWrite::notOwner;
    }
    // A stored receipt is not overwritten. Sending the same one again gives unchanged, so a
    // register that missed the answer can repeat the call; other content under the same id gives
    // conflict.
    if (const auto stored = _persistence.findSaleReceiptRow(*saleId)) {
        if (callerDeviceId && stored->sourceDeviceId != *callerDeviceId) {
            vlog(QStringLiteral("[hub] bon %1 geweigerd: hoort bij %2, niet bij %3")
                     .arg(*saleId, stored->sourceDeviceId, *callerDeviceId));
            return SaleReceiptWrite::notOwner;
        }
        if (hub_state_store_detail::sameStoredJson(stored->summaryJson, summary) &&
            hub_state_store_detail::sameStoredDocument(stored->receiptPayloadJson, payload))
            return SaleReceiptWrite::unchanged;
        vlog(QStringLiteral("[hub] bon %1 van %2 geweigerd: andere inhoud dan de opgeslagen bon")
                 .arg(*saleId, source));
        return SaleReceiptWrite::conflict;
    }
    // Not caught, unlike the writes of order snapshots: the caller must not take the receipt for
    // stored when the write failed.
    _persistence.upsertSaleReceipt(*saleId, locationId, source, total, createdAt, summary, payload);
    // Runs only for a newly stored receipt, after the write, so a listener that reads the database
    // finds it there.
    if (onSaleReceiptStored)
        onSaleReceiptStored();
    return SaleReceiptWrite::stored;
}

std::optional<Json> HubStateStore::findSaleReceipt(const QString& saleId) {
    return _persistence.findSaleReceipt(saleId);
}

std::vector<Json> HubStateStore::listSaleReceipts(int limit) {
    return _persistence.listSaleReceipts(limit);
}

std::vector<HubUnrelayedSaleReceipt> HubStateStore::listUnrelayedSaleReceipts() {
    return _persistence.listUnrelayedSaleReceipts();
}

void HubStateStore::markSaleReceiptsRelayed(const std::vector<QString>& saleIds, const QDateTime& time) {
    _persistence.markSaleReceiptsRelayed(saleIds, time);
}

std::vector<Json> HubStateStore::listOpenSaleReceipts() {
    return _persistence.listOpenSaleReceipts();
}

void HubStateStore::markSaleReceiptsClosed(const std::vector<QString>& saleIds, const QDateTime& time) {
    _persistence.markSaleReceiptsClosed(saleIds, time);
}

// --- location Z closeout ---

void HubStateStore::markPendingCloseoutZ(const QString& commandId, const std::vector<QString>& deviceIds) {
    // Nothing to mark, so no save is queued.
    if (deviceIds.empty())
        return;
    // One instant for the whole list. A device has at most one mark, and a newer command replaces
    // the one it had.
    const QDateTime at = now();
    for (const auto& deviceId : deviceIds)
        _pendingCloseoutZ.put(deviceId, HubPendingCloseoutZ{commandId, deviceId, std::nullopt, at});
    schedulePersist();
}

void HubStateStore::recordCloseoutZResult(const HubCloseoutZDeviceResult& result) {
    // The newest result per command and device replaces the earlier one. Results are held in
    // memory; exportSnapshot takes only the pending marks along.
    _closeoutZResults[result.commandId + QLatin1Char(':') + result.deviceId] = result;
    // Only a completed closeout lifts the mark. With any other status, such as offline or refused,
    // the device still has its closeout to run.
    if (result.status == HubCloseoutZStatus::closed)
        clearPendingCloseoutZ(result.deviceId);
    // Called last, so a listener that asks for the pending mark sees the state after this result.
    if (onCloseoutZResult)
        onCloseoutZResult(result);
}

void HubStateStore::clearPendingCloseoutZ(const QString& deviceId) {
    // Without a mark nothing changed, and no save is queued.
    if (_pendingCloseoutZ.erase(deviceId))
        schedulePersist();
}

std::optional<HubPendingCloseoutZ> HubStateStore::pendingCloseoutZ(const QString& deviceId) const {
    const HubPendingCloseoutZ* mark = _pendingCloseoutZ.find(deviceId);
    return mark ? std::optional<HubPendingCloseoutZ>(*mark) : std::nullopt;
}

std::optional<HubCloseoutZDeviceResult> HubStateStore::closeoutZResult(const QString& commandId,
                                                                       const QString& deviceId) const {
    auto it = _closeoutZResults.find(commandId + QLatin1Char(':') + deviceId);
    return it == _closeoutZResults.end() ? std::nullopt : std::optional<HubCloseoutZDeviceResult>(it->second);
}

// --- events ---

QString HubStateStore::nextEventId() {
    // Raised before use: after 41 the next id is "hub-evt-42". The sequence is part of the saved
    // state, so numbering goes on from the saved value after a restart.
    return QStringLiteral("hub-evt-") + QString::number(++_eventSequence);
}

void HubStateStore::broadcastEvent(const HubEventEnvelope& envelope) {
    // Without a listener the event is dropped; nothing keeps it for later.
    if (onEventBroadcast)
        onEventBroadcast(envelope);
}

void HubStateStore::broadcastStoreEvent(const QString& eventType, const QString& sourceDeviceId,
                                        Json payload) {
    // The methods above call this after changing the maps, so a listener that reads the store back
    // sees the new state. The event takes a number even when nobody listens.
    HubEventEnvelope envelope;
    envelope.eventId = nextEventId();
    envelope.sourceDeviceId = sourceDeviceId;
    envelope.eventType = eventType;
    envelope.occurredAt = now();
    envelope.payload = std::move(payload);
    broadcastEvent(envelope);
}

// --- whole state ---

HubStateSnapshot HubStateStore::exportSnapshot() const {
    // One instant for the whole export, so that the device records and the status map cannot
    // disagree about who is online. Orders and settlement marks are not part of it, since they
    // have rows of their own.
    const QDateTime at = now();
    HubStateSnapshot snapshot;
    for (const auto& [key, lock] : _locks.entries())
        snapshot.locks.push_back(lock);
    for (const auto& [key, session] : _tableSessions.entries())
        snapshot.tableSessions.push_back(session);
    for (const auto& [key, session] : _userSessions.entries())
        snapshot.userSessions.push_back(session);
    snapshot.registeredDevices = listRegisteredDevices(at);
    snapshot.lastSeenAt = _lastSeenAt;
    snapshot.lastCommandAt = _lastCommandAt;
    snapshot.lastSsePingAt = _lastSsePingAt;
    for (const auto& [id, device] : _devices.entries())
        snapshot.connectionStatus[id] = resolveConnectionStatus(id, at);
    snapshot.hubInstanceId = hubInstanceId;
    snapshot.hubDeviceLabel = hubDeviceLabel;
    snapshot.locationLabel = locationLabel;
    snapshot.publicBaseUrl = publicBaseUrl;
    snapshot.eventSequence = _eventSequence;
    snapshot.pairingOffer = _pairingOffer;
    snapshot.orderSequences = _orderSequences;
    snapshot.receiptSequences = _receiptSequences;
    for (const auto& [id, mark] : _pendingCloseoutZ.entries())
        snapshot.pendingCloseouts.push_back(mark);
    snapshot.deviceSecretHashes = _deviceSecretHashes;
    return snapshot;
}

void HubStateStore::importSnapshot(const HubStateSnapshot& snapshot) {
    _locks.clear();
    // Keys are derived again from the records, here and for the other lists. Should two records
    // share a key, the later one wins.
    for (const auto& lock : snapshot.locks)
        _locks.put(lock.key(), lock);
    _userSessions.clear();
    for (const auto& session : snapshot.userSessions)
        _userSessions.put(session.userId, session);
    _devices.clear();
    for (const auto& device : snapshot.registeredDevices)
        _devices.put(device.deviceId, device);
    _lastSeenAt = snapshot.lastSeenAt;
    _lastCommandAt = snapshot.lastCommandAt;
    _lastSsePingAt = snapshot.lastSsePingAt;
    // Of the saved statuses only the defective mark is taken over; the others follow from the
    // last-seen times. The devices must already be loaded, because the time of the mark comes from
    // the device record, with the current time when it has none.
    _markedDefectiveAt.clear();
    for (const auto& [id, status] : snapshot.connectionStatus) {
        if (status != HubDeviceConnectionStatus::markedDefective)
            continue;
        const HubRegisteredDevice* device = _devices.find(id);
        _markedDefectiveAt[id] = device && device->markedDefectiveAt ? *device->markedDefectiveAt : now();
    }
    hubInstanceId = snapshot.hubInstanceId;
    hubDeviceLabel = snapshot.hubDeviceLabel;
    locationLabel = snapshot.locationLabel;
    publicBaseUrl = snapshot.publicBaseUrl;
    _eventSequence = snapshot.eventSequence;
    _pairingOffer = snapshot.pairingOffer;
    _tableSessions.clear();
    for (const auto& session : snapshot.tableSessions)
        _tableSessions.put(session.tableId, session);
    _receiptSequences = snapshot.receiptSequences;
    _orderSequences = snapshot.orderSequences;
    _pendingCloseoutZ.clear();
    for (const auto& mark : snapshot.pendingCloseouts)
        _pendingCloseoutZ.put(mark.deviceId, mark);
    // A state with order counters but no receipt counters lets receipts go on from the order
    // numbers: an order counter at 57 makes the next receipt under that key 58. Without this they
    // would start again at 1.
    if (snapshot.receiptSequences.empty() && !snapshot.orderSequences.empty())
        _receiptSequences = snapshot.orderSequences;
    // Secrets only of devices still registered: a removed device has to pair again.
    _deviceSecretHashes.clear();
    // Relies on the device registry having been filled earlier in this method.
    for (const auto& [id, hash] : snapshot.deviceSecretHashes) {
        if (_devices.contains(id))
            _deviceSecretHashes[id] = hash;
    }
}

void HubStateStore::restoreFromPersistence() {
    // Comes before the separate rows: it replaces the maps that the snapshot covers, and the steps
    // below add the rest.
    importSnapshot(_persistence.loadSnapshot());
    _pairingThrottle.restore(_persistence.loadPairingWrongCodes());
    _pairingBudget.restore(_persistence.loadPairingBudget());
    for (const auto& row : _persistence.loadOrderSnapshots()) {
        // An unreadable row stops the restore with an error that names the order, so a stored
        // order does not vanish unnoticed.
        Json payload = Json::parse(row.payloadJson.toStdString(), nullptr, false);
        if (payload.is_discarded() || !payload.is_object())
            throw std::runtime_error("hub.stored_json_invalid: order snapshot " + row.orderId.toStdString() +
                                     " is geen JSON-object");
        // Any type other than "parked_order" is kept as a table order. The size limits are not
        // applied, so orders accepted earlier come back even if the limits have since been
        // lowered.
        if (row.snapshotType == QLatin1String("parked_order"))
            keepParkedOrder(row.orderId, std::move(payload));
        else
            keepTableOrderSnapshot(row.orderId, std::move(payload));
    }
    // Emptied first because keepFinalizedMark adds to the counts; otherwise a second restore would
    // build on the old ones.
    _finalizedParkedOrders.clear();
    _finalizedBy.clear();
    _finalizedMarksOfDevice.clear();
    for (const schema::HubParkedFinalizedRow& row : _persistence.loadFinalizedParkedOrders())
        keepFinalizedMark(row.orderId, row.deviceId,
                          QDateTime::fromMSecsSinceEpoch(row.finalizedAtMs, Qt::UTC));
    // Marks that expired while the hub was off go at once, together with their share of the device
    // counts.
    purgeExpiredParkedTombstones(now());
}

void HubStateStore::schedulePersist(SaveCause cause) {
    const QDateTime at = now();
    QDateTime due = at;
    // Presence changes wait until one interval after the start of the previous save; other causes
    // are due immediately. If the interval has already passed, or nothing has been saved yet,
    // presence is due now as well.
    if (cause == SaveCause::presence && _lastSaveStartedAt) {
        const QDateTime earliest = _lastSaveStartedAt->addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(kPresenceSaveInterval).count());
        due = std::max(at, earliest);
    }
    // A queued save due no later than this one takes the change with it.
    if (_queuedSaveDueAt && *_queuedSaveDueAt <= due)
        return;
    _queuedSaveDueAt = due;
    // The scheduler's earlier run is not cancelled, only outdated. If a presence save waits as
    // ticket 7 and a more urgent change queues ticket 8, run 8 saves and run 7 later finds its
    // number replaced.
    const quint64 ticket = ++_saveTicket;
    // The callback holds a weak pointer instead of `this`, because the store may be gone by the
    // time it runs.
    std::weak_ptr<HubStateStore*> alive = _alive;
    _scheduler.runAfter(std::chrono::milliseconds(std::max<qint64>(0, at.msecsTo(due))), [alive, ticket] {
        if (auto store = alive.lock())
            (*store)->runQueuedSave(ticket);
    });
}

void HubStateStore::runQueuedSave(quint64 ticket) {
    // A save brought forward replaced this ticket; the later run has nothing left to do.
    if (ticket != _saveTicket || !_queuedSaveDueAt)
        return;
    // Cleared before saving, so that a change from here on can queue a new save, also when this
    // one fails.
    _queuedSaveDueAt.reset();
    try {
        saveNow();
    } catch (const std::exception& error) {
        // The previous save stays in place; the next change queues a new save of the whole state.
        hub_state_store_detail::logFailedWrite(QStringLiteral("hub-status"), error);
    }
}

void HubStateStore::saveNow() {
    // Noted before the write, so a failed save also counts for the presence interval and a failing
    // disk is not tried on every sign of life.
    _lastSaveStartedAt = now();
    _persistence.saveSnapshot(exportSnapshot());
}

void HubStateStore::flushPersistence() {
    // The state is written in full below, so a waiting save has nothing to add. Raising the ticket
    // turns its later run into a no-op.
    if (_queuedSaveDueAt) {
        _queuedSaveDueAt.reset();
        ++_saveTicket;
    }
    // Whoever flushes waits for the disk: the save is synced.
    _lastSaveStartedAt = now();
    // Unlike in runQueuedSave, an error here goes to the caller, who has to know that the state
    // did not reach the disk.
    _persistence.durably([this] { _persistence.saveSnapshot(exportSnapshot()); });
}

int HubStateStore::cleanupStaleRuntimeState(const QDateTime& at) {
    purgeExpiredLocks(at);
    purgeExpiredParkedTombstones(at);
    // Sessions of devices that have fallen silent end here, while the device records stay
    // registered. The returned number counts those sessions only, not the locks or marks purged
    // above.
    const auto silent = silentDeviceIds(at);
    const std::set<QString> stale(silent.begin(), silent.end());
    const auto removed = _userSessions.eraseIf(
        [&](const QString&, const HubLocationSession& session) { return stale.count(session.deviceId) > 0; });
    if (removed > 0)
        schedulePersist();
    return static_cast<int>(removed);
}

void HubStateStore::purgeExpiredLocks(const QDateTime& at) {
    HubLockRowChange rows;
    // The predicate also collects the rows to delete. It runs once per lock, so each key is listed
    // once.
    _locks.eraseIf([&](const QString& key, const HubNetworkLock& lock) {
        if (!lock.isExpired(at))
            return false;
        rows.dropLockKeys.push_back(key);
        // A table session ends together with the table's lock; an expired order lock has no
        // session to end.
        if (lock.resourceType == QLatin1String("table"))
            rows.dropTableSessions.push_back(lock.resourceId);
        return true;
    });
    // Done after the pass over the locks, so that memory is complete before the same changes go to
    // the database rows.
    for (const auto& tableId : rows.dropTableSessions)
        _tableSessions.erase(tableId);
    persistLockRows(rows);
}

void HubStateStore::purgeExpiredParkedTombstones(const QDateTime& at) {
    std::erase_if(_finalizedParkedOrders, [&](const auto& entry) {
        // At exactly kFinalizedMarkSeconds the mark still stands; one millisecond later it goes.
        if (entry.second.msecsTo(at) <= kFinalizedMarkSeconds * 1000)
            return false;
        if (const auto held = _finalizedBy.find(entry.first); held != _finalizedBy.end()) {
            if (const auto count = _finalizedMarksOfDevice.find(held->second);
                count != _finalizedMarksOfDevice.end()) {
                // The counts are unsigned, so the subtraction stops at 0 instead of wrapping to a
                // huge number that would block the device from marking orders.
                count->second -= std::min<std::size_t>(count->second, 1);
                if (count->second == 0)
                    _finalizedMarksOfDevice.erase(count);
            }
            // The device entry goes together with the time entry, so that a later mark for the
            // same order does not lower a count twice.
            _finalizedBy.erase(held);
        }
        return true;
    });
}

} // namespace venquil
