/*
 * Exercises the hub state store, which holds locks, sessions, devices, the pairing offer,
 * close-out marks and counters in memory and brings state to the database file in two ways.
 * General changes queue a save of the whole state with the scheduler, so a test runs the saves
 * itself before it reads the file or restarts. Counters, order snapshots, finalized marks and sale
 * receipts are written at once and outlive a restart without such a save. Callbacks on the store
 * report events, stored receipts and close-out results. Times are passed in or come from the fixed
 * clock.
 */
#include "core/hub/hub_claim_records.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/hub_tables.h"
#include "hub_state_fixture.h"

#include <gtest/gtest.h>

#include <set>

using namespace venquil;

namespace hub_state_store_test {

using venquil::testing::HubStateFixture;

const QDateTime kNoon = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// Paired and last seen an hour before noon, so a fresh presence time in a result cannot have come
// from the registry record.
HubRegisteredDevice satellite(const QString& id, const QString& name = QStringLiteral("Kassa 2")) {
    HubRegisteredDevice device;
    device.deviceId = id;
    device.displayName = name;
    device.pairedAt = kNoon.addSecs(-3600);
    device.lastSeenAt = kNoon.addSecs(-3600);
    return device;
}

// Taken 300 seconds before expiresAt, the store's default lock time, and stored under table: plus
// the table id.
HubNetworkLock tableLock(const QString& tableId, const QString& owner, const QDateTime& expiresAt) {
    return HubNetworkLock{QStringLiteral("lock-") + tableId,
                          QStringLiteral("table"),
                          tableId,
                          owner,
                          std::nullopt,
                          expiresAt.addSecs(-300),
                          expiresAt,
                          QStringLiteral("cmd-") + tableId};
}

TEST(HubStateStore, StartsEmptyWithTheDefaultPresentation) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    EXPECT_EQ(store.hubDeviceLabel, QStringLiteral("Hoofdkassa"));
    EXPECT_EQ(store.locationLabel, QStringLiteral("Vestiging"));
    EXPECT_TRUE(store.hubInstanceId.isEmpty());
    EXPECT_TRUE(store.publicBaseUrl.isEmpty());
    EXPECT_EQ(store.eventSequence(), 0);
    EXPECT_FALSE(store.pairingOffer().has_value());
    EXPECT_TRUE(store.locks().empty());
    EXPECT_TRUE(store.devices().empty());
    EXPECT_TRUE(store.userSessions().empty());
    EXPECT_EQ(store.lockTtl, std::chrono::seconds(300));
    EXPECT_EQ(store.presenceTimeout, std::chrono::seconds(90));
    EXPECT_FALSE(store.hasQueuedSave());
}

