/*
 * Stores sale receipts in a hub database and checks how the relay turns them into pending sale
 * events in the outbox of a register database. A test stores receipts through the hub's store,
 * lets the relay run once or by its own trigger, and then reads back the unrelayed receipts, the
 * outbox and the audits of skipped receipts. Receipts and relay share the hub's clock, so a
 * receipt's age is exact and moves only when a test advances it. The relay works on both
 * databases, so it has to be dropped before the hub restarts and made anew afterwards.
 */
#include "core/hub/hub_state_fixture.h"
#include "core/hub/hub_tables.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "services/hub/hub_receipt_cloud_relay.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace hub_receipt_cloud_relay_test {

using venquil::testing::HubStateFixture;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

const QString kTenant = QStringLiteral("11111111-2222-4333-8444-555555555555");
// Has to be a well-formed UUID: it is the fallback for receipts whose own location is not one.
const QString kLocation = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
// Receipts with this source are the hub's own sales and get no event from the relay; those of
// kSatellite do.
const QString kHubDevice = QStringLiteral("hub-1");
const QString kSatellite = QStringLiteral("kassa-2");

// With the default total the amounts add up: 1033 + 217 = 1250. The document has no saleId or
// deviceId, so finding those in an event shows that the relay added them.
Json receiptDocument(qint64 totalCents = 1250) {
    return Json{{"receiptNumber", 17},
                {"receiptSeries", "kassa"},
                {"orderId", "order-1"},
                {"totals", {{"subtotalCents", 1033}, {"taxCents", 217}, {"totalCents", totalCents}}},
                {"lines", Json::array({{{"id", "l1"},
                                        {"productId", "p1"},
                                        {"name", "Koffie"},
                                        {"quantity", 1},
                                        {"unitPriceCents", totalCents},
                                        {"totalCents", totalCents},
                                        {"lineType", "product"}}})}};
}

class HubReceiptCloudRelayTest : public ::testing::Test {
protected:
    void SetUp() override { makeRelay(); }

    // The old relay is destroyed before the new one is built; a plain assignment would have both
    // alive for a moment. The tenant is read through a callback, so a test can change tenantId
    // after SetUp.
    void makeRelay() {
        relay.reset();
        relay = std::make_unique<HubSaleReceiptCloudRelay>(
            hub.database(), hub.store(), app.database(),
            HubSaleReceiptCloudRelay::Providers{[this] { return tenantId; }, [] { return kHubDevice; },
                                                [] { return kLocation; }},
            hub.clock);
    }

    // A receipt of `source`, made `ageSeconds` ago, with its document text as given.
    void storeReceipt(const QString& saleId, const QString& source, qint64 ageSeconds,
                      const QString& documentText, const QString& locationId = kLocation) {
        // The document is stored as text inside the receipt, which lets a test store something
        // that is not JSON. createdAt is the hub clock's time less the given age.
        const Json receipt{{"saleId", saleId},
                           {"locationId", locationId},
                           {"sourceDeviceId", source},
                           {"totalCents", 1250},
                           {"createdAt", jsonUtcTime(hub.clock.nowUtc().addSecs(-ageSeconds))},
                           {"receiptPayloadJson", documentText}};
        hub.hub([&] { hub.store().upsertSaleReceipt(receipt); });
    }
    void storeReceipt(const QString& saleId, const QString& source, qint64 ageSeconds) {
        storeReceipt(saleId, source, ageSeconds, jsonText(receiptDocument()));
    }

    // A failed ASSERT in a helper leaves the helper and not the test, so the test's later checks
    // still run.
    void relayOnce() { ASSERT_TRUE(runToEnd(relay->relayNow()).ok()); }

    // Also includes receipts that were set aside, since they were never relayed. The set makes the
    // comparison independent of the store's order.
    std::set<QString> unrelayed() {
        std::set<QString> ids;
        for (const auto& receipt : hub.hub([this] { return hub.store().listUnrelayedSaleReceipts(); }))
            ids.insert(receipt.saleId);
        return ids;
    }

    // Sorted by the time of the sale, not by when the row was queued: a receipt 600 seconds old
    // comes before one of 500. The tests' indexes depend on this.
    std::vector<SyncEventOutboxData> outbox() {
        return app.run([](AppDatabase& database) {
            return schema::syncEventOutboxTable().select(database.connection(),
                                                         "ORDER BY \"occurred_at\" ASC");
        });
    }

    std::vector<schema::HubPairingAuditRow> skipAudits() {
        return hub.hub([this] {
            return schema::hubPairingAuditRowsTable().select(
                hub.database().connection(), "WHERE \"event_type\" = ?",
                QStringLiteral("hub.sale_receipt.relay_skipped"));
        });
    }

    HubStateFixture hub;
    TempAppDatabase app;
    QString tenantId = kTenant;
    // Declared last and so destroyed first, while the databases it works on still exist.
    std::unique_ptr<HubSaleReceiptCloudRelay> relay;
};

