/*
 * Holds sync events from their creation until they are sent or given up. An event enters as
 * pending, is picked oldest first once its wait after the last attempt is over, and goes back
 * through a full-row update that carries its new status, retry count and error. The wait rule
 * exists twice, in C++ and in SQL, and the two have to agree. Next to the queue stand the
 * diagnostics, with a pending count kept by triggers, and a repair that puts certain dead-lettered
 * sales back to pending.
 */
#include "core/repositories/journals/sync_event_outbox_repository.h"

#include "core/database/app_database.h"
#include "core/database/sql/connection.h"
#include "core/database/store_indexes.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace venquil {

using schema::syncEventOutboxTable;

namespace {

const QString& kSaleFinalized() {
    static const QString value = QStringLiteral("sale.finalized");
    return value;
}
const QString& kFiscalJournalAppended() {
    static const QString value = QStringLiteral("fiscal.journal.appended");
    return value;
}
const QString& kInvalidLocalUuidIds() {
    static const QString value = QStringLiteral("sync.invalid_local_uuid_ids");
    return value;
}

// The exponent cap just keeps the shift small. The wait itself reaches its ceiling much earlier:
// 2^7 is 128 seconds, 2^8 would be 256 and is cut to 180.
constexpr qint64 kMaxBackoffExponent = 14;
constexpr qint64 kMaxBackoffSeconds = 180;

// The same wait as backoffDelaySeconds, over the row's own columns.
const std::string& kWaitOverSql() {
    // Its one placeholder is the current moment. A row last attempted at second 1000 with 3
    // retries waits 8 seconds and is due from 1008; a row without an attempt is due at once.
    static const std::string value = "(last_attempt_at IS NULL OR last_attempt_at + min(" +
                                     std::to_string(kMaxBackoffSeconds) + ", 1 << min(max(retry_count, 0), " +
                                     std::to_string(kMaxBackoffExponent) + ")) <= ?)";
    return value;
}

// The first row in the order "latest attempt first, rows never attempted last" (last_attempt_at IS NULL,
// last_attempt_at DESC, occurred_at DESC, id DESC) among the rows `where` picks, read as two steps that
// an index walks from its end (idx_sync_event_outbox_attempt, idx_sync_event_outbox_last_error): the
// latest attempted row, else the newest row never attempted.
template <typename T>
std::optional<T> firstByLatestAttempt(sql::Connection& c, const std::string& column, const std::string& where,
                                      const QString& status) {
    // `column` and `where` go into the SQL as text, so they have to be constants of this file.
    // `where` must contain one placeholder, for the status, and needs brackets around any OR,
    // because more conditions are appended with AND.
    const std::string select = "SELECT " + column + " FROM sync_event_outbox WHERE " + where;
    if (auto attempted =
            c.queryScalar<T>(select + " AND last_attempt_at IS NOT NULL ORDER BY last_attempt_at "
                                      "DESC, occurred_at DESC, id DESC LIMIT 1",
                             status))
        return attempted;
    return c.queryScalar<T>(
        select + " AND last_attempt_at IS NULL ORDER BY occurred_at DESC, id DESC LIMIT 1", status);
}

// An absent last attempt is fine and means the event was not tried yet; one that is present but
// invalid is refused. Both fields are checked before throwing, so the message can name both.
void requireValidTimes(const QDateTime& occurredAt, const std::optional<QDateTime>& lastAttemptAt) {
    QStringList invalid;
    if (!occurredAt.isValid())
        invalid << QStringLiteral("occurredAt");
    if (lastAttemptAt && !lastAttemptAt->isValid())
        invalid << QStringLiteral("lastAttemptAt");
    if (!invalid.isEmpty())
        throw std::invalid_argument("sync_event_outbox: invalid value for " +
                                    invalid.join(QStringLiteral(", ")).toStdString());
}

// The payload with "locationId" moved from `from` to `to`; unchanged when it is no JSON object or names
// another location. Only a parse failure is absorbed.
QString payloadWithLocation(const QString& payloadJson, const QString& from, const QString& to) {
    Json payload = parsePeerJson(payloadJson);
    if (payload.is_discarded() || !payload.is_object())
        return payloadJson;
    // The type is tested before the value is read, because get<std::string> throws on a number or
    // null. Where nothing is replaced, the original text goes back untouched instead of being
    // rendered anew.
    const auto it = payload.find("locationId");
    if (it == payload.end() || !it->is_string() || QString::fromStdString(it->get<std::string>()) != from)
        return payloadJson;
    *it = to;
    return jsonText(payload);
}

// The number of pending rows, kept in a temporary table of this connection by temporary triggers on the
// table's writes, so that reading it does not walk the pending rows; nothing of it is stored in the file.
// Counted when the connection first asks, and again when another connection has committed to the file since
// (PRAGMA data_version) or the triggers went with a dropped table. Being in the connection's transactions,
// the tally follows their rollbacks.
qint64 pendingTally(sql::Connection& c) {
    // The table lives in the connection's temporary schema, so other connections neither see it
    // nor share its count.
    c.once("SyncEventOutboxRepository:pendingTally", [&] {
        c.exec("CREATE TEMP TABLE IF NOT EXISTS venquil_outbox_pending_tally "
               "(pending INTEGER NOT NULL, data_version INTEGER NOT NULL)");
    });
    // Read before the counting. If another connection commits in between, the tally is stored
    // under the older number, and the next call sees a mismatch and counts again.
    const qint64 version = c.queryScalar<qint64>("PRAGMA main.data_version").value_or(0);
    {
        // Yields a row only if the data version still matches and all three triggers exist. A
        // missing trigger means that writes may have gone uncounted, so the tally is then rebuilt.
        auto kept = c.prepareCached(
            "SELECT pending FROM temp.venquil_outbox_pending_tally WHERE data_version = ? AND (SELECT "
            "count(*) FROM temp.sqlite_master WHERE type = 'trigger' AND tbl_name = 'sync_event_outbox' AND "
            "name LIKE 'venquil_outbox_pending_%') = 3");
        kept->bindAll(version);
        if (kept->step())
            return kept->read<qint64>(0);
    }
    // The text stops at the plus sign; each trigger adds its own step of 1, -1 or a CASE.
    const std::string change = "UPDATE venquil_outbox_pending_tally SET pending = pending + ";
    // Triggers and count are set up as one unit, so a failure halfway leaves no triggers working
    // on an outdated number.
    c.transaction([&] {
        // The update trigger fires when a row enters or leaves pending. persist sets sync_status
        // on every call, so without the WHEN condition a retry that stays pending would change the
        // count; pending to dead letter gives -1, the repair gives +1.
        c.exec("CREATE TEMP TRIGGER IF NOT EXISTS venquil_outbox_pending_insert AFTER INSERT ON "
               "main.sync_event_outbox WHEN new.sync_status = 'pending' BEGIN " +
               change +
               "1; END; "
               "CREATE TEMP TRIGGER IF NOT EXISTS venquil_outbox_pending_delete AFTER DELETE ON "
               "main.sync_event_outbox WHEN old.sync_status = 'pending' BEGIN " +
               change +
               "-1; END; "
               "CREATE TEMP TRIGGER IF NOT EXISTS venquil_outbox_pending_update AFTER UPDATE OF sync_status "
               "ON main.sync_event_outbox WHEN (old.sync_status = 'pending') <> (new.sync_status = "
               "'pending') BEGIN " +
               change + "CASE WHEN new.sync_status = 'pending' THEN 1 ELSE -1 END; END;");
        // Emptying the table first keeps it at one row, which the final read without a WHERE
        // relies on.
        c.execute("DELETE FROM temp.venquil_outbox_pending_tally");
        c.execute("INSERT INTO temp.venquil_outbox_pending_tally (pending, data_version) "
                  "SELECT count(*), ? FROM sync_event_outbox WHERE sync_status = ?",
                  version, SyncEventOutboxRepository::kPending());
    });
    return c.queryScalar<qint64>("SELECT pending FROM temp.venquil_outbox_pending_tally").value_or(0);
}

} // namespace