// Status by silence: online up to 90 seconds, reconnecting up to 120, stale up to 300 and offline
// beyond that. The upper ends belong to the better status, which is why 90'000 and 90'500 sit next
// to each other.
TEST(HubStateStore, ConnectionStatusFollowsTheAgeOfTheLastSignOfLife) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    struct Case {
        qint64 ageMs;
        HubDeviceConnectionStatus status;
    };
    const Case cases[] = {
        {0, HubDeviceConnectionStatus::online},
        {90'000, HubDeviceConnectionStatus::online},
        {90'500, HubDeviceConnectionStatus::reconnecting},
        {120'000, HubDeviceConnectionStatus::reconnecting},
        {121'000, HubDeviceConnectionStatus::stale},
        {300'000, HubDeviceConnectionStatus::stale},
        {301'000, HubDeviceConnectionStatus::offline},
    };
    for (const auto& c : cases) {
        // The cases go from fresh to old, so each mark sets the device's time further back. That
        // works because the store takes the given time even when it is earlier than the one it
        // has.
        store.markDeviceOnline(QStringLiteral("sat"), kNoon.addMSecs(-c.ageMs));
        EXPECT_EQ(store.resolveConnectionStatus(QStringLiteral("sat"), kNoon), c.status) << c.ageMs;
    }
    EXPECT_EQ(store.resolveConnectionStatus(QStringLiteral("never-seen"), kNoon),
              HubDeviceConnectionStatus::offline);

    // The main register is online without any sign of life; a defective mark wins over a fresh one.
    HubStateSnapshot snapshot;
    auto defective = satellite(QStringLiteral("broken"));
    defective.markedDefectiveAt = kNoon.addSecs(-10);
    snapshot.registeredDevices = {defective};
    snapshot.connectionStatus[QStringLiteral("broken")] = HubDeviceConnectionStatus::markedDefective;
    store.importSnapshot(snapshot);
    store.hubDeviceId = QStringLiteral("hub-1");
    // One second of silence would give online; the mark still has to win, so that a broken
    // register is not shown as usable while it keeps reporting.
    store.markDeviceOnline(QStringLiteral("broken"), kNoon.addSecs(-1));
    EXPECT_EQ(store.resolveConnectionStatus(QStringLiteral("hub-1"), kNoon),
              HubDeviceConnectionStatus::online);
    EXPECT_EQ(store.resolveConnectionStatus(QStringLiteral("broken"), kNoon),
              HubDeviceConnectionStatus::markedDefective);
}

TEST(HubStateStore, PairingCodesHaveSixDigitsAndLastTenMinutes) {
    // Short numbers are padded with zeros in front, because a code is text of six characters;
    // dropping the zeros would make 42 a two-character code.
    EXPECT_EQ(formatHubPairingCode(42), QStringLiteral("000042"));
    EXPECT_EQ(formatHubPairingCode(0), QStringLiteral("000000"));
    EXPECT_EQ(formatHubPairingCode(999999), QStringLiteral("999999"));

    HubStateFixture hub;
    HubStateStore& store = hub.store();
    store.locationLabel = QStringLiteral("Centrum");
    const HubPairingOffer first = store.refreshPairingCode(QStringLiteral("hub-1"), kNoon);
    EXPECT_EQ(first.code.size(), 6);
    EXPECT_EQ(first.hubDeviceLabel, QStringLiteral("Hoofdkassa"));
    EXPECT_EQ(first.locationLabel, QStringLiteral("Centrum"));
    EXPECT_TRUE(store.currentPairingOffer(kNoon.addSecs(599)).has_value());
    // The end is exclusive: 599 seconds after issue the offer stands, at 600 it is gone.
    EXPECT_FALSE(store.currentPairingOffer(kNoon.addSecs(600)).has_value());
    // Comparing the dumped text also fixes the order of the keys. The hash of the code is a field
    // of the offer but is not part of this JSON.
    EXPECT_EQ(first.toJson().dump(), Json({{"code", first.code.toStdString()},
                                           {"expiresAt", "2026-03-02T12:10:00.000Z"},
                                           {"hubDeviceId", "hub-1"},
                                           {"hubDeviceLabel", "Hoofdkassa"},
                                           {"locationLabel", "Centrum"}})
                                         .dump());

    const HubPairingOffer second = store.refreshPairingCode(QStringLiteral("hub-1"), kNoon.addSecs(300));
    EXPECT_EQ(store.currentPairingOffer(kNoon.addSecs(301)), second);
    // At 700 seconds the first offer would be gone since 600; the second, made at 300, runs to
    // 900. A refresh replaces the offer and its time.
    EXPECT_EQ(store.currentPairingOffer(kNoon.addSecs(700))->expiresAt, kNoon.addSecs(900));
    // Refreshing the code alone queues no save; the next save takes it along.
    EXPECT_FALSE(store.hasQueuedSave());
}

TEST(HubStateStore, PresentationRegistersTheMainRegisterAndListsDevicesWithFreshPresence) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    HubStateSnapshot snapshot;
    snapshot.registeredDevices = {satellite(QStringLiteral("sat-1"))};
    snapshot.userSessions = {
        HubLocationSession{QStringLiteral("s1"), QStringLiteral("anna"), QStringLiteral("sat-1"),
                           QStringLiteral("Anna"), kNoon.addSecs(-60)},
        HubLocationSession{QStringLiteral("s2"), QStringLiteral("bert"), QStringLiteral("sat-1"),
                           QStringLiteral("Bert"), kNoon.addSecs(-30)},
    };
    snapshot.locks = {tableLock(QStringLiteral("t1"), QStringLiteral("sat-1"), kNoon.addSecs(100)),
                      tableLock(QStringLiteral("t2"), QStringLiteral("sat-1"), kNoon)};
    store.importSnapshot(snapshot);

    hub.hub([&] {
        store.configureHubPresentation(QStringLiteral("hub-1"), QStringLiteral("inst-1"),
                                       QStringLiteral("Centrum"), QStringLiteral("http://hub:8765"));
    });
    store.markDeviceOnline(QStringLiteral("sat-1"), kNoon.addSecs(-5));
    const auto devices = store.listRegisteredDevices(kNoon);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].deviceId, QStringLiteral("sat-1"));
    EXPECT_EQ(devices[0].lastSeenAt, kNoon.addSecs(-5));
    // Two sessions on one device: whoever signed in last is its operator now.
    EXPECT_EQ(devices[0].activeUserId, QStringLiteral("bert"));
    EXPECT_EQ(devices[0].activeUserDisplayName, QStringLiteral("Bert"));
    // The lock that expires right now is expired and not listed.
    ASSERT_EQ(devices[0].openLocks.size(), 1u);
    EXPECT_EQ(devices[0].openLocks[0].resourceId, QStringLiteral("t1"));

    const HubRegisteredDevice& self = devices[1];
    EXPECT_TRUE(self.isHub);
    EXPECT_EQ(self.displayName, QStringLiteral("Hoofdkassa"));
    EXPECT_EQ(self.deviceRole, QStringLiteral("hub"));
    EXPECT_EQ(self.pairedAt, kNoon);
    EXPECT_EQ(self.connectionStatus, HubDeviceConnectionStatus::online);
    EXPECT_EQ(store.locationLabel, QStringLiteral("Centrum"));
    EXPECT_EQ(store.hubInstanceId, QStringLiteral("inst-1"));

    const Json json = self.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items())
        keys.push_back(key);
    // Absent optional values leave no key behind: this register has no active user, IP address or
    // defective mark, so those keys are missing rather than null. The order is that of the output.
    EXPECT_EQ(keys, (std::vector<std::string>{"deviceId", "displayName", "deviceRole", "isHub",
                                              "protocolVersion", "emergencyModeActive", "pairedAt",
                                              "lastSeenAt", "connectionStatus", "openLocks"}));
    EXPECT_EQ(json["pairedAt"], "2026-03-02T12:00:00.000Z");

    // A start later replaces the main register's record: its paired-at time is that of the last start.
    hub.clock.advanceSeconds(60);
    hub.hub([&] {
        store.configureHubPresentation(QStringLiteral("hub-1"), QStringLiteral("inst-1"),
                                       QStringLiteral("Centrum"), QString());
    });
    EXPECT_EQ(store.listRegisteredDevices(kNoon.addSecs(60))[1].pairedAt, kNoon.addSecs(60));
    // Configuring again with the same id replaces the record instead of adding a second one for
    // the main register.
    EXPECT_EQ(store.devices().size(), 2u);
}

TEST(HubStateStore, RegisterNamesAreTakenOverWithinTheirBounds) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    HubStateSnapshot snapshot;
    snapshot.registeredDevices = {satellite(QStringLiteral("sat-1"))};
    store.importSnapshot(snapshot);
    hub.hub([&] {
        store.configureHubPresentation(QStringLiteral("hub-1"), QString(), QStringLiteral("Centrum"),
                                       QString());
    });
    // Empties the queue first, so that hasQueuedSave() in the loop speaks of the rename alone.
    hub.runSaves();

    struct Case {
        QString device;
        QString name;
        QString expected; // the name of `device` afterwards
        bool saves;
    };
    const QString eighty(80, QLatin1Char('k'));
    // The cases build on each other: the name left by one is the starting point of the next. Bar a
    // second time is no change and queues nothing, 80 characters is the longest name taken, 81 and
    // blanks leave the old name, and the main register and an unknown id are not touched.
    const Case cases[] = {
        {QStringLiteral("sat-1"), QStringLiteral("  Bar  "), QStringLiteral("Bar"), true},
        {QStringLiteral("sat-1"), QStringLiteral("Bar"), QStringLiteral("Bar"), false},
        {QStringLiteral("sat-1"), eighty, eighty, true},
        {QStringLiteral("sat-1"), eighty + QLatin1Char('k'), eighty, false},
        {QStringLiteral("sat-1"), QStringLiteral("   "), eighty, false},
        {QStringLiteral("hub-1"), QStringLiteral("Kassa 9"), QStringLiteral("Hoofdkassa"), false},
        {QStringLiteral("unknown"), QStringLiteral("Kassa 9"), QString(), false},
    };
    for (const auto& c : cases) {
        store.werkKassanaamBij(c.device, c.name);
        const HubRegisteredDevice* device = store.devices().find(c.device);
        EXPECT_EQ(device ? device->displayName : QString(), c.expected) << c.name.toStdString();
        EXPECT_EQ(store.hasQueuedSave(), c.saves) << c.name.toStdString();
        hub.runSaves();
    }
}

