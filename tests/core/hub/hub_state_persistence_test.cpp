/*
 * Checks how the persistence turns a hub state snapshot into table rows and metadata keys and
 * back, and how it keeps order snapshots and sale receipts in rows of their own. The tests write
 * through its methods or plant raw rows with SQL, then read from the other side. Saving a snapshot
 * replaces the lock rows but leaves counter keys it does not mention. Damaged metadata falls back
 * to defaults on loading, while a damaged order snapshot or receipt summary can make the reading
 * call throw.
 */
#include "core/database/sql/connection.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_tables.h"
#include "hub_state_fixture.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_state_persistence_test {

using venquil::testing::HubStateFixture;

// The same instant as the fixture's default start, so kNoon is also what the fixed clock gives
// until a test sets it.
const QDateTime kNoon = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// Reads a metadata value directly from the table. A missing key gives a marker text, which tells
// it apart from a key stored with an empty value.
QString metadataValue(HubStateFixture& hub, const QString& key) {
    return hub.hub([&] {
        return hub.database()
            .connection()
            .queryScalar<QString>("SELECT value FROM hub_runtime_metadata_rows WHERE key = ?", key)
            .value_or(QStringLiteral("<geen>"));
    });
}

TEST(HubStatePersistence, AnEmptyFileLoadsTheDefaults) {
    HubStateFixture hub;
    const HubStateSnapshot snapshot = hub.hub([&] { return hub.persistence().loadSnapshot(); });
    EXPECT_EQ(snapshot, HubStateSnapshot{});
    EXPECT_EQ(snapshot.hubDeviceLabel, QStringLiteral("Hoofdkassa"));
    EXPECT_EQ(snapshot.locationLabel, QStringLiteral("Vestiging"));
}

TEST(HubStatePersistence, SaveWritesRowsKeysAndOnlyALiveOffer) {
    HubStateFixture hub;
    HubStateSnapshot snapshot;
    snapshot.locks = {HubNetworkLock{QStringLiteral("l1"), QStringLiteral("table"), QStringLiteral("t9"),
                                     QStringLiteral("sat-1"), std::nullopt, kNoon, kNoon.addSecs(300),
                                     QStringLiteral("c1")}};
    HubRegisteredDevice device;
    device.deviceId = QStringLiteral("sat-1");
    device.displayName = QStringLiteral("Kassa 2");
    device.pairedAt = kNoon;
    device.lastSeenAt = kNoon;
    snapshot.registeredDevices = {device};
    // Differs from the device's own lastSeenAt: the save has to prefer this map, so the row gets
    // 12:00:05 and not 12:00:00.
    snapshot.lastSeenAt[QStringLiteral("sat-1")] = kNoon.addSecs(5);
    snapshot.pairingOffer = HubPairingOffer{QStringLiteral("000042"), kNoon, QStringLiteral("hub-1"),
                                            QStringLiteral("Hoofdkassa"), QStringLiteral("Vestiging")};
    snapshot.orderSequences[QStringLiteral("loc-1")] = 12;
    snapshot.pendingCloseouts = {
        HubPendingCloseoutZ{QStringLiteral("z-1"), QStringLiteral("sat-1"), std::nullopt, kNoon}};
    hub.hub([&] { hub.persistence().saveSnapshot(snapshot); });

    hub.hub([&] {
        sql::Connection& c = hub.database().connection();
        EXPECT_EQ(c.queryScalar<QString>("SELECT lock_key FROM hub_network_order_locks"),
                  QStringLiteral("table:t9"));
        // No status entry: stored as offline; no last command: NULL in both device tables.
        EXPECT_EQ(c.queryScalar<QString>("SELECT connection_status FROM hub_registered_device_rows"),
                  QStringLiteral("offline"));
        EXPECT_EQ(c.queryScalar<qint64>("SELECT count(*) FROM hub_registered_device_rows "
                                        "WHERE last_command_at IS NULL AND last_seen_at = ?",
                                        kNoon.addSecs(5)),
                  1);
        EXPECT_EQ(c.queryScalar<qint64>("SELECT count(*) FROM hub_network_device_presence "
                                        "WHERE last_command_at IS NULL AND recovery_reason IS NULL"),
                  1);
        // The offer expires exactly now: not written.
        EXPECT_EQ(c.queryScalar<qint64>("SELECT count(*) FROM hub_active_pairing_rows"), 0);
    });
    // The mark names no user, and the missing actor leaves no key in the text. Times are stored as
    // UTC text with milliseconds. The comparison is on the exact string, so the order of the keys
    // counts too.
    EXPECT_EQ(metadataValue(hub, QStringLiteral("closeoutz:pending")),
              QStringLiteral("[{\"commandId\":\"z-1\",\"deviceId\":\"sat-1\","
                             "\"requestedAt\":\"2026-03-02T12:00:00.000Z\"}]"));

    // A later save without the counter key and without marks keeps the key and writes "[]".
    hub.hub([&] { hub.persistence().saveSnapshot(HubStateSnapshot{}); });
    EXPECT_EQ(metadataValue(hub, QStringLiteral("seq:order:loc-1")), QStringLiteral("12"));
    EXPECT_EQ(metadataValue(hub, QStringLiteral("closeoutz:pending")), QStringLiteral("[]"));
    hub.hub([&] {
        EXPECT_EQ(
            hub.database().connection().queryScalar<qint64>("SELECT count(*) FROM hub_network_order_locks"),
            0);
    });
}

