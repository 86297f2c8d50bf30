/*
 * Keeps the hub's state in its database, so that a restarted hub can go on where it stopped.
 * `saveSnapshot` replaces the lock, session and device rows as a whole, while the smaller store
 * methods write single changes in between; both use the same row builders and metadata keys, so
 * `loadSnapshot` reads either result. Pairing throttle, nonces, finalized parked orders, order
 * snapshots and sale receipts have their own tables or keys and their own load methods. Writes
 * that belong together share one transaction, and those that must outlast a power failure go
 * through `durably`. Times are brought to UTC when they are read into the hub's state.
 */
#include "core/hub/hub_state_persistence.h"

#include "core/hub/hub_claim_records.h"
#include "core/hub/hub_database.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <stdexcept>

namespace venquil {

namespace hub_state_persistence_detail {

// Parses without exceptions: malformed text gives none. Valid JSON of another kind, such as `null`
// or `12`, still gives a value, so callers check for an object or array themselves.
std::optional<Json> parseStoredJson(const QString& text) {
    Json value = Json::parse(text.toStdString(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// The strict counterpart of `parseStoredJson`, for columns where anything but an object means the
// stored row is damaged; `what` names the column in the error.
Json storedObjectOrThrow(const QString& text, const char* what) {
    auto value = parseStoredJson(text);
    if (!value || !value->is_object())
        throw std::runtime_error(std::string("hub.stored_json_invalid: ") + what + " is geen JSON-object");
    return *value;
}

// The whole text must be one number that fits 64 bits: " 42 " gives 42, while "42a" and an
// overflowing number give none instead of a partial value or 0.
std::optional<qint64> parseWholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QDateTime utc(const QDateTime& time) {
    return time.toUTC();
}

// Keeps "no time" apart from a time: none stays none and is not turned into an invalid date.
std::optional<QDateTime> utc(const std::optional<QDateTime>& time) {
    return time ? std::optional<QDateTime>(time->toUTC()) : std::nullopt;
}

// One placeholder per id for an IN list: 3 gives "?, ?, ?". A count of 0 gives no placeholders, so
// callers return early on an empty list.
std::string idPlaceholders(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

// One UPDATE of a time column over a list of sale ids.
void stampSaleReceipts(sql::Connection& c, const char* column, const std::vector<QString>& saleIds,
                       const QDateTime& time) {
    // An empty list would leave nothing to match, so no statement is prepared for it.
    if (saleIds.empty())
        return;
    // The column name becomes part of the SQL text and cannot be bound, so it must be a fixed name
    // from the code; the callers here pass "cloud_relayed_at" and "closed_at". The ids are bound
    // as values.
    auto st = c.prepare("UPDATE \"hub_sale_receipt_rows\" SET \"" + std::string(column) +
                        "\" = ? WHERE \"sale_id\" IN (" + idPlaceholders(saleIds.size()) + ")");
    st.bind(1, time.toUTC());
    // Parameter 1 is the time, so the ids start at 2: for three ids the parameters run from 1 to
    // 4.
    int index = 2;
    for (const auto& id : saleIds)
        st.bind(index++, id);
    st.execute();
    // This UPDATE is prepared by hand instead of going through the table object, so the written
    // table is reported here.
    c.noteWrite(QStringLiteral("hub_sale_receipt_rows"));
}

// The stored rows of a lock and a table session, for the row-level writes and the whole save alike.
schema::HubNetworkOrderLock lockRow(const HubNetworkLock& lock) {
    // The fields are filled by position, so their order must follow the schema struct. The first
    // one is the derived `key()`, the value by which `writeLockRows` later deletes the row;
    // `loadSnapshot` does not read it back, since the lock derives it again.
    return schema::HubNetworkOrderLock{
        lock.key(),          lock.id,       lock.resourceType, lock.resourceId, lock.lockedByDeviceId,
        lock.lockedByUserId, lock.lockedAt, lock.expiresAt,    lock.commandId};
}

schema::HubNetworkTableSession tableSessionRow(const HubTableSession& session) {
    return schema::HubNetworkTableSession{session.tableId, session.status, session.assignedDeviceId,
                                          session.assignedUserId, session.updatedAt};
}

// The times and the status are separate arguments because the snapshot tracks them in maps beside
// the devices. The values for them inside `device` are not used here, so a caller that wants those
// must pass them.
schema::HubRegisteredDeviceRow deviceRow(const HubRegisteredDevice& device, const QDateTime& lastSeen,
                                         const std::optional<QDateTime>& command,
                                         const std::optional<QDateTime>& ping,
                                         HubDeviceConnectionStatus status) {
    schema::HubRegisteredDeviceRow row;
    row.deviceId = device.deviceId;
    row.displayName = device.displayName;
    row.deviceRole = device.deviceRole;
    row.isHub = device.isHub;
    row.pairedAt = device.pairedAt;
    row.lastSeenAt = lastSeen;
    row.connectionStatus = hubDeviceConnectionStatusWireName(status);
    row.lastCommandAt = command;
    row.lastSsePingAt = ping;
    row.lastKnownIp = device.lastKnownIp;
    row.protocolVersion = device.protocolVersion;
    row.emergencyModeActive = device.emergencyModeActive;
    row.markedDefectiveAt = device.markedDefectiveAt;
    return row;
}

// The one row of the open offer: replaced by `offer`, or removed when there is none. The code itself is
// never written, only its hash.
void writeOfferRow(sql::Connection& c, const std::optional<HubPairingOffer>& offer) {
    // Delete and insert are two statements, so call this inside a transaction, as the callers here
    // do; otherwise a failure between them would lose the open offer.
    c.execute("DELETE FROM " + schema::hubActivePairingRowsTable().quotedName());
    c.noteWrite(QStringLiteral("hub_active_pairing_rows"));
    if (!offer)
        return;
    schema::hubActivePairingRowsTable().insert(
        c, schema::HubActivePairingRow{QStringLiteral("active"), QString(), offer->expiresAt,
                                       offer->hubDeviceId, offer->hubDeviceLabel, offer->locationLabel,
                                       offer->wrongCodes, offer->codeHash});
}

// All hashes live in one JSON object under one metadata key. The map must therefore hold every
// paired device: passing only the new one would drop the hashes of the others.
void putSecretHashes(sql::Connection& c, const std::map<QString, QString>& hashes, const QDateTime& at) {
    Json secrets = Json::object();
    for (const auto& [deviceId, hash] : hashes)
        secrets[deviceId.toStdString()] = hash;
    schema::putHubMetadata(c, QLatin1String(hub_metadata_keys::kDeviceSecretHashes), jsonText(secrets), at);
}

} // namespace hub_state_persistence_detail

HubStatePersistence::HubStatePersistence(HubDatabase& database)
    : HubStatePersistence(database, SystemClock::instance()) {}

HubStatePersistence::HubStatePersistence(HubDatabase& database, const Clock& clock)
    : _database(database), _clock(clock) {}

sql::Connection& HubStatePersistence::connection() {
    return _database.connection();
}

QDateTime HubStatePersistence::now() const {
    return _clock.nowUtc();
}

// Runs the action in a transaction that SQLite syncs to disk at commit (synchronous=FULL), then
// goes back to NORMAL for the ordinary writes. In WAL mode a commit at NORMAL can be lost in a
// power failure, which the sequences and receipts written through here must not be.
void HubStatePersistence::durably(const std::function<void()>& action) {
    sql::Connection& c = connection();
    // SQLite does not change the synchronous level within an open transaction. A nested call
    // therefore joins the outer transaction, and how durable its writes are depends on the level
    // under which the outer one commits.
    if (c.transactionDepth() > 0) {
        c.transaction(action);
        return;
    }
    c.exec("PRAGMA synchronous=FULL;");
    try {
        c.transaction(action);
    } catch (...) {
        try {
            c.exec("PRAGMA synchronous=NORMAL;");
        } catch (const std::exception&) {
            // The connection stays at the stricter level; the first error is the one to report.
        }
        throw;
    }
    c.exec("PRAGMA synchronous=NORMAL;");
}

// Applies one change to locks and table sessions as a whole, so a reader of the database never
// finds a lock moved without its table session. An empty change opens no transaction.
void HubStatePersistence::writeLockRows(const HubLockRowChange& change) {
    if (change.empty())
        return;
    sql::Connection& c = connection();
    c.transaction([&] {
        // Drops come before puts. A key that is in both lists, such as a lock released and taken
        // again within one change, thus ends up stored; in the reverse order it would be gone.
        for (const auto& key : change.dropLockKeys)
            schema::hubNetworkOrderLocksTable().deleteWhere(c, "\"lock_key\" = ?", key);
        for (const auto& tableId : change.dropTableSessions)
            schema::hubNetworkTableSessionsTable().deleteWhere(c, "\"table_id\" = ?", tableId);
        for (const auto& lock : change.putLocks) {
            schema::hubNetworkOrderLocksTable().upsert(c, hub_state_persistence_detail::lockRow(lock));
        }
        for (const auto& session : change.putTableSessions) {
            schema::hubNetworkTableSessionsTable().upsert(
                c, hub_state_persistence_detail::tableSessionRow(session));
        }
    });
}

// Clears the five tables and fills them again from the snapshot, so rows that the snapshot no
// longer has disappear. The single transaction is what makes this possible: if an insert fails,
// the earlier rows come back. Metadata is only put, not cleared, so a sequence key missing from
// the snapshot keeps its stored value.
void HubStatePersistence::saveSnapshot(const HubStateSnapshot& snapshot) {
    sql::Connection& c = connection();
    const QDateTime at = now();
    c.transaction([&] {
        for (const db::TableDef* table : std::initializer_list<const db::TableDef*>{
                 &schema::hubNetworkOrderLocksTable(), &schema::hubNetworkTableSessionsTable(),
                 &schema::hubLocationUserSessionsTable(), &schema::hubRegisteredDeviceRowsTable(),
                 &schema::hubNetworkDevicePresenceTable()}) {
            c.execute("DELETE FROM " + table->quotedName());
            // The raw DELETE does not go through the table object's own methods, so each emptied
            // table is reported here, even when no rows follow.
            c.noteWrite(QString::fromStdString(table->sqlName()));
        }
        for (const auto& lock : snapshot.locks) {
            schema::hubNetworkOrderLocksTable().insert(c, hub_state_persistence_detail::lockRow(lock));
        }
        for (const auto& session : snapshot.tableSessions) {
            schema::hubNetworkTableSessionsTable().insert(
                c, hub_state_persistence_detail::tableSessionRow(session));
        }
        for (const auto& session : snapshot.userSessions) {
            schema::hubLocationUserSessionsTable().insert(
                c, schema::HubLocationUserSession{session.userId, session.sessionId, session.deviceId,
                                                  session.displayName, session.startedAt});
        }
        for (const auto& device : snapshot.registeredDevices) {
            auto lookup = [&](const std::map<QString, QDateTime>& times) -> std::optional<QDateTime> {
                auto it = times.find(device.deviceId);
                return it == times.end() ? std::nullopt : std::optional<QDateTime>(it->second);
            };
            // The tracked time wins over the one in the device record; the record's time is the
            // fallback for a device that has no entry in the map. For the command and ping times
            // there is no fallback: no entry stores none.
            const auto seen = lookup(snapshot.lastSeenAt);
            const QDateTime lastSeen = seen ? *seen : device.lastSeenAt;
            const auto command = lookup(snapshot.lastCommandAt);
            const auto ping = lookup(snapshot.lastSsePingAt);
            auto status = snapshot.connectionStatus.find(device.deviceId);
            // A device without a tracked status is stored as offline, so a missing entry never
            // shows it as connected.
            const schema::HubRegisteredDeviceRow row = hub_state_persistence_detail::deviceRow(
                device, lastSeen, command, ping,
                status == snapshot.connectionStatus.end() ? HubDeviceConnectionStatus::offline
                                                          : status->second);
            schema::hubRegisteredDeviceRowsTable().insert(c, row);
            schema::hubNetworkDevicePresenceTable().insert(
                c,
                schema::HubNetworkDevicePresenceData{device.deviceId, lastSeen, command, ping, std::nullopt});
        }
        // An offer that has expired by `at` is treated as no offer, which removes its row.
        hub_state_persistence_detail::writeOfferRow(
            c, snapshot.pairingOffer && !snapshot.pairingOffer->isExpired(at) ? snapshot.pairingOffer
                                                                              : std::nullopt);
        using namespace hub_metadata_keys;
        schema::putHubMetadata(c, QLatin1String(kHubInstanceId), snapshot.hubInstanceId, at);
        schema::putHubMetadata(c, QLatin1String(kHubDeviceLabel), snapshot.hubDeviceLabel, at);
        schema::putHubMetadata(c, QLatin1String(kLocationLabel), snapshot.locationLabel, at);
        schema::putHubMetadata(c, QLatin1String(kPublicBaseUrl), snapshot.publicBaseUrl, at);
        schema::putHubMetadata(c, QLatin1String(kEventSequence), QString::number(snapshot.eventSequence), at);
        // Each sequence gets a metadata row of its own, the prefix followed by its key. That lets
        // `storeOrderSequence` and `storeReceiptSequence` write one number without touching the
        // rest.
        for (const auto& [key, value] : snapshot.orderSequences)
            schema::putHubMetadata(c, QLatin1String(kOrderSequencePrefix) + key, QString::number(value), at);
        for (const auto& [key, value] : snapshot.receiptSequences)
            schema::putHubMetadata(c, QLatin1String(kReceiptSequencePrefix) + key, QString::number(value),
                                   at);
        // Starts as an explicit array, so that an empty list is stored as `[]` and replaces the
        // marks stored earlier; a default Json value would be written as `null`.
        Json pending = Json::array();
        for (const auto& mark : snapshot.pendingCloseouts)
            pending.push_back(mark.toJson());
        schema::putHubMetadata(c, QLatin1String(kPendingCloseouts), jsonText(pending), at);
        hub_state_persistence_detail::putSecretHashes(c, snapshot.deviceSecretHashes, at);
    });
}

// Rebuilds the snapshot from the tables and the metadata. Damaged metadata is tolerated: a number
// or JSON text that cannot be read falls back to a default or is left out, so the hub can still
// start.
HubStateSnapshot HubStatePersistence::loadSnapshot() {
    sql::Connection& c = connection();
    HubStateSnapshot snapshot;
    for (const auto& row : schema::hubNetworkOrderLocksTable().select(c)) {
        snapshot.locks.push_back(
            HubNetworkLock{row.id, row.resourceType, row.resourceId, row.lockedByDeviceId, row.lockedByUserId,
                           hub_state_persistence_detail::utc(row.lockedAt),
                           hub_state_persistence_detail::utc(row.expiresAt), row.commandId});
    }
    for (const auto& row : schema::hubNetworkTableSessionsTable().select(c)) {
        snapshot.tableSessions.push_back(HubTableSession{row.tableId, row.status, row.assignedDeviceId,
                                                         row.assignedUserId,
                                                         hub_state_persistence_detail::utc(row.updatedAt)});
    }
    for (const auto& row : schema::hubLocationUserSessionsTable().select(c)) {
        snapshot.userSessions.push_back(HubLocationSession{row.sessionId, row.userId, row.sourceDeviceId,
                                                           row.displayName,
                                                           hub_state_persistence_detail::utc(row.startedAt)});
    }
    for (const auto& row : schema::hubRegisteredDeviceRowsTable().select(c)) {
        HubRegisteredDevice device;
        device.deviceId = row.deviceId;
        device.displayName = row.displayName;
        device.deviceRole = row.deviceRole;
        device.isHub = row.isHub;
        device.pairedAt = hub_state_persistence_detail::utc(row.pairedAt);
        device.lastSeenAt = hub_state_persistence_detail::utc(row.lastSeenAt);
        device.connectionStatus = hubDeviceConnectionStatusFromWire(row.connectionStatus);
        device.lastCommandAt = hub_state_persistence_detail::utc(row.lastCommandAt);
        device.lastSsePingAt = hub_state_persistence_detail::utc(row.lastSsePingAt);
        device.lastKnownIp = row.lastKnownIp;
        device.protocolVersion = row.protocolVersion;
        device.emergencyModeActive = row.emergencyModeActive;
        device.markedDefectiveAt = hub_state_persistence_detail::utc(row.markedDefectiveAt);
        // The same row also fills the maps that `saveSnapshot` looks in first, so a snapshot
        // loaded and saved again keeps its times and status. The presence table is not read here,
        // since the device row holds the same times.
        snapshot.connectionStatus[device.deviceId] = device.connectionStatus;
        snapshot.lastSeenAt[device.deviceId] = device.lastSeenAt;
        // Only a known time gets an entry: absence from the map is how "never" is expressed.
        if (device.lastCommandAt)
            snapshot.lastCommandAt[device.deviceId] = *device.lastCommandAt;
        if (device.lastSsePingAt)
            snapshot.lastSsePingAt[device.deviceId] = *device.lastSsePingAt;
        snapshot.registeredDevices.push_back(std::move(device));
    }
    // `writeOfferRow` keeps at most one row, so the first is the offer. It comes back with its
    // hash and its count of wrong codes, so a restart does not reset that count. Expiry is not
    // judged here.
    const auto pairing = schema::hubActivePairingRowsTable().select(c);
    if (!pairing.empty()) {
        const auto& row = pairing.front();
        snapshot.pairingOffer =
            HubPairingOffer{QString(),         hub_state_persistence_detail::utc(row.expiresAt),
                            row.hubDeviceId,   row.hubDeviceLabel,
                            row.locationLabel, static_cast<int>(row.wrongCodes),
                            row.codeHash};
    }

    // Read once into a map, because the prefixed sequence keys have to be found by walking all
    // rows and the fixed keys by name.
    std::map<QString, QString> metadata;
    for (const auto& row : schema::hubRuntimeMetadataRowsTable().select(c))
        metadata[row.key] = row.value;
    using namespace hub_metadata_keys;
    const QString orderPrefix = QLatin1String(kOrderSequencePrefix);
    const QString receiptPrefix = QLatin1String(kReceiptSequencePrefix);
    for (const auto& [key, value] : metadata) {
        if (key.startsWith(orderPrefix)) {
            // What follows the prefix is the sequence's own key: prefix + "A" is stored under "A".
            // A value that is not a whole number leaves the key out instead of setting it to 0.
            if (auto number = hub_state_persistence_detail::parseWholeNumber(value))
                snapshot.orderSequences[key.mid(orderPrefix.size())] = *number;
        } else if (key.startsWith(receiptPrefix)) {
            if (auto number = hub_state_persistence_detail::parseWholeNumber(value))
                snapshot.receiptSequences[key.mid(receiptPrefix.size())] = *number;
        }
    }
    // Tells a missing key (none) from a stored empty value: the label defaults below apply only to
    // a missing key, and a label stored as empty stays empty.
    auto text = [&](const char* key) -> std::optional<QString> {
        auto it = metadata.find(QLatin1String(key));
        return it == metadata.end() ? std::nullopt : std::optional<QString>(it->second);
    };
    snapshot.hubInstanceId = text(kHubInstanceId).value_or(QString());
    snapshot.hubDeviceLabel = text(kHubDeviceLabel).value_or(QStringLiteral("Hoofdkassa"));
    snapshot.locationLabel = text(kLocationLabel).value_or(QStringLiteral("Vestiging"));
    snapshot.publicBaseUrl = text(kPublicBaseUrl).value_or(QString());
    // A missing and an unreadable sequence both start at 0.
    snapshot.eventSequence =
        hub_state_persistence_detail::parseWholeNumber(text(kEventSequence).value_or(QString())).value_or(0);

    // Anything but an object gives no hashes at all, and within the object an entry that is not a
    // string is skipped, so one odd entry does not cost the other devices their hashes.
    if (const auto secrets =
            hub_state_persistence_detail::parseStoredJson(text(kDeviceSecretHashes).value_or(QString()));
        secrets && secrets->is_object()) {
        for (const auto& [deviceId, hash] : secrets->items()) {
            if (hash.is_string())
                snapshot.deviceSecretHashes[QString::fromStdString(deviceId)] =
                    QString::fromStdString(hash.get<std::string>());
        }
    }

    // Blank text counts as no pending closeouts and is not parsed.
    const QString pendingText = text(kPendingCloseouts).value_or(QString()).trimmed();
    if (!pendingText.isEmpty()) {
        auto pending = hub_state_persistence_detail::parseStoredJson(pendingText);
        if (pending && pending->is_array()) {
            const QDateTime at = now();
            for (const auto& element : *pending) {
                if (!element.is_object())
                    continue;
                try {
                    snapshot.pendingCloseouts.push_back(HubPendingCloseoutZ::fromJson(element, at));
                } catch (const HubProtocolError&) {
                    break;
                }
            }
        }
    }
    return snapshot;
}

// Registration, presence and secret hashes go in together: a device is never stored as paired
// without the hash that goes with it. Written durably, because the device keeps its side of the
// pairing even if the hub loses power right afterwards. The device starts as online, with no
// command or ping time yet.
void HubStatePersistence::storePairedDevice(const HubPairedDeviceWrite& write) {
    sql::Connection& c = connection();
    const QDateTime at = now();
    const HubRegisteredDevice& device = write.device;
    durably([&] {
        schema::hubRegisteredDeviceRowsTable().upsert(
            c, hub_state_persistence_detail::deviceRow(device, device.lastSeenAt, std::nullopt, std::nullopt,
                                                       HubDeviceConnectionStatus::online));
        schema::hubNetworkDevicePresenceTable().upsert(
            c, schema::HubNetworkDevicePresenceData{device.deviceId, device.lastSeenAt, std::nullopt,
                                                    std::nullopt, std::nullopt});
        hub_state_persistence_detail::putSecretHashes(c, write.deviceSecretHashes, at);
    });
}

// Stores everything one wrong code changes in a single transaction: the location's budget, the
// count for this address and the offer. If they were written apart, a stop in between could leave
// one counter behind the others after a restart. Passing no offer removes the stored one.
void HubStatePersistence::storePairingWrongCode(const QString& address,
                                                const HubPairingThrottle::Entry& entry,
                                                const std::optional<HubPairingOffer>& offer,
                                                const QDateTime& forgetBefore,
                                                const HubPairingLocationBudget::State& budget) {
    sql::Connection& c = connection();
    c.transaction([&] {
        putPairingBudget(c, budget);
        // Clears out addresses whose last wrong code is older than `forgetBefore`; with a bound of
        // 12:00, a row of 11:59 goes and one of exactly 12:00 stays. The current address is left
        // out, as its row is written next. The bound is converted to UTC to match the stored
        // times.
        schema::hubPairingWrongCodeRowsTable().deleteWhere(c, "\"last_wrong_at\" < ? AND \"address\" <> ?",
                                                           forgetBefore.toUTC(), address);
        schema::hubPairingWrongCodeRowsTable().upsert(
            c, schema::HubPairingWrongCodeRow{address, entry.wrongInARow, entry.lastWrongAt.toUTC()});
        hub_state_persistence_detail::writeOfferRow(c, offer);
    });
}

// Opens no transaction of its own: both callers write the budget together with the offer and
// supply one. The field names must match those in `loadPairingBudget`.
void HubStatePersistence::putPairingBudget(sql::Connection& c,
                                           const HubPairingLocationBudget::State& budget) {
    Json state = Json::object();
    state["wrongCodes"] = budget.wrongCodes;
    state["windowStart"] = jsonUtcTime(budget.windowStart);
    state["lastWrongAt"] = jsonUtcTime(budget.lastWrongAt);
    schema::putHubMetadata(c, QLatin1String(hub_metadata_keys::kPairingBudget), jsonText(state), now());
}

// Budget and new offer change together, so a restart cannot find the renewed offer with the budget
// from before it.
void HubStatePersistence::storePairingRenewal(const HubPairingOffer& offer,
                                              const HubPairingLocationBudget::State& budget) {
    sql::Connection& c = connection();
    c.transaction([&] {
        putPairingBudget(c, budget);
        hub_state_persistence_detail::writeOfferRow(c, offer);
    });
}

// Gives the default state when the key is missing or its text is not a JSON object.
HubPairingLocationBudget::State HubStatePersistence::loadPairingBudget() {
    HubPairingLocationBudget::State budget;
    for (const auto& row : schema::hubRuntimeMetadataRowsTable().select(connection())) {
        if (row.key != QLatin1String(hub_metadata_keys::kPairingBudget))
            continue;
        const Json state = Json::parse(row.value.toStdString(), nullptr, false);
        if (!state.is_object())
            break;
        budget.wrongCodes = state.value("wrongCodes", 0);
        budget.windowStart = QDateTime::fromString(
            QString::fromStdString(state.value("windowStart", std::string())), Qt::ISODateWithMs);
        budget.lastWrongAt = QDateTime::fromString(
            QString::fromStdString(state.value("lastWrongAt", std::string())), Qt::ISODateWithMs);
        // The count means nothing without its times, so if either time cannot be read, the whole
        // budget goes back to its default, count included.
        if (!budget.windowStart.isValid() || !budget.lastWrongAt.isValid())
            budget = HubPairingLocationBudget::State{};
        budget.windowStart = budget.windowStart.toUTC();
        budget.lastWrongAt = budget.lastWrongAt.toUTC();
    }
    return budget;
}

// None removes the stored offer. The transaction is needed because `writeOfferRow` deletes before
// it inserts.
void HubStatePersistence::storePairingOffer(const std::optional<HubPairingOffer>& offer) {
    sql::Connection& c = connection();
    c.transaction([&] { hub_state_persistence_detail::writeOfferRow(c, offer); });
}

// Forgets the count of this one address; the location's budget is kept apart and does not change.
void HubStatePersistence::clearPairingWrongCodes(const QString& address) {
    schema::hubPairingWrongCodeRowsTable().deleteWhere(connection(), "\"address\" = ?", address);
}

// Each store also removes the nonces whose time has passed, so the table does not keep growing.
// With `nowMs` 5000, a row to forget at 4999 goes and one at 5000 stays.
void HubStatePersistence::storeSeenNonce(const QString& deviceId, const QByteArray& nonce, qint64 forgetAtMs,
                                         qint64 nowMs) {
    sql::Connection& c = connection();
    c.transaction([&] {
        schema::hubSeenNonceRowsTable().deleteWhere(c, "\"forget_at_ms\" < ?", nowMs);
        // Latin-1 maps each byte to one character, so no nonce byte is lost or merged.
        // `deleteSeenNonces` must convert in the same way, or its rows would not match.
        schema::hubSeenNonceRowsTable().upsert(
            c, schema::HubSeenNonceRow{deviceId, QString::fromLatin1(nonce), forgetAtMs});
    });
}

// Trims the table before reading it, in one transaction, so the rows returned are exactly the rows
// kept. With `maxRows` 2 and forget times 10, 20 and 30 still ahead, the row of 10 is deleted and
// the result is 20, 30.
std::vector<schema::HubSeenNonceRow> HubStatePersistence::loadSeenNonces(qint64 nowMs, std::size_t maxRows) {
    sql::Connection& c = connection();
    std::vector<schema::HubSeenNonceRow> kept;
    c.transaction([&] {
        schema::hubSeenNonceRowsTable().deleteWhere(c, "\"forget_at_ms\" < ?", nowMs);
        // Over the bound, the first to expire go, as the nonce cache drops them.
        c.execute("DELETE FROM hub_seen_nonce_rows WHERE (device_id, nonce) NOT IN (SELECT device_id, nonce "
                  "FROM hub_seen_nonce_rows ORDER BY forget_at_ms DESC LIMIT ?)",
                  static_cast<qint64>(maxRows));
        // Soonest to expire first, the reverse of the order used for trimming.
        kept = schema::hubSeenNonceRowsTable().select(c, "ORDER BY \"forget_at_ms\"");
    });
    return kept;
}

// Matches on device and nonce together, since two devices may have used the same nonce. One
// transaction covers the list: either all of them go or none.
void HubStatePersistence::deleteSeenNonces(const std::vector<HubNonceKey>& nonces) {
    sql::Connection& c = connection();
    c.transaction([&] {
        for (const auto& [deviceId, nonce] : nonces)
            schema::hubSeenNonceRowsTable().deleteWhere(c, "\"device_id\" = ? AND \"nonce\" = ?", deviceId,
                                                        QString::fromLatin1(nonce));
    });
}

// Keyed by address, with the last time in UTC, in the form in which `storePairingWrongCode`
// receives an entry.
std::map<QString, HubPairingThrottle::Entry> HubStatePersistence::loadPairingWrongCodes() {
    std::map<QString, HubPairingThrottle::Entry> entries;
    for (const auto& row : schema::hubPairingWrongCodeRowsTable().select(connection())) {
        entries[row.address] = HubPairingThrottle::Entry{static_cast<int>(row.wrongInARow),
                                                         hub_state_persistence_detail::utc(row.lastWrongAt)};
    }
    return entries;
}

// Stores the value as given, without adding to it or comparing it with the stored one; the caller
// keeps the count. Durable, because after a power failure an older value would let the sequence
// repeat numbers.
void HubStatePersistence::storeOrderSequence(const QString& key, qint64 value) {
    sql::Connection& c = connection();
    durably([&] {
        schema::putHubMetadata(c, QLatin1String(hub_metadata_keys::kOrderSequencePrefix) + key,
                               QString::number(value), now());
    });
}

// Works as `storeOrderSequence`, but under a prefix of its own, so an order and a receipt sequence
// with the same key do not overwrite each other.
void HubStatePersistence::storeReceiptSequence(const QString& key, qint64 value) {
    sql::Connection& c = connection();
    durably([&] {
        schema::putHubMetadata(c, QLatin1String(hub_metadata_keys::kReceiptSequencePrefix) + key,
                               QString::number(value), now());
    });
}

// Oldest first, by the time at which each order was finalized.
std::vector<schema::HubParkedFinalizedRow> HubStatePersistence::loadFinalizedParkedOrders() {
    return schema::hubParkedFinalizedRowsTable().select(connection(), "ORDER BY \"finalized_at_ms\"");
}

// Records that a parked order is finalized and, with `deleteRow`, removes its snapshot in the same
// transaction. Done apart, a stop in between could leave the parked order in place without the
// mark, or the mark beside an order that should be gone.
void HubStatePersistence::storeParkedOrderFinalized(const QString& orderId, const QString& deviceId,
                                                    const QDateTime& at, const QDateTime& forgetBefore,
                                                    bool deleteRow) {
    sql::Connection& c = connection();
    durably([&] {
        // Old marks are cleared before the new one is written, so the new mark is kept by this
        // call even if `at` lies before `forgetBefore`.
        schema::hubParkedFinalizedRowsTable().deleteWhere(c, "\"finalized_at_ms\" < ?",
                                                          forgetBefore.toMSecsSinceEpoch());
        schema::hubParkedFinalizedRowsTable().upsert(
            c, schema::HubParkedFinalizedRow{orderId, deviceId, at.toMSecsSinceEpoch()});
        if (deleteRow)
            schema::hubOrderSnapshotRowsTable().deleteWhere(c, "\"order_id\" = ?", orderId);
    });
}

std::vector<schema::HubOrderSnapshotRow> HubStatePersistence::loadOrderSnapshots() {
    return schema::hubOrderSnapshotRowsTable().select(connection());
}

// Replaces the order's earlier snapshot, with the present time as its update time. A single
// statement at the ordinary sync level, unlike sale receipts, which are written durably.
void HubStatePersistence::upsertOrderSnapshot(const QString& locationId, const QString& orderId,
                                              const Json& payload, const QString& snapshotType,
                                              const QString& sourceDeviceId,
                                              const std::optional<QString>& tableId,
                                              const std::optional<qint64>& orderNumber) {
    schema::hubOrderSnapshotRowsTable().upsert(
        connection(), schema::HubOrderSnapshotRow{orderId, snapshotType, tableId, locationId, sourceDeviceId,
                                                  orderNumber, jsonText(payload), now()});
}

void HubStatePersistence::removeOrderSnapshot(const QString& orderId) {
    schema::hubOrderSnapshotRowsTable().deleteWhere(connection(), "\"order_id\" = ?", orderId);
}

void HubStatePersistence::upsertSaleReceipt(const QString& saleId, const QString& locationId,
                                            const QString& sourceDeviceId, qint64 totalCents,
                                            const QDateTime& createdAt, const Json& summary,
                                            const QString& receiptPayloadJson) {
    schema::HubSaleReceiptRow row;
    row.saleId = saleId;
    row.locationId = locationId;
    row.sourceDeviceId = sourceDeviceId;
    row.totalCents = totalCents;
    row.createdAt = createdAt.toUTC();
    row.summaryJson = jsonText(summary);
    row.receiptPayloadJson = receiptPayloadJson;
    // The receipt is the record of a completed sale, so it must be on disk before the caller goes
    // on.
    durably([&] { schema::upsertHubSaleReceipt(connection(), row); });
}

std::optional<schema::HubSaleReceiptRow> HubStatePersistence::findSaleReceiptRow(const QString& saleId) {
    return schema::hubSaleReceiptRowsTable().selectOne(connection(), "WHERE \"sale_id\" = ?", saleId);
}

// Newest first. A summary that is not a JSON object makes the whole call throw instead of quietly
// missing from the list. SQLite reads a negative limit as no limit.
std::vector<Json> HubStatePersistence::listSaleReceipts(int limit) {
    sql::Connection& c = connection();
    auto st = c.prepareCached(
        "SELECT \"summary_json\" FROM \"hub_sale_receipt_rows\" ORDER BY \"created_at\" DESC LIMIT ?");
    st->bindAll(static_cast<qint64>(limit));
    std::vector<Json> summaries;
    while (st->step())
        summaries.push_back(
            hub_state_persistence_detail::storedObjectOrThrow(st->readText(0), "summary_json"));
    return summaries;
}

std::optional<Json> HubStatePersistence::findSaleReceipt(const QString& saleId) {
    const auto row =
        schema::hubSaleReceiptRowsTable().selectOne(connection(), "WHERE \"sale_id\" = ?", saleId);
    if (!row)
        return std::nullopt;
    // A damaged summary throws, so none always means that there is no such sale.
    Json summary = hub_state_persistence_detail::storedObjectOrThrow(row->summaryJson, "summary_json");
    // The payload is added as its stored text, not parsed; `listOpenSaleReceipts` gives it as
    // parsed JSON under another name.
    summary["receiptPayloadJson"] = row->receiptPayloadJson;
    return summary;
}

// Hands out at most 200 receipts, oldest first. The caller works through a longer backlog by
// marking each batch with `markSaleReceiptsRelayed` and asking again: 450 receipts take batches of
// 200, 200 and 50. Unmarked receipts come back in the next call.
std::vector<HubUnrelayedSaleReceipt> HubStatePersistence::listUnrelayedSaleReceipts() {
    std::vector<HubUnrelayedSaleReceipt> receipts;
    for (const auto& row : schema::hubSaleReceiptRowsTable().select(
             connection(), "WHERE \"cloud_relayed_at\" IS NULL ORDER BY \"created_at\" ASC LIMIT 200")) {
        receipts.push_back(HubUnrelayedSaleReceipt{row.saleId, row.locationId, row.sourceDeviceId,
                                                   hub_state_persistence_detail::utc(row.createdAt),
                                                   row.receiptPayloadJson});
    }
    return receipts;
}

// Once stamped, a receipt is no longer listed by `listUnrelayedSaleReceipts`. Whether it is closed
// is a separate column and does not change.
void HubStatePersistence::markSaleReceiptsRelayed(const std::vector<QString>& saleIds,
                                                  const QDateTime& time) {
    if (saleIds.empty())
        return;
    hub_state_persistence_detail::stampSaleReceipts(connection(), "cloud_relayed_at", saleIds, time);
}

// Lists every receipt that is not closed yet, without a limit, since a total over a part of them
// would be wrong. Unlike `listSaleReceipts` it does not throw on damaged JSON: the sale and its
// amount stay in the list, with null for what could not be read.
std::vector<Json> HubStatePersistence::listOpenSaleReceipts() {
    std::vector<Json> receipts;
    for (const auto& row : schema::hubSaleReceiptRowsTable().select(
             connection(), "WHERE \"closed_at\" IS NULL ORDER BY \"created_at\" ASC")) {
        Json entry = Json::object();
        entry["saleId"] = row.saleId;
        entry["locationId"] = row.locationId;
        entry["sourceDeviceId"] = row.sourceDeviceId;
        entry["totalCents"] = row.totalCents;
        entry["createdAt"] = jsonUtcTime(row.createdAt);
        const auto summary = hub_state_persistence_detail::parseStoredJson(row.summaryJson);
        // The label exists only inside the summary; a summary that is unreadable or has no label
        // gives null, so the key is present in every entry.
        entry["deviceLabel"] = summary && summary->is_object() && summary->contains("deviceLabel")
                                   ? (*summary)["deviceLabel"]
                                   : Json(nullptr);
        const auto payload = row.receiptPayloadJson.trimmed().isEmpty()
                                 ? std::nullopt
                                 : hub_state_persistence_detail::parseStoredJson(row.receiptPayloadJson);
        entry["receiptPayload"] = payload && payload->is_object() ? *payload : Json(nullptr);
        receipts.push_back(std::move(entry));
    }
    return receipts;
}

// Takes the receipts out of `listOpenSaleReceipts`; the rows themselves stay and can still be
// found by sale id.
void HubStatePersistence::markSaleReceiptsClosed(const std::vector<QString>& saleIds, const QDateTime& time) {
    if (saleIds.empty())
        return;
    hub_state_persistence_detail::stampSaleReceipts(connection(), "closed_at", saleIds, time);
}

// Gives the id under which the row was really stored, which the caller needs for any reference to
// it. A first row "c1" returns "c1"; a second "c1" is stored under a new id, with "commandId":
// "c1" in its payload, and returns that new id.
QString HubStatePersistence::appendPairingAudit(const schema::HubPairingAuditRow& row) {
    sql::Connection& c = connection();
    // A command id that has a row already (a retried or repeated command) gets a row of its own under a
    // fresh id; its payload names the command.
    if (!schema::hubPairingAuditRowsTable().selectOne(c, "WHERE \"id\" = ?", row.id))
        schema::hubPairingAuditRowsTable().insert(c, row);
    else {
        schema::HubPairingAuditRow again = row;
        again.id = UuidIdSource::instance().newId();
        Json payload = parsePeerJson(row.payloadJson);
        // Only an object can take the extra key; setting it on an array or a string would throw.
        // Such a payload is replaced by an object that holds just the command id.
        if (!payload.is_object())
            payload = Json::object();
        payload["commandId"] = row.id;
        again.payloadJson = jsonText(payload);
        schema::hubPairingAuditRowsTable().insert(c, again);
        return again.id;
    }
    return row.id;
}

} // namespace venquil