TEST(HubStateStore, ChangesJoinTheQueuedSaveAndPresenceAloneSavesAtMostEveryFiveSeconds) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    // Three changes, one task: a change that comes while a save is queued joins it, and the save
    // writes the state as it is when it runs. So both marks reach the file.
    store.markPendingCloseoutZ(QStringLiteral("z-1"), {QStringLiteral("sat-1")});
    store.markPendingCloseoutZ(QStringLiteral("z-1"), {QStringLiteral("sat-2")});
    store.markDeviceOnline(QStringLiteral("sat-1"), kNoon);
    ASSERT_EQ(hub.scheduler.tasks.size(), 1u);
    EXPECT_EQ(hub.scheduler.tasks[0].delay.count(), 0);
    hub.runSaves();
    EXPECT_FALSE(store.hasQueuedSave());
    EXPECT_EQ(hub.hub([&] { return hub.persistence().loadSnapshot(); }).pendingCloseouts.size(), 2u);

    // Right after a save, a burst of presence marks queues one save, 5 s after the last one started.
    hub.clock.advanceSeconds(1);
    for (int i = 0; i < 20; ++i)
        store.markDeviceOnline(QStringLiteral("sat-1"), hub.clock.nowUtc());
    ASSERT_EQ(hub.scheduler.tasks.size(), 1u);
    // The last save started at noon and it is now a second later: 5000 - 1000 = 4000 ms. The
    // twenty marks share that one task.
    EXPECT_EQ(hub.scheduler.tasks[0].delay, std::chrono::milliseconds(4000));

    // A real change does not wait for it: it queues an immediate save and the delayed one does nothing.
    store.clearPendingCloseoutZ(QStringLiteral("sat-2"));
    // The delayed task stays in the scheduler's list, so runSaves() below runs both; the overtaken
    // one has to find out by itself that there is nothing left for it.
    ASSERT_EQ(hub.scheduler.tasks.size(), 2u);
    EXPECT_EQ(hub.scheduler.tasks[1].delay.count(), 0);
    hub.runSaves();
    const HubStateSnapshot saved = hub.hub([&] { return hub.persistence().loadSnapshot(); });
    EXPECT_EQ(saved.pendingCloseouts.size(), 1u);

    // Presence marks well after the last save are saved at once.
    hub.clock.advanceSeconds(6);
    // The last save ran a second past noon and six seconds have passed since, more than the 5
    // seconds between presence saves, so the delay is zero.
    store.markDeviceOnline(QStringLiteral("sat-1"), hub.clock.nowUtc());
    ASSERT_EQ(hub.scheduler.tasks.size(), 1u);
    EXPECT_EQ(hub.scheduler.tasks[0].delay.count(), 0);
}

