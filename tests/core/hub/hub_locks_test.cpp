/*
 * Tests how the hub store grants, renews, refuses, expires, releases and moves locks on tables and
 * orders, and what this leaves in the table sessions, the audit rows and the broadcast events. The
 * tests set a fake clock to a number of seconds after a fixed start, claim through a small wrapper
 * around the hub fixture and then compare the store's state with the recorded events and audit
 * rows. A granted lock lasts 300 seconds here, which explains most of the expected times. Later
 * tests cover the lock gate, the adoption of a table's orders, the event payloads and parked
 * orders that another register took.
 */
#include "core/hub/hub_state_store.h"
#include "core/hub/hub_tables.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/hub/network_operator_messages.h"
#include "core/runtime/id_source.h"
#include "hub_state_fixture.h"

#include <gtest/gtest.h>

#include <QUuid>

using namespace venquil;

namespace hub_locks_test {

using venquil::testing::HubStateFixture;

// Expected expiries are counted from this fixed UTC moment: a lock granted at second 0 ends at
// 12:05:00.
const QDateTime kStart = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
const QString kTable = QStringLiteral("table");
const QString kOrder = QStringLiteral("order");
const QString kA = QStringLiteral("sat-a");
const QString kB = QStringLiteral("sat-b");

// A store over a real hub file that records its events and lets a test read the audit trail.
class LockHub {
public:
    // The handler captures this, so a LockHub must stay where it was built: a copy would leave the
    // handler filling the first object's events.
    LockHub() {
        store().onEventBroadcast = [this](const HubEventEnvelope& event) { events.push_back(event); };
    }
    HubStateStore& store() { return fixture.store(); }
    // Passes f to the fixture's hub() and returns its result. The plain auto return type makes
    // that a value, not a reference into the store.
    template <typename F> auto run(F f) { return fixture.hub(f); }
    // Sets an absolute time and does not add to the current one, so the calls in a test have to go
    // upwards for time to run forwards.
    void at(qint64 secondsAfterStart) { fixture.clock.set(kStart.addSecs(secondsAfterStart)); }

    // On a fresh grant commandId also becomes the id of the audit row, so each claim in a test
    // takes its own one.
    HubOrderClaimResponse claim(const QString& type, const QString& id, const QString& device,
                                const QString& commandId, bool takeover = false,
                                std::optional<QString> user = std::nullopt) {
        return run([&] { return store().claimResource(type, id, device, user, commandId, takeover); });
    }
    // Reads the stored rows themselves. The tests index the result by the order in which the rows
    // were written.
    std::vector<schema::HubPairingAuditRow> audit() {
        return run(
            [&] { return schema::hubPairingAuditRowsTable().select(fixture.database().connection()); });
    }
    std::vector<QString> eventTypes() const {
        std::vector<QString> types;
        for (const auto& event : events)
            types.push_back(event.eventType);
        return types;
    }
    // Adds a device by exporting the whole state, changing it and importing it again, so that what
    // was there before is carried along. The device's own lastSeenAt is kStart whatever is passed;
    // seen goes into the snapshot's lastSeenAt map, and the reachable and unreachable devices of
    // the conflict text test differ only there.
    void registerDevice(const QString& id, const QString& name, std::optional<QDateTime> seen) {
        HubStateSnapshot snapshot = run([&] { return store().exportSnapshot(); });
        HubRegisteredDevice device;
        device.deviceId = id;
        device.displayName = name;
        device.pairedAt = kStart;
        device.lastSeenAt = kStart;
        snapshot.registeredDevices.push_back(device);
        if (seen)
            snapshot.lastSeenAt[id] = *seen;
        else
            snapshot.lastSeenAt.erase(id);
        run([&] { store().importSnapshot(snapshot); });
    }

