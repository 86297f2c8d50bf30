/*
 * Checks how receipt, order and offline numbers are drawn, raised, reset and shared between
 * locations, using a temporary database for each case. Rows are seeded straight into the table,
 * the repository then acts on them, and the row is read back straight from the table, so seeding
 * and checking do not pass through the code under test. A row counts as configured when it has a
 * device number. When exactly one row is configured, other locations draw from it, and a row of
 * their own without a device number is merged into it. The update time shows whether a call wrote
 * at all: seeded rows carry an old time, and updates stamp the fixed clock's time.
 */
#include "core/database/app_database.h"
#include "core/database/schema/sales_ledger_tables.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace device_receipt_sequence_repository_test {

using schema::DeviceReceiptSequence;
using venquil::testing::TempAppDatabase;

namespace {

const QString kA = QStringLiteral("loc-a");
const QString kB = QStringLiteral("loc-b");

// Must differ from the 1000 seconds that putRow stores, or an update could not be told from an
// untouched row.
QDateTime later() {
    return QDateTime::fromSecsSinceEpoch(1'900'000'000);
}

// Holds what a test may vary in a seeded row. Designated initializers must follow this field
// order; a counter left out becomes 0, while an optional left out is stored as null, which for the
// device number means not configured.
struct Stored {
    std::optional<qint64> deviceNumber;
    qint64 lastSequence = 0;
    std::optional<qint64> lastOrderSequence;
    qint64 lastOfflineSequence = 0;
};

// Writes a row directly, with an old update time.
void putRow(TempAppDatabase& db, const QString& location, const Stored& s) {
    // Inserting through the table keeps the repository from merging rows while the test is still
    // setting them up.
    db.run([&](AppDatabase& d) {
        schema::deviceReceiptSequencesTable().insert(
            d.connection(),
            DeviceReceiptSequence{location, s.deviceNumber, s.lastSequence, s.lastOrderSequence,
                                  s.lastOfflineSequence, QDateTime::fromSecsSinceEpoch(1000)});
    });
}

// Reads through the table because a repository read such as getDeviceNumber can itself merge and
// delete rows.
std::optional<DeviceReceiptSequence> rowOf(TempAppDatabase& db, const QString& location) {
    return db.run([&](AppDatabase& d) {
        return schema::deviceReceiptSequencesTable().selectOne(d.connection(), "WHERE location_id = ?",
                                                               location);
    });
}

// Builds a new repository for each call, so a number that continues from an earlier call must have
// come from the database and not from the object.
template <typename F> auto withRepo(TempAppDatabase& db, const FixedClock& clock, F action) {
    return db.run([&](AppDatabase& d) {
        DeviceReceiptSequenceRepository repo(d, clock);
        return action(repo);
    });
}

} // namespace

TEST(SalesLedgerCountersTest, FirstDrawsOnEmptyTableStartAtOne) {
    TempAppDatabase db;
    FixedClock clock(later());
    // The insert does not use the fixed clock, so its time can only be bracketed between two
    // readings of the real one.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetSequence(kA); }), 1);
    auto row = rowOf(db, kA);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->deviceNumber);
    EXPECT_FALSE(row->lastOrderSequence);
    EXPECT_EQ(row->lastSequence, 1);
    EXPECT_EQ(row->lastOfflineSequence, 0);
    // A new row takes the database's current time.
    EXPECT_GE(row->updatedAt.toSecsSinceEpoch(), before);
    EXPECT_LE(row->updatedAt.toSecsSinceEpoch(), QDateTime::currentSecsSinceEpoch());

    // The row now exists, so this draw is an update and takes its time from the fixed clock.
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetSequence(kA); }), 2);
    EXPECT_EQ(rowOf(db, kA)->updatedAt, later());

    // The row of kA has no device number, so kB does not share it and starts a row of its own. The
    // two series count separately: the offline draw leaves lastSequence at 0.
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetOfflineSequence(kB); }), 1);
    auto offline = rowOf(db, kB);
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->lastSequence, 0);
    EXPECT_EQ(offline->lastOfflineSequence, 1);
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetOfflineSequence(kB); }), 2);
}

