// The location-wide Z against a real hub store on a temporary hub database and the main register's real
// register database: registered devices paired through the hub's route, receipts stored in the hub, an
// injected confirmation timer, and the location reports queued as print documents.

#include "app/reporting/location_closeout_z_coordinator.h"

#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "services/printing/print_event_publisher.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace location_closeout_z_coordinator_test {

using namespace venquil;
using venquil::testing::HubTestServer;
using venquil::testing::runToEnd;

// Runs a location-wide Z closeout with timers fired by hand, so that no test has to sit out the 15
// seconds a register gets to answer. Tests pair devices and store receipts at the hub, then call
// start() and check the state per device, the queued location reports and the receipts still open.
// Answers and wakes enter through the store's callbacks, except in the last test, which hands one
// straight to the coordinator. A FakeTimer holds its handle weakly: the coordinator owns the
// handle, and dropping it cancels the timer.
struct FakeTimer {
    std::function<void()> fire;
    std::weak_ptr<void> handle;
};

class LocationCloseoutZCoordinatorTest : public ::testing::Test {
protected:
    // The store callbacks have to be in place before a test calls start(); otherwise an answer
    // recorded in the store would not reach the coordinator.
    void SetUp() override {
        PosShellRootOptions root;
        root.customerApiBaseUrl = QString();
        root.documentsFolder = hubServer.config().hubFolder;
        deps = createPosShellDependencies(hubServer.registerDatabase(), QStringLiteral("hub-main"),
                                          QStringLiteral("Bar"), QStringLiteral("loc-1"),
                                          QStringLiteral("tenant-1"), publisher, root);
        LocationCloseoutZCoordinator::Options options;
        // The supplier reads hubRunning when it is called, not when it is set up, so a test can
        // still switch the hub off after SetUp.
        options.hub = [this]() -> std::optional<LocationCloseoutZCoordinator::Hub> {
            if (!hubRunning)
                return std::nullopt;
            // hubServer owns both objects. The empty deleters let the coordinator hold shared
            // pointers without destroying them.
            return LocationCloseoutZCoordinator::Hub{
                std::shared_ptr<HubDatabase>(&hubServer.hubDatabase(), [](HubDatabase*) {}),
                std::shared_ptr<HubStateStore>(&hubServer.store(), [](HubStateStore*) {})};
        };
        options.armTimer = [this](std::chrono::milliseconds delay, std::function<void()> fire) {
            // Checked for every timer the coordinator arms, both those for the first pass and
            // those after a wake.
            EXPECT_EQ(delay, std::chrono::milliseconds(15000));
            // The value 0 means nothing; only the lifetime counts. The coordinator gets the one
            // shared pointer, so the weak copy in timers expires as soon as the coordinator lets
            // go.
            auto handle = std::make_shared<int>(0);
            timers.push_back({std::move(fire), handle});
            return std::shared_ptr<void>(handle);
        };
        options.clock = &hubServer.clock;
        coordinator = std::make_unique<LocationCloseoutZCoordinator>(*deps, std::move(options));
        // The answers reach the coordinator as in the program: through the store's callbacks.
        const auto callbacks = coordinator->storeCallbacks();
        hubServer.hub([&](HubStateStore& store) {
            store.onCloseoutZResult = callbacks.onResult;
            store.onPendingCloseoutZDelivered = callbacks.onWake;
        });
    }
    // Waits for report work still in progress before the coordinator is destroyed, while the
    // dependencies and the database it uses still exist.
    void TearDown() override {
        runToEnd(coordinator->reportsSettled());
        coordinator.reset();
    }

    // Fires the newest live confirmation timer.
    bool fireTimer() {
        // Searches from the back because spent and cancelled timers stay in the list; the first
        // one with a live handle is the newest.
        for (auto it = timers.rbegin(); it != timers.rend(); ++it)
            if (!it->handle.expired()) {
                // Marks the timer as used before its callback runs. Without this a second
                // fireTimer() could fire it again if the coordinator still held the handle.
                it->handle.reset();
                it->fire();
                return true;
            }
        // Tests assert on this result, so a timer that was never armed fails the test at that
        // point.
        return false;
    }
    // Needs no bookkeeping of its own: a timer counts as armed for as long as the coordinator
    // keeps its handle.
    bool timerArmed() const {
        return std::any_of(timers.begin(), timers.end(),
                           [](const FakeTimer& t) { return !t.handle.expired(); });
    }

