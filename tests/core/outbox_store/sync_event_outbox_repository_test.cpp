/*
 * Exercises the store of events waiting to be synchronised: inserting, listing what is due, saving
 * the outcome of a send, the figures for diagnostics, and the repair of refused sales. Helpers
 * build an event or a stored row from a short id, and rows in states that an insert cannot produce
 * are written straight into the table. The repository under test is built anew for the call and
 * takes a clock, so waiting times can be tested to the second without sleeping. Results are read
 * back from the table where the repository's own reads would not show the whole row.
 */
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/json/qt_json.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

using namespace venquil;

namespace sync_event_outbox_repository_test {

using venquil::testing::TempAppDatabase;

namespace {

// The repair takes a tenant only in UUID form, so this value has to keep that form for the repair
// tests to find their rows.
const QString kTenant = QStringLiteral("6f1c2a3b-4d5e-4f60-8a7b-1c2d3e4f5a6b");
const QString kLocation = QStringLiteral("0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d");
const QString kDevice = QStringLiteral("11111111-2222-4333-8444-555555555555");

// A whole second, because stored times lose their fraction and would not compare equal otherwise.
QDateTime baseTime() {
    return QDateTime::fromSecsSinceEpoch(1'760'000'000);
}

// The event id and payload follow from the row id: "a" gives "evt-a" and a payload with saleId
// "a". The idempotency key is passed separately, so a test can let the id and the key clash
// independently.
SyncEventOutboxInsert event(const QString& id, const QString& key, qint64 offsetSeconds = 0,
                            const QString& type = QStringLiteral("sale.finalized")) {
    return {id,
            QStringLiteral("evt-") + id,
            key,
            kTenant,
            kLocation,
            kDevice,
            type,
            2,
            QStringLiteral("{\"saleId\":\"%1\"}").arg(id),
            baseTime().addSecs(offsetSeconds)};
}

// A stored row as the processor would leave it.
SyncEventOutboxData row(const QString& id, const QString& status, qint64 offsetSeconds = 0) {
    // The key is derived from the id, so rows with different ids do not run into the unique index
    // on the key.
    const auto e = event(id, QStringLiteral("key-") + id, offsetSeconds);
    return {e.id,       e.eventId,   e.idempotencyKey, e.tenantId,    e.locationId,
            e.deviceId, e.eventType, e.eventVersion,   e.payloadJson, e.occurredAt,
            status,     0,           std::nullopt,     std::nullopt};
}

// Goes around the repository, whose insert stores pending rows only. Tests can so start from any
// status, retry count or attempt time.
void putRow(TempAppDatabase& db, const SyncEventOutboxData& r) {
    db.run([&](AppDatabase& d) { schema::syncEventOutboxTable().insert(d.connection(), r); });
}

std::vector<SyncEventOutboxData> allRows(TempAppDatabase& db) {
    return db.run(
        [](AppDatabase& d) { return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY id"); });
}

std::optional<SyncEventOutboxData> rowOf(TempAppDatabase& db, const QString& id) {
    return db.run([&](AppDatabase& d) {
        return schema::syncEventOutboxTable().selectOne(d.connection(), "WHERE id = ?", id);
    });
}

// The clock is taken by reference and has to live until the call returns. Tests about back-off
// pass a fixed one; the others run on the system clock.
template <typename F>
auto withRepo(TempAppDatabase& db, F action, const Clock& clock = SystemClock::instance()) {
    return db.run([&](AppDatabase& d) {
        SyncEventOutboxRepository repo(d, clock);
        return action(repo);
    });
}

// Keeps the order of the rows, so comparing the result also checks the sorting.
QStringList idsOf(const std::vector<SyncEventOutboxData>& rows) {
    QStringList ids;
    for (const auto& r : rows)
        ids << r.id;
    return ids;
}

} // namespace

TEST(OutboxStoreSyncEventTest, InsertStoresAPendingRowWithWholeSeconds) {
    TempAppDatabase db;
    auto e = event(QStringLiteral("a"), QStringLiteral("cmd-1"));
    // The fraction is cut off, not rounded: 12:00:00.900 is expected back as 12:00:00, where
    // rounding would give 12:00:01.
    e.occurredAt = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.900"), Qt::ISODateWithMs);
    withRepo(db, [&](auto& r) { r.insertPending(e); });
    const auto stored = rowOf(db, e.id);
    ASSERT_TRUE(stored);
    const SyncEventOutboxData expected{
        e.id,
        e.eventId,
        e.idempotencyKey,
        e.tenantId,
        e.locationId,
        e.deviceId,
        e.eventType,
        2,
        e.payloadJson,
        QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00"), Qt::ISODate),
        QStringLiteral("pending"),
        0,
        std::nullopt,
        std::nullopt};
    // Compares the whole row, so the defaults count as well: status pending, no retries, no
    // attempt time and no error.
    EXPECT_EQ(*stored, expected);
}

TEST(OutboxStoreSyncEventTest, SecondInsertOfTheSameIdOrKeyIsIgnored) {
    struct Case {
        const char* name;
        QString secondId;
        QString secondKey;
    };
    const std::vector<Case> cases = {
        {"same key, other id", QStringLiteral("b"), QStringLiteral("cmd-1")},
        {"same id, other key", QStringLiteral("a"), QStringLiteral("cmd-2")},
        {"same id and key", QStringLiteral("a"), QStringLiteral("cmd-1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        const auto first = event(QStringLiteral("a"), QStringLiteral("cmd-1"));
        // The second event is 60 seconds later and gets another payload, so a replaced or merged
        // row would show in the checks below. Without these differences, ignoring and overwriting
        // would look the same.
        auto second = event(c.secondId, c.secondKey, 60);
        second.payloadJson = QStringLiteral("{\"second\":true}");
        EXPECT_NO_THROW(withRepo(db, [&](auto& r) {
            r.insertPending(first);
            r.insertPending(second);
        }));
        const auto rows = allRows(db);
        // The size check must stop the test, as the lines after it read the first row.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].id, first.id);
        EXPECT_EQ(rows[0].idempotencyKey, first.idempotencyKey);
        EXPECT_EQ(rows[0].payloadJson, first.payloadJson);
        EXPECT_EQ(rows[0].occurredAt, first.occurredAt);
    }
}

TEST(OutboxStoreSyncEventTest, InsertJoinsTheCallersTransaction) {
    TempAppDatabase db;
    EXPECT_THROW(db.run([](AppDatabase& d) {
        d.connection().transaction([&] {
            // The insert has to take part in the transaction that is already open. If it committed
            // by itself, the event would outlive the failed command and report something that did
            // not happen.
            SyncEventOutboxRepository(d).insertPending(event(QStringLiteral("a"), QStringLiteral("cmd-1")));
            throw std::runtime_error("command failed");
        });
    }),
                 std::runtime_error);
    EXPECT_TRUE(allRows(db).empty());
}

TEST(OutboxStoreSyncEventTest, InvalidTimesAreRefusedBeforeAnyWrite) {
    TempAppDatabase db;
    auto e = event(QStringLiteral("a"), QStringLiteral("cmd-1"));
    e.occurredAt = QDateTime();
    // The time is checked before the write, so the exception leaves the table empty.
    EXPECT_THROW(withRepo(db, [&](auto& r) { r.insertPending(e); }), std::invalid_argument);
    EXPECT_TRUE(allRows(db).empty());

    putRow(db, row(QStringLiteral("b"), QStringLiteral("pending")));
    auto changed = row(QStringLiteral("b"), QStringLiteral("synced"));
    // An optional that holds an invalid time, which is not the same as an empty one. The empty
    // optional means there was no attempt and is accepted by persist.
    changed.lastAttemptAt = QDateTime();
    EXPECT_THROW(withRepo(db, [&](auto& r) { r.persist(changed); }), std::invalid_argument);
    // The status change came with the invalid time and must be refused along with it; a partial
    // update would have left the row synced.
    EXPECT_EQ(rowOf(db, QStringLiteral("b"))->syncStatus, QStringLiteral("pending"));
}

TEST(OutboxStoreSyncEventTest, KeyLookupsSeeEveryStatus) {
    TempAppDatabase db;
    putRow(db, row(QStringLiteral("p"), QStringLiteral("pending")));
    putRow(db, row(QStringLiteral("s"), QStringLiteral("synced")));
    putRow(db, row(QStringLiteral("d"), QStringLiteral("dead_letter")));
    // Has another event type and a key of another form, so the lookups by type below have
    // something to separate.
    auto fiscal = row(QStringLiteral("f"), QStringLiteral("dead_letter"));
    fiscal.eventType = QStringLiteral("fiscal.journal.appended");
    fiscal.idempotencyKey = QStringLiteral("fiscal-journal:t:l:d:c:1");
    putRow(db, fiscal);

    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("key-p"), true},  {QStringLiteral("key-s"), true},
        {QStringLiteral("key-d"), true},  {QStringLiteral("fiscal-journal:t:l:d:c:1"), true},
        {QStringLiteral("key-x"), false},
    };
    for (const auto& [key, exists] : cases)
        EXPECT_EQ(withRepo(db, [&key = key](auto& r) { return r.existsForIdempotencyKey(key); }), exists)
            << key.toStdString();

    // Filters on the type and not on the status: the keys of the synced row and the dead letter
    // are returned next to the pending one.
    EXPECT_EQ(
        withRepo(db, [](auto& r) { return r.listIdempotencyKeysForType(QStringLiteral("sale.finalized")); }),
        (std::set<QString>{QStringLiteral("key-p"), QStringLiteral("key-s"), QStringLiteral("key-d")}));
    EXPECT_EQ(withRepo(db,
                       [](auto& r) {
                           return r.listIdempotencyKeysForType(QStringLiteral("fiscal.journal.appended"));
                       }),
              (std::set<QString>{QStringLiteral("fiscal-journal:t:l:d:c:1")}));
    // A type without rows gives an empty set and no error.
    EXPECT_TRUE(withRepo(db, [](auto& r) {
                    return r.listIdempotencyKeysForType(QStringLiteral("kitchen.order.ready"));
                }).empty());
}

TEST(OutboxStoreSyncEventTest, PendingListIsOldestFirstAndCappedAt25) {
    TempAppDatabase db;
    // Inserted newest first, so the order comes from the event time.
    for (int i = 29; i >= 0; --i)
        putRow(db, row(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("pending"), i));
    // Ten seconds older than the oldest pending row, so these two would head the list if the
    // status were not filtered.
    putRow(db, row(QStringLiteral("s"), QStringLiteral("synced"), -10));
    putRow(db, row(QStringLiteral("d"), QStringLiteral("dead_letter"), -10));

    const auto listed = withRepo(db, [](auto& r) { return r.listPendingEligible(); });
    QStringList expected;
    for (int i = 0; i < 25; ++i)
        expected << QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
    // Of the 30 pending rows p00 to p24 are expected, in this order; p25 to p29 fall beyond the
    // cap.
    EXPECT_EQ(idsOf(listed), expected);
    EXPECT_EQ(listed.front(), row(QStringLiteral("p00"), QStringLiteral("pending"), 0));
}

TEST(OutboxStoreSyncEventTest, RowsInBackoffWaitTheirTurn) {
    // One row with the given number of retries and age of its last attempt, and whether an
    // ordinary listing should return it.
    struct Case {
        qint64 retryCount;
        qint64 secondsSinceAttempt;
        bool listed;
    };
    // The wait is 2 to the power of the retry count in seconds, at most 180, and a row is due once
    // the full wait has passed. With 3 retries it is 8 seconds, so 7 is too early and 8 is enough.
    // With 8 retries 256 is cut to 180, so 179 still waits. A negative count behaves like 0 and
    // waits 1 second.
    const std::vector<Case> cases = {
        {0, 0, false},   {0, 1, true},     {1, 1, false},   {1, 2, true},    {3, 7, false},
        {3, 8, true},    {7, 127, false},  {7, 128, true},  {8, 179, false}, {8, 180, true},
        {14, 180, true}, {40, 179, false}, {40, 180, true}, {-2, 1, true},
    };
    const QDateTime now = baseTime().addSecs(3600);
    FixedClock clock(now);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "retries " << c.retryCount << ", " << c.secondsSinceAttempt << " s ago");
        TempAppDatabase db;
        auto r = row(QStringLiteral("a"), QStringLiteral("pending"));
        r.retryCount = c.retryCount;
        // Counted back from the fixed time, which makes the boundary exact: the running time of
        // the test cannot turn 7 seconds into 8.
        r.lastAttemptAt = now.addSecs(-c.secondsSinceAttempt);
        r.lastError = QStringLiteral("sync.hub_niet_gereed");
        putRow(db, r);
        EXPECT_EQ(withRepo(
                      db, [](auto& repo) { return repo.listPendingEligible(); }, clock)
                      .size(),
                  c.listed ? 1u : 0u);
        // A forced run takes it anyway.
        EXPECT_EQ(withRepo(
                      db, [](auto& repo) { return repo.listPendingEligible(true); }, clock)
                      .size(),
                  1u);
    }
}

TEST(OutboxStoreSyncEventTest, RowsInBackoffDoNotStarveNewerEvents) {
    TempAppDatabase db;
    const QDateTime now = baseTime().addSecs(3600);
    FixedClock clock(now);
    // There are more waiting rows than the cap of 25, and they are older than the new event. If
    // the cap were applied before the back-off was checked, these rows would fill it and the new
    // event would not come through.
    for (int i = 0; i < 30; ++i) {
        auto r = row(QStringLiteral("old%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("pending"), i);
        // Gives the longest wait, 180 seconds. The attempt was 10 seconds ago, so 170 remain.
        r.retryCount = 14;
        r.lastAttemptAt = now.addSecs(-10);
        putRow(db, r);
    }
    // The latest event time of the whole table, so in a plain oldest-first order it would be row
    // 31.
    putRow(db, row(QStringLiteral("new"), QStringLiteral("pending"), 1000));
    EXPECT_EQ(idsOf(withRepo(
                  db, [](auto& r) { return r.listPendingEligible(); }, clock)),
              QStringList{QStringLiteral("new")});
    // 10 plus 170 makes exactly 180 seconds, so the old rows are due again. Now 31 rows qualify
    // and the cap cuts them to 25.
    clock.advanceSeconds(170);
    EXPECT_EQ(withRepo(
                  db, [](auto& r) { return r.listPendingEligible(); }, clock)
                  .size(),
              25u);
}

TEST(OutboxStoreSyncEventTest, BackoffDelay) {
    // The same rule without a database: 4 failures give 16 seconds, 7 give 128, and from 8 on the
    // ceiling of 180 holds. The value for 99 shows that a large count stays at the ceiling, where
    // plain doubling would no longer fit in 64 bits.
    const std::vector<std::pair<qint64, qint64>> cases = {{-3, 1},  {0, 1},   {1, 2},    {4, 16},
                                                          {7, 128}, {8, 180}, {14, 180}, {99, 180}};
    for (const auto& [failures, seconds] : cases)
        EXPECT_EQ(SyncEventOutboxRepository::backoffDelaySeconds(failures), seconds) << failures;
}

TEST(OutboxStoreSyncEventTest, PersistWritesTheStatusMoves) {
    const QDateTime attempt = baseTime().addSecs(100);
    struct Case {
        const char* name;
        QString status;
        qint64 retryCount;
        std::optional<QDateTime> lastAttemptAt;
        std::optional<QString> lastError;
        // Whether the row is due one second after the attempt, at the time the clock below is set
        // to.
        bool listedAfterwards;
    };
    // The retry case has retry count 1 and so waits 2 seconds, which is why it is not listed after
    // one. The last case has no attempt time, so nothing holds it back and it is listed at once.
    // The synced row and the dead letter drop out by their status.
    const std::vector<Case> cases = {
        {"synced", QStringLiteral("synced"), 0, attempt, std::nullopt, false},
        {"retry with back-off", QStringLiteral("pending"), 1, attempt, QStringLiteral("sync.http_500"),
         false},
        {"dead letter", QStringLiteral("dead_letter"), 0, attempt,
         QStringLiteral("sync.idempotency_conflict"), false},
        {"ids translated, no attempt yet", QStringLiteral("pending"), 0, std::nullopt, std::nullopt, true},
    };
    FixedClock clock(attempt.addSecs(1));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        // The stored row carries an earlier error that the move must replace or clear.
        auto stored = row(QStringLiteral("a"), QStringLiteral("pending"));
        stored.lastAttemptAt = baseTime().addSecs(50);
        stored.lastError = QStringLiteral("sync.transport:timeout");
        stored.retryCount = 3;
        putRow(db, stored);

        auto moved = stored;
        // Tenant and payload change too, because persist has to save the whole row and not just
        // the outcome of the send.
        moved.tenantId = QStringLiteral("22222222-3333-4444-8555-666666666666");
        moved.payloadJson = QStringLiteral("{\"moved\":true}");
        moved.syncStatus = c.status;
        moved.retryCount = c.retryCount;
        moved.lastAttemptAt = c.lastAttemptAt;
        // An empty optional has to clear the stored error; skipping empty values in the update
        // would leave the old timeout in place.
        moved.lastError = c.lastError;
        withRepo(db, [&](auto& r) { r.persist(moved); });
        EXPECT_EQ(rowOf(db, QStringLiteral("a")), moved);
        EXPECT_EQ(withRepo(
                      db, [](auto& r) { return r.listPendingEligible(); }, clock)
                      .size(),
                  c.listedAfterwards ? 1u : 0u);
    }
}

TEST(OutboxStoreSyncEventTest, PersistOfAnUnknownRowChangesNothing) {
    TempAppDatabase db;
    putRow(db, row(QStringLiteral("a"), QStringLiteral("pending")));
    // Persist updates by id and does not insert, so a row that was deleted in the meantime does
    // not come back.
    EXPECT_NO_THROW(
        withRepo(db, [](auto& r) { r.persist(row(QStringLiteral("gone"), QStringLiteral("synced"))); }));
    EXPECT_EQ(allRows(db),
              std::vector<SyncEventOutboxData>{row(QStringLiteral("a"), QStringLiteral("pending"))});
}

// The pending count and the error summary come from pending rows, the last success from synced
// rows. A dead letter adds to none of the three.
TEST(OutboxStoreSyncEventTest, Diagnostics) {
    const auto at = [](qint64 s) { return std::optional<QDateTime>(baseTime().addSecs(s)); };
    struct Stored {
        QString id;
        QString status;
        qint64 occurredOffset;
        std::optional<QDateTime> lastAttemptAt;
        std::optional<QString> lastError;
    };
    struct Case {
        const char* name;
        std::vector<Stored> rows;
        SyncOutboxDiagnosticsSnapshot expected;
    };
    // Rows are ranked by attempt time, with unattempted rows last and the event time as
    // tie-breaker. In the case where the latest attempt wins, the error comes from p2, attempted
    // at 20, although p3 has a later event. The success is s1 at 30, although s2 has event time
    // 80, because s2 has no attempt time. A pending row without an error is passed over, even if
    // it has the latest attempt.
    const std::vector<Case> cases = {
        {"empty table", {}, {0, std::nullopt, std::nullopt}},
        {"synced without attempt time gives its event time",
         {{"s", "synced", 40, std::nullopt, std::nullopt}},
         {0, std::nullopt, at(40)}},
        {"pending rows without errors give no summary, whatever the dead letters say",
         {{"p1", "pending", 0, std::nullopt, std::nullopt},
          {"p2", "pending", 1, at(5), std::nullopt},
          {"d", "dead_letter", 2, at(9), QStringLiteral("sync.idempotency_conflict")}},
         {2, std::nullopt, std::nullopt}},
        {"latest attempt wins, rows never attempted last",
         {{"p1", "pending", 0, at(10), QStringLiteral("sync.http_500")},
          {"p2", "pending", 1, at(20), QStringLiteral("sync.hub_niet_gereed")},
          {"p3", "pending", 90, std::nullopt, QStringLiteral("sync.satellite_ids_unknown")},
          {"s1", "synced", 3, at(30), std::nullopt},
          {"s2", "synced", 80, std::nullopt, std::nullopt},
          {"s3", "synced", 5, at(25), std::nullopt}},
         {3, QStringLiteral("sync.hub_niet_gereed"), at(30)}},
        {"no attempted row has an error: the newest row never attempted gives it",
         {{"p1", "pending", 10, std::nullopt, QStringLiteral("older")},
          {"p2", "pending", 20, std::nullopt, QStringLiteral("newer")},
          {"p3", "pending", 30, at(40), std::nullopt},
          {"s1", "synced", 50, std::nullopt, std::nullopt},
          {"s2", "synced", 60, std::nullopt, std::nullopt}},
         {3, QStringLiteral("newer"), at(60)}},
        {"same attempt time: the later event wins",
         {{"p1", "pending", 0, at(10), QStringLiteral("first")},
          {"p2", "pending", 1, at(10), QStringLiteral("second")}},
         {2, QStringLiteral("second"), std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        for (const auto& s : c.rows) {
            auto r = row(s.id, s.status, s.occurredOffset);
            r.lastAttemptAt = s.lastAttemptAt;
            r.lastError = s.lastError;
            putRow(db, r);
        }
        const auto snapshot = withRepo(db, [](auto& r) { return r.readDiagnostics(); });
        EXPECT_EQ(snapshot.pendingCount, c.expected.pendingCount);
        EXPECT_EQ(snapshot.lastErrorSummary, c.expected.lastErrorSummary);
        EXPECT_EQ(snapshot.lastSuccessAt, c.expected.lastSuccessAt);
        // Without the count the other two figures stay as they are.
        const auto uncounted = withRepo(db, [](auto& r) { return r.readDiagnostics(false); });
        // Zero here means not counted, and says nothing about whether rows are waiting.
        EXPECT_EQ(uncounted.pendingCount, 0);
        EXPECT_EQ(uncounted.lastErrorSummary, c.expected.lastErrorSummary);
        EXPECT_EQ(uncounted.lastSuccessAt, c.expected.lastSuccessAt);
    }
}

// The pending count the screen shows, kept by the connection after its first count, against a count of the
// stored rows after each write that changes it: new events, duplicates, sends accepted or refused, a dead
// letter made pending again, a write rolled back, a write by another connection to the file, the reset.
TEST(OutboxStoreSyncEventTest, PendingCountFollowsWrites) {
    TempAppDatabase db;
    // Counts the rows directly in SQL, independent of any figure the connection keeps. The
    // fallback of -1 matches no expected value, so a query without a result cannot pass for an
    // empty table.
    const auto stored = [&] {
        return db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT count(*) FROM sync_event_outbox WHERE sync_status = 'pending'")
                .value_or(-1);
        });
    };
    // Builds a new repository each time, so the kept count has to be found through the connection
    // and not in the repository object.
    const auto shown = [&] { return withRepo(db, [](auto& r) { return r.readDiagnostics().pendingCount; }); };
    // Hands on the result of the insert, which is false when the event was ignored as a duplicate.
    const auto insert = [&](const QString& id, const QString& key) {
        return withRepo(db, [&](auto& r) { return r.insertPending(event(id, key)); });
    };
    // Saves an existing row with another status, an attempt at base time and no error. The row
    // must exist, because the optional is dereferenced without a check.
    const auto setStatus = [&](const QString& id, const QString& status) {
        auto r = *rowOf(db, id);
        withRepo(db, [&](auto& repo) {
            repo.persist(SyncEventOutboxData{r.id, r.eventId, r.idempotencyKey, r.tenantId, r.locationId,
                                             r.deviceId, r.eventType, r.eventVersion, r.payloadJson,
                                             r.occurredAt, status, r.retryCount, baseTime(), std::nullopt});
        });
    };
    struct Step {
        const char* name;
        std::function<void()> write;
        qint64 expected;
    };
    // The steps share one database and build on each other, so their order is fixed: 3 after the
    // inserts, 2 once a is accepted, 1 once b is refused, still 1 when c fails, and 2 when b
    // returns. Moving or removing a step changes the numbers after it.
    const std::vector<Step> steps = {
        {"before any row", [] {}, 0},
        {"three new events",
         [&] {
             insert(QStringLiteral("a"), QStringLiteral("ka"));
             insert(QStringLiteral("b"), QStringLiteral("kb"));
             insert(QStringLiteral("c"), QStringLiteral("kc"));
         },
         3},
        {"a duplicate id and a duplicate key are ignored",
         [&] {
             // The first call repeats the id with a new key, the second repeats the key with a new
             // id. A count raised without looking at whether a row was stored would reach 5 here.
             EXPECT_FALSE(insert(QStringLiteral("a"), QStringLiteral("k-other")));
             EXPECT_FALSE(insert(QStringLiteral("d"), QStringLiteral("kb")));
         },
         3},
        {"one accepted", [&] { setStatus(QStringLiteral("a"), SyncEventOutboxRepository::kSynced()); }, 2},
        {"one refused for good",
         [&] { setStatus(QStringLiteral("b"), SyncEventOutboxRepository::kDeadLetter()); }, 1},
        {"a failure that may pass keeps it pending",
         [&] { setStatus(QStringLiteral("c"), SyncEventOutboxRepository::kPending()); }, 1},
        {"the dead letter pending again",
         [&] { setStatus(QStringLiteral("b"), SyncEventOutboxRepository::kPending()); }, 2},
        {"an event of a transaction that rolled back",
         [&] {
             EXPECT_THROW(db.run([](AppDatabase& d) {
                 d.connection().transaction([&] {
                     // The insert itself succeeds and is undone afterwards. A count raised at the
                     // insert has to be corrected by the rollback, or it would show 3 where 2 rows
                     // are stored.
                     SyncEventOutboxRepository(d).insertPending(
                         event(QStringLiteral("e"), QStringLiteral("ke")));
                     throw std::runtime_error("rolled back");
                 });
             }),
                          std::runtime_error);
         },
         2},
        {"an event stored by another connection to the file",
         [&] {
             // Opens the same folder a second time. The first connection does not make this write
             // itself, so it has to notice that the file changed before it reuses its count.
             TempAppDatabase other(db.folder());
             other.run([](AppDatabase& d) {
                 SyncEventOutboxRepository(d).insertPending(event(QStringLiteral("f"), QStringLiteral("kf")));
             });
         },
         3},
        {"the table emptied",
         [&] { db.run([](AppDatabase& d) { d.connection().exec("DELETE FROM sync_event_outbox"); }); }, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.write();
        // The stored rows are checked first: if this fails, the step did not do what it says, and
        // if just the next check fails, the kept count is out of date.
        EXPECT_EQ(stored(), step.expected);
        EXPECT_EQ(shown(), step.expected);
    }
}

// Called without an argument, the read covers the events of type fiscal.journal.appended. Sale
// rows are added to some cases to show that they do not count.
TEST(OutboxStoreSyncEventTest, FiscalEventState) {
    struct Stored {
        QString id;
        QString type;
        QString status;
        qint64 occurredOffset;
        std::optional<QString> lastError;
    };
    const QString fiscal = QStringLiteral("fiscal.journal.appended");
    const QString sale = QStringLiteral("sale.finalized");
    struct Case {
        const char* name;
        std::vector<Stored> rows;
        SyncOutboxSoortStand expected;
    };
    // The expected values are the number waiting, the number of dead letters, and the error. In
    // the third case f3 waits and f1 and f2 are dead letters. The error comes from f2, whose event
    // time of 1 lies before the 5 of f1. The error of a row still waiting is not reported, as the
    // second case shows.
    const std::vector<Case> cases = {
        {"no fiscal rows", {{"s", sale, "dead_letter", 0, QStringLiteral("x")}}, {0, 0, std::nullopt}},
        {"waiting only",
         {{"f1", fiscal, "pending", 0, std::nullopt},
          {"f2", fiscal, "pending", 1, QStringLiteral("sync.http_500")},
          {"f3", fiscal, "synced", 2, std::nullopt}},
         {2, 0, std::nullopt}},
        {"oldest dead letter gives the error",
         {{"f1", fiscal, "dead_letter", 5, QStringLiteral("later")},
          {"f2", fiscal, "dead_letter", 1, QStringLiteral("sync.http_400:validation")},
          {"f3", fiscal, "pending", 0, std::nullopt},
          {"s", sale, "dead_letter", 0, QStringLiteral("other type")}},
         {1, 2, QStringLiteral("sync.http_400:validation")}},
        {"a dead letter without error",
         {{"f1", fiscal, "dead_letter", 0, std::nullopt}},
         {0, 1, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        for (const auto& s : c.rows) {
            auto r = row(s.id, s.status, s.occurredOffset);
            r.eventType = s.type;
            r.lastError = s.lastError;
            putRow(db, r);
        }
        EXPECT_EQ(withRepo(db, [](auto& r) { return r.readStandVoorSoort(); }), c.expected);
    }
}

TEST(OutboxStoreSyncEventTest, UuidForm) {
    // The whole text has to match: 36 characters, with hyphens in the usual places and hexadecimal
    // digits in either case. Blanks, braces and a missing hyphen are refused. The trailing newline
    // has its own case because a dollar sign in a regular expression may match just before it.
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d"), true},
        {QStringLiteral("0A1B2C3D-4E5F-FA6B-0C7D-8E9F0A1B2C3D"), true}, // no version or variant test
        {QStringLiteral(" 0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d"), false},
        {QStringLiteral("0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d\n"), false},
        {QStringLiteral("{0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d}"), false},
        {QStringLiteral("0a1b2c3d4e5f4a6b9c7d8e9f0a1b2c3d"), false},
        {QStringLiteral("0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3g"), false},
        {QStringLiteral("kassa-1"), false},
        {QString(), false},
    };
    for (const auto& [text, form] : cases)
        EXPECT_EQ(SyncEventOutboxRepository::hasUuidForm(text), form) << text.toStdString();
}

namespace {

// Stands both in the row and, unless a test says otherwise, in the payload of a refused sale. It
// must not have UUID form, as the repair would then leave the row alone.
const QString kBadLocation = QStringLiteral("kassa-1");
const QString kNewLocation = QStringLiteral("9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b");

// A sale refused because its location id was no UUID.
SyncEventOutboxData refusedSale(const QString& id, const QString& payloadLocation = kBadLocation) {
    // Meets the conditions of the repair: a dead letter for a finalized sale, with a location that
    // is no UUID and the matching error. Tests change one field at a time from here.
    auto r = row(id, QStringLiteral("dead_letter"));
    r.locationId = kBadLocation;
    // Holds a whole number and a fraction, so a rewrite of the payload that changed the other
    // values or their number type would be noticed.
    r.payloadJson = jsonText(Json{{"saleId", id.toStdString()},
                                  {"locationId", payloadLocation.toStdString()},
                                  {"totalCents", 1250},
                                  {"quantity", 1.5}});
    r.retryCount = 4;
    r.lastAttemptAt = baseTime().addSecs(10);
    r.lastError = QStringLiteral("sync.invalid_local_uuid_ids");
    return r;
}

} // namespace

TEST(OutboxStoreSyncEventTest, RepairMovesRefusedSalesToTheLocation) {
    TempAppDatabase db;
    const auto plain = refusedSale(QStringLiteral("a"));
    // The row has the bad location but its payload names another one. The row is to be moved,
    // while the payload keeps what it says.
    const auto otherPayloadLocation = refusedSale(QStringLiteral("b"), QStringLiteral("elsewhere"));
    auto notJson = refusedSale(QStringLiteral("c"));
    // Cannot be parsed, and the one after it is valid JSON but an array. Neither has a location
    // field to replace, and neither may stop the repair of its row.
    notJson.payloadJson = QStringLiteral("{not json");
    auto notObject = refusedSale(QStringLiteral("d"));
    notObject.payloadJson = QStringLiteral("[\"kassa-1\"]");
    for (const auto& r : {plain, otherPayloadLocation, notJson, notObject})
        putRow(db, r);

    // Rows the repair must leave alone.
    auto otherError = refusedSale(QStringLiteral("x1"));
    otherError.lastError = QStringLiteral("sync.idempotency_conflict");
    auto otherType = refusedSale(QStringLiteral("x2"));
    otherType.eventType = QStringLiteral("fiscal.journal.appended");
    auto otherTenant = refusedSale(QStringLiteral("x3"));
    otherTenant.tenantId = QStringLiteral("22222222-3333-4444-8555-666666666666");
    auto uuidLocation = refusedSale(QStringLiteral("x4"));
    // All zeros still has the form of a UUID, so this row does not count as having no location.
    uuidLocation.locationId = QStringLiteral("00000000-0000-0000-0000-000000000000");
    auto pending = refusedSale(QStringLiteral("x5"));
    pending.syncStatus = QStringLiteral("pending");
    // Each differs from a refused sale in one field, so a condition missing from the repair shows
    // up as one particular changed row.
    const std::vector<SyncEventOutboxData> untouched = {otherError, otherType, otherTenant, uuidLocation,
                                                        pending};
    for (const auto& r : untouched)
        putRow(db, r);

    // The result is the number of rows moved, including those whose payload stayed as it was.
    EXPECT_EQ(withRepo(db, [](auto& r) { return r.herstelVerkopenZonderLocatie(kNewLocation, kTenant); }), 4);

    struct Expected {
        SyncEventOutboxData before;
        QString payload;
    };
    // Just the first payload changes, because its location equals the old one of the row. The
    // others must come back character for character.
    const std::vector<Expected> repaired = {
        {plain, jsonText(Json{{"saleId", "a"},
                              {"locationId", kNewLocation.toStdString()},
                              {"totalCents", 1250},
                              {"quantity", 1.5}})},
        {otherPayloadLocation, otherPayloadLocation.payloadJson},
        {notJson, notJson.payloadJson},
        {notObject, notObject.payloadJson},
    };
    for (const auto& e : repaired) {
        SCOPED_TRACE(e.before.id.toStdString());
        auto expected = e.before;
        expected.locationId = kNewLocation;
        expected.payloadJson = e.payload;
        expected.syncStatus = QStringLiteral("pending");
        // The row starts afresh: with no retries, attempt time or error left over, no back-off
        // delays the next send.
        expected.retryCount = 0;
        expected.lastAttemptAt.reset();
        expected.lastError.reset();
        EXPECT_EQ(rowOf(db, e.before.id), expected);
    }
    for (const auto& r : untouched)
        EXPECT_EQ(rowOf(db, r.id), r) << r.id.toStdString();

    // Repaired rows are ordinary pending rows now; a second run finds nothing.
    EXPECT_EQ(withRepo(db, [](auto& r) { return r.listPendingEligible(); }).size(), 5u);
    // The five rows listed are the four repaired ones and x5, which was pending from the start and
    // whose 16-second wait is long over. Nothing is left to repair, since the moved rows are no
    // longer dead letters and now have a UUID as location.
    EXPECT_EQ(withRepo(db, [](auto& r) { return r.herstelVerkopenZonderLocatie(kNewLocation, kTenant); }), 0);
}

TEST(OutboxStoreSyncEventTest, RepairNeedsUuidArguments) {
    struct Case {
        const char* name;
        QString locationId;
        QString tenantId;
        int repaired;
    };
    // Both arguments must have UUID form exactly as given. Upper case is accepted, while
    // surrounding blanks are not trimmed and make the call do nothing. Such a call returns 0 and
    // does not throw.
    const std::vector<Case> cases = {
        {"upper-case location", kNewLocation.toUpper(), kTenant, 1},
        {"location with blanks", QStringLiteral(" ") + kNewLocation + QStringLiteral(" "), kTenant, 0},
        {"tenant with blanks", kNewLocation, kTenant + QStringLiteral(" "), 0},
        {"location no UUID", QStringLiteral("kassa-2"), kTenant, 0},
        {"empty tenant", kNewLocation, QString(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase db;
        const auto refused = refusedSale(QStringLiteral("a"));
        putRow(db, refused);
        EXPECT_EQ(
            withRepo(db, [&](auto& r) { return r.herstelVerkopenZonderLocatie(c.locationId, c.tenantId); }),
            c.repaired);
        const auto stored = rowOf(db, QStringLiteral("a"));
        // The upper-case location is stored as it was passed, without conversion to lower case.
        EXPECT_EQ(stored->locationId, c.repaired ? c.locationId : kBadLocation);
        if (!c.repaired) {
            // A refused call must leave the whole row as it was, including its status, retry count
            // and error.
            EXPECT_EQ(*stored, refused);
        }
    }
}

} // namespace sync_event_outbox_repository_test
