// The location-wide Z over real loopback sockets: the main register's hub server (port 0) with its
// coordinator, and an extra register's LAN runtime connected to it that receives "location.closeout.z",
// makes its own Z in its own database and posts "closed"; the location report comes out of a fake ESC/POS
// printer on loopback.

#include "app/network/main_register_hub_wiring.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/reporting/location_closeout_z_coordinator.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/printing/print_target_repository.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/printing/print_event_publisher.h"
#include "support/fake_escpos_printer.h"
#include "support/hub_test_server.h"
#include "support/qstring_print.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

namespace location_closeout_z_loopback_test {

using namespace venquil;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::HubTestServer;
using venquil::testing::runToEnd;
using venquil::testing::TempAppDatabase;

// Takes one closeout from start() to paper with two registers in one process, each with its own
// database. The extra register is paired and connected first, then receipts and counters are put
// in the hub, and only then does the coordinator start. Its command travels to the extra register,
// whose answer comes back through the hub store's callbacks. waitUntil polls while it keeps the
// event loop turning, because the work it waits for needs that loop; it returns false when the
// time is up.
template <typename F> bool waitUntil(F condition, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Takes the database as a parameter, so the same count serves the main and the extra register.
qint64 zReportsIn(AppDatabase& database) {
    return database
        .run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT count(*) FROM report_journal WHERE report_type = 'z'")
                .value_or(0);
        })
        .result();
}

