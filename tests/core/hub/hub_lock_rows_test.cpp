// Locks and table sessions are written row by row as they change, so a claim survives a restart without
// a whole-state save; and the hub database syncs only the commits that must be on disk before the hub
// answers.

#include "core/hub/hub_state_store.h"
#include "core/hub/hub_tables.h"
#include "hub_state_fixture.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_lock_rows_test {

using venquil::testing::HubStateFixture;

const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

std::vector<QString> lockKeysIn(HubStateFixture& hub) {
    return hub.hub([&] {
        std::vector<QString> keys;
        for (const auto& row : schema::hubNetworkOrderLocksTable().select(hub.database().connection()))
            keys.push_back(row.lockKey);
        return keys;
    });
}

std::vector<QString> sessionTablesIn(HubStateFixture& hub) {
    return hub.hub([&] {
        std::vector<QString> tables;
        for (const auto& row : schema::hubNetworkTableSessionsTable().select(hub.database().connection()))
            tables.push_back(row.tableId + QLatin1Char('@') + row.assignedDeviceId);
        return tables;
    });
}

int synchronousLevel(HubStateFixture& hub) {
    return hub.hub(
        [&] { return hub.database().connection().queryScalar<int>("PRAGMA synchronous;").value_or(-1); });
}

TEST(HubLockRows, ClaimsReleasesTakeoversAndExpiriesReachTheFileWithoutAWholeSave) {
    HubStateFixture hub(kStart);
    HubStateStore& store = hub.store();
    const auto claim = [&](const QString& type, const QString& id, const QString& device, bool takeover) {
        return hub.hub([&] {
            return store.claimResource(type, id, device, std::nullopt, QStringLiteral("c"), takeover);
        });
    };
    ASSERT_TRUE(claim("table", "T1", "sat-a", false).granted);
    ASSERT_TRUE(claim("order", "O1", "sat-a", false).granted);
    ASSERT_TRUE(claim("table", "T2", "sat-b", false).granted);
    // No queued save ran (nor will it: the restart drops it); the rows are there all the same.
    hub.restart();
    EXPECT_EQ(lockKeysIn(hub), (std::vector<QString>{"table:T1", "order:O1", "table:T2"}));
    EXPECT_EQ(sessionTablesIn(hub), (std::vector<QString>{"T1@sat-a", "T2@sat-b"}));
    const auto restored = hub.hub([&] { return hub.store().activeLock("table", "T1"); });
    ASSERT_TRUE(restored.has_value());
    EXPECT_EQ(restored->lockedByDeviceId, "sat-a");

    // A refused release changes nothing; a release drops the lock with its session; a takeover rewrites
    // the row for the new owner.
    EXPECT_FALSE(hub.hub([&] { return hub.store().releaseResource("T2", "table", "sat-a", false); }));
    EXPECT_TRUE(hub.hub([&] { return hub.store().releaseResource("T1", "table", "sat-a", false); }));
    EXPECT_TRUE(hub.hub([&] {
                       return hub.store().claimResource("table", "T2", "sat-a", std::nullopt,
                                                        QStringLiteral("c2"), true);
                   })
                    .granted);
    hub.restart();
    EXPECT_EQ(lockKeysIn(hub), (std::vector<QString>{"order:O1", "table:T2"}));
    EXPECT_EQ(sessionTablesIn(hub), (std::vector<QString>{"T2@sat-a"}));

    // Expired locks purged by a claim leave the file too.
    hub.clock.set(kStart.addSecs(301));
    EXPECT_TRUE(hub.hub([&] {
                       return hub.store().claimResource("table", "T3", "sat-b", std::nullopt,
                                                        QStringLiteral("c3"), false);
                   })
                    .granted);
    hub.restart();
    EXPECT_EQ(lockKeysIn(hub), (std::vector<QString>{"table:T3"}));
    EXPECT_EQ(sessionTablesIn(hub), (std::vector<QString>{"T3@sat-b"}));
    EXPECT_TRUE(hub.scheduler.tasks.empty());
}