    HubStateFixture fixture{kStart};
    std::vector<HubEventEnvelope> events;
};

// Payloads are compared as parsed Json, so key order and spacing in the stored text do not matter;
// text that is not JSON throws and fails the test.
Json auditPayload(const schema::HubPairingAuditRow& row) {
    return Json::parse(row.payloadJson.toStdString());
}

// Follows one table lock through a grant at 0 s, a renewal at 100 s, a refusal at 399 s and a new
// grant at 400 s, with commands c1 to c4.
TEST(HubLocks, ClaimsAreGrantedRenewedRefusedAndFreeExactlyWhenTheyExpire) {
    LockHub hub;
    hub.at(0);
    const auto first =
        hub.claim(kTable, QStringLiteral("t1"), kA, QStringLiteral("c1"), false, QStringLiteral("anna"));
    EXPECT_TRUE(first.granted);
    EXPECT_EQ(first.ownerDeviceId, kA);
    EXPECT_EQ(first.lockExpiresAt, kStart.addSecs(300));
    EXPECT_EQ(first.commandId, QStringLiteral("c1"));
    // A copy, kept to compare with the lock after the renewal and after the new grant. The
    // dereference relies on the lock being live at this moment.
    const HubNetworkLock granted = *hub.store().activeLock(kTable, QStringLiteral("t1"));
    EXPECT_EQ(granted.lockedByUserId, QStringLiteral("anna"));
    // The lock has a random (version 4) UUID of its own, apart from the command id.
    EXPECT_EQ(QUuid::fromString(granted.id).version(), QUuid::Random);
    ASSERT_TRUE(hub.store().tableSessions().contains(QStringLiteral("t1")));
    // Claiming a table also makes its session, with the device, user and time of the claim.
    EXPECT_EQ(*hub.store().tableSessions().find(QStringLiteral("t1")),
              (HubTableSession{QStringLiteral("t1"), QStringLiteral("occupied"), kA, QStringLiteral("anna"),
                               kStart}));

    // The owner renews: same lock, new expiry 300 s after the renewal, no second audit row.
    hub.at(100);
    // This claim names no user, which lets the checks below show that a renewal does not wipe the
    // stored one.
    const auto renewed = hub.claim(kTable, QStringLiteral("t1"), kA, QStringLiteral("c2"));
    EXPECT_TRUE(renewed.granted);
    EXPECT_EQ(renewed.lockExpiresAt, kStart.addSecs(400));
    const HubNetworkLock afterRenewal = *hub.store().activeLock(kTable, QStringLiteral("t1"));
    EXPECT_EQ(afterRenewal.id, granted.id);
    EXPECT_EQ(afterRenewal.lockedAt, kStart);
    // The command id stays that of the first grant: the renewal moves the expiry to 400 s but
    // leaves the id, start, command and user alone.
    EXPECT_EQ(afterRenewal.commandId, QStringLiteral("c1"));
    EXPECT_EQ(afterRenewal.lockedByUserId, QStringLiteral("anna"));

    // 299 s after the renewal another register is refused; at 300 s the lock is gone.
    hub.at(399);
    const auto refused = hub.claim(kTable, QStringLiteral("t1"), kB, QStringLiteral("c3"));
    EXPECT_FALSE(refused.granted);
    EXPECT_EQ(refused.ownerDeviceId, kA);
    EXPECT_EQ(refused.conflictReason, QStringLiteral("heldByOtherDevice"));
    // The refusal reports the holder's expiry, and a refused claim does not move it: 100 + 300 =
    // 400 s.
    EXPECT_EQ(refused.lockExpiresAt, kStart.addSecs(400));
    EXPECT_EQ(refused.respondedAt, kStart.addSecs(399));
    EXPECT_TRUE(hub.store().activeLock(kTable, QStringLiteral("t1")).has_value());

    hub.at(400);
    // No claim has run since the clock moved, so the read itself must treat the lock as expired.
    EXPECT_FALSE(hub.store().activeLock(kTable, QStringLiteral("t1")).has_value());
    const auto taken = hub.claim(kTable, QStringLiteral("t1"), kB, QStringLiteral("c4"));
    EXPECT_TRUE(taken.granted);
    EXPECT_EQ(taken.lockExpiresAt, kStart.addSecs(700));
    // The table gets a new lock with a new id; the expired one is not handed over.
    EXPECT_NE(hub.store().activeLock(kTable, QStringLiteral("t1"))->id, granted.id);
    EXPECT_EQ(hub.store().tableSessions().find(QStringLiteral("t1"))->assignedDeviceId, kB);

    // Four claims leave two rows: the renewal c2 and the refusal c3 write none.
    const auto rows = hub.audit();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, QStringLiteral("c1"));
    EXPECT_EQ(rows[0].eventType, QStringLiteral("network.lock.acquired"));
    EXPECT_EQ(rows[0].sourceDeviceId, kA);
    EXPECT_EQ(rows[0].actorUserId, QStringLiteral("anna"));
    EXPECT_EQ(rows[0].resourceType, kTable);
    EXPECT_EQ(rows[0].resourceId, QStringLiteral("t1"));
    EXPECT_EQ(auditPayload(rows[0]), Json({{"takeover", false}}));
    // The expired lock was purged first: the new grant names no previous owner.
    EXPECT_EQ(rows[1].id, QStringLiteral("c4"));
    EXPECT_EQ(auditPayload(rows[1]), Json({{"takeover", false}}));
    // Claims send no events themselves.
    EXPECT_TRUE(hub.events.empty());
}