TEST(HubStateStore, AFailedSaveKeepsTheStateAndTheNextChangeSavesItAll) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    hub.hub([&] {
        hub.database().connection().exec(
            "CREATE TRIGGER refuse_marks BEFORE INSERT ON hub_runtime_metadata_rows "
            "BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    });
    store.markPendingCloseoutZ(QStringLiteral("z-1"), {QStringLiteral("sat-1")});
    hub.runSaves(); // logged, not thrown; the in-memory state stays
    // A failed save is not queued again by itself. The mark for sat-1 waits in memory until some
    // later change queues a save.
    EXPECT_FALSE(store.hasQueuedSave());
    EXPECT_TRUE(store.pendingCloseoutZ(QStringLiteral("sat-1")).has_value());
    EXPECT_TRUE(hub.hub([&] { return hub.persistence().loadSnapshot(); }).pendingCloseouts.empty());

    hub.hub([&] { hub.database().connection().exec("DROP TRIGGER refuse_marks"); });
    store.markPendingCloseoutZ(QStringLiteral("z-1"), {QStringLiteral("sat-2")});
    hub.runSaves();
    // The save takes the whole state, not just the last change, so the mark that failed earlier
    // goes along: sat-1 and sat-2 make 2.
    EXPECT_EQ(hub.hub([&] { return hub.persistence().loadSnapshot(); }).pendingCloseouts.size(), 2u);
}

TEST(HubStateStore, QueuedSaveOfAGoneStoreDoesNothing) {
    HubStateFixture hub;
    hub.store().markPendingCloseoutZ(QStringLiteral("z-1"), {QStringLiteral("sat-1")});
    ASSERT_EQ(hub.scheduler.tasks.size(), 1u);
    // Copied out because the restart clears the scheduler's list. The task then runs after its
    // store has been destroyed and must notice that, rather than use a dangling pointer.
    auto task = hub.scheduler.tasks[0].run;
    hub.restart(); // drops the store without running its save
    hub.hub([&] { task(); });
    EXPECT_FALSE(hub.store().pendingCloseoutZ(QStringLiteral("sat-1")).has_value());
}

TEST(HubStateStore, NumbersFollowTheStartValueAndTheResets) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    const QString loc = QStringLiteral("loc-1");
    struct Step {
        const char* kind;
        qint64 startValue;
        qint64 expected;
    };
    // The next order number is the last one plus 1 or the start value, whichever is higher: after
    // 100 a start of 1 gives 101 and a start of 50 gives 102, while 200 jumps to 200. Receipt
    // numbers take no start value and count 1, 2, 3 next to order numbers that are already at 200.
    const Step steps[] = {
        {"order", 100, 100}, {"order", 1, 101}, {"order", 50, 102}, {"order", 200, 200},
        {"bon", 0, 1},       {"bon", 0, 2},     {"bon", 0, 3},
    };
    for (const auto& step : steps) {
        const qint64 next = hub.hub([&] {
            return QLatin1String(step.kind) == QLatin1String("bon")
                       ? store.nextReceiptSequence(loc)
                       : store.nextOrderSequence(loc, step.startValue);
        });
        EXPECT_EQ(next, step.expected) << step.kind << " " << step.startValue;
    }
    hub.hub([&] {
        // A reset may go back, which a start value cannot do: after 200 the next order number is 1
        // again.
        store.resetOrderSequence(loc, 1);
        store.resetReceiptSequence(loc);
    });
    EXPECT_EQ(hub.hub([&] { return store.nextOrderSequence(loc, 1); }), 1);
    EXPECT_EQ(hub.hub([&] { return store.nextReceiptSequence(loc); }), 1);
    // Another location counts on its own.
    EXPECT_EQ(hub.hub([&] { return store.nextReceiptSequence(QStringLiteral("loc-2")); }), 1);
}

TEST(HubStateStore, NumbersAreStoredBeforeTheyAreHandedOut) {
    HubStateFixture hub;
    const QString loc = QStringLiteral("loc-1");
    EXPECT_EQ(hub.hub([&] { return hub.store().nextOrderSequence(loc, 10); }), 10);
    EXPECT_EQ(hub.hub([&] { return hub.store().nextReceiptSequence(loc); }), 1);
    // No whole-state save ran: the counters are already in the file.
    hub.restart();
    // The start value of 1 is lower than the stored 10 plus 1, so 11 follows. Falling back to 1
    // would give out numbers twice.
    EXPECT_EQ(hub.hub([&] { return hub.store().nextOrderSequence(loc, 1); }), 11);
    EXPECT_EQ(hub.hub([&] { return hub.store().nextReceiptSequence(loc); }), 2);

    // A failing write hands out no number and leaves the counter as it was.
    hub.hub([&] {
        // Refuses updates and not inserts: the counter for loc-1 has its row by now, so the next
        // number is an update of that row.
        hub.database().connection().exec(
            "CREATE TRIGGER refuse_counters BEFORE UPDATE ON hub_runtime_metadata_rows "
            "BEGIN SELECT RAISE(ABORT, 'schijf vol'); END");
    });
    EXPECT_ANY_THROW(hub.hub([&] { return hub.store().nextReceiptSequence(loc); }));
    // Still the last number that was stored. Raising the counter before a write that fails would
    // leave a gap.
    EXPECT_EQ(hub.store().receiptSequence(loc), 2);
}

TEST(HubStateStore, RestoreAfterARestartBringsBackTheSavedState) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    HubStateSnapshot snapshot;
    auto sat = satellite(QStringLiteral("sat-1"));
    sat.lastKnownIp = QStringLiteral("192.0.2.7");
    auto broken = satellite(QStringLiteral("sat-2"), QStringLiteral("Terras"));
    broken.markedDefectiveAt = kNoon.addSecs(-20);
    snapshot.registeredDevices = {sat, broken};
    snapshot.connectionStatus[QStringLiteral("sat-2")] = HubDeviceConnectionStatus::markedDefective;
    snapshot.userSessions = {HubLocationSession{QStringLiteral("s1"), QStringLiteral("anna"),
                                                QStringLiteral("sat-1"), std::nullopt, kNoon.addSecs(-60)}};
    snapshot.tableSessions = {HubTableSession{QStringLiteral("t1"), QStringLiteral("occupied"),
                                              QStringLiteral("sat-1"), QStringLiteral("anna"), kNoon}};
    snapshot.locks = {tableLock(QStringLiteral("t1"), QStringLiteral("sat-1"), kNoon.addSecs(200))};
    store.importSnapshot(snapshot);
    hub.hub([&] {
        store.configureHubPresentation(QStringLiteral("hub-1"), QStringLiteral("inst-1"),
                                       QStringLiteral("Centrum"), QStringLiteral("http://hub:8765"));
        store.markDeviceOnline(QStringLiteral("sat-1"), kNoon.addSecs(-3));
        store.recordDeviceCommand(QStringLiteral("sat-1"), kNoon.addSecs(-2));
        // Queues no save itself; the close-out mark on the next line does, and the offer goes
        // along in that save.
        store.refreshPairingCode(QStringLiteral("hub-1"), kNoon);
        store.markPendingCloseoutZ(QStringLiteral("z-1"), {QStringLiteral("sat-1")});
        store.nextEventId();
        store.nextOrderSequence(QStringLiteral("loc-1"), 100);
        store.nextReceiptSequence(QStringLiteral("loc-1"));
    });
    hub.runSaves();
    // Taken as a value before the restart, which destroys the store it describes; store must not
    // be used after that.
    const HubStateSnapshot before = hub.hub([&] { return store.exportSnapshot(); });

    hub.restart();
    HubStateStore& restored = hub.store();
    const HubStateSnapshot after = hub.hub([&] { return restored.exportSnapshot(); });
    EXPECT_EQ(after.locks, before.locks);
    EXPECT_EQ(after.tableSessions, before.tableSessions);
    EXPECT_EQ(after.userSessions, before.userSessions);
    EXPECT_EQ(after.registeredDevices, before.registeredDevices);
    // Every stored device comes back with a last-seen time: the one it had, else its registry value.
    auto expectedSeen = before.lastSeenAt;
    // sat-2 was never marked online and has no entry in the map before the restart, so it gets the
    // hour-old time from its own record.
    expectedSeen[QStringLiteral("sat-2")] = broken.lastSeenAt;
    EXPECT_EQ(after.lastSeenAt, expectedSeen);
    EXPECT_EQ(after.lastCommandAt, before.lastCommandAt);
    EXPECT_EQ(after.connectionStatus, before.connectionStatus);
    // The code itself is never stored, only its hash.
    ASSERT_TRUE(after.pairingOffer && before.pairingOffer);
    HubPairingOffer stored = *before.pairingOffer;
    stored.code.clear();
    EXPECT_EQ(after.pairingOffer, stored);
    EXPECT_EQ(after.pendingCloseouts, before.pendingCloseouts);
    EXPECT_EQ(after.orderSequences, (std::map<QString, qint64>{{QStringLiteral("loc-1"), 100}}));
    EXPECT_EQ(after.receiptSequences, (std::map<QString, qint64>{{QStringLiteral("loc-1"), 1}}));
    EXPECT_EQ(restored.hubInstanceId, QStringLiteral("inst-1"));
    EXPECT_EQ(restored.locationLabel, QStringLiteral("Centrum"));
    EXPECT_EQ(restored.publicBaseUrl, QStringLiteral("http://hub:8765"));
    EXPECT_EQ(restored.eventSequence(), before.eventSequence);
    // The defective status has to come back from the file as well; without it a device last seen
    // an hour ago would resolve to offline.
    EXPECT_EQ(restored.resolveConnectionStatus(QStringLiteral("sat-2"), kNoon),
              HubDeviceConnectionStatus::markedDefective);
}