// The methods that touch the database get their connection here, which guarantees the index set-up
// before their first statement.
sql::Connection& SyncEventOutboxRepository::connection() {
    sql::Connection& c = _database.connection();
    db::ensureIndexesOnce(c, "SyncEventOutboxRepository", schema::ensureOutboxIndexes);
    return c;
}

// Retry counts 0, 1, 5 and 7 give 1, 2, 32 and 128 seconds, and 8 or more gives 180. A negative
// count is treated as 0. A change here has to be made in kWaitOverSql too.
qint64 SyncEventOutboxRepository::backoffDelaySeconds(qint64 retryCount) {
    const qint64 exponent = std::clamp<qint64>(retryCount, 0, kMaxBackoffExponent);
    return std::clamp<qint64>(qint64{1} << exponent, 1, kMaxBackoffSeconds);
}

// The names are also put between single quotes in the SQL of listDueShippable without escaping, so
// a name must not contain a quote.
const std::vector<QString>& SyncEventOutboxRepository::mainRegisterOnlyTypes() {
    static const std::vector<QString> types = {
        QStringLiteral("gift_card.issued.satellite"), QStringLiteral("customer.upserted.satellite"),
        QStringLiteral("invoice.issued.satellite"),   QStringLiteral("invoice.payment.satellite"),
        QStringLiteral("stock.availability.counted"), QStringLiteral("stock.availability.reported"),
        QStringLiteral("stock.availability.reset")};
    return types;
}