// Covers the takeover flag on a held order and on a free table. Only a table claim makes a
// session, so the order leaves the sessions empty.
TEST(HubLocks, TakeoverReplacesTheHolderAndOrderClaimsMakeNoTableSession) {
    LockHub hub;
    hub.at(0);
    hub.claim(kOrder, QStringLiteral("o1"), kA, QStringLiteral("c1"));
    EXPECT_TRUE(hub.store().tableSessions().empty());

    // The clock still stands at 0 s, so the first lock is live and the takeover flag is what gets
    // this claim through.
    const auto taken = hub.claim(kOrder, QStringLiteral("o1"), kB, QStringLiteral("c2"), true);
    EXPECT_TRUE(taken.granted);
    EXPECT_EQ(hub.store().activeLock(kOrder, QStringLiteral("o1"))->lockedByDeviceId, kB);
    // A takeover of a free table is an ordinary grant. Its audit row still says takeover is true
    // but has no previousOwnerDeviceId, as the last check shows.
    const auto free = hub.claim(kTable, QStringLiteral("t9"), kB, QStringLiteral("c3"), true);
    EXPECT_TRUE(free.granted);

    const auto rows = hub.audit();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(auditPayload(rows[1]), Json({{"takeover", true}, {"previousOwnerDeviceId", kA}}));
    EXPECT_EQ(auditPayload(rows[2]), Json({{"takeover", true}}));
}

// Releases by a stranger, by the owner and by force, and then an expiry, each followed by a look
// at which tables are still listed.
TEST(HubLocks, OnlyTheOwnerReleasesUnlessForcedAndTheListingShowsLiveTableLocks) {
    LockHub hub;
    hub.at(0);
    hub.claim(kTable, QStringLiteral("t1"), kA, QStringLiteral("c1"));
    hub.claim(kTable, QStringLiteral("t2"), kA, QStringLiteral("c2"));
    hub.at(100);
    // Granted 100 s after the others, so that this lock runs to 400 s.
    hub.claim(kTable, QStringLiteral("t3"), kB, QStringLiteral("c3"));

    // Stored order: t1, t2, t3. A replaced session keeps its place, a re-created one goes to the end.
    auto listed = [&] {
        std::vector<QString> ids;
        for (const auto& session : hub.run([&] { return hub.store().listTableSessions(); }))
            ids.push_back(session.tableId);
        return ids;
    };
    EXPECT_EQ(listed(), (std::vector<QString>{"t1", "t2", "t3"}));

    EXPECT_FALSE(
        hub.run([&] { return hub.store().releaseResource(QStringLiteral("t1"), kTable, kB, false); }));
    // The refused release must leave the lock as it was, not just return false.
    EXPECT_TRUE(hub.store().activeLock(kTable, QStringLiteral("t1")).has_value());
    EXPECT_TRUE(
        hub.run([&] { return hub.store().releaseResource(QStringLiteral("t1"), kTable, kA, false); }));
    EXPECT_FALSE(hub.store().tableSessions().contains(QStringLiteral("t1")));
    // The last argument forces the release, so kB can drop a lock that kA holds.
    EXPECT_TRUE(hub.run([&] { return hub.store().releaseResource(QStringLiteral("t2"), kTable, kB, true); }));
    // Nothing to release is fine.
    EXPECT_TRUE(
        hub.run([&] { return hub.store().releaseResource(QStringLiteral("none"), kOrder, kB, false); }));
    EXPECT_EQ(listed(), (std::vector<QString>{"t3"}));
    // Claiming t1 at 200 s makes it run to 500 s, so it outlives t3 and is the one left at 400 s.
    hub.at(200);
    hub.claim(kTable, QStringLiteral("t1"), kA, QStringLiteral("c4"));
    EXPECT_EQ(listed(), (std::vector<QString>{"t3", "t1"}));

    // t3 (granted at 100 s) expires at 400 s: it leaves the listing and its session is purged.
    hub.at(400);
    // The listing also purges: it is the only store call between moving the clock and finding the
    // session of t3 gone.
    EXPECT_EQ(listed(), (std::vector<QString>{"t1"}));
    EXPECT_FALSE(hub.store().tableSessions().contains(QStringLiteral("t3")));
    EXPECT_TRUE(hub.store().hasQueuedSave());
}