TEST(HubStateStore, ReceiptCountersContinueFromOrderCountersWhenOnlyThoseWereSaved) {
    HubStateFixture hub;
    HubStateSnapshot snapshot;
    snapshot.orderSequences[QStringLiteral("loc-1")] = 41;
    hub.store().importSnapshot(snapshot);
    // With no receipt counter for loc-1 in the snapshot, the import starts it at the order
    // counter: 41 plus 1 gives 42. When a store hands out both kinds itself, the two count apart.
    EXPECT_EQ(hub.hub([&] { return hub.store().nextReceiptSequence(QStringLiteral("loc-1")); }), 42);
    EXPECT_FALSE(hub.store().hasQueuedSave());
}

TEST(HubStateStore, TableOrderSnapshotsKeepTheirOwnerAndRenewOnlyTheirOwnLiveLock) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    std::vector<HubEventEnvelope> events;
    store.onEventBroadcast = [&](const HubEventEnvelope& event) { events.push_back(event); };
    HubStateSnapshot snapshot;
    snapshot.locks = {tableLock(QStringLiteral("t1"), QStringLiteral("A"), kNoon.addSecs(30)),
                      tableLock(QStringLiteral("t2"), QStringLiteral("A"), kNoon)};
    store.importSnapshot(snapshot);

    const Json pushA = {{"orderId", "o1"},  {"sourceDeviceId", "A"}, {"tableId", "t1"},
                        {"orderNumber", 7}, {"locationId", "loc-1"}, {"status", "open"}};
    EXPECT_TRUE(hub.hub([&] { return store.upsertTableOrderSnapshot(QStringLiteral("o1"), pushA); }));
    // A push by the lock's holder counts as work on the table: the 30 seconds left become a full
    // 300 from now.
    EXPECT_EQ(store.locks().find(QStringLiteral("table:t1"))->expiresAt, kNoon.addSecs(300));

    // A push on a table whose lock has just expired leaves that lock as it was.
    Json pushExpired = pushA;
    pushExpired["orderId"] = "o2";
    pushExpired["tableId"] = "t2";
    EXPECT_TRUE(hub.hub([&] { return store.upsertTableOrderSnapshot(QStringLiteral("o2"), pushExpired); }));
    // Renewing it would bring back a claim that has already ended and that another register may
    // take. The snapshot itself is stored all the same.
    EXPECT_EQ(store.locks().find(QStringLiteral("table:t2"))->expiresAt, kNoon);

    // Another device cannot overwrite A's order; a push without a device id always goes through.
    Json pushB = pushA;
    pushB["sourceDeviceId"] = "B";
    // Refused by returning false, without an exception; the owner stays A and no event goes out,
    // which is why three events are counted below for four pushes.
    EXPECT_FALSE(hub.hub([&] { return store.upsertTableOrderSnapshot(QStringLiteral("o1"), pushB); }));
    EXPECT_EQ(store.tableOrderOwner(QStringLiteral("o1")), QStringLiteral("A"));
    Json anonymous = {{"orderId", "o1"}, {"status", "paid"}};
    EXPECT_TRUE(hub.hub([&] { return store.upsertTableOrderSnapshot(QStringLiteral("o1"), anonymous); }));
    // The new snapshot replaces the old one whole: tableId and orderNumber from A's push are gone.
    EXPECT_EQ(store.listTableOrderSnapshots().front(), anonymous);

    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].eventType, QStringLiteral("order.snapshot.updated"));
    EXPECT_EQ(events[0].eventId, QStringLiteral("hub-evt-1"));
    EXPECT_EQ(events[0].sourceDeviceId, QStringLiteral("A"));
    EXPECT_EQ(events[0].payload["snapshotType"], "table_order");
    EXPECT_EQ(events[0].payload["status"], "open");
    // A push without sourceDeviceId is announced under the name hub.
    EXPECT_EQ(events[2].sourceDeviceId, QStringLiteral("hub"));

    const auto row = hub.hub([&] {
        return schema::hubOrderSnapshotRowsTable().selectOne(hub.database().connection(),
                                                             "WHERE order_id = ?", QStringLiteral("o2"));
    });
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->snapshotType, QStringLiteral("table_order"));
    EXPECT_EQ(row->orderNumber, 7);
    EXPECT_EQ(row->tableId, QStringLiteral("t2"));
    EXPECT_EQ(row->locationId, QStringLiteral("loc-1"));
}