bool SyncEventOutboxRepository::isMainRegisterOnlyType(const QString& eventType) {
    const auto& types = mainRegisterOnlyTypes();
    return std::find(types.begin(), types.end(), eventType) != types.end();
}

// The whole text has to match, so a UUID in braces or with text around it fails. The version and
// variant digits are not checked.
bool SyncEventOutboxRepository::hasUuidForm(const QString& text) {
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")));
    return pattern.match(text).hasMatch();
}

// False means that an equal row was already there and was left as it was, payload included. The
// retry count starts at 0 and the last attempt stays null, which makes the event due immediately.
bool SyncEventOutboxRepository::insertPending(const SyncEventOutboxInsert& insert) {
    requireValidTimes(insert.occurredAt, std::nullopt);
    auto& c = connection();
    // DO NOTHING on any uniqueness conflict: the primary key and the idempotency index alike.
    const int changed = c.execute(
        "INSERT INTO sync_event_outbox (id, event_id, idempotency_key, tenant_id, location_id, device_id, "
        "event_type, event_version, payload_json, occurred_at, sync_status, retry_count) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT DO NOTHING",
        insert.id, insert.eventId, insert.idempotencyKey, insert.tenantId, insert.locationId, insert.deviceId,
        insert.eventType, insert.eventVersion, insert.payloadJson, insert.occurredAt, kPending());
    // A skipped duplicate changed nothing, so no write is noted for it.
    if (changed > 0)
        c.noteWrite(QStringLiteral("sync_event_outbox"));
    return changed > 0;
}

bool SyncEventOutboxRepository::existsForIdempotencyKey(const QString& key) {
    return connection()
        .queryScalar<QString>("SELECT id FROM sync_event_outbox WHERE idempotency_key = ? LIMIT 1", key)
        .has_value();
}

// Covers rows of every status, so events already sent or given up are in the set too.
std::set<QString> SyncEventOutboxRepository::listIdempotencyKeysForType(const QString& eventType) {
    auto st =
        connection().prepareCached("SELECT idempotency_key FROM sync_event_outbox WHERE event_type = ?");
    st->bindAll(eventType);
    std::set<QString> keys;
    while (st->step())
        keys.insert(st->readText(0));
    return keys;
}

// Rows still waiting are filtered out before the batch limit applies, so they take no places from
// events that are due. The id settles events of the same second and keeps the order stable.
std::vector<SyncEventOutboxData> SyncEventOutboxRepository::listPendingEligible(bool ignoreBackoff) {
    auto& c = connection();
    std::string order = " ORDER BY occurred_at, id LIMIT ";
    order += std::to_string(kPendingBatchSize);
    if (ignoreBackoff)
        return syncEventOutboxTable().select(c, "WHERE sync_status = ?" + order, kPending());
    return syncEventOutboxTable().select(c, "WHERE sync_status = ? AND " + kWaitOverSql() + order, kPending(),
                                         _clock.nowUtc());
}

std::vector<SyncEventOutboxData>
SyncEventOutboxRepository::listDueShippable(const SyncOutboxDueSelection& selection, int limit) {
    // Both moments are checked before they are bound, since the comparisons below depend on them.
    if (!selection.moment.isValid() || (selection.afterOccurredAt && !selection.afterOccurredAt->isValid()))
        throw std::invalid_argument("sync_event_outbox: invalid moment of the due selection");
    // Built once, then reused for all combinations. Each "? OR" is a switch: a true flag turns off
    // the condition behind it. The last group resumes after a pair, so after (100, "b") come (100,
    // "c") and (101, "a"), but not (100, "a").
    static const std::string where = [] {
        std::string excluded;
        for (const QString& type : mainRegisterOnlyTypes())
            excluded += (excluded.empty() ? "'" : ", '") + type.toStdString() + "'";
        return "WHERE sync_status = ? AND (? OR " + kWaitOverSql() + ") AND (? OR event_type NOT IN (" +
               excluded +
               ")) AND (? OR occurred_at > ? OR (occurred_at = ? AND id > ?)) "
               "ORDER BY occurred_at, id LIMIT ?";
    }();
    const bool fromStart = !selection.afterOccurredAt.has_value();
    // Without a starting point this value is a mere filler for the placeholders, because fromStart
    // already makes the condition true; afterId has no effect then either.
    const QDateTime after = selection.afterOccurredAt.value_or(selection.moment);
    // The values follow the order of the placeholders. The flag for leaving out types is negated
    // because true in the SQL lets all types through. SQLite takes a negative LIMIT as no limit,
    // so it is raised to 0, which returns nothing.
    return syncEventOutboxTable().select(connection(), where, kPending(), selection.ignoreBackoff,
                                         selection.moment, !selection.withoutMainRegisterOnly, fromStart,
                                         after, after, selection.afterId, std::max(0, limit));
}

