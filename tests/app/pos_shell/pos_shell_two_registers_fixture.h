#pragma once

// Two registers of one location sharing one main register, each with the example shop, the real
// dependency holder and its own controller. Register A is the main register: its register database is the
// hub's, it reaches the hub's store in process and serves the main register's operations to the others.
// Register B is an extra register paired with the hub and reaching it over loopback. What the sales screen
// does with the main register's events (copying table-order snapshots, telling a register its table was
// adopted) the test does by hand with the helpers here.

#include "app/network/main_register_operations.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "services/hub/hub_route_context.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"
#include "services/printing/print_event_publisher.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "support/command_fixtures.h"
#include "support/fake_printer_spooler.h"
#include "support/hub_test_server.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>

namespace venquil::pos_shell_two_registers_fixture {

inline const QString kMainRegister = QStringLiteral("device-main");
inline const QString kExtraRegister = QStringLiteral("kassa-2");

// One register: its dependency holder over its register database, its claims at the main register and its
// controller, signed in as the example shop's manager.
struct ScenarioRegister {
    ScenarioRegister(AppDatabase& database, const QString& folder, QString id, const QString& label,
                     qint64 deviceNumber)
        : deviceId(std::move(id)) {
        database
            .run([deviceNumber](AppDatabase& d) {
                venquil::testing::Bus bus(d);
                ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo-seed")),
                                                 venquil::testing::kSalesTenant,
                                                 venquil::testing::kSalesLocation};
                ProvisionDemoDataCommandExecutor executor(d);
                const auto result = bus.handler.run(command, executor, {.runInTransaction = true});
                if (result.isFailure())
                    throw std::runtime_error(result.error().message.toStdString());
                DeviceReceiptSequenceRepository(d).configureDeviceNumber(deviceNumber,
                                                                         venquil::testing::kSalesLocation);
            })
            .waitForFinished();
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = folder;
        deps = createPosShellDependencies(database, deviceId, label, venquil::testing::kSalesLocation,
                                          venquil::testing::kSalesTenant, publisher, options);
        deps->windowsPrinters = std::make_shared<venquil::testing::FakePrinterSpooler>();
    }