TEST(HubStateStore, ParkedOrdersAndTableOrdersShareARowWithoutDroppingEachOther) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    const Json parked = {
        {"orderId", "o1"}, {"sourceDeviceId", "A"}, {"ownerUserId", "anna"}, {"isSessionTransfer", true}};
    const Json table = {{"orderId", "o1"}, {"sourceDeviceId", "A"}};
    hub.hub([&] {
        store.upsertTableOrderSnapshot(QStringLiteral("o1"), table);
        store.upsertParkedOrder(QStringLiteral("o1"), parked);
        // The parked order has taken over the row of o1 by now. Removing the table order takes its
        // snapshot out of the store but has to leave the row, otherwise the parked order would be
        // lost at the next start.
        store.removeTableOrderSnapshot(QStringLiteral("o1"), QStringLiteral("A"));
    });
    // No runSaves() before it: order snapshots reach the file in the call that changes them.
    hub.restart();
    EXPECT_EQ(hub.store().getParkedOrder(QStringLiteral("o1")), parked);
    EXPECT_TRUE(hub.store().listTableOrderSnapshots().empty());

    // Removing a parked order sets no finalized mark: it may be parked again.
    EXPECT_TRUE(
        hub.hub([&] { return hub.store().removeParkedOrder(QStringLiteral("o1"), QStringLiteral("A")); }));
    EXPECT_FALSE(
        hub.hub([&] { return hub.store().removeParkedOrder(QStringLiteral("o1"), QStringLiteral("A")); }));
    EXPECT_FALSE(hub.store().isParkedOrderFinalized(QStringLiteral("o1")));
    hub.restart();
    EXPECT_FALSE(hub.store().getParkedOrder(QStringLiteral("o1")).has_value());
}