// Replaces every column except the id with the values of `row`. Whatever was written to the row
// since it was read is overwritten, so reading and persisting belong in the same transaction.
void SyncEventOutboxRepository::persist(const SyncEventOutboxData& row) {
    requireValidTimes(row.occurredAt, row.lastAttemptAt);
    using R = SyncEventOutboxData;
    schema::SyncEventOutboxCompanion values;
    values.set(&R::eventId, row.eventId)
        .set(&R::idempotencyKey, row.idempotencyKey)
        .set(&R::tenantId, row.tenantId)
        .set(&R::locationId, row.locationId)
        .set(&R::deviceId, row.deviceId)
        .set(&R::eventType, row.eventType)
        .set(&R::eventVersion, row.eventVersion)
        .set(&R::payloadJson, row.payloadJson)
        .set(&R::occurredAt, row.occurredAt)
        .set(&R::syncStatus, row.syncStatus)
        .set(&R::retryCount, row.retryCount)
        .set(&R::lastAttemptAt, row.lastAttemptAt)
        .set(&R::lastError, row.lastError);
    syncEventOutboxTable().update(connection(), values, "id = ?", row.id);
}

SyncOutboxDiagnosticsSnapshot SyncEventOutboxRepository::readDiagnostics(bool countPending) {
    auto& c = connection();
    SyncOutboxDiagnosticsSnapshot snapshot;
    // The count is optional; when it is not asked for, the tally and its triggers are not set up
    // here.
    if (countPending)
        snapshot.pendingCount = pendingTally(c);
    // "+sync_status": the rows with an error are found through their own index, not among every row of
    // the status.
    snapshot.lastErrorSummary = firstByLatestAttempt<QString>(
        c, "last_error", "+sync_status = ? AND last_error IS NOT NULL", kPending());
    // An attempted row goes before one without an attempt, even if the latter is newer: with an
    // attempt at 50 and an unattempted row that occurred at 90, the result is 50. The occurrence
    // time serves only if no synced row has an attempt.
    if (const auto seconds = firstByLatestAttempt<qint64>(c, "coalesce(last_attempt_at, occurred_at)",
                                                          "sync_status = ?", kSynced()))
        snapshot.lastSuccessAt = sql::fromUnixSeconds(*seconds);
    return snapshot;
}

// Reads the rows of the fiscal journal type in one pass, oldest first; rows that are neither
// pending nor dead-lettered are passed over.
SyncOutboxSoortStand SyncEventOutboxRepository::readStandVoorSoort() {
    auto st = connection().prepareCached("SELECT sync_status, last_error FROM sync_event_outbox WHERE "
                                         "event_type = ? ORDER BY occurred_at, id");
    st->bindAll(kFiscalJournalAppended());
    SyncOutboxSoortStand stand;
    bool errorTaken = false;
    while (st->step()) {
        const QString status = st->readText(0);
        if (status == kPending()) {
            ++stand.pendingCount;
        } else if (status == kDeadLetter()) {
            ++stand.deadLetterCount;
            // A flag is needed because the oldest dead letter may have no error text. Its null is
            // then kept, and a later row's error does not take its place.
            if (!errorTaken) {
                stand.firstDeadLetterError = st->read<std::optional<QString>>(1);
                errorTaken = true;
            }
        }
    }
    return stand;
}

// Both ids have to look like UUIDs, otherwise nothing is read or changed and the result is 0.
int SyncEventOutboxRepository::herstelVerkopenZonderLocatie(const QString& locationId,
                                                            const QString& tenantId) {
    if (!hasUuidForm(locationId) || !hasUuidForm(tenantId))
        return 0;
    const auto rows =
        syncEventOutboxTable().select(connection(),
                                      "WHERE sync_status = ? AND last_error = ? AND event_type = ? AND "
                                      "tenant_id = ? ORDER BY occurred_at, id",
                                      kDeadLetter(), kInvalidLocalUuidIds(), kSaleFinalized(), tenantId);
    int repaired = 0;
    for (SyncEventOutboxData row : rows) {
        // A row whose own location already has the right form keeps its dead-letter status, since
        // replacing the location would not cure it.
        if (hasUuidForm(row.locationId))
            continue;
        // Has to run before the row's location is replaced, because the payload is changed only
        // where it names the old one.
        row.payloadJson = payloadWithLocation(row.payloadJson, row.locationId, locationId);
        row.locationId = locationId;
        // With the count at 0 and no last attempt, the row has no wait left and is picked like a
        // new event. Its event id and idempotency key stay the same.
        row.syncStatus = kPending();
        row.retryCount = 0;
        row.lastAttemptAt.reset();
        row.lastError.reset();
        // Each row is saved on its own. If one throws, the earlier ones stay repaired unless the
        // caller rolls back, and a second run finds just those still dead-lettered.
        persist(row);
        ++repaired;
    }
    return repaired;
}

} // namespace venquil