    void storeReceipt(const QString& saleId, const QString& source, const QString& label, qint64 cents) {
        // The receipt is dated a minute before the hub's clock, so it already lies in the past
        // when a run starts. Amounts are whole cents: 250 is printed as 2,50.
        const Json receipt{
            {"saleId", saleId},         {"locationId", "loc-1"},
            {"sourceDeviceId", source}, {"deviceLabel", label},
            {"totalCents", cents},      {"createdAt", jsonUtcTime(hubServer.clock.nowUtc().addSecs(-60))}};
        hubServer.hub([&](HubStateStore& store) { store.upsertSaleReceipt(receipt); });
    }
    std::vector<QString> openSaleIds() {
        return _saleIdsUit(hubServer.hub([](HubStateStore& store) { return store.listOpenSaleReceipts(); }));
    }
    // The plain texts of the queued location reports, oldest first.
    QStringList locationReports() {
        return hubServer.registerDatabase()
            .run([](AppDatabase& d) {
                QStringList texts;
                // The LIKE keeps other print documents out, such as the main register's own
                // reports. rowid decides between documents with an equal created_at, which tests
                // rely on when they read reports[1] as the supplement.
                auto statement = d.connection().prepare("SELECT payload_json FROM print_documents WHERE "
                                                        "payload_json LIKE '%\"locatie_overzicht\"%' "
                                                        "ORDER BY created_at, rowid");
                while (statement.step()) {
                    const Json payload = Json::parse(statement.readText(0).toStdString());
                    texts.push_back(payload["plainText"].get<QString>());
                }
                return texts;
            })
            .result();
    }
    // Counts the Z reports in the main register's own journal, which shows whether that register
    // closed itself, apart from any location report.
    qint64 zReports() {
        return hubServer.registerDatabase()
            .run([](AppDatabase& d) {
                return d.connection()
                    .queryScalar<qint64>("SELECT count(*) FROM report_journal WHERE report_type = 'z'")
                    .value_or(0);
            })
            .result();
    }
    // Needs a started run, because the state is dereferenced without a check. An unknown id
    // throws, so a mistyped device fails the test instead of being compared with a default.
    const LocationCloseoutZDevice& device(const QString& id) {
        for (const LocationCloseoutZDevice& d : coordinator->state()->devices)
            if (d.deviceId == id)
                return d;
        throw std::runtime_error("no such device");
    }
    void answer(const QString& deviceId, HubCloseoutZStatus status, const QString& commandId = {}) {
        HubCloseoutZDeviceResult result;
        // Without a commandId the answer belongs to the current run; passing another id imitates
        // an answer left over from a different run.
        result.commandId = commandId.isEmpty() ? coordinator->state()->sessionId : commandId;
        result.deviceId = deviceId;
        result.status = status;
        hubServer.hub([&](HubStateStore& store) { store.recordCloseoutZResult(result); });
        // Gives a queued callback its turn first. Waiting for the reports straight away could end
        // before the answer had started one.
        QCoreApplication::processEvents();
        runToEnd(coordinator->reportsSettled());
    }
    // Writes the setting into the main register's database and blocks until it is there, so it
    // must be called before start() to count for that run.
    void setCashManagement(VenquilKasbeheerModus modus) {
        hubServer.registerDatabase()
            .run([modus](AppDatabase& d) {
                LocalPosPresentationPrefsRepository(d).upsertKasbeheerModus(QStringLiteral("loc-1"), modus);
            })
            .waitForFinished();
    }

    // Declared first and therefore destroyed last: the dependencies, the coordinator and its
    // unowned hub pointers all refer to it.
    HubTestServer hubServer;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::unique_ptr<LocationCloseoutZCoordinator> coordinator;
    std::vector<FakeTimer> timers;
    bool hubRunning = true;
};

// With no hub there is nothing to close: start() and retry() leave the state empty, and the
// interim X report answers false instead of failing.
TEST_F(LocationCloseoutZCoordinatorTest, WithoutAHubNothingHappens) {
    hubRunning = false;
    runToEnd(coordinator->start());
    EXPECT_FALSE(coordinator->state().has_value());
    runToEnd(coordinator->retry());
    EXPECT_FALSE(coordinator->state().has_value());
    EXPECT_FALSE(runToEnd(coordinator->drukLocatieXTussenstand()).value());
    EXPECT_TRUE(locationReports().isEmpty());
}