TEST(HubStateStore, FinalizedMarksSurviveARestartForTwoHours) {
    HubStateFixture hub;
    std::vector<QString> eventTypes;
    hub.store().onEventBroadcast = [&](const HubEventEnvelope& event) {
        eventTypes.push_back(event.eventType);
    };
    const Json parked = {{"orderId", "o1"}, {"sourceDeviceId", "A"}};
    hub.hub([&] {
        hub.store().upsertParkedOrder(QStringLiteral("o1"), parked);
        hub.store().markParkedOrderFinalized(QStringLiteral("o1"), QStringLiteral("A"));
    });
    EXPECT_EQ(eventTypes, (std::vector<QString>{QStringLiteral("parked.order.updated"),
                                                QStringLiteral("parked.order.finalized")}));

    // Restarted within the 2 hours (no whole-state save ran): the mark is there, the parked row gone.
    hub.clock.advanceSeconds(3600);
    hub.restart();
    EXPECT_TRUE(hub.store().isParkedOrderFinalized(QStringLiteral("o1")));
    EXPECT_FALSE(hub.store().getParkedOrder(QStringLiteral("o1")).has_value());

    // Exactly 2 hours old it stays; past that the clean-up drops it.
    hub.clock.set(kNoon.addSecs(7200));
    // The mark was set at noon with a life of 7200 seconds, and the end is inclusive here, unlike
    // locks and offers, which are over at their exact expiry time.
    hub.store().cleanupStaleRuntimeState(hub.clock.nowUtc());
    EXPECT_TRUE(hub.store().isParkedOrderFinalized(QStringLiteral("o1")));
    hub.clock.set(kNoon.addSecs(7201));
    hub.store().cleanupStaleRuntimeState(hub.clock.nowUtc());
    EXPECT_FALSE(hub.store().isParkedOrderFinalized(QStringLiteral("o1")));

    // A restart past the 2 hours does not bring an old mark back.
    hub.restart();
    EXPECT_FALSE(hub.store().isParkedOrderFinalized(QStringLiteral("o1")));
}

TEST(HubStateStore, SaleReceiptsAreSplitIntoSummaryAndDocument) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    int stored = 0;
    store.onSaleReceiptStored = [&] { ++stored; };
    // The document travels as a string inside the receipt. It is kept apart from the summary in
    // the row, and findSaleReceipt puts the two together again.
    const Json receipt = {{"saleId", "sale-1"},
                          {"locationId", "loc-1"},
                          {"sourceDeviceId", "sat-1"},
                          {"deviceLabel", "Terras"},
                          {"createdAt", "2026-03-02T13:00:00+01:00"},
                          {"totalCents", 1250},
                          {"receiptPayloadJson", "{\"lines\":[]}"}};
    hub.hub([&] { store.upsertSaleReceipt(receipt); });
    hub.hub([&] { store.markSaleReceiptsRelayed({QStringLiteral("sale-1")}, kNoon); });
    // Written once: the same receipt again changes nothing, also not its relay mark.
    EXPECT_EQ(hub.hub([&] { return store.upsertSaleReceipt(receipt); }),
              HubStateStore::SaleReceiptWrite::unchanged);
    EXPECT_EQ(stored, 1);

    const auto found = hub.hub([&] { return store.findSaleReceipt(QStringLiteral("sale-1")); });
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ((*found)["totalCents"], 1250);
    EXPECT_EQ((*found)["receiptPayloadJson"], "{\"lines\":[]}");
    EXPECT_TRUE(hub.hub([&] { return store.listUnrelayedSaleReceipts(); }).empty());
    const auto row = hub.hub([&] {
        return schema::hubSaleReceiptRowsTable().selectOne(hub.database().connection(), "WHERE sale_id = ?",
                                                           QStringLiteral("sale-1"));
    });
    // 13:00 at +01:00 is 12:00 UTC: the offset in the text is applied before the time is stored.
    EXPECT_EQ(row->createdAt, kNoon);
    EXPECT_EQ(row->cloudRelayedAt, kNoon);
    EXPECT_FALSE(Json::parse(row->summaryJson.toStdString()).contains("receiptPayloadJson"));

    // No id, an empty id, an id that is a number and an amount that is text. They are refused
    // before anything is written, so neither the callback count nor the lookup of s shows a trace.
    for (const Json& bad : {Json{{"totalCents", 5}}, Json{{"saleId", ""}}, Json{{"saleId", 12}},
                            Json{{"saleId", "s"}, {"totalCents", "veel"}}}) {
        EXPECT_THROW(hub.hub([&] { store.upsertSaleReceipt(bad); }), HubProtocolError) << bad.dump();
    }
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(hub.hub([&] { return store.findSaleReceipt(QStringLiteral("s")); }), std::nullopt);
}