TEST(HubLockRows, OnlyDurableWritesAreSyncedAndTheConnectionReturnsToNormal) {
    HubStateFixture hub(kStart);
    constexpr int kNormal = 1;
    constexpr int kFull = 2;
    EXPECT_EQ(synchronousLevel(hub), kNormal);
    int inside = -1;
    hub.hub([&] {
        hub.persistence().durably([&] {
            inside = hub.database().connection().queryScalar<int>("PRAGMA synchronous;").value_or(-1);
        });
    });
    EXPECT_EQ(inside, kFull);
    EXPECT_EQ(synchronousLevel(hub), kNormal);

    // A failing durable write keeps its error and still leaves the connection at its normal level.
    EXPECT_THROW(hub.hub([&] { hub.persistence().durably([] { throw std::runtime_error("schijf vol"); }); }),
                 std::runtime_error);
    EXPECT_EQ(synchronousLevel(hub), kNormal);

    // Counter steps, finalized marks, receipts and a flush go through it and are on file at once.
    hub.hub([&] {
        hub.store().nextReceiptSequence(QStringLiteral("loc-1"));
        hub.store().markParkedOrderFinalized(QStringLiteral("P1"), QStringLiteral("sat-a"));
        hub.store().upsertSaleReceipt(
            Json{{"saleId", "S1"}, {"sourceDeviceId", "sat-a"}, {"totalCents", 1250}});
        hub.store().flushPersistence();
    });
    EXPECT_EQ(synchronousLevel(hub), kNormal);
    hub.restart();
    EXPECT_EQ(hub.hub([&] { return hub.store().receiptSequence(QStringLiteral("loc-1")); }), 1);
    EXPECT_TRUE(hub.hub([&] { return hub.store().isParkedOrderFinalized(QStringLiteral("P1")); }));
    EXPECT_EQ(
        hub.hub([&] { return hub.store().findSaleReceipt(QStringLiteral("S1")); }).value()["totalCents"],
        1250);
}

TEST(HubLockRows, ASaleReceiptIsWrittenOnce) {
    HubStateFixture hub(kStart);
    HubStateStore& store = hub.store();
    int stored = 0;
    store.onSaleReceiptStored = [&] { ++stored; };
    const Json first = {{"saleId", "S1"},
                        {"sourceDeviceId", "sat-a"},
                        {"createdAt", "2026-03-02T11:00:00Z"},
                        {"totalCents", 1250},
                        {"receiptPayloadJson", R"({"regels":["koffie"],"totaal":1250})"}};
    using Write = HubStateStore::SaleReceiptWrite;
    EXPECT_EQ(hub.hub([&] { return store.upsertSaleReceipt(first); }), Write::stored);

    // The same content in another key order (and the document with other spacing) is the same receipt.
    Json reordered = Json::object();
    reordered["receiptPayloadJson"] = R"({ "totaal": 1250, "regels": ["koffie"] })";
    reordered["totalCents"] = 1250;
    reordered["createdAt"] = "2026-03-02T11:00:00Z";
    reordered["sourceDeviceId"] = "sat-a";
    reordered["saleId"] = "S1";
    struct Case {
        Json receipt;
        std::optional<QString> caller;
        Write expected;
    };
    Json otherTotal = first;
    otherTotal["totalCents"] = 1;
    Json otherDocument = first;
    otherDocument["receiptPayloadJson"] = R"({"regels":[],"totaal":1250})";
    Json extraField = first;
    extraField["deviceLabel"] = "Terras";
    Json ofOther = first;
    ofOther["sourceDeviceId"] = "sat-b";
    for (const Case& c :
         {Case{first, std::nullopt, Write::unchanged}, Case{first, "sat-a", Write::unchanged},
          Case{reordered, "sat-a", Write::unchanged}, Case{otherTotal, "sat-a", Write::conflict},
          Case{otherDocument, std::nullopt, Write::conflict}, Case{extraField, "sat-a", Write::conflict},
          Case{ofOther, "sat-b", Write::notOwner}, Case{first, "sat-b", Write::notOwner}}) {
        EXPECT_EQ(hub.hub([&] { return store.upsertSaleReceipt(c.receipt, c.caller); }), c.expected)
            << c.receipt.dump() << " " << c.caller.value_or("-").toStdString();
    }
    EXPECT_EQ(stored, 1);
    const Json found = hub.hub([&] { return store.findSaleReceipt(QStringLiteral("S1")); }).value();
    EXPECT_EQ(found["totalCents"], 1250);
    EXPECT_EQ(found["receiptPayloadJson"], first["receiptPayloadJson"]);

    // A new receipt of another register under its own id is stored.
    Json second = ofOther;
    second["saleId"] = "S2";
    EXPECT_EQ(hub.hub([&] { return store.upsertSaleReceipt(second, QStringLiteral("sat-b")); }),
              Write::stored);
    EXPECT_EQ(stored, 2);
}

} // namespace hub_lock_rows_test