TEST_F(LocationCloseoutZCoordinatorTest, OnlineClosesOfflineIsPendingAndALateCloseGetsItsSupplement) {
    hubServer.pairDevice(QStringLiteral("kassa-a"), QStringLiteral("Terras"));
    hubServer.pairDevice(QStringLiteral("kassa-b"), QStringLiteral("Keuken"));
    // Only kassa-b is marked offline. kassa-a stays as pairing left it, so the run asks it and
    // waits for its answer.
    hubServer.hub([](HubStateStore& store) { store.markDeviceOffline(QStringLiteral("kassa-b")); });
    storeReceipt(QStringLiteral("s1"), QStringLiteral("hub-main"), QStringLiteral("Bar"), 1000);
    storeReceipt(QStringLiteral("s2"), QStringLiteral("kassa-a"), QStringLiteral("Terras"), 500);
    storeReceipt(QStringLiteral("s3"), QStringLiteral("kassa-b"), QStringLiteral("Keuken"), 250);

    runToEnd(coordinator->start());
    ASSERT_TRUE(coordinator->state().has_value());
    // Kept for later: the pending entry at the hub must carry this same id, or the late answer
    // could not be matched to this run.
    const QString runId = coordinator->state()->sessionId;
    EXPECT_EQ(coordinator->state()->devices.front().label, QStringLiteral("Hoofdkassa (hoofdkassa)"));
    EXPECT_EQ(device("hub-main").status, HubCloseoutZStatus::closed);
    EXPECT_EQ(device("kassa-a").status, HubCloseoutZStatus::running);
    EXPECT_EQ(device("kassa-b").status, HubCloseoutZStatus::offline);
    EXPECT_EQ(device("kassa-b").message, QStringLiteral("Niet bereikbaar"));
    // The main register has closed and kassa-b counts as unreachable, but the run goes on while
    // kassa-a can still answer.
    EXPECT_EQ(coordinator->state()->phase, LocationCloseoutZPhase::running);
    EXPECT_EQ(zReports(), 1);
    // The main register's own Z is there already; the location report waits until no device is
    // running any more.
    EXPECT_TRUE(locationReports().isEmpty());

    // A silent for 15 s.
    ASSERT_TRUE(fireTimer());
    runToEnd(coordinator->reportsSettled());
    EXPECT_EQ(device("kassa-a").status, HubCloseoutZStatus::offline);
    EXPECT_EQ(device("kassa-a").message, QStringLiteral("Geen bevestiging ontvangen"));
    EXPECT_EQ(coordinator->state()->phase, LocationCloseoutZPhase::done);
    QStringList reports = locationReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Z-RAPPORT LOCATIE")));
    EXPECT_TRUE(reports[0].contains(QStringLiteral("nog niet afgesloten")));
    // The first pass takes in all three receipts, 10,00 and 5,00 and 2,50, including those of the
    // two registers that have not closed.
    EXPECT_TRUE(openSaleIds().empty());
    const auto pendingB =
        hubServer.hub([](HubStateStore& store) { return store.pendingCloseoutZ(QStringLiteral("kassa-b")); });
    ASSERT_TRUE(pendingB.has_value());
    EXPECT_EQ(pendingB->commandId, runId);
    // A register that was asked but stayed silent also keeps a pending entry, just like one that
    // was offline from the start.
    EXPECT_TRUE(hubServer.hub(
        [](HubStateStore& store) { return store.pendingCloseoutZ(QStringLiteral("kassa-a")).has_value(); }));

    // B comes back: a wake puts it back to running with a timer; its closed answer gives one supplement of
    // only its new receipt.
    storeReceipt(QStringLiteral("s4"), QStringLiteral("kassa-b"), QStringLiteral("Keuken"), 300);
    // This receipt is there to be left out: it comes from the main register, which has already
    // closed, so the supplement for kassa-b must not take it.
    storeReceipt(QStringLiteral("s5"), QStringLiteral("hub-main"), QStringLiteral("Bar"), 700);
    hubServer.hub([](HubStateStore& store) { store.notifyDeviceListening(QStringLiteral("kassa-b")); });
    QCoreApplication::processEvents();
    EXPECT_EQ(device("kassa-b").status, HubCloseoutZStatus::running);
    EXPECT_EQ(device("kassa-b").message, QStringLiteral("Kwam online — bezig met afsluiten…"));
    EXPECT_EQ(coordinator->state()->phase, LocationCloseoutZPhase::running);
    EXPECT_TRUE(timerArmed());
    answer(QStringLiteral("kassa-b"), HubCloseoutZStatus::closed);
    EXPECT_EQ(coordinator->state()->phase, LocationCloseoutZPhase::done);
    // The answer cancels the timer that the wake had armed, so it cannot set kassa-b back to
    // offline later.
    EXPECT_FALSE(timerArmed());
    reports = locationReports();
    ASSERT_EQ(reports.size(), 2);
    EXPECT_TRUE(reports[1].contains(QStringLiteral("Aanvulling locatie-afsluiting")));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("Keuken")));
    // Only s4, 300 cents, belongs in the supplement. The 7,00 of s5 must be absent, and s5 stays
    // open for a later closeout.
    EXPECT_TRUE(reports[1].contains(QStringLiteral("3,00")));
    EXPECT_FALSE(reports[1].contains(QStringLiteral("7,00")));
    EXPECT_EQ(openSaleIds(), std::vector<QString>{QStringLiteral("s5")});

    // A second closed answer, and an answer of another run: nothing more.
    answer(QStringLiteral("kassa-b"), HubCloseoutZStatus::closed);
    // (failed, so the hub keeps A's pending entry for the wake below)
    answer(QStringLiteral("kassa-a"), HubCloseoutZStatus::failed, QStringLiteral("other-run"));
    EXPECT_EQ(locationReports().size(), 2);
    // The answer with the other run's id changes nothing: kassa-a stays offline and does not
    // become failed.
    EXPECT_EQ(device("kassa-a").status, HubCloseoutZStatus::offline);

    // A wake without an answer returns to done after 15 s.
    hubServer.hub([](HubStateStore& store) { store.notifyDeviceListening(QStringLiteral("kassa-a")); });
    QCoreApplication::processEvents();
    EXPECT_EQ(coordinator->state()->phase, LocationCloseoutZPhase::running);
    ASSERT_TRUE(fireTimer());
    EXPECT_EQ(coordinator->state()->phase, LocationCloseoutZPhase::done);
    EXPECT_EQ(device("kassa-a").message, QStringLiteral("Geen bevestiging ontvangen"));
    // The wake brought no closed answer, so there is nothing to supplement and the count stays at
    // two.
    EXPECT_EQ(locationReports().size(), 2);
}

