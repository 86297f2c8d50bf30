/*
 * Drives the hub's startup recovery over a real database file and checks what outlives a restart.
 * A test fills the store through importSnapshot or store calls, runs the recovery or the stale
 * clean-up, and then looks at the store's memory, the broadcast events and the audit rows. Time
 * stands still unless a test moves the fixture's clock, so limits can be hit exactly. restart()
 * throws queued saves away and builds a new store, so state found after it came from the file, and
 * references or callbacks tied to the old store no longer apply.
 */
#include "core/database/sql/connection.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/hub_tables.h"
#include "hub_state_fixture.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_startup_recovery_test {

using venquil::testing::HubStateFixture;

const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
const QString kHub = QStringLiteral("hub-1");

// Builds a lock taken 300 seconds before it expires, which equals the store's default lockTtl. The
// store files it under type and id joined by a colon, so type table with id t1 is looked up as
// table:t1.
HubNetworkLock lockOn(const QString& type, const QString& id, const QString& owner,
                      const QDateTime& expiresAt) {
    return HubNetworkLock{
        QStringLiteral("lock-") + id, type, id, owner, std::nullopt, expiresAt.addSecs(-300), expiresAt,
        QStringLiteral("cmd-") + id};
}

HubLocationSession session(const QString& user, const QString& device) {
    return HubLocationSession{QStringLiteral("s-") + user, user, device, std::nullopt, kStart.addSecs(-600)};
}

// Reads the audit table straight from the file, inside a job because the connection is used on the
// database's worker. The tests index the result by the order in which the recovery wrote the rows.
std::vector<schema::HubPairingAuditRow> auditRows(HubStateFixture& hub) {
    return hub.hub([&] { return schema::hubPairingAuditRowsTable().select(hub.database().connection()); });
}

Json payloadOf(const schema::HubPairingAuditRow& row) {
    return Json::parse(row.payloadJson.toStdString());
}