TEST(SalesLedgerCountersTest, EnsureAtLeastOnlyRaises) {
    TempAppDatabase db;
    FixedClock clock(later());
    putRow(db, kA, {.lastSequence = 12});
    withRepo(db, clock, [](auto& r) {
        r.ensureAtLeast(kA, 7);
        return 0;
    });
    // 7 is below the stored 12, so nothing is written and even the update time stays.
    EXPECT_EQ(rowOf(db, kA)->lastSequence, 12);
    EXPECT_EQ(rowOf(db, kA)->updatedAt.toSecsSinceEpoch(), 1000);
    withRepo(db, clock, [](auto& r) {
        r.ensureAtLeast(kA, 15);
        // A location without a row gets one that starts at the given value.
        r.ensureAtLeast(kB, 15);
        return 0;
    });
    EXPECT_EQ(rowOf(db, kA)->lastSequence, 15);
    EXPECT_EQ(rowOf(db, kB)->lastSequence, 15);
    // The value passed to ensureAtLeast counts as already used, so the next number is 15 + 1.
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetSequence(kA); }), 16);
}

TEST(SalesLedgerCountersTest, NextOrderSequenceNeverGoesBelowStartValue) {
    struct Case {
        const char* name;
        bool hasRow;
        std::optional<qint64> stored;
        qint64 start;
        qint64 expected;
    };
    // The result is the larger of stored + 1 and the start value: stored 5 gives 6, which is below
    // 100, so 100 is returned, while stored 150 gives 151. Without a row or with a null counter
    // the start value itself is the first number, even when it is 0.
    const std::vector<Case> cases = {
        {"no row", false, std::nullopt, 100, 100}, {"below start", true, 5, 100, 100},
        {"above start", true, 150, 100, 151},      {"null counter", true, std::nullopt, 100, 100},
        {"stored 120", true, 120, 100, 121},       {"start zero", false, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        TempAppDatabase db;
        FixedClock clock(later());
        if (c.hasRow)
            putRow(db, kA, {.lastSequence = 3, .lastOrderSequence = c.stored});
        EXPECT_EQ(withRepo(db, clock, [&](auto& r) { return r.nextOrderSequence(kA, c.start); }), c.expected)
            << c.name;
        auto row = rowOf(db, kA);
        ASSERT_TRUE(row) << c.name;
        // The number handed out is also the one stored, so the counter holds the last used number
        // and not the next free one.
        EXPECT_EQ(row->lastOrderSequence, c.expected) << c.name;
        EXPECT_EQ(row->lastSequence, c.hasRow ? 3 : 0) << c.name;
    }
}

TEST(SalesLedgerCountersTest, ResetOrderSequenceRestartsAtStartValue) {
    struct Case {
        qint64 start;
        qint64 stored;
    };
    // The reset stores start - 1, so that the following draw returns start exactly. For start 0
    // this means -1; a stored 0 would make the next number 1.
    for (const Case& c : std::vector<Case>{{1, 0}, {0, -1}, {50, 49}}) {
        TempAppDatabase db;
        FixedClock clock(later());
        putRow(db, kA, {.lastSequence = 9, .lastOrderSequence = 300});
        withRepo(db, clock, [&](auto& r) {
            r.resetOrderSequence(kA, c.start);
            return 0;
        });
        EXPECT_EQ(rowOf(db, kA)->lastOrderSequence, c.stored);
        EXPECT_EQ(rowOf(db, kA)->lastSequence, 9);
        EXPECT_EQ(withRepo(db, clock, [&](auto& r) { return r.nextOrderSequence(kA, c.start); }), c.start);
    }
}

TEST(SalesLedgerCountersTest, EnsureOrderAtLeastOnlyRaises) {
    TempAppDatabase db;
    FixedClock clock(later());
    putRow(db, kA, {.lastSequence = 4});
    withRepo(db, clock, [](auto& r) {
        // A null counter compares like 0 here, so asking for at least 0 writes nothing and the
        // counter stays null.
        r.ensureOrderAtLeast(kA, 0);
        return 0;
    });
    EXPECT_FALSE(rowOf(db, kA)->lastOrderSequence);
    EXPECT_EQ(rowOf(db, kA)->updatedAt.toSecsSinceEpoch(), 1000);
    withRepo(db, clock, [](auto& r) {
        // 1 replaces the null, 8 raises it, and 3 is ignored because 8 is already stored. For kB a
        // new row is created with 2.
        r.ensureOrderAtLeast(kA, 1);
        r.ensureOrderAtLeast(kA, 8);
        r.ensureOrderAtLeast(kA, 3);
        r.ensureOrderAtLeast(kB, 2);
        return 0;
    });
    EXPECT_EQ(rowOf(db, kA)->lastOrderSequence, 8);
    EXPECT_EQ(rowOf(db, kA)->lastSequence, 4);
    EXPECT_EQ(rowOf(db, kB)->lastOrderSequence, 2);
}

TEST(SalesLedgerCountersTest, ResetSequenceZeroesBothReceiptSeriesOnly) {
    TempAppDatabase db;
    FixedClock clock(later());
    // Only the receipt and offline counters go to 0; the device number 3 and the order counter 12
    // have to survive.
    putRow(db, kA,
           {.deviceNumber = 3, .lastSequence = 40, .lastOrderSequence = 12, .lastOfflineSequence = 6});
    withRepo(db, clock, [](auto& r) {
        r.resetSequence(kA);
        r.resetSequence(kB);
        return 0;
    });
    EXPECT_EQ(*rowOf(db, kA), (DeviceReceiptSequence{kA, 3, 0, 12, 0, later()}));
    // A location without a row gets none: the configured row took the reset for it.
    EXPECT_FALSE(rowOf(db, kB));
}

// Unlike a draw, a reset does not create a row when there is none to reset.
TEST(SalesLedgerCountersTest, ResetSequenceWithoutAnyRowWritesNothing) {
    TempAppDatabase db;
    FixedClock clock(later());
    withRepo(db, clock, [](auto& r) {
        r.resetSequence(kA);
        return 0;
    });
    EXPECT_FALSE(rowOf(db, kA));
}

TEST(SalesLedgerCountersTest, StrayRowIsFoldedIntoTheConfiguredRow) {
    TempAppDatabase db;
    FixedClock clock(later());
    putRow(db, kA, {.deviceNumber = 3, .lastSequence = 10, .lastOrderSequence = 7, .lastOfflineSequence = 4});
    putRow(db, kB, {.lastSequence = 12, .lastOfflineSequence = 9});
    // Merging keeps the higher value of each counter: receipts max(10, 12) = 12, offline max(4, 9)
    // = 9, and order 7 because the other is null. The draw then adds one to the merged 12, giving
    // 13, and the row of kB is gone. Taking the higher value prevents a number that either row has
    // used from being issued again.
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetSequence(kB); }), 13);
    EXPECT_FALSE(rowOf(db, kB));
    // The offline counter is folded as well, so the next "kassa" number is above both.
    EXPECT_EQ(*rowOf(db, kA), (DeviceReceiptSequence{kA, 3, 13, 7, 9, later()}));
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetOfflineSequence(kB); }), 10);
}