// Forced release by a manager, first without a permission check, then with one that refuses, then
// for a table without a lock, and at last with success.
TEST(HubLocks, ForcedReleaseNeedsAnAllowedManagerAndIsAuditedAndAnnounced) {
    LockHub hub;
    std::vector<std::pair<QString, QString>> asked;
    hub.at(0);
    hub.claim(kTable, QStringLiteral("t1"), kA, QStringLiteral("c1"));
    // kB is the device the manager works at, not the holder: kA owns the lock on t1.
    const auto forceRelease = [&](const QString& command, const QString& user, const QString& table) {
        return hub.run([&] { return hub.store().managerForceReleaseLock(command, kB, user, table, kTable); });
    };

    // Without the check, or when it says no, nothing changes.
    auto refused = forceRelease(QStringLiteral("m0"), QStringLiteral("kees"), QStringLiteral("t1"));
    // isManagerAllowed is not set yet, and a missing check counts as a refusal.
    EXPECT_EQ(refused, HubManagerRecoveryResult::failure(QStringLiteral("Vrijgeven mislukt.")));
    // Keeps what the store asks, so the test can check the permission name as well as the user.
    hub.store().isManagerAllowed = [&](const QString& user, const QString& permission) {
        asked.emplace_back(user, permission);
        return user == QLatin1String("marie");
    };
    refused = forceRelease(QStringLiteral("m1"), QStringLiteral("kees"), QStringLiteral("t1"));
    EXPECT_FALSE(refused.ok);
    // One question for one attempt, so the store asks for devices.manage and nothing else.
    EXPECT_EQ(asked, (std::vector<std::pair<QString, QString>>{{"kees", "devices.manage"}}));
    EXPECT_TRUE(hub.store().activeLock(kTable, QStringLiteral("t1")).has_value());
    // The one row is from the claim c1; the refused attempts are not audited.
    EXPECT_EQ(hub.audit().size(), 1u);
    EXPECT_TRUE(hub.events.empty());

    // marie is allowed, so this failure comes from the table having no lock, and it has its own
    // text.
    const auto missing = forceRelease(QStringLiteral("m2"), QStringLiteral("marie"), QStringLiteral("t7"));
    EXPECT_EQ(missing, HubManagerRecoveryResult::failure(QStringLiteral("Bron niet gevonden.")));

    const auto released = forceRelease(QStringLiteral("m3"), QStringLiteral("marie"), QStringLiteral("t1"));
    EXPECT_TRUE(released.ok);
    // The command id serves as the id of the audit row, so the caller can find the row from the
    // result.
    EXPECT_EQ(released.auditEventId, QStringLiteral("m3"));
    // The size is asserted before events[0] is read. The one event also shows that the three
    // failed attempts announced nothing.
    ASSERT_EQ(hub.events.size(), 1u);
    const HubEventEnvelope& event = hub.events[0];
    EXPECT_EQ(released.sseEventId, event.eventId);
    EXPECT_EQ(event.eventType, QStringLiteral("lock.released"));
    EXPECT_EQ(event.sourceDeviceId, kB);
    EXPECT_EQ(event.payload, Json({{"resourceType", "table"},
                                   {"resourceId", "t1"},
                                   {"previousOwnerDeviceId", kA},
                                   {"managerUserId", "marie"},
                                   {"auditRequired", true}}));
    // The manager is named in the payload only; the envelope leaves out an actor that is not set.
    EXPECT_FALSE(event.toJson().contains("actorUserId"));
    EXPECT_FALSE(hub.store().activeLock(kTable, QStringLiteral("t1")).has_value());
    // The session stays stored but is no longer listed.
    EXPECT_TRUE(hub.store().tableSessions().contains(QStringLiteral("t1")));
    // The listing goes by live locks, not by stored sessions. releaseResource removes the session
    // together with the lock, but the manager's release does not.
    EXPECT_TRUE(hub.run([&] { return hub.store().listTableSessions(); }).empty());

    const auto rows = hub.audit();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].id, QStringLiteral("m3"));
    EXPECT_EQ(rows[1].eventType, QStringLiteral("network.hub.lock_released"));
    EXPECT_EQ(rows[1].sourceDeviceId, kB);
    EXPECT_EQ(rows[1].actorUserId, QStringLiteral("marie"));
    EXPECT_EQ(auditPayload(rows[1]),
              Json({{"previousOwnerDeviceId", kA}, {"managerAction", "force_release"}}));
}