// Mandatory cash counting blocks the automatic Z of the main register only: it is refused and its
// journal stays empty, while the run continues for the others.
TEST_F(LocationCloseoutZCoordinatorTest, WithCashManagementTheMainRegisterIsRefusedButTheOthersAreAsked) {
    setCashManagement(VenquilKasbeheerModus::verplicht);
    hubServer.pairDevice(QStringLiteral("kassa-a"), QStringLiteral("Terras"));
    storeReceipt(QStringLiteral("s1"), QStringLiteral("hub-main"), QStringLiteral("Bar"), 1000);
    runToEnd(coordinator->start());
    EXPECT_EQ(device("hub-main").status, HubCloseoutZStatus::refused);
    EXPECT_EQ(device("hub-main").message, QStringLiteral("Kas-tellen staat aan; sluit deze kassa apart af."));
    EXPECT_EQ(device("kassa-a").status, HubCloseoutZStatus::running);
    EXPECT_EQ(zReports(), 0);
    // kassa-a was the last device still running, so its answer completes the first pass without a
    // timer being fired.
    answer(QStringLiteral("kassa-a"), HubCloseoutZStatus::closed);
    const QStringList reports = locationReports();
    ASSERT_EQ(reports.size(), 1);
    // The main register's receipts still count and are closed.
    EXPECT_TRUE(reports[0].contains(QStringLiteral("10,00")));
    EXPECT_TRUE(openSaleIds().empty());
}

// Guards against a receipt being counted twice when a register's answer arrives while the first
// pass, which already includes that receipt, is still being made.
TEST_F(LocationCloseoutZCoordinatorTest, AClosedAnswerWhileTheFirstPassIsBuiltGetsOnlyLaterReceipts) {
    hubServer.pairDevice(QStringLiteral("kassa-a"), QStringLiteral("Terras"));
    hubServer.pairDevice(QStringLiteral("kassa-b"), QStringLiteral("Keuken"));
    storeReceipt(QStringLiteral("s1"), QStringLiteral("kassa-b"), QStringLiteral("Keuken"), 250);
    runToEnd(coordinator->start());
    // A closes, which settles nothing yet; then the timer ends the first pass for B while B's answer
    // arrives in the same turn of the event loop.
    answer(QStringLiteral("kassa-a"), HubCloseoutZStatus::closed);
    ASSERT_TRUE(fireTimer());
    HubCloseoutZDeviceResult late;
    late.commandId = coordinator->state()->sessionId;
    late.deviceId = QStringLiteral("kassa-b");
    late.status = HubCloseoutZStatus::closed;
    // Calls the coordinator directly, without the store and without processEvents(), so the event
    // loop gets no turn between the timer and this answer.
    coordinator->ingestDeviceResult(late);
    runToEnd(coordinator->reportsSettled());
    // One first pass with B's receipt; the supplement finds nothing new and prints nothing.
    const QStringList reports = locationReports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("2,50")));
    // kassa-b ends as closed although its timer ran out first: the late answer still updates the
    // device, even when it leads to no extra report.
    EXPECT_TRUE(coordinator->state()->allClosed());
}

} // namespace location_closeout_z_coordinator_test