TEST(SalesLedgerCountersTest, FoldTakesTheStrayOrderCounterWhenOnlyItHasOne) {
    TempAppDatabase db;
    FixedClock clock(later());
    putRow(db, kA, {.deviceNumber = 3, .lastSequence = 20});
    putRow(db, kB, {.lastSequence = 2, .lastOrderSequence = 44, .lastOfflineSequence = 1});
    // Asking for the device number is enough to trigger the merge, so this getter can write.
    // Receipts stay at 20 since 2 is lower, and the order counter goes from null to 44.
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.getDeviceNumber(kB); }), 3);
    EXPECT_FALSE(rowOf(db, kB));
    EXPECT_EQ(*rowOf(db, kA), (DeviceReceiptSequence{kA, 3, 20, 44, 1, later()}));
}

TEST(SalesLedgerCountersTest, OneConfiguredRowServesOtherLocationsWithoutWriting) {
    TempAppDatabase db;
    FixedClock clock(later());
    putRow(db, kA, {.deviceNumber = 3, .lastSequence = 10});
    // With no row for kB there is nothing to merge, so the lookup leaves the old update time in
    // place.
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.getDeviceNumber(kB); }), 3);
    EXPECT_FALSE(rowOf(db, kB));
    EXPECT_EQ(rowOf(db, kA)->updatedAt.toSecsSinceEpoch(), 1000);
    EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetSequence(kB); }), 11);
    EXPECT_FALSE(rowOf(db, kB));
}