TEST(HubStateStore, CloseoutMarksClearOnlyOnAClosedResult) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    std::vector<HubCloseoutZDeviceResult> handed;
    store.onCloseoutZResult = [&](const HubCloseoutZDeviceResult& result) { handed.push_back(result); };
    // With no devices there is nothing to mark, so no save is queued either.
    store.markPendingCloseoutZ(QStringLiteral("z-1"), {});
    EXPECT_FALSE(store.hasQueuedSave());
    store.markPendingCloseoutZ(QStringLiteral("z-1"), {QStringLiteral("sat-1"), QStringLiteral("sat-2")});

    // None of these means the device has closed, so its mark has to stay. An unknown word is read
    // as failed rather than refused, as the check after the loop shows.
    for (const char* wire : {"pending", "running", "offline", "refused", "failed", "onbekend"}) {
        const auto result = HubCloseoutZDeviceResult::fromJson(
            Json{{"commandId", "z-1"}, {"deviceId", "sat-1"}, {"status", wire}});
        store.recordCloseoutZResult(result);
        EXPECT_TRUE(store.pendingCloseoutZ(QStringLiteral("sat-1")).has_value()) << wire;
    }
    // Results for one command and device overwrite each other; the last one came from the unknown
    // word.
    EXPECT_EQ(store.closeoutZResult(QStringLiteral("z-1"), QStringLiteral("sat-1"))->status,
              HubCloseoutZStatus::failed);
    store.recordCloseoutZResult(HubCloseoutZDeviceResult::fromJson(
        Json{{"commandId", "z-1"}, {"deviceId", "sat-1"}, {"status", "closed"}}));
    EXPECT_FALSE(store.pendingCloseoutZ(QStringLiteral("sat-1")).has_value());
    // Six results from the loop and the closed one: the callback gets them whether or not the mark
    // is cleared.
    EXPECT_EQ(handed.size(), 7u);
    EXPECT_THROW(HubCloseoutZDeviceResult::fromJson(Json{{"commandId", 5}}), HubProtocolError);

    hub.runSaves();
    hub.restart();
    EXPECT_FALSE(hub.store().pendingCloseoutZ(QStringLiteral("sat-1")).has_value());
    // The closed result was for sat-1 alone, so sat-2 still has the mark it got from the same
    // command.
    EXPECT_EQ(hub.store().pendingCloseoutZ(QStringLiteral("sat-2"))->commandId, QStringLiteral("z-1"));
}

TEST(HubStateStore, CleanupDropsSessionsOfSilentDevicesAndExpiredLocks) {
    HubStateFixture hub;
    HubStateStore& store = hub.store();
    HubStateSnapshot snapshot;
    snapshot.userSessions = {
        HubLocationSession{QStringLiteral("s1"), QStringLiteral("anna"), QStringLiteral("edge"), std::nullopt,
                           kNoon},
        HubLocationSession{QStringLiteral("s2"), QStringLiteral("bert"), QStringLiteral("gone"), std::nullopt,
                           kNoon},
    };
    // Both signed in at noon, yet bert's session goes: what counts is the device's last sign of
    // life, not the sign-in time. 90 seconds is still connected, 90.001 is not.
    snapshot.lastSeenAt = {{QStringLiteral("edge"), kNoon.addSecs(-90)},
                           {QStringLiteral("gone"), kNoon.addMSecs(-90'001)}};
    snapshot.locks = {tableLock(QStringLiteral("t1"), QStringLiteral("edge"), kNoon),
                      tableLock(QStringLiteral("t2"), QStringLiteral("edge"), kNoon.addSecs(1))};
    store.importSnapshot(snapshot);
    EXPECT_EQ(store.connectedDeviceCount(kNoon), 1);
    // Counts dropped sessions: the expired lock on t1 goes in the same call without adding to the
    // result.
    EXPECT_EQ(store.cleanupStaleRuntimeState(kNoon), 1);
    EXPECT_TRUE(store.userSessions().contains(QStringLiteral("anna")));
    EXPECT_FALSE(store.userSessions().contains(QStringLiteral("bert")));
    EXPECT_FALSE(store.locks().contains(QStringLiteral("table:t1")));
    EXPECT_TRUE(store.locks().contains(QStringLiteral("table:t2")));
    EXPECT_TRUE(store.hasQueuedSave());
    // Nothing is left to drop, so a second run at the same time reports 0.
    EXPECT_EQ(store.cleanupStaleRuntimeState(kNoon), 0);
}

} // namespace hub_state_store_test