TEST(HubStatePersistence, AFailingSaveKeepsThePreviousSnapshot) {
    HubStateFixture hub;
    HubStateSnapshot first;
    first.hubInstanceId = QStringLiteral("inst-1");
    first.tableSessions = {HubTableSession{QStringLiteral("t1"), QStringLiteral("occupied"),
                                           QStringLiteral("sat-1"), std::nullopt, kNoon}};
    hub.hub([&] { hub.persistence().saveSnapshot(first); });
    HubStateSnapshot broken = first;
    broken.hubInstanceId = QStringLiteral("inst-2");
    broken.tableSessions.push_back(broken.tableSessions.front()); // the same table twice: a duplicate key
    // The save has to fail as a whole. If the new instance id stayed behind while the table rows
    // were refused, the file would mix two snapshots; the load below finds inst-1 and the single
    // session.
    EXPECT_ANY_THROW(hub.hub([&] { hub.persistence().saveSnapshot(broken); }));
    const HubStateSnapshot loaded = hub.hub([&] { return hub.persistence().loadSnapshot(); });
    EXPECT_EQ(loaded.hubInstanceId, QStringLiteral("inst-1"));
    EXPECT_EQ(loaded.tableSessions, first.tableSessions);
}

TEST(HubStatePersistence, DamagedStoredValuesFallBack) {
    HubStateFixture hub;
    hub.hub([&] {
        sql::Connection& c = hub.database().connection();
        auto put = [&](const char* key, const char* value) {
            schema::putHubMetadata(c, QString::fromUtf8(key), QString::fromUtf8(value), kNoon);
        };
        put("seq:order:loc-1", "41");
        // Not a number, so loc-1 gets no receipt counter at all; loading does not fill it in from
        // the order counter of 41 either.
        put("seq:bon:loc-1", "veel");
        // Nothing follows the prefix, and the rest of the key is the location id, so this counter
        // loads under the empty id.
        put("seq:order:", "3");
        put("eventSequence", "abc");
        // Four entries, one mark expected: the plain text is passed over, sat-1 is taken, the
        // numeric deviceId is refused and sat-3 behind it does not come in either.
        put("closeoutz:pending", R"(["tekst", {"commandId":"z-1","deviceId":"sat-1"},
                                     {"commandId":"z-1","deviceId":5}, {"commandId":"z-1","deviceId":"sat-3"}])");
        c.exec("INSERT INTO hub_registered_device_rows (device_id, display_name, is_hub, paired_at, "
               "last_seen_at, "
               "connection_status) VALUES ('d1', 'Kassa', 0, 0, 0, ''), ('d2', 'Kassa', 0, 0, 0, 'zoek'), "
               "('d3', 'Kassa', 0, 0, 0, 'marked_defective')");
    });
    // Moves the clock away from the time of the writes, so that a requestedAt filled in on loading
    // can be told apart: it becomes 12:00:30.
    hub.clock.set(kNoon.addSecs(30));
    const HubStateSnapshot snapshot = hub.hub([&] { return hub.persistence().loadSnapshot(); });
    EXPECT_EQ(snapshot.orderSequences,
              (std::map<QString, qint64>{{QString(), 3}, {QStringLiteral("loc-1"), 41}}));
    EXPECT_TRUE(snapshot.receiptSequences.empty());
    EXPECT_EQ(snapshot.eventSequence, 0);
    ASSERT_EQ(snapshot.pendingCloseouts.size(), 1u);
    EXPECT_EQ(snapshot.pendingCloseouts[0].deviceId, QStringLiteral("sat-1"));
    EXPECT_EQ(snapshot.pendingCloseouts[0].requestedAt, kNoon.addSecs(30));
    EXPECT_FALSE(snapshot.pendingCloseouts[0].actorUserId.has_value());
    EXPECT_EQ(snapshot.connectionStatus.at(QStringLiteral("d1")), HubDeviceConnectionStatus::offline);
    EXPECT_EQ(snapshot.connectionStatus.at(QStringLiteral("d2")), HubDeviceConnectionStatus::offline);
    EXPECT_EQ(snapshot.connectionStatus.at(QStringLiteral("d3")), HubDeviceConnectionStatus::markedDefective);

    // A stored order snapshot that is no JSON object fails the restore.
    hub.hub([&] {
        hub.database().connection().exec(
            "INSERT INTO hub_order_snapshot_rows (order_id, snapshot_type, location_id, source_device_id, "
            "payload_json, updated_at) VALUES ('o1', 'table_order', '', 'hub', '[1]', 0)");
    });
    EXPECT_ANY_THROW(hub.hub([&] { hub.store().restoreFromPersistence(); }));
}