TEST_F(HubReceiptCloudRelayTest, QueuesOldSatelliteReceiptsMarksOwnAndKnownOnesAndWaitsForYoungOnes) {
    // The two ages sit on either side of the limit: at 180 seconds a satellite's receipt goes, at
    // 179 it waits.
    storeReceipt("sat-old", kSatellite, 180);
    storeReceipt("sat-young", kSatellite, 179);
    // Far below the age limit, yet marked at once: the hub's own sales do not wait, and no event
    // is queued for them.
    storeReceipt("own-young", kHubDevice, 5);
    storeReceipt("forwarded", kSatellite, 600);
    // The register's own event for "forwarded" already reached this outbox through the sync route.
    app.run([](AppDatabase& database) {
        // The third value is the idempotency key, here the sale id. The relay finds it in the
        // outbox, marks the receipt and queues no second event. The time of 11:00 puts this row
        // before the relayed one.
        SyncEventOutboxRepository(database).insertPending(SyncEventOutboxInsert{
            "row-x", "evt-x", "forwarded", kTenant, kLocation, kSatellite, "sale.finalized", 2, "{}",
            QDateTime(QDate(2026, 3, 2), QTime(11, 0), Qt::UTC)});
    });

    relayOnce();

    EXPECT_EQ(unrelayed(), std::set<QString>{"sat-young"});
    const auto events = outbox();
    ASSERT_EQ(events.size(), 2u); // the forwarded one and the relayed one; none for the hub's own sale
    const auto& relayed = events[1];
    EXPECT_EQ(relayed.idempotencyKey, "sat-old");
    EXPECT_EQ(relayed.tenantId, kTenant);
    EXPECT_EQ(relayed.locationId, kLocation);
    EXPECT_EQ(relayed.deviceId, kSatellite);
    EXPECT_EQ(relayed.eventType, "sale.finalized");
    EXPECT_EQ(relayed.eventVersion, 2);
    EXPECT_EQ(relayed.syncStatus, "pending");
    // The event carries the time of the sale, not the time of the relay run.
    EXPECT_EQ(relayed.occurredAt.toUTC(), hub.clock.nowUtc().addSecs(-180));
    EXPECT_NE(relayed.id, relayed.eventId);
    const Json payload = Json::parse(relayed.payloadJson.toStdString());
    EXPECT_EQ(payload["saleId"], "sat-old");
    EXPECT_EQ(payload["deviceId"], kSatellite.toStdString());
    EXPECT_EQ(payload["receiptNumber"], 17);
    EXPECT_EQ(payload["totals"]["totalCents"], 1250);

    // A second run queues nothing again; the young receipt goes once it is old enough.
    hub.clock.advanceSeconds(1);
    // One second more makes 179 into 180, so sat-young now passes the limit.
    relayOnce();
    EXPECT_TRUE(unrelayed().empty());
    EXPECT_EQ(outbox().size(), 3u);
    EXPECT_EQ(outbox()[2].idempotencyKey, "sat-young");
}

TEST_F(HubReceiptCloudRelayTest, WithoutTenantNothingMoves) {
    // A tenant of blanks counts as no tenant. The run itself succeeds, and the receipt stays
    // unrelayed for a later one.
    tenantId = QStringLiteral("  ");
    storeReceipt("sat-old", kSatellite, 600);
    relayOnce();
    EXPECT_EQ(unrelayed(), std::set<QString>{"sat-old"});
    EXPECT_TRUE(outbox().empty());
}

TEST_F(HubReceiptCloudRelayTest, LocationFallsBackToThisRegistersWhenTheReceiptsIsNoUuid) {
    // The two ages fix the order of the events below: 600 seconds first, then 500.
    storeReceipt("plain-location", kSatellite, 600, jsonText(receiptDocument()),
                 QStringLiteral("vestiging-1"));
    // A valid UUID wins over the register's own location, and the blanks around it are trimmed.
    storeReceipt("own-uuid", kSatellite, 500, jsonText(receiptDocument()),
                 QStringLiteral(" 99999999-8888-4777-8666-555555555555 "));
    relayOnce();
    const auto events = outbox();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].locationId, kLocation);
    EXPECT_EQ(events[1].locationId, "99999999-8888-4777-8666-555555555555");
}

