/*
 * Exercises the store of receipt payloads kept per sale until they are pushed, with a new
 * temporary database for each test. Writes and pending lists go through a repository built for the
 * single call, so what a later call sees comes from the database and not from the object. Most
 * results are then read straight from the table, which also shows the failure count and last error
 * that the pending list leaves out.
 */
#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/journals/hub_receipt_outbox_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace hub_receipt_outbox_repository_test {

using schema::HubReceiptOutboxData;
using venquil::testing::TempAppDatabase;

namespace {

QDateTime baseTime() {
    return QDateTime::fromSecsSinceEpoch(1'760'000'000);
}

// Bypasses the repository. Sorting by sale id fixes the row order, so whole vectors can be
// compared and indexed.
std::vector<HubReceiptOutboxData> allRows(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) {
        return schema::hubReceiptOutboxTable().select(d.connection(), "ORDER BY sale_id");
    });
}

template <typename F> auto withRepo(TempAppDatabase& db, F action) {
    return db.run([&](AppDatabase& d) {
        HubReceiptOutboxRepository repo(d);
        return action(repo);
    });
}

} // namespace

TEST(OutboxStoreHubReceiptTest, UpsertReplacesPayloadAndTimeButKeepsFailures) {
    TempAppDatabase db;
    withRepo(db, [](auto& r) {
        r.upsert(QStringLiteral("sale-1"), QStringLiteral("{\"v\":1}"), baseTime());
        r.recordFailure(QStringLiteral("sale-1"), QStringLiteral("push_returned_false_or_no_client"));
        // The sale already has a failure here, so this upsert has to update the row in place: an
        // upsert that deleted and inserted again would put attempts back to 0 and lose the error.
        r.upsert(QStringLiteral("sale-1"), QStringLiteral("{\"v\":2}"), baseTime().addSecs(30));
    });
    EXPECT_EQ(allRows(db), (std::vector<HubReceiptOutboxData>{
                               {QStringLiteral("sale-1"), QStringLiteral("{\"v\":2}"), baseTime().addSecs(30),
                                1, QStringLiteral("push_returned_false_or_no_client")}}));
}

TEST(OutboxStoreHubReceiptTest, PendingListIsOldestFirstAndCappedAt200) {
    TempAppDatabase db;
    withRepo(db, [](auto& r) {
        // Inserted newest first, so the order comes from the creation time.
        for (int i = 249; i >= 0; --i)
            r.upsert(QStringLiteral("sale-%1").arg(i, 3, 10, QLatin1Char('0')),
                     QStringLiteral("{\"n\":%1}").arg(i), baseTime().addSecs(i));
        // The oldest row gets a failure, yet it is still expected first below: a failure neither
        // drops a row from the list nor moves it back.
        r.recordFailure(QStringLiteral("sale-000"), QStringLiteral("push_returned_false"));
    });
    const auto pending = withRepo(db, [](auto& r) { return r.listPending(); });
    ASSERT_EQ(pending.size(), 200u);
    // Of the 250 rows, sale-000 to sale-199 are expected and the 50 newest are cut off. The
    // zero-padded ids match the time order.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(pending[i],
                  (HubReceiptOutboxPendingEntry{QStringLiteral("{\"n\":%1}").arg(i),
                                                QStringLiteral("sale-%1").arg(i, 3, 10, QLatin1Char('0'))}))
            << i;
    }
}

TEST(OutboxStoreHubReceiptTest, FailedPushesAreCountedAndStayListed) {
    TempAppDatabase db;
    withRepo(db, [](auto& r) {
        r.upsert(QStringLiteral("sale-1"), QStringLiteral("{}"), baseTime());
        r.recordFailure(QStringLiteral("sale-1"), QStringLiteral("push_returned_false_or_no_client"));
        r.recordFailure(QStringLiteral("sale-1"), QStringLiteral("push_returned_false"));
        r.recordFailure(QStringLiteral("sale-1"), QStringLiteral("connection refused"));
    });
    const auto rows = allRows(db);
    ASSERT_EQ(rows.size(), 1u);
    // The count adds up over the three failures, while the error text is replaced and keeps the
    // latest one.
    EXPECT_EQ(rows[0].attempts, 3);
    EXPECT_EQ(rows[0].lastError, QStringLiteral("connection refused"));
    EXPECT_EQ(withRepo(db, [](auto& r) { return r.listPending(); }).size(), 1u);
}

TEST(OutboxStoreHubReceiptTest, RemoveAndFailureTouchOnlyTheirSale) {
    TempAppDatabase db;
    withRepo(db, [](auto& r) {
        r.upsert(QStringLiteral("sale-1"), QStringLiteral("{}"), baseTime());
        r.upsert(QStringLiteral("sale-2"), QStringLiteral("{}"), baseTime());
    });
    const auto before = allRows(db);
    EXPECT_NO_THROW(withRepo(db, [](auto& r) {
        // A failure for an unknown sale must not create a row, and removing one is no error.
        r.recordFailure(QStringLiteral("sale-9"), QStringLiteral("x"));
        r.remove(QStringLiteral("sale-9"));
    }));
    EXPECT_EQ(allRows(db), before);

    withRepo(db, [](auto& r) { r.remove(QStringLiteral("sale-1")); });
    // Rows come sorted by sale id, so before[1] is sale-2.
    EXPECT_EQ(allRows(db), std::vector<HubReceiptOutboxData>{before[1]});
}

TEST(OutboxStoreHubReceiptTest, InvalidTimeIsRefused) {
    TempAppDatabase db;
    EXPECT_THROW(
        withRepo(db, [](auto& r) { r.upsert(QStringLiteral("sale-1"), QStringLiteral("{}"), QDateTime()); }),
        std::invalid_argument);
    // The refusal must leave no half-written row behind.
    EXPECT_TRUE(allRows(db).empty());
}

} // namespace hub_receipt_outbox_repository_test