TEST(HubStatePersistence, OrderSnapshotRowsAreOverwrittenWhole) {
    HubStateFixture hub;
    auto readRow = [&] {
        return hub.hub([&] {
            // The row is found by order id alone: a table order and a parked order with one id
            // share a single row, which is why the type is overwritten below.
            return schema::hubOrderSnapshotRowsTable().selectOne(hub.database().connection(),
                                                                 "WHERE order_id = 'o1'");
        });
    };
    hub.hub([&] {
        hub.persistence().upsertOrderSnapshot(QStringLiteral("loc-1"), QStringLiteral("o1"),
                                              Json{{"orderId", "o1"}}, QStringLiteral("table_order"),
                                              QStringLiteral("A"), QStringLiteral("t1"), 17);
    });
    EXPECT_EQ(readRow()->orderNumber, 17);
    hub.hub([&] {
        // Leaving out number and table has to clear them: 17 and t1 from the earlier write must
        // not show up on the parked order.
        hub.persistence().upsertOrderSnapshot(QStringLiteral("loc-1"), QStringLiteral("o1"),
                                              Json{{"orderId", "o1"}}, QStringLiteral("parked_order"),
                                              QStringLiteral("A"), std::nullopt, std::nullopt);
    });
    const auto row = readRow();
    EXPECT_EQ(row->snapshotType, QStringLiteral("parked_order"));
    EXPECT_FALSE(row->orderNumber.has_value());
    EXPECT_FALSE(row->tableId.has_value());
    hub.hub([&] {
        hub.persistence().removeOrderSnapshot(QStringLiteral("o1"));
        hub.persistence().removeOrderSnapshot(QStringLiteral("o1"));
    });
    EXPECT_FALSE(readRow().has_value());
}

TEST(HubStatePersistence, SaleReceiptListsOrderAndMark) {
    HubStateFixture hub;
    HubStatePersistence& p = hub.persistence();
    hub.hub([&] {
        // Receipts at 12:01, 12:02 and 12:03; s2 alone has a document, the others pass a null
        // string.
        for (int i = 1; i <= 3; ++i) {
            p.upsertSaleReceipt(QStringLiteral("s%1").arg(i), QStringLiteral("loc-1"),
                                QStringLiteral("sat-1"), i * 100, kNoon.addSecs(i * 60),
                                Json{{"saleId", "s" + std::to_string(i)}, {"deviceLabel", "Bar"}},
                                i == 2 ? QStringLiteral("{\"doc\":2}") : QString());
        }
        hub.database().connection().exec(
            "UPDATE hub_sale_receipt_rows SET summary_json = 'kapot' WHERE sale_id = 's3'");
    });
    // Newest first; a damaged summary fails the list that reads it.
    EXPECT_ANY_THROW(hub.hub([&] { return p.listSaleReceipts(5); }));
    // The id geen matches no row and is passed over, and the empty list in the next call must be
    // accepted as well.
    hub.hub([&] { p.markSaleReceiptsClosed({QStringLiteral("s1"), QStringLiteral("geen")}, kNoon); });
    hub.hub([&] { p.markSaleReceiptsClosed({}, kNoon); });

    const auto open = hub.hub([&] { return p.listOpenSaleReceipts(); });
    // s1 is closed, so s2 and s3 are left, oldest first. The summary of s3 is still damaged here;
    // this list gives null for its fields instead of throwing as listSaleReceipts does, so one bad
    // row does not block the open receipts.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0]["saleId"], "s2");
    EXPECT_EQ(open[0]["deviceLabel"], "Bar");
    EXPECT_EQ(open[0]["receiptPayload"], Json({{"doc", 2}}));
    // The summary holds no createdAt; it is filled in from the time passed when storing, 12:00
    // plus 120 seconds.
    EXPECT_EQ(open[0]["createdAt"], "2026-03-02T12:02:00.000Z");
    EXPECT_TRUE(open[1]["deviceLabel"].is_null());
    EXPECT_TRUE(open[1]["receiptPayload"].is_null());

    hub.hub([&] { p.markSaleReceiptsRelayed({QStringLiteral("s2")}, kNoon); });
    const auto unrelayed = hub.hub([&] { return p.listUnrelayedSaleReceipts(); });
    // Relayed and closed are separate marks: s1 is closed but still waits to be relayed, while s2
    // is out.
    ASSERT_EQ(unrelayed.size(), 2u);
    EXPECT_EQ(unrelayed[0].saleId, QStringLiteral("s1"));
    EXPECT_EQ(unrelayed[1].saleId, QStringLiteral("s3"));

    hub.hub([&] {
        hub.database().connection().exec(
            "UPDATE hub_sale_receipt_rows SET summary_json = '{}' WHERE sale_id = 's3'");
    });
    const auto listed = hub.hub([&] { return p.listSaleReceipts(2); });
    ASSERT_EQ(listed.size(), 2u);
    // listSaleReceipts returns the summary as it is stored, so an empty object stays empty and
    // gets no fields added. With a limit of 2, s1 as the oldest falls off.
    EXPECT_EQ(listed[0], Json::object());
    EXPECT_EQ(listed[1]["saleId"], "s2");
}

} // namespace hub_state_persistence_test