// Two kinds of failure take the same path: a document that parses but has a text as its quantity,
// and one that does not parse at all.
TEST_F(HubReceiptCloudRelayTest, FailingReceiptIsRetriedThenSetAsideWithAuditAcrossARestart) {
    const Json badQuantity{{"lines", Json::array({{{"id", "l1"}, {"quantity", "twee"}}})}};
    storeReceipt("broken", kSatellite, 900, jsonText(badQuantity));
    storeReceipt("unreadable", kSatellite, 800, QStringLiteral("{not json"));
    storeReceipt("good", kSatellite, 700);

    for (int run = 0; run < 3; ++run)
        relayOnce();
    // The good receipt is not held back by the failing ones.
    EXPECT_EQ(unrelayed(), (std::set<QString>{"broken", "unreadable"}));
    EXPECT_EQ(hub.hub([this] { return hub.store().cloudRelayAttempts("broken"); }), 3);

    // The counts are in the hub database: a restarted hub goes on from them.
    relay.reset();
    // The relay was handed the hub's database and store, so it must be gone before they are
    // restarted.
    hub.restart();
    makeRelay();
    EXPECT_EQ(hub.hub([this] { return hub.store().cloudRelayAttempts("unreadable"); }), 3);
    // The fourth failed attempt, still without an audit; the fifth run below sets both receipts
    // aside and writes one audit for each.
    relayOnce();
    EXPECT_TRUE(skipAudits().empty());
    relayOnce();

    const auto audits = skipAudits();
    ASSERT_EQ(audits.size(), 2u);
    std::set<QString> skipped;
    for (const auto& audit : audits) {
        skipped.insert(*audit.resourceId);
        EXPECT_EQ(audit.resourceType, "sale_receipt");
        EXPECT_EQ(audit.sourceDeviceId, kHubDevice);
        const Json payload = Json::parse(audit.payloadJson.toStdString());
        EXPECT_EQ(payload["attempts"], 5);
        EXPECT_FALSE(payload["lastError"].get<std::string>().empty());
    }
    EXPECT_EQ(skipped, (std::set<QString>{"broken", "unreadable"}));
    // Set aside, not relayed: they stay unrelayed in the table but are no longer tried.
    EXPECT_EQ(unrelayed(), (std::set<QString>{"broken", "unreadable"}));
    EXPECT_TRUE(hub.hub([this] { return hub.store().isCloudRelaySetAside("broken"); }));
    // Candidates leave out what was set aside, while the unrelayed list keeps it.
    EXPECT_TRUE(hub.hub([this] { return hub.store().listCloudRelayCandidates(); }).empty());

    // A new receipt still goes through, and no second audit is written for the old ones. The
    // outbox then holds "good" and "later".
    storeReceipt("later", kSatellite, 300);
    relayOnce();
    EXPECT_EQ(skipAudits().size(), 2u);
    EXPECT_EQ(outbox().size(), 2u);
    EXPECT_EQ(outbox()[1].idempotencyKey, "later");
}

TEST_F(HubReceiptCloudRelayTest, RepairRunsOncePerRelayAndStartRunsARelay) {
    // A dead letter refused for a location that was no UUID.
    app.run([](AppDatabase& database) {
        SyncEventOutboxRepository outbox(database);
        outbox.insertPending(SyncEventOutboxInsert{
            "row-d", "evt-d", "sale-d", kTenant, "vestiging-1", kSatellite, "sale.finalized", 2,
            R"({"locationId":"vestiging-1"})", QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC)});
        // insertPending makes a pending row, so the test turns it into a dead letter by hand, with
        // the error text the repair is to act on.
        auto row = schema::syncEventOutboxTable().select(database.connection()).front();
        row.syncStatus = SyncEventOutboxRepository::kDeadLetter();
        row.lastError = QStringLiteral("sync.invalid_local_uuid_ids");
        outbox.persist(row);
    });
    const auto first = runToEnd(relay->herstelVastgelopenVerkopen());
    const auto second = runToEnd(relay->herstelVastgelopenVerkopen());
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    // The value is the number of repaired sales: one on the first call, none on the second.
    EXPECT_EQ(first.value(), 1);
    EXPECT_EQ(second.value(), 0);
    const auto rows = outbox();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].syncStatus, "pending");
    EXPECT_EQ(rows[0].locationId, kLocation);

    storeReceipt("sat-old", kSatellite, 600);
    relay->ensureStarted();
    // A repeated start must do no harm.
    relay->ensureStarted();
    EXPECT_TRUE(relay->isTimerRunning());
    // Keeps the event loop turning for up to five seconds. Waiting for isBusy as well means that
    // dispose does not come in the middle of a run.
    QTRY_VERIFY_WITH_TIMEOUT(unrelayed().empty() && !relay->isBusy(), 5000);
    relay->dispose();
    EXPECT_FALSE(relay->isTimerRunning());
}

TEST_F(HubReceiptCloudRelayTest, StoredReceiptAsksForARunFromTheHubWorker) {
    // The callback is set through the hub because storing a receipt calls it there. It holds a
    // plain pointer, so it must not outlast the relay.
    hub.hub([this] {
        HubSaleReceiptCloudRelay* target = relay.get();
        hub.store().onSaleReceiptStored = [target] { target->requestRelay(); };
    });
    storeReceipt("sat-old", kSatellite, 600);
    // Nothing here calls the relay directly; storing the receipt is what sets off the run.
    QTRY_VERIFY_WITH_TIMEOUT(unrelayed().empty(), 5000);
    EXPECT_EQ(outbox().size(), 1u);
    // Takes the callback away while the relay still exists, before the fixture is torn down.
    hub.hub([this] { hub.store().onSaleReceiptStored = nullptr; });
}

} // namespace hub_receipt_cloud_relay_test
