#pragma once

// The sync event outbox: every event that leaves the device waits here as a "pending" row until the
// outbox processor records it "synced" or "dead_letter". Rows are never deleted. The store opens no
// transaction of its own, so inside a command its writes commit or roll back with the command.

#include "core/database/schema/outbox_tables.h"
#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace venquil {

class AppDatabase;

using SyncEventOutboxData = schema::SyncEventOutboxData;

// The values of a new event, all required.
struct SyncEventOutboxInsert {
    QString id;             // row id, a fresh UUID
    QString eventId;        // the event's own id; kept when the main register forwards the event
    QString idempotencyKey; // one per event
    QString tenantId;
    QString locationId;
    QString deviceId;
    QString eventType;
    qint64 eventVersion = 0;
    QString payloadJson; // a JSON object as text
    QDateTime occurredAt;

    bool operator==(const SyncEventOutboxInsert&) const = default;
};

// What the sales screen shows about the outbox.
struct SyncOutboxDiagnosticsSnapshot {
    qint64 pendingCount = 0;
    std::optional<QString> lastErrorSummary; // latest error among the pending rows
    std::optional<QDateTime> lastSuccessAt;  // latest accepted send

    bool operator==(const SyncOutboxDiagnosticsSnapshot&) const = default;
};

// The state of the fiscal journal events in the outbox.
struct SyncOutboxSoortStand {
    qint64 pendingCount = 0;
    qint64 deadLetterCount = 0;
    std::optional<QString> firstDeadLetterError;

    bool operator==(const SyncOutboxSoortStand&) const = default;
};

// Which pending rows a shipping run takes next: due ones, oldest event first, continuing after the last row
// of the run's previous batch so that one run meets each row at most once.
struct SyncOutboxDueSelection {
    QDateTime moment;                     // a row is due when its wait after the last attempt is over then
    bool ignoreBackoff = false;           // every pending row counts as due
    bool withoutMainRegisterOnly = false; // leave out the event types only a main register accepts
    std::optional<QDateTime> afterOccurredAt; // with `afterId`: only rows after this one
    QString afterId;
};

// Synchronous; call inside a database job. Database errors (sql::SqlError) reach the caller.
class SyncEventOutboxRepository {
public:
    static const QString& kPending() {
        static const QString value = QStringLiteral("pending");
        return value;
    }
    static const QString& kSynced() {
        static const QString value = QStringLiteral("synced");
        return value;
    }
    static const QString& kDeadLetter() {
        static const QString value = QStringLiteral("dead_letter");
        return value;
    }
    static constexpr int kPendingBatchSize = 25;

    explicit SyncEventOutboxRepository(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // Stores the event as "pending" with retry count 0 and returns true; an event whose id or idempotency
    // key is already stored is ignored without error (false). An invalid time throws
    // std::invalid_argument before any SQL runs.
    bool insertPending(const SyncEventOutboxInsert& insert);

    // True when a row with this key exists, whatever its status.
    bool existsForIdempotencyKey(const QString& key);

    // The keys of every row of this event type, any status.
    std::set<QString> listIdempotencyKeysForType(const QString& eventType);

    // At most 25 "pending" rows whose wait after their last failed attempt is over, oldest event first.
    // A row in back-off is left out before the limit applies, so it never holds back newer events.
    // `ignoreBackoff` lists pending rows regardless of their wait (a forced run of the processor).
    std::vector<SyncEventOutboxData> listPendingEligible(bool ignoreBackoff = false);

    // At most `limit` pending rows of the selection, oldest event first. Rows in back-off and rows left
    // out are skipped before the limit applies, so they never hold back the rows behind them. An invalid
    // moment throws std::invalid_argument before any SQL runs.
    std::vector<SyncEventOutboxData> listDueShippable(const SyncOutboxDueSelection& selection,
                                                      int limit = kPendingBatchSize);

    // Writes every column of `row` over the stored row with the same id (empty optionals become NULL);
    // no such row: nothing changes. An invalid time throws std::invalid_argument before any SQL runs.
    void persist(const SyncEventOutboxData& row);

    // The pending count is kept by the connection after its first count (it does not walk the pending
    // rows again). Without `countPending` it is not taken (pendingCount 0): for a register whose events
    // have nowhere to go, where nothing is shown as waiting.
    SyncOutboxDiagnosticsSnapshot readDiagnostics(bool countPending = true);

    // Pending and dead-letter counts of the "fiscal.journal.appended" rows, with the error of the oldest
    // dead letter.
    SyncOutboxSoortStand readStandVoorSoort();

    // Turns the tenant's "sale.finalized" dead letters that were refused for a location id that is no
    // UUID back into pending rows of `locationId` (also in the payload when it named the old location).
    // Both arguments must have the UUID form, untrimmed; otherwise nothing changes. Returns the number
    // of rows repaired.
    int herstelVerkopenZonderLocatie(const QString& locationId, const QString& tenantId);

    // The wait after `retryCount` failed attempts: 2^n seconds with n clamped to 0..14, at most 180.
    static qint64 backoffDelaySeconds(qint64 retryCount);

    // The event types that only a main register accepts ("gift_card.issued.satellite", the customer and
    // invoice events of an extra register and the stock reports).
    static const std::vector<QString>& mainRegisterOnlyTypes();
    static bool isMainRegisterOnlyType(const QString& eventType);

    // Groups of 8, 4, 4, 4 and 12 hexadecimal digits joined by hyphens, either case, nothing around.
    static bool hasUuidForm(const QString& text);

private:
    sql::Connection& connection();

    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