// A manager's takeover is a claim with the takeover flag plus a manager action, and each of the
// two leaves its own audit row.
TEST(HubLocks, ManagerTakeoverMovesTheLockAndWritesTwoDistinctAuditRows) {
    LockHub hub;
    hub.store().isManagerAllowed = [](const QString& user, const QString&) { return user == "marie"; };
    hub.at(0);
    hub.claim(kTable, QStringLiteral("t1"), kA, QStringLiteral("c1"));
    EXPECT_EQ(hub.run([&] {
        return hub.store().managerTakeoverLock(QStringLiteral("m0"), kB, QStringLiteral("kees"),
                                               QStringLiteral("t1"), kTable);
    }),
              HubManagerRecoveryResult::failure(QStringLiteral("Overnemen mislukt.")));
    // The refused manager leaves the lock with its first holder.
    EXPECT_EQ(hub.store().activeLock(kTable, QStringLiteral("t1"))->lockedByDeviceId, kA);

    // Moving on by 10 s tells the new expiry from the old one: 10 + 300 = 310 s, where the first
    // lock would have ended at 300 s.
    hub.at(10);
    const auto result = hub.run([&] {
        return hub.store().managerTakeoverLock(QStringLiteral("m1"), kB, QStringLiteral("marie"),
                                               QStringLiteral("t1"), kTable);
    });
    EXPECT_EQ(result, HubManagerRecoveryResult::success(QStringLiteral("m1")));
    const HubNetworkLock lock = *hub.store().activeLock(kTable, QStringLiteral("t1"));
    EXPECT_EQ(lock.lockedByDeviceId, kB);
    // The manager becomes the user of the lock, not just the one who approved it.
    EXPECT_EQ(lock.lockedByUserId, QStringLiteral("marie"));
    EXPECT_EQ(lock.expiresAt, kStart.addSecs(310));

    ASSERT_EQ(hub.eventTypes(), (std::vector<QString>{"lock.takeover"}));
    EXPECT_EQ(hub.events[0].sourceDeviceId, kB);
    EXPECT_EQ(hub.events[0].payload, Json({{"resourceType", "table"},
                                           {"resourceId", "t1"},
                                           {"previousOwnerDeviceId", kA},
                                           {"newOwnerDeviceId", kB},
                                           {"actorUserId", "marie"},
                                           {"commandId", "m1"},
                                           {"managerUserId", "marie"},
                                           {"auditRequired", true}}));

    const auto rows = hub.audit();
    // The claim c1, the takeover's own claim and the manager action; the refused m0 adds no row.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].eventType, QStringLiteral("network.lock.acquired"));
    // The manager's row takes the command id, so the row of the claim inside it must have another.
    // The commandId m1 in the event therefore leads to the manager's row.
    EXPECT_NE(rows[1].id, QStringLiteral("m1"));
    EXPECT_EQ(auditPayload(rows[1]), Json({{"takeover", true}, {"previousOwnerDeviceId", kA}}));
    EXPECT_EQ(rows[2].eventType, QStringLiteral("network.hub.lock_takeover"));
    EXPECT_EQ(rows[2].id, QStringLiteral("m1"));
    EXPECT_EQ(auditPayload(rows[2]), Json({{"previousOwnerDeviceId", kA}, {"managerAction", "takeover"}}));

    // A free resource is simply granted; the event names no previous owner.
    hub.run([&] {
        return hub.store().managerTakeoverLock(QStringLiteral("m2"), kB, QStringLiteral("marie"),
                                               QStringLiteral("o5"), kOrder);
    });
    // This holds for a null value and for an absent key alike, because operator[] on a non-const
    // Json object adds a missing key as null.
    EXPECT_TRUE(hub.events.back().payload["previousOwnerDeviceId"].is_null());
}