TEST(SalesLedgerCountersTest, OwnRowIsUsedWhenConfiguredOrWhenNotExactlyOneRowIsConfigured) {
    struct Case {
        const char* name;
        std::optional<qint64> deviceA;
        std::optional<qint64> deviceB;
    };
    // Sharing needs exactly one configured row that belongs to another location. With two there is
    // no single row to choose, a location with its own device number keeps its own row, and with
    // none there is nothing to share. In each case kB counts from its own 2 to 3 and kA stays at
    // 10.
    const std::vector<Case> cases = {
        {"two configured rows", 3, 4},
        {"own row configured", std::nullopt, 4},
        {"no configured row", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        TempAppDatabase db;
        FixedClock clock(later());
        putRow(db, kA, {.deviceNumber = c.deviceA, .lastSequence = 10});
        putRow(db, kB, {.deviceNumber = c.deviceB, .lastSequence = 2});
        EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.incrementAndGetSequence(kB); }), 3) << c.name;
        EXPECT_EQ(withRepo(db, clock, [](auto& r) { return r.getDeviceNumber(kB); }), c.deviceB) << c.name;
        EXPECT_EQ(rowOf(db, kA)->lastSequence, 10) << c.name;
    }
}

TEST(SalesLedgerCountersTest, ConfigureDeviceNumberKeepsCountersAndTouchesOnlyItsLocation) {
    TempAppDatabase db;
    FixedClock clock(later());
    putRow(db, kA, {.deviceNumber = 3, .lastSequence = 10});
    putRow(db, kB, {.lastSequence = 5, .lastOrderSequence = 6, .lastOfflineSequence = 7});
    withRepo(db, clock, [](auto& r) {
        // Here kB is a stray row next to the configured kA, yet configuring it must not merge it
        // first: it keeps its counters 5, 6 and 7 and gains device number 4.
        r.configureDeviceNumber(4, kB);
        r.configureDeviceNumber(9, QStringLiteral("loc-c"));
        return 0;
    });
    EXPECT_EQ(*rowOf(db, kB), (DeviceReceiptSequence{kB, 4, 5, 6, 7, later()}));
    EXPECT_EQ(rowOf(db, kA)->deviceNumber, 3);
    EXPECT_EQ(rowOf(db, kA)->updatedAt.toSecsSinceEpoch(), 1000);
    // A row created by configuring takes the fixed clock's time, unlike one created by a first
    // draw.
    EXPECT_EQ(*rowOf(db, QStringLiteral("loc-c")),
              (DeviceReceiptSequence{QStringLiteral("loc-c"), 9, 0, std::nullopt, 0, later()}));
}

TEST(SalesLedgerCountersTest, DrawRollsBackWithItsCommand) {
    TempAppDatabase db;
    FixedClock clock(later());
    putRow(db, kA, {.lastSequence = 10});
    EXPECT_ANY_THROW(db.run([&](AppDatabase& d) {
        d.connection().transaction([&] {
            // The draw takes part in the caller's transaction, so the exception undoes the
            // increment and number 11 is still free for the next receipt.
            DeviceReceiptSequenceRepository(d, clock).incrementAndGetSequence(kA);
            throw std::runtime_error("command failed");
        });
    }));
    EXPECT_EQ(rowOf(db, kA)->lastSequence, 10);
}

TEST(SalesLedgerCountersTest, CreateStatementMatchesTheTable) {
    const std::string sql = schema::deviceReceiptSequencesTable().createTableSql();
    EXPECT_NE(sql.find("\"last_sequence\" INTEGER NOT NULL DEFAULT 0"), std::string::npos) << sql;
    EXPECT_NE(sql.find("\"last_order_sequence\" INTEGER"), std::string::npos) << sql;
    EXPECT_NE(sql.find("PRIMARY KEY (\"location_id\")"), std::string::npos) << sql;
    // The order counter may hold -1 after a reset with start 0, so the table must not carry a
    // constraint that rejects it.
    EXPECT_EQ(sql.find("CHECK"), std::string::npos) << sql;
}

} // namespace device_receipt_sequence_repository_test