// Takes one snapshot through the whole recovery with values on both sides of the limits: a lock
// that expires at the start instant goes and one with a second left stays; a device silent for
// 90.001 seconds loses its sessions and one silent for exactly 90 keeps them.
TEST(HubStartupRecovery, ExpiredLocksAndSilentDevicesSessionsGoButTheMainRegistersOwnStay) {
    HubStateFixture hub(kStart);
    HubStateStore& store = hub.store();
    std::vector<HubEventEnvelope> events;
    store.onEventBroadcast = [&](const HubEventEnvelope& event) { events.push_back(event); };

    HubRegisteredDevice own;
    own.deviceId = kHub;
    own.displayName = QStringLiteral("Hoofdkassa");
    own.deviceRole = QStringLiteral("hub");
    own.isHub = true;
    HubStateSnapshot saved;
    saved.hubInstanceId = QStringLiteral("inst-7");
    saved.registeredDevices = {own};
    saved.locks = {lockOn("table", "t-expired", "sat-gone", kStart),
                   lockOn("order", "o-live", "sat-edge", kStart.addSecs(1))};
    // This table session belongs to the lock on t-expired and has to vanish together with it; a
    // leftover would show the table as occupied with no lock behind it.
    saved.tableSessions = {
        HubTableSession{"t-expired", "occupied", "sat-gone", std::nullopt, kStart.addSecs(-300)}};
    saved.userSessions = {session("anna", "sat-gone"), session("bert", "sat-edge"), session("chef", kHub),
                          session("dirk", "sat-gone")};
    // The main register was down for ten minutes itself.
    saved.lastSeenAt = {{"sat-gone", kStart.addMSecs(-90'001)},
                        {"sat-edge", kStart.addSecs(-90)},
                        {kHub, kStart.addSecs(-600)}};
    saved.pairingOffer = HubPairingOffer{"123456", kStart, kHub, "Hoofdkassa", "Vestiging"};
    store.importSnapshot(saved);

    hub.hub([&] { store.performStartupRecovery(kHub); });

    EXPECT_FALSE(store.locks().contains(QStringLiteral("table:t-expired")));
    EXPECT_TRUE(store.locks().contains(QStringLiteral("order:o-live")));
    EXPECT_TRUE(store.tableSessions().empty());
    std::vector<QString> users;
    for (const auto& [user, kept] : store.userSessions().entries())
        users.push_back(user);
    // anna and dirk were on sat-gone. chef stays although the hub's own last sign of life is 600
    // seconds old, because the main register's sessions are exempt from the 90-second limit.
    EXPECT_EQ(users, (std::vector<QString>{"bert", "chef"}));

    // The offer that expired at the start instant is replaced by a fresh one.
    ASSERT_TRUE(store.currentPairingOffer(kStart).has_value());
    EXPECT_NE(store.pairingOffer()->code, QStringLiteral("123456"));
    EXPECT_EQ(store.pairingOffer()->expiresAt, kStart.addSecs(600));

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, QStringLiteral("hub.restarted"));
    EXPECT_EQ(events[0].sourceDeviceId, kHub);
    EXPECT_EQ(events[0].payload, Json({{"hubInstanceId", "inst-7"}, {"auditRequired", true}}));

    const auto rows = auditRows(hub);
    // One row for the lock, two for the sessions and one that closes the recovery: 1 + 2 + 1. The
    // closing row comes last because it counts what is left.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].eventType, QStringLiteral("network.lock.expired_cleanup"));
    EXPECT_EQ(rows[0].sourceDeviceId, kHub);
    EXPECT_EQ(rows[0].resourceType, QStringLiteral("table"));
    EXPECT_EQ(rows[0].resourceId, QStringLiteral("t-expired"));
    EXPECT_EQ(payloadOf(rows[0]),
              Json({{"previousOwnerDeviceId", "sat-gone"}, {"reason", "ttl_expired_on_startup"}}));
    for (int i : {1, 2}) {
        EXPECT_EQ(rows[i].eventType, QStringLiteral("network.session.stale_cleanup"));
        EXPECT_EQ(rows[i].targetDeviceId, QStringLiteral("sat-gone"));
    }
    EXPECT_EQ(payloadOf(rows[1]), Json({{"revokedUserId", "anna"}, {"reason", "device_stale_on_startup"}}));
    EXPECT_EQ(payloadOf(rows[2])["revokedUserId"], "dirk");
    EXPECT_EQ(rows[3].eventType, QStringLiteral("network.hub.startup_recovery"));
    EXPECT_EQ(payloadOf(rows[3]), Json({{"locksAfterCleanup", 1}, {"devicesRegistered", 1}}));

    // The flush wrote the recovered state: a restart finds it as it is now.
    const HubStateSnapshot now = hub.hub([&] { return store.exportSnapshot(); });
    // The restart drops the queued saves and the old store, so equality below shows that the
    // recovery itself wrote to the file. The reference store dangles from here on, hence
    // hub.store() below.
    hub.restart();
    const HubStateSnapshot reloaded = hub.hub([&] { return hub.store().exportSnapshot(); });
    EXPECT_EQ(reloaded.locks, now.locks);
    EXPECT_EQ(reloaded.userSessions, now.userSessions);
    // The offer comes back with its code's hash only: the code itself is never stored.
    ASSERT_TRUE(reloaded.pairingOffer && now.pairingOffer);
    HubPairingOffer stored = *now.pairingOffer;
    stored.code.clear();
    EXPECT_EQ(reloaded.pairingOffer, stored);
}

TEST(HubStartupRecovery, AFirstStartAnnouncesItselfAndARestartShowsANewCode) {
    HubStateFixture hub(kStart);
    std::vector<HubEventEnvelope> events;
    hub.store().onEventBroadcast = [&](const HubEventEnvelope& event) { events.push_back(event); };
    hub.hub([&] { hub.store().performStartupRecovery(kHub); });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, QStringLiteral("hub-evt-1"));
    // No presentation was configured and the file was empty, so the instance id goes out as an
    // empty string rather than being left out.
    EXPECT_EQ(events[0].payload["hubInstanceId"], "");
    const auto rows = auditRows(hub);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(payloadOf(rows[0]), Json({{"locksAfterCleanup", 0}, {"devicesRegistered", 0}}));
    // Copied by value: the restart below destroys the store that holds the offer.
    const HubPairingOffer offer = *hub.store().pairingOffer();

    // The hub keeps only the code's hash, so a restart (also within the offer's ten minutes) shows a new
    // code: the old one cannot be shown again.
    hub.clock.advanceSeconds(60);
    hub.restart();
    hub.hub([&] { hub.store().performStartupRecovery(kHub); });
    ASSERT_TRUE(hub.store().pairingOffer());
    EXPECT_EQ(hub.store().pairingOffer()->code.size(), 6);           // shown on the screen
    EXPECT_NE(hub.store().pairingOffer()->codeHash, offer.codeHash); // drawn anew
    EXPECT_EQ(hub.store().pairingOffer()->expiresAt,
              kStart.addSecs(60 + HubStateStore::kPairingOfferSeconds));
    // The first recovery used number 1 and stored the counter, so the second takes 2. A counter
    // that began again would give two events the id hub-evt-1.
    EXPECT_EQ(hub.store().eventSequence(), 2);
}