// Adoption makes the holder of a table the owner of the order snapshots on it. It needs the
// table's lock first, and it changes the snapshots, the stored row, the events and the audit
// trail.
TEST(HubLocks, TheHolderOfATableAdoptsItsOrderSnapshots) {
    LockHub hub;
    hub.at(0);
    // o1 is complete, o2 lies on the same table but has no orderId in its document, and o3 belongs
    // to another table and must stay with kA.
    hub.run([&] {
        hub.store().upsertTableOrderSnapshot(QStringLiteral("o1"), Json{{"orderId", "o1"},
                                                                        {"tableId", "t1"},
                                                                        {"sourceDeviceId", kA},
                                                                        {"locationId", "loc"},
                                                                        {"orderNumber", 12}});
        hub.store().upsertTableOrderSnapshot(QStringLiteral("o2"),
                                             Json{{"tableId", "t1"}, {"note", "zonder id"}});
        hub.store().upsertTableOrderSnapshot(
            QStringLiteral("o3"), Json{{"orderId", "o3"}, {"tableId", "t2"}, {"sourceDeviceId", kA}});
    });
    // Starts the event list afresh, so that the checks below see only what adoption sends.
    hub.events.clear();

    // Nobody holds t1 yet, so the call gives an error code and no orders.
    const auto notHeld = hub.run([&] { return hub.store().adoptTableOrders(kB, QStringLiteral("t1")); });
    EXPECT_TRUE(notHeld.first.empty());
    EXPECT_EQ(notHeld.second, QStringLiteral("lock_not_held"));

    hub.claim(kTable, QStringLiteral("t1"), kB, QStringLiteral("c1"), false, QStringLiteral("bert"));
    hub.claim(kTable, QStringLiteral("t5"), kB, QStringLiteral("c2"));
    // t5 is held but has no orders. That is an empty result without an error, unlike a lock that
    // is not held, and it sends no event.
    const auto nothing = hub.run([&] { return hub.store().adoptTableOrders(kB, QStringLiteral("t5")); });
    EXPECT_TRUE(nothing.first.empty());
    EXPECT_FALSE(nothing.second.has_value());
    EXPECT_TRUE(hub.events.empty());

    const auto [adopted, error] =
        hub.run([&] { return hub.store().adoptTableOrders(kB, QStringLiteral("t1")); });
    EXPECT_FALSE(error.has_value());
    // Both snapshots on t1 come back, o2 included; the event and the audit row name only o1, the
    // one that changed owner.
    ASSERT_EQ(adopted.size(), 2u);
    EXPECT_EQ(adopted[0]["sourceDeviceId"], Json(kB));
    // A snapshot without an order id is listed but not adopted.
    EXPECT_FALSE(adopted[1].contains("sourceDeviceId"));
    EXPECT_EQ(hub.store().tableOrderOwner(QStringLiteral("o1")), kB);
    EXPECT_EQ(hub.store().tableOrderOwner(QStringLiteral("o3")), kA);

    ASSERT_EQ(hub.eventTypes(), (std::vector<QString>{"table.adopted"}));
    EXPECT_EQ(hub.events[0].payload,
              Json({{"tableId", "t1"}, {"orderIds", Json::array({"o1"})}, {"newOwnerDeviceId", kB}}));
    // The adoption wrote the last row, after those of the two claims.
    const auto rows = hub.audit();
    const auto& adoption = rows.back();
    EXPECT_EQ(adoption.eventType, QStringLiteral("table.order_adopted"));
    // adoptTableOrders is given no user; bert is the user who claimed t1.
    EXPECT_EQ(adoption.actorUserId, QStringLiteral("bert"));
    EXPECT_EQ(adoption.resourceId, QStringLiteral("t1"));
    EXPECT_EQ(auditPayload(adoption),
              Json({{"orderIds", Json::array({"o1"})}, {"previousOwnerDeviceIds", Json::array({kA})}}));

    // The stored row follows, so the new owner survives a restart.
    const auto row = hub.run([&] {
        return schema::hubOrderSnapshotRowsTable().selectOne(hub.fixture.database().connection(),
                                                             "WHERE \"order_id\" = ?", QStringLiteral("o1"));
    });
    ASSERT_TRUE(row.has_value());
    // Only the owner changes; the order number 12 and the table stay as they were stored.
    EXPECT_EQ(row->sourceDeviceId, kB);
    EXPECT_EQ(row->orderNumber, 12);
    EXPECT_EQ(row->tableId, QStringLiteral("t1"));
}