    ~ScenarioRegister() {
        // The work the controller started without waiting ends while it still exists.
        for (int pass = 0; pass < 5; ++pass) {
            deps->database.run([](AppDatabase&) {}).waitForFinished();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        controller.reset();
        QDeadlineTimer deadline(10'000);
        while (deps->saleFinalizedScheduler->isBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The controller with table claims validated by the main register; `hub` reached in process (the
    // main register) or through `client` (an extra register).
    PosShellController& start(venquil::testing::HubTestServer& hub,
                              std::shared_ptr<VenquilHubHttpClient> hubClient) {
        client = std::move(hubClient);
        PosShellReaders readers;
        readers.actorUserId = [this] { return actor; };
        readers.actorDisplayName = [] { return QStringLiteral("Manager"); };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        readers.tableOperationContext = [] {
            return TableOrderOperationContext{SharedOrderCoordinationMode::hubValidated};
        };
        if (client) {
            clientAdapter = std::make_shared<HubClientLockAdapter>(client, std::chrono::milliseconds(4500));
            gate = std::make_shared<LanHubResourceLockGate>(VenquilDeviceRole::satellite, deviceId,
                                                            clientAdapter.get(), nullptr,
                                                            UuidIdSource::instance());
            readers.usesMainRegister = [] { return true; };
            readers.hubHttpClient = [this] { return client; };
        } else {
            const HubStoreAccess access{std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
                                        std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
            storeAdapter = std::make_shared<HubStoreLockAdapter>(access, std::chrono::milliseconds(4500));
            gate = std::make_shared<LanHubResourceLockGate>(VenquilDeviceRole::hub, deviceId, nullptr,
                                                            storeAdapter.get(), UuidIdSource::instance());
            readers.hubStateStore = [access] { return std::optional<HubStoreAccess>(access); };
        }
        const bool mainRegister = !client;
        readers.hubResourceLockGate = [this] { return gate; };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        if (mainRegister) {
            // The main register's own return services, as the LAN wiring hands them over.
            HubServerHooks& hooks = hub.server().context().hooks();
            controller->setRetourOpHoofdkassa([&hooks] {
                return std::optional(PosShellController::RetourOpHoofdkassaDiensten{
                    hooks.retourBonnenZoeker, hooks.retourClaimer, hooks.retourVrijgever});
            });
        }
        // The result view after a sale ends at once.
        controller->setSleep([](std::chrono::milliseconds) -> QCoro::Task<void> { co_return; });
        QCoro::waitFor(controller->initialize());
        return *controller;
    }

    template <typename F> auto onDatabase(F f) {
        using R = std::invoke_result_t<F&, AppDatabase&>;
        auto future = deps->database.run(std::move(f));
        if constexpr (std::is_void_v<R>)
            future.waitForFinished();
        else
            return future.result();
    }

    QString deviceId;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::shared_ptr<VenquilHubHttpClient> client;
    std::shared_ptr<HubLockStore> storeAdapter;
    std::shared_ptr<HubLockClient> clientAdapter;
    std::shared_ptr<HubResourceLockGate> gate;
    std::optional<QString> actor = QStringLiteral("user-manager");
    std::unique_ptr<PosShellController> controller;
};

class TwoRegisters : public ::testing::Test {
protected:
    TwoRegisters()
        : main(hub.registerDatabase(), _mainFolder.path(), kMainRegister, QStringLiteral("Kassa 1"), 1),
          extra(_extraDatabase.database(), _extraDatabase.folder(), kExtraRegister, QStringLiteral("Kassa 2"),
                2) {
        _operations = MainRegisterOperations::make(*main.deps, {});
        MainRegisterOperations::install(_operations, hub.server().context());
    }

    ~TwoRegisters() override { MainRegisterOperations::clear(hub.server().context().hooks()); }

    // Both controllers started; the extra register paired with the hub.
    void startBoth() {
        main.start(hub, nullptr);
        const venquil::testing::HubTestDevice device =
            hub.pairDevice(kExtraRegister, QStringLiteral("Kassa 2"));
        VenquilHubHttpClientOptions options;
        options.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
        extra.start(hub, std::make_shared<VenquilHubHttpClient>(
                             QStringLiteral("http://127.0.0.1:%1").arg(hub.port()), device.id,
                             hub.config().locationId, hub.config().tenantId, options));
    }

    // As the extra register's sales screen does with "order.snapshot.updated" and "order.snapshot.removed":
    // its local copy becomes the main register's set.
    void copySnapshotsToExtraRegister() {
        const std::vector<Json> snapshots =
            hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); });
        extra.onDatabase([snapshots](AppDatabase& d) {
            RemoteOrderSnapshotRepository(d).replaceAll(venquil::testing::kSalesLocation, snapshots);
        });
    }

    std::optional<Json> snapshotAtHub(const QString& orderId) {
        for (const Json& snapshot :
             hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); }))
            if (snapshot.value("orderId", std::string()) == orderId.toStdString())
                return snapshot;
        return std::nullopt;
    }

    // Runs the event loop until `done` holds (at most 5 s), so work started without waiting (a snapshot
    // push) can land; whether it holds.
    static bool waitUntil(const std::function<bool()>& done) {
        QDeadlineTimer deadline(5'000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    venquil::testing::HubTestServer hub;

private:
    QTemporaryDir _mainFolder;
    venquil::testing::TempAppDatabase _extraDatabase;

protected:
    ScenarioRegister main;
    ScenarioRegister extra;

private:
    std::shared_ptr<MainRegisterOperations> _operations;
};

} // namespace venquil::pos_shell_two_registers_fixture