// Order matters in the recovery: the audit row for an expired lock has to be in place before the
// lock leaves memory. When that write fails, the exception reaches the caller and the later steps,
// the event and the new offer, do not happen.
TEST(HubStartupRecovery, AFailedAuditWriteEndsTheRecoveryAtThatStep) {
    HubStateFixture hub(kStart);
    std::vector<HubEventEnvelope> events;
    hub.store().onEventBroadcast = [&](const HubEventEnvelope& event) { events.push_back(event); };
    HubStateSnapshot saved;
    saved.locks = {lockOn("table", "t1", "sat-1", kStart.addSecs(-5))};
    hub.store().importSnapshot(saved);
    hub.hub([&] {
        hub.database().connection().exec(
            "CREATE TRIGGER refuse_audit BEFORE INSERT ON hub_pairing_audit_rows "
            "BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    });
    EXPECT_ANY_THROW(hub.hub([&] { hub.store().performStartupRecovery(kHub); }));
    EXPECT_TRUE(hub.store().locks().contains(QStringLiteral("table:t1")));
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(hub.store().pairingOffer().has_value());
}

TEST(HubStartupRecovery, TheCleanupNeverDropsTheMainRegistersOwnSessions) {
    HubStateFixture hub(kStart);
    HubStateStore& store = hub.store();
    hub.hub([&] {
        store.configureHubPresentation(kHub, QStringLiteral("inst"), QStringLiteral("Centrum"),
                                       QStringLiteral("http://hub:8765"));
    });
    // Exporting first and importing the changed copy carries along the device and the names that
    // the configuration just set.
    HubStateSnapshot snapshot = hub.hub([&] { return store.exportSnapshot(); });
    snapshot.userSessions = {session("chef", kHub), session("anna", "sat-1")};
    snapshot.lastSeenAt["sat-1"] = kStart;
    store.importSnapshot(snapshot);

    // Nobody marks the main register seen for an hour.
    const QDateTime later = kStart.addSecs(3600);
    // sat-1 has been silent for 3600 seconds against a limit of 90, so anna's session is the one
    // counted.
    EXPECT_EQ(hub.hub([&] { return store.cleanupStaleRuntimeState(later); }), 1);
    EXPECT_TRUE(store.userSessions().contains(QStringLiteral("chef")));
    EXPECT_FALSE(store.userSessions().contains(QStringLiteral("anna")));
}

TEST(HubStartupRecovery, AfterARestartClaimsSessionsCountersMarksAndSnapshotsAreBack) {
    HubStateFixture hub(kStart);
    HubStateStore& store = hub.store();
    HubStateSnapshot sessions;
    sessions.userSessions = {session("anna", "sat-a")};
    sessions.lastSeenAt = {{"sat-a", kStart}};
    store.importSnapshot(sessions);
    hub.hub([&] {
        store.configureHubPresentation(kHub, QStringLiteral("inst-1"), QStringLiteral("Centrum"),
                                       QStringLiteral("http://hub:8765"));
        // Claiming a table for a user also opens a table session for that user, which is read back
        // after the restart; claiming an order opens none.
        store.claimResource("table", "t1", "sat-a", QStringLiteral("anna"), "c1", false);
        store.claimResource("order", "o9", "sat-a", std::nullopt, "c2", false);
        store.upsertTableOrderSnapshot(
            "o1", Json{{"orderId", "o1"}, {"tableId", "t1"}, {"sourceDeviceId", "sat-a"}});
        store.upsertParkedOrder("p1", Json{{"orderId", "p1"}, {"ownerDeviceId", "sat-a"}});
        store.upsertParkedOrder("p2", Json{{"orderId", "p2"}});
        store.markParkedOrderFinalized("p2", "sat-a");
        store.nextOrderSequence("loc-1", 1);
        store.nextOrderSequence("loc-1", 1);
        store.nextReceiptSequence("loc-1");
        store.markPendingCloseoutZ("z-1", {"sat-a"});
    });
    // Changes still waiting in the scheduler's queue would be lost in the restart below.
    hub.runSaves();

    // Back a minute later: the claims are still live and still refuse another register.
    hub.clock.advanceSeconds(60);
    hub.restart();
    HubStateStore& restored = hub.store();
    hub.hub([&] { restored.performStartupRecovery(kHub); });
    // The locks were taken at the start for 300 seconds, so 240 are left.
    EXPECT_EQ(restored.activeLock("table", "t1")->lockedByDeviceId, QStringLiteral("sat-a"));
    EXPECT_TRUE(restored.activeLock("order", "o9").has_value());
    const auto tables = hub.hub([&] { return restored.listTableSessions(); });
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].assignedUserId, QStringLiteral("anna"));
    EXPECT_FALSE(
        hub.hub([&] { return restored.claimResource("table", "t1", "sat-b", std::nullopt, "c3", false); })
            .granted);
    EXPECT_TRUE(restored.userSessions().contains(QStringLiteral("anna")));
    // The owner of a table order is taken from sourceDeviceId in the pushed document.
    EXPECT_EQ(restored.tableOrderOwner("o1"), QStringLiteral("sat-a"));
    EXPECT_TRUE(restored.getParkedOrder("p1").has_value());
    EXPECT_TRUE(restored.isParkedOrderFinalized("p2"));
    EXPECT_EQ(restored.pendingCloseoutZ("sat-a")->commandId, QStringLiteral("z-1"));
    // Two numbers were handed out before the restart, so the third follows even though the start
    // value is 1.
    EXPECT_EQ(hub.hub([&] { return restored.nextOrderSequence("loc-1", 1); }), 3);
    EXPECT_EQ(hub.hub([&] { return restored.nextReceiptSequence("loc-1"); }), 2);
    EXPECT_EQ(restored.hubInstanceId, QStringLiteral("inst-1"));

    // Once their time has passed, the next start-up audits the locks away.
    hub.clock.advanceSeconds(300);
    hub.restart();
    hub.hub([&] { hub.store().performStartupRecovery(kHub); });
    EXPECT_TRUE(hub.store().locks().empty());
    EXPECT_TRUE(hub.hub([&] { return hub.store().listTableSessions(); }).empty());
}

} // namespace hub_startup_recovery_test