// Checks the Dutch text for each kind of holder, first straight from the store and then through
// the lock gate.
TEST(HubLocks, TheConflictTextNamesTheHolderAndWhetherItIsReachable) {
    LockHub hub;
    hub.at(0);
    // The spaces around the name must not reach the text. Seen 30 s ago counts as reachable and
    // 200 s ago does not, so the limit lies somewhere between.
    hub.registerDevice(QStringLiteral("sat-terras"), QStringLiteral("  Terras "), kStart.addSecs(-30));
    hub.registerDevice(QStringLiteral("sat-bar"), QStringLiteral("Bar"), kStart.addSecs(-200));
    struct Case {
        QString owner;
        QString type;
        QString text;
    };
    // Table and order have their own wording for a holder that is out of reach. An unregistered
    // device counts as out of reach and is named by the last four characters of its id:
    // unknown-1234abcd becomes Kassa abcd.
    const Case cases[] = {
        {"sat-terras", "table", "Deze tafel is in gebruik op Terras."},
        {"sat-terras", "order", "Deze bon is in gebruik op Terras."},
        {"sat-bar", "table", "Deze tafel is gekoppeld aan Bar, maar dat apparaat is niet meer bereikbaar."},
        {"sat-bar", "order", "Deze bon is geblokkeerd door Bar, maar dat apparaat is niet meer bereikbaar."},
        {"unknown-1234abcd", "table",
         "Deze tafel is gekoppeld aan Kassa abcd, maar dat apparaat is niet meer bereikbaar."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hub.store().lockConflictOperatorMessage(c.owner, c.type), c.text) << c.owner.toStdString();

    // Through the lock gate on the main register: the refusal carries the code and that text.
    hub.claim(kTable, QStringLiteral("t1"), QStringLiteral("sat-terras"), QStringLiteral("c1"));
    SequenceIdSource ids(QStringLiteral("gate"));
    // In the hub role the gate works on the store it is given here, so its claims meet the same
    // locks as the direct claim above.
    LanHubResourceLockGate gate(VenquilDeviceRole::hub, QStringLiteral("hub-1"), nullptr, &hub.store(), ids);
    const auto issue = hub.run([&] { return gate.acquireTable(std::nullopt, QStringLiteral("t1")); });
    // The gate returns an issue when it refuses and nothing when it has the table, so a value here
    // means the claim failed.
    ASSERT_TRUE(issue.has_value());
    EXPECT_EQ(issue->reasonCode, QStringLiteral("network.locked_by_other_device"));
    EXPECT_EQ(issue->message, QStringLiteral("Deze tafel is in gebruik op Terras."));
    EXPECT_FALSE(hub.run([&] { return gate.acquireTable(std::nullopt, QStringLiteral("t2")); }).has_value());
    // One event for two attempts: the granted t2 is announced, the refused t1 is not.
    EXPECT_EQ(hub.eventTypes(), (std::vector<QString>{"table.claimed"}));
    // The ids come from one running sequence, and the refused try for t1 came first; the lock on
    // t2 carries gate-2.
    EXPECT_EQ(hub.store().activeLock(kTable, QStringLiteral("t2"))->commandId, QStringLiteral("gate-2"));
}

// The broadcast calls only send events: no lock has been claimed here, and the payloads follow
// from the arguments alone.
TEST(HubLocks, ClaimAndReleaseEventsCarryTheirPayloads) {
    LockHub hub;
    hub.at(0);
    hub.run([&] {
        // The argument order differs between the two kinds. For a table the claiming device comes
        // second and the owner last; for an order the order id comes second, then the owner, and
        // the claiming device last. These are all strings, so a swap would still compile.
        hub.store().broadcastTableClaimed(false, kB, QStringLiteral("t1"), kA);
        hub.store().broadcastTableClaimed(true, kA, QStringLiteral("t1"), std::nullopt);
        hub.store().broadcastOrderClaimed(false, QStringLiteral("o1"), kA, kB);
        hub.store().broadcastOrderClaimed(true, QStringLiteral("o1"), std::nullopt, kA);
        hub.store().broadcastTableReleased(kA, QStringLiteral("t1"));
    });
    struct Expected {
        const char* type;
        QString source;
        Json payload;
    };
    // A claim without an owner leaves ownerDeviceId out of the payload and does not write null.
    // Order claims go out under the parked. names.
    const Expected expected[] = {
        {"table.claim_denied", kB, {{"tableId", "t1"}, {"granted", false}, {"ownerDeviceId", kA}}},
        {"table.claimed", kA, {{"tableId", "t1"}, {"granted", true}}},
        {"parked.claim_denied", kB, {{"orderId", "o1"}, {"granted", false}, {"ownerDeviceId", kA}}},
        {"parked.claimed", kA, {{"orderId", "o1"}, {"granted", true}}},
        {"table.released", kA, {{"tableId", "t1"}, {"releasedByDeviceId", kA}}},
    };
    // The loop indexes expected by the event's position, so the sizes must match before it starts.
    ASSERT_EQ(hub.events.size(), std::size(expected));
    for (std::size_t i = 0; i < hub.events.size(); ++i) {
        EXPECT_EQ(hub.events[i].eventType, QLatin1String(expected[i].type));
        EXPECT_EQ(hub.events[i].sourceDeviceId, expected[i].source);
        EXPECT_EQ(hub.events[i].payload, expected[i].payload) << expected[i].type;
        // Event ids count on from 1 in the order of sending, so the five events here get hub-evt-1
        // to hub-evt-5.
        EXPECT_EQ(hub.events[i].eventId, QStringLiteral("hub-evt-%1").arg(i + 1));
        EXPECT_EQ(hub.events[i].protocolVersion, QStringLiteral("1.0.0"));
    }
}

// A parked order counts as claimed elsewhere only if the hub held it and another device removed
// it.
TEST(HubLocks, AParkedOrderTakenByAnotherRegisterIsClaimedElsewhereUntilItIsStoredAgain) {
    LockHub hub;
    hub.run([&] {
        // Makes hub-1 the hub's own device id, which is why the removal of p2 below does not count
        // as a claim by another register.
        hub.store().configureHubPresentation(QStringLiteral("hub-1"), QStringLiteral("inst"),
                                             QStringLiteral("Centrum"), QStringLiteral("http://hub"));
        hub.store().upsertParkedOrder(QStringLiteral("p1"), Json{{"orderId", "p1"}});
        hub.store().upsertParkedOrder(QStringLiteral("p2"), Json{{"orderId", "p2"}});
        hub.store().removeParkedOrder(QStringLiteral("p1"), kA);
        hub.store().removeParkedOrder(QStringLiteral("p2"), QStringLiteral("hub-1"));
        // Removing an order the hub never had must leave no mark behind.
        hub.store().removeParkedOrder(QStringLiteral("never-held"), kA);
    });
    EXPECT_TRUE(hub.store().isExternallyClaimed(QStringLiteral("p1")));
    EXPECT_FALSE(hub.store().isExternallyClaimed(QStringLiteral("p2")));
    EXPECT_FALSE(hub.store().isExternallyClaimed(QStringLiteral("never-held")));
    // Storing p1 again brings it back to the hub and clears the mark.
    hub.run([&] { hub.store().upsertParkedOrder(QStringLiteral("p1"), Json{{"orderId", "p1"}}); });
    EXPECT_FALSE(hub.store().isExternallyClaimed(QStringLiteral("p1")));
}

} // namespace hub_locks_test