// The order matters: a register that is not online at the hub when the run starts would be treated
// as unreachable instead of being asked.
TEST(LocationCloseoutZLoopbackTest, AnExtraRegisterClosesAndTheLocationReportIsPrinted) {
    HubTestServer hub;
    FakeEscPosPrinter printer;
    PrintEventPublisher mainPublisher;
    PosShellRootOptions root;
    root.customerApiBaseUrl = QString();
    auto mainDeps =
        createPosShellDependencies(hub.registerDatabase(), QStringLiteral("hub-main"), QStringLiteral("Bar"),
                                   QStringLiteral("loc-1"), QStringLiteral("tenant-1"), mainPublisher, root);
    mainDeps->database
        .run([&](AppDatabase& d) {
            // Sends pos_report documents to the fake printer; this row is what lets the test see
            // the location report as a print job.
            PrintTargetRepository(d).upsert({QStringLiteral("t1"), QStringLiteral("pos_report"),
                                             printer.host(), printer.port(), std::nullopt,
                                             QDateTime::currentDateTime()});
        })
        .waitForFinished();

    // The extra register: its own database and holder, and a LAN runtime whose Z closeout is the program's.
    TempAppDatabase extraDb;
    PrintEventPublisher extraPublisher;
    // Reuses the same options, now with the folder that belongs to the extra register's database.
    root.documentsFolder = extraDb.folder();
    auto extraDeps =
        createPosShellDependencies(extraDb.database(), QStringLiteral("kassa-2"), QStringLiteral("Terras"),
                                   QStringLiteral("loc-1"), QStringLiteral("tenant-1"), extraPublisher, root);
    // Pairing registers the device at the hub and yields the secret; the runtime has to present
    // this same secret when it connects.
    const QString secret = hub.pairDevice(QStringLiteral("kassa-2"), QStringLiteral("Terras")).secret;
    HubNetworkRuntimeInputs in;
    in.deviceId = QStringLiteral("kassa-2");
    in.tenantId = QStringLiteral("tenant-1");
    in.locationId = QStringLiteral("loc-1");
    in.settings = VenquilNetworkSettings::defaultsForDevice(in.deviceId, hub.clock);
    in.settings.role = VenquilDeviceRole::satellite;
    in.settings.networkEnabled = true;
    // The hub's port is only known at run time, so the endpoint is put together here.
    in.settings.hubEndpoint = QStringLiteral("http://127.0.0.1:%1").arg(hub.port());
    in.settings.pairedHubDeviceId = QStringLiteral("hub-main");
    in.clock = &hub.clock;
    in.deviceSecret = [secret] { return std::optional<QString>(secret); };
    // Discovery finds nothing, which leaves the endpoint set above as the way to the hub.
    in.discoveryAddresses = [] { return QStringList(); };
    // An hour is far longer than the test runs, so the periodic checks here and below do not
    // interfere with the connection.
    in.healthPolicy.checkInterval = std::chrono::hours(1);
    in.intervals.recoveryProbe = std::chrono::hours(1);
    in.intervals.watchdogCheck = std::chrono::hours(1);
    in.hubCallTimeout = std::chrono::milliseconds(3000);
    // A short, constant backoff and no minimum gap keep a reconnect from using up the waiting time
    // of the test.
    in.sseOptions.backoffForAttempt = [](int) { return 20; };
    in.sseOptions.minReconnectGap = std::chrono::milliseconds(0);
    // Uses the closeout runner of the program's own wiring, bound to extraDeps, so the extra
    // register's Z ends up in extraDb. It has to be set before the inputs are moved into the
    // runtime.
    in.closeoutZRunner = MainRegisterHubWiring::suppliersFor(*extraDeps).closeoutZRunner;
    auto extra = std::make_unique<HubNetworkRuntime>(std::move(in));
    ASSERT_TRUE(runToEnd(extra->start()).ok());
    ASSERT_TRUE(waitUntil([&] { return extra->connectionState() == NetworkConnectionState::connected; }));
    // Being connected on the register's side is not enough: the coordinator goes by the hub, so
    // the hub's own device list must say online too.
    ASSERT_TRUE(waitUntil([&] {
        const QDateTime now = hub.clock.nowUtc();
        return hub.hub([now](HubStateStore& s) {
            for (const HubRegisteredDevice& d : s.listRegisteredDevices(now))
                if (d.deviceId == QLatin1String("kassa-2"))
                    return d.connectionStatus == HubDeviceConnectionStatus::online;
            return false;
        });
    }));

    // Receipts of both registers at the hub; the counters run.
    for (const auto& [sale, source, cents] :
         {std::tuple{"s1", "hub-main", 1000}, std::tuple{"s2", "kassa-2", 450}}) {
        const Json receipt{{"saleId", sale},
                           {"locationId", "loc-1"},
                           {"sourceDeviceId", source},
                           {"totalCents", cents},
                           {"createdAt", jsonUtcTime(hub.clock.nowUtc().addSecs(-120))}};
        hub.hub([&](HubStateStore& s) { s.upsertSaleReceipt(receipt); });
    }
    hub.hub([](HubStateStore& s) {
        // Starting the order counter at 40 gives the check for 0 at the end its meaning: the
        // closeout must have reset it.
        s.resetOrderSequence(QStringLiteral("loc-1"), 40);
        s.resetReceiptSequence(QStringLiteral("loc-1"));
    });

    // No armTimer is given here, so the coordinator uses its own timer and the closeout runs in
    // real time.
    LocationCloseoutZCoordinator::Options options;
    options.hub = [&hub]() -> std::optional<LocationCloseoutZCoordinator::Hub> {
        // The hub test server keeps ownership; the empty deleters stop these pointers from
        // destroying its objects.
        return LocationCloseoutZCoordinator::Hub{
            std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
            std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
    };
    options.clock = &hub.clock;
    LocationCloseoutZCoordinator coordinator(*mainDeps, std::move(options));
    const auto callbacks = coordinator.storeCallbacks();
    // Must come before start(): the closed answer of the extra register reaches the coordinator
    // through these callbacks.
    hub.hub([&](HubStateStore& s) {
        s.onCloseoutZResult = callbacks.onResult;
        s.onPendingCloseoutZDelivered = callbacks.onWake;
    });

    ASSERT_TRUE(runToEnd(coordinator.start()).ok());
    // Twenty seconds is more than the 15 a register gets to confirm. The state is tested first
    // because it is empty until a run exists.
    ASSERT_TRUE(waitUntil([&] { return coordinator.state() && coordinator.state()->allClosed(); }, 20000));
    EXPECT_EQ(coordinator.state()->phase, LocationCloseoutZPhase::done);
    // The two are the main register, which closes itself, and kassa-2, which answered over the
    // network.
    EXPECT_EQ(coordinator.state()->closedCount(), 2);
    runToEnd(coordinator.reportsSettled());
    EXPECT_EQ(zReportsIn(mainDeps->database), 1);
    // The extra register wrote its Z in its own journal; neither database holds the other's.
    EXPECT_EQ(zReportsIn(extraDb.database()), 1);

    ASSERT_TRUE(printer.waitForJobs(1));
    EXPECT_TRUE(printer.jobs()[0].contains("Z-RAPPORT LOCATIE"));
    // Both receipts, s1 and s2, were taken into the location report and are no longer open.
    EXPECT_TRUE(hub.hub([](HubStateStore& s) { return s.listOpenSaleReceipts().empty(); }));
    // The hub's counters restarted once every register had closed.
    EXPECT_EQ(hub.hub([](HubStateStore& s) { return s.orderSequence(QStringLiteral("loc-1")); }), 0);
    EXPECT_EQ(hub.hub([](HubStateStore& s) { return s.receiptSequence(QStringLiteral("loc-1")); }), 0);

    // Disconnects the runtime while the hub server it talks to still exists.
    runToEnd(extra->stop());
}

} // namespace location_closeout_z_loopback_test
