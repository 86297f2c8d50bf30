// Table takeover between registers from the controller: another register's bills claimed, adopted and
// unpacked here (in process on the main register, over HTTP from an extra register), the refusals, a table
// marked as taken over elsewhere without losing what only this register had, the republication of this
// register's tables, the once-only release of leftover claims and the support tools' table release.

#include "app/pos_shell/pos_shell_controller.h"

#include "app/pos_shell/session/create_pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/tables/table_order_snapshot.h"
#include "core/database/sql/connection.h"
#include "core/domain/money/euro_bedragen.h"
#include "core/hub/lan_hub_resource_lock_gate.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "pos_shell_controller_table_bills_fixture.h"
#include "services/network/hub_runtime/hub_runtime_lock_ports.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "support/fake_printer_spooler.h"
#include "support/qstring_print.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>

using namespace venquil;

namespace venquil {

// Forwards to the controller's underscore members, so a test can await one takeover or one release
// step by itself and read its result, instead of provoking it through openTable. The returned
// tasks work on the controller passed by reference, so it has to outlive them.
struct PosShellTakeoverTestAccess {
    static QCoro::Task<PosTafelOvername> neemTafelbonnenOver(PosShellController& c, QString tableId) {
        return c._neemTafelbonnenOver(std::move(tableId));
    }
    static QCoro::Task<void> geefAchtergeblevenHubTafelsVrij(PosShellController& c) {
        return c._geefAchtergeblevenHubTafelsVrij();
    }
    // As after a restart: nothing is known of what the main register last accepted.
    static void vergeetPublicaties(PosShellController& c) { c._laatstGepubliceerd.clear(); }
};

} // namespace venquil

namespace pos_shell_controller_takeover_test {

using venquil::testing::HubTestServer;
using venquil::testing::kSalesLocation;
using venquil::testing::kSalesTenant;
using TakeoverAccess = venquil::PosShellTakeoverTestAccess;

// Base text of the takeover message. When something stays behind on this register, a second
// sentence is appended to it, so the tests compare the whole string and not a prefix: the bare
// text also proves that nothing was kept.
const QString kOvergenomen = QStringLiteral("Deze tafel is overgenomen door een andere kassa.");

// The claims of one register at the main register, as its LAN runtime builds them.
struct RegisterGate {
    // The gate is constructed with raw pointers to its adapters, so the adapters have to live at
    // least as long as the gate. Members are destroyed in reverse order, which makes the gate go
    // first. One of the two adapters stays null, depending on the role of the register.
    std::shared_ptr<HubLockStore> storeAdapter;
    std::shared_ptr<HubLockClient> clientAdapter;
    std::shared_ptr<LanHubResourceLockGate> gate;
};

// Fails every release while `failing` is set; else hands the call to the real gate.
class FlakyReleaseGate final : public HubResourceLockGate {
public:
    // Shares ownership of the wrapped gate. Claims taken directly on that gate are therefore the
    // same claims this wrapper releases later.
    explicit FlakyReleaseGate(std::shared_ptr<HubResourceLockGate> inner) : _inner(std::move(inner)) {}
    std::optional<ValidationIssue> acquireTable(const std::optional<QString>& user,
                                                const QString& tableId) override {
        return _inner->acquireTable(user, tableId);
    }
    void releaseTable(const QString& tableId) override {
        // Throws before the inner gate is reached, so a failed release leaves the claim at the
        // main register exactly as it was. The test relies on this when it still finds the holder
        // after the failure.
        if (failing)
            throw std::runtime_error("hub time-out");
        _inner->releaseTable(tableId);
    }
    // Order releases pass through even while `failing` is set; the flag is tested in releaseTable
    // only.
    void releaseOrder(const QString& orderId) override { _inner->releaseOrder(orderId); }
    // Atomic, so the test can flip the flag even when the release is running on another thread.
    std::atomic<bool> failing = false;

private:
    std::shared_ptr<HubResourceLockGate> _inner;
};

// One row of audit_events with its payload already parsed, so tests can compare whole JSON objects
// or pick out single keys.
struct AuditRow {
    QString type;
    Json payload;
};

// A second register of the location with its own database and the example shop, signed in as the manager,
// an extra register of the hub with its own paired client and claims.
struct OtherRegister {
    // Builds the register in the order its parts depend on each other: example shop, dependencies,
    // paired device, HTTP client, lock adapter, gate, readers and finally the controller. Every
    // part is stored in a member, because the later ones keep pointers to or share the earlier
    // ones.
    OtherRegister(HubTestServer& hub, const QString& deviceId) {
        db.run([](AppDatabase& d) {
            venquil::testing::Bus bus(d);
            ProvisionDemoDataCommand command{venquil::testing::metadataFor(QStringLiteral("demo-seed")),
                                             kSalesTenant, kSalesLocation};
            ProvisionDemoDataCommandExecutor executor(d);
            // Throws instead of using a gtest assertion: the fatal ones return from the function
            // they stand in and cannot be used in a constructor. The exception fails the test
            // before it runs against an empty shop.
            if (bus.handler.run(command, executor, {.runInTransaction = true}).isFailure())
                throw std::runtime_error("example shop not provisioned");
        });
        PosShellRootOptions options;
        options.customerApiBaseUrl = QString();
        options.documentsFolder = db.folder();
        deps = createPosShellDependencies(db.database(), deviceId, QStringLiteral("Kassa 2"), kSalesLocation,
                                          kSalesTenant, publisher, options);
        // Replaced before the controller is built on these dependencies, so it finds the fake
        // spooler and nothing this register prints goes to a Windows printer.
        deps->windowsPrinters = std::make_shared<venquil::testing::FakePrinterSpooler>();
        const venquil::testing::HubTestDevice device = hub.pairDevice(deviceId);
        VenquilHubHttpClientOptions clientOptions;
        // The secret is copied into the callback because `device` is a local of this constructor,
        // while the client keeps calling the callback afterwards.
        clientOptions.deviceSecret = [secret = device.secret] { return std::optional<QString>(secret); };
        client = std::make_shared<VenquilHubHttpClient>(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()),
                                                        device.id, hub.config().locationId,
                                                        hub.config().tenantId, clientOptions);
        adapter = std::make_shared<HubClientLockAdapter>(client, std::chrono::milliseconds(4500));
        // A satellite gate gets the HTTP adapter and null for the store adapter. The main register
        // in startedOn does the reverse: null for the client and an adapter on the in-process
        // store.
        gate = std::make_shared<LanHubResourceLockGate>(VenquilDeviceRole::satellite, deviceId, adapter.get(),
                                                        nullptr, UuidIdSource::instance());
        PosShellReaders readers;
        readers.actorUserId = [] { return std::optional<QString>(QStringLiteral("user-manager")); };
        readers.salesChannel = [] { return QStringLiteral("pos"); };
        // The readers capture `this`, so the struct has to stay where it was built. Its unique_ptr
        // members rule out copying and its own destructor suppresses the implicit move, so the
        // pointer cannot go stale that way.
        readers.hubHttpClient = [this] { return client; };
        readers.hubResourceLockGate = [this] { return gate; };
        readers.tableOperationContext = [] {
            return TableOrderOperationContext{SharedOrderCoordinationMode::hubValidated};
        };
        controller = std::make_unique<PosShellController>(*deps, true, readers);
        QCoro::waitFor(controller->initialize());
    }

    // Work that the controller started without awaiting it may still be under way when a test
    // ends. Each pass makes one database call and then handles events for up to 20 ms, which lets
    // steps that follow each other through both finish while the controller still exists.
    ~OtherRegister() {
        for (int pass = 0; pass < 5; ++pass) {
            db.run([](AppDatabase&) {});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // The controller goes before the dependencies it was built on. After that the loop waits
        // until the sale scheduler is idle, with a limit of ten seconds so that a stuck scheduler
        // cannot hang the test run.
        controller.reset();
        QDeadlineTimer deadline(10'000);
        while (deps->saleFinalizedScheduler->isBusy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The snapshot as this register's sales screen stores it from the main register's event.
    void receive(const Json& snapshot) {
        // orderId and tableId are read without a fallback and have to be present in the snapshot;
        // a missing sourceDeviceId becomes an empty string. The snapshot is captured by value, so
        // the database call does not depend on the caller's object.
        db.run([snapshot](AppDatabase& d) {
            RemoteOrderSnapshotRepository(d).upsertSnapshot(
                kSalesLocation, QString::fromStdString(snapshot["orderId"].get<std::string>()), std::nullopt,
                snapshot, QStringLiteral("table_order"),
                QString::fromStdString(snapshot.value("sourceDeviceId", std::string())),
                QString::fromStdString(snapshot["tableId"].get<std::string>()));
        });
    }

    std::vector<OrderLineEntry> lines(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) { return OrderLineRepository(d).listByOrder(orderId); });
    }

    // Declared first and therefore destroyed last: the dependencies and the controller below work
    // on this database. Moving the controller up or the database down would change that order.
    venquil::testing::TempAppDatabase db;
    PrintEventPublisher publisher;
    std::unique_ptr<PosShellDependencies> deps;
    std::shared_ptr<VenquilHubHttpClient> client;
    std::shared_ptr<HubClientLockAdapter> adapter;
    std::shared_ptr<HubResourceLockGate> gate;
    std::unique_ptr<PosShellController> controller;
};

class PosTakeoverTest : public venquil::pos_shell_controller_table_bills_fixture::TableBillsController {
protected:
    // The controller of this register with the hub's claims; `mainRegister` runs the hub in process,
    // otherwise the register is an extra register with a paired client.
    PosShellController& startedOn(HubTestServer& hub, bool mainRegister) {
        // The register is called device-main in both roles, so the tests can expect the same
        // device id whether it runs the hub itself or reaches it as an extra register. Only one of
        // the two adapters in `gates` is created.
        if (mainRegister) {
            gates.storeAdapter =
                std::make_shared<HubStoreLockAdapter>(inProcessHub(hub), std::chrono::milliseconds(4500));
            gates.gate = std::make_shared<LanHubResourceLockGate>(
                VenquilDeviceRole::hub, QStringLiteral("device-main"), nullptr, gates.storeAdapter.get(),
                UuidIdSource::instance());
        } else {
            client = pairedClient(hub);
            gates.clientAdapter =
                std::make_shared<HubClientLockAdapter>(client, std::chrono::milliseconds(4500));
            gates.gate = std::make_shared<LanHubResourceLockGate>(
                VenquilDeviceRole::satellite, QStringLiteral("device-main"), gates.clientAdapter.get(),
                nullptr, UuidIdSource::instance());
        }
        // The fixture keeps a second, replaceable pointer beside `gates.gate`. A test can put null
        // or a wrapper in `gate` while the real gate and its adapters stay alive in `gates`.
        gate = gates.gate;
        return startedWith([&, mainRegister](PosShellReaders& r) {
            if (mainRegister)
                r.hubStateStore = [&] { return std::optional<HubStoreAccess>(inProcessHub(hub)); };
            else
                r.hubHttpClient = [this] { return client; };
            // Reads the member on each call instead of copying the pointer. A test can thus swap
            // the gate under a controller that is already running, as the refusal cases and the
            // failing release do.
            r.hubResourceLockGate = [this] { return gate; };
            // Also read on each call, so assigning `mode` in the middle of a test takes effect at
            // the next table operation without a new controller.
            r.tableOperationContext = [this] { return TableOrderOperationContext{mode}; };
        });
    }

    // An open order of another register on the table, as its snapshot; `lineIds` become cola lines.
    static Json foreignSnapshot(const QString& orderId, const QString& tableId, const QStringList& lineIds,
                                const QString& locationId = kSalesLocation,
                                std::vector<PaymentAttemptEntry> payments = {}) {
        // One fixed time for the order and all its lines, so the snapshot does not depend on when
        // the test runs. Owner user-2 and source kassa-b differ from user-manager and device-main,
        // which is what makes a change of ownership visible in the assertions.
        const QDateTime at = venquil::testing::salesCommandTime();
        TableOrderSnapshotInput input;
        input.order.id = orderId;
        input.order.tenantId = kSalesTenant;
        input.order.locationId = locationId;
        input.order.orderType = QStringLiteral("table");
        input.order.salesChannel = QStringLiteral("pos");
        input.order.status = QStringLiteral("open");
        input.order.tableId = tableId;
        input.order.ownerUserId = QStringLiteral("user-2");
        input.order.tableBillNumber = 1;
        input.order.version = 3;
        input.order.createdAt = input.order.updatedAt = at;
        for (const QString& lineId : lineIds) {
            OrderLineEntry line;
            line.id = lineId;
            line.tenantId = kSalesTenant;
            line.locationId = locationId;
            line.orderId = orderId;
            line.productId = QStringLiteral("prod-cola");
            line.lineType = QStringLiteral("product");
            line.name = QStringLiteral("Cola");
            line.quantity = 1;
            // Quantity 1 at 300 cents makes the line total 300. A bill with one line is therefore
            // covered exactly by a completed payment of 300, as with o-b2 in the first test.
            line.unitPriceCents = line.totalCents = 300;
            line.version = 1;
            line.createdAt = line.updatedAt = at;
            input.lines.push_back(line);
        }
        input.payments = std::move(payments);
        input.sourceDeviceId = QStringLiteral("kassa-b");
        input.updatedAt = at;
        // The result carries orderId, tableId and sourceDeviceId at the top level, which the
        // helpers below read, and the whole order under foundation, orderLines and payments. The
        // test with an older snapshot removes those last three to make the bill impossible to
        // unpack.
        return buildTableOrderSnapshot(input);
    }

    // The id doubles as the idempotency key, so payments built with different ids do not share a
    // key. The status is completed, so the amount counts as paid on the order.
    static PaymentAttemptEntry completedPayment(const QString& id, const QString& orderId, qint64 cents,
                                                const QString& method = QStringLiteral("card")) {
        PaymentAttemptEntry attempt;
        attempt.id = id;
        attempt.orderId = orderId;
        attempt.amountCents = cents;
        attempt.currency = QStringLiteral("EUR");
        attempt.method = method;
        attempt.provider = QStringLiteral("manual");
        attempt.status = QStringLiteral("completed");
        attempt.idempotencyKey = id;
        attempt.createdAt = attempt.updatedAt = venquil::testing::salesCommandTime();
        return attempt;
    }

    // Writes into the main register's store directly, as if the bills had been pushed earlier, so
    // no second register has to be running. An entry is keyed by its orderId.
    static void putInHub(HubTestServer& hub, const std::vector<Json>& snapshots) {
        hub.hub([&](HubStateStore& store) {
            for (const Json& snapshot : snapshots)
                store.upsertTableOrderSnapshot(QString::fromStdString(snapshot["orderId"].get<std::string>()),
                                               snapshot);
        });
    }

    // Fills this register's own table of received snapshots, not the main register's store. The
    // two can differ on purpose: an extra register reads the bill from its copy, while claims and
    // the current source device live at the main register.
    void putInLocalCopy(const Json& snapshot) {
        db.run([snapshot](AppDatabase& d) {
            RemoteOrderSnapshotRepository(d).upsertSnapshot(
                kSalesLocation, QString::fromStdString(snapshot["orderId"].get<std::string>()), std::nullopt,
                snapshot, QStringLiteral("table_order"),
                QString::fromStdString(snapshot.value("sourceDeviceId", std::string())),
                QString::fromStdString(snapshot["tableId"].get<std::string>()));
        });
    }

    // Searches all snapshots and returns a copy of the first with this order id, or nullopt when
    // the main register has none. Callers that dereference the result directly count on the
    // snapshot being there; those waiting for a push or a removal test it first.
    static std::optional<Json> snapshotAt(HubTestServer& hub, const QString& orderId) {
        for (const Json& snapshot :
             hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); }))
            if (snapshot.value("orderId", std::string()) == orderId.toStdString())
                return snapshot;
        return std::nullopt;
    }

    // Reduces the active lock to the device that holds it, so a free table compares equal to
    // nullopt and a claimed one to a device id.
    static std::optional<QString> claimHolder(HubTestServer& hub, const QString& tableId) {
        const auto lock = hub.hub(
            [tableId](HubStateStore& store) { return store.activeLock(QStringLiteral("table"), tableId); });
        return lock ? std::optional<QString>(lock->lockedByDeviceId) : std::nullopt;
    }

    // Claims for another device directly in the store. The claim id is put together from device
    // and table, for example claim-kassa-btable-08, so it differs for each pair. The outcome is
    // asserted outside the lambda because a fatal assertion returns without a value, which a
    // lambda returning bool does not allow.
    static void claimFor(HubTestServer& hub, const QString& deviceId, const QString& tableId) {
        const bool granted = hub.hub([&](HubStateStore& store) {
            return store
                .claimResource(QStringLiteral("table"), tableId, deviceId, QStringLiteral("user-2"),
                               QStringLiteral("claim-") + deviceId + tableId, false)
                .granted;
        });
        ASSERT_TRUE(granted);
    }

    // Reads the rows in the order they were inserted and filters on type in the loop, so back() is
    // the newest audit of that type. The loop runs the cached statement to its end.
    std::vector<AuditRow> auditsOfType(const QString& type) {
        return db.run([type](AppDatabase& d) {
            std::vector<AuditRow> rows;
            auto statement =
                d.connection().prepareCached("SELECT type, payload_json FROM audit_events ORDER BY rowid");
            while (statement->step())
                if (statement->readText(0) == type)
                    rows.push_back(AuditRow{type, Json::parse(statement->readText(1).toStdString())});
            return rows;
        });
    }

    // Looks at active-edit locks only. Nullopt means that no register is editing the order
    // according to this database, which is separate from the table claim at the main register.
    std::optional<OrderLockEntry> editLock(const QString& orderId) {
        return db.run([orderId](AppDatabase& d) {
            return OrderLockRepository(d).findActiveByOrderId(
                orderId, QString::fromLatin1(OrderLockRepository::kActiveEdit));
        });
    }

    // The open orders of the table here, other than `except`.
    std::vector<OrderFoundationEntry> openOrdersOnTable(const QString& tableId, const QStringList& except) {
        // Looks through the latest 200 orders of the location, far more than a test creates. An
        // order without a table, such as a parked one, never matches, and neither does one with
        // the status transferred.
        return db.run([tableId, except](AppDatabase& d) {
            std::vector<OrderFoundationEntry> found;
            for (const auto& o : OrderFoundationRepository(d).listLatest(kSalesTenant, kSalesLocation, 200))
                if (o.tableId == tableId && o.status == QLatin1String("open") && !except.contains(o.id))
                    found.push_back(o);
            return found;
        });
    }

    std::vector<OrderFoundationEntry> parkedOrders() {
        return db.run([](AppDatabase& d) {
            return OrderFoundationRepository(d).listByStatus(kSalesTenant, kSalesLocation,
                                                             QStringLiteral("parked"), 50);
        });
    }

    // Declared before `gate`, so the adapters in it are still there when that pointer is
    // destroyed.
    RegisterGate gates;
    std::shared_ptr<HubResourceLockGate> gate;
    std::shared_ptr<VenquilHubHttpClient> client;
    SharedOrderCoordinationMode mode = SharedOrderCoordinationMode::hubValidated;
};

TEST_F(PosTakeoverTest, TheMainRegisterTakesOverAnotherRegistersBillsOfThisLocation) {
    HubTestServer hub;
    // The main register reaches the hub store in process here, so the takeover reads the bills
    // from that store and needs no local copy of the snapshots.
    PosShellController& c = startedOn(hub, true);
    putInHub(hub, {foreignSnapshot(QStringLiteral("o-b1"), QStringLiteral("table-05"),
                                   {QStringLiteral("l-b1"), QStringLiteral("l-b2")}),
                   foreignSnapshot(QStringLiteral("o-b2"), QStringLiteral("table-05"),
                                   {QStringLiteral("l-b3")}, kSalesLocation,
                                   {completedPayment(QStringLiteral("pay-b"), QStringLiteral("o-b2"), 300)}),
                   foreignSnapshot(QStringLiteral("o-elders"), QStringLiteral("table-05"),
                                   {QStringLiteral("l-x")}, QStringLiteral("loc-2"))});
    // An edit lock the other register left here (from an earlier visit of the table).
    db.run([](AppDatabase& d) {
        // This lock lives in the local database and belongs to kassa-b. If the takeover left it in
        // place, the bill would be on this register but still be marked as being edited by the
        // other one; the loop below checks that it is gone.
        OrderLockRepository(d).acquire(kSalesTenant, kSalesLocation, QStringLiteral("o-b1"),
                                       QStringLiteral("kassa-b"), QStringLiteral("user-2"),
                                       QDateTime::currentDateTimeUtc(),
                                       QString::fromLatin1(OrderLockRepository::kActiveEdit));
    });

    const PosTafelOvername result =
        QCoro::waitFor(TakeoverAccess::neemTafelbonnenOver(c, QStringLiteral("table-05")));
    // No message and the flag set is the outcome of a successful takeover. The refusals further
    // down have the flag unset, with or without a message.
    EXPECT_EQ(result, (PosTafelOvername{std::nullopt, true}));

    const auto tableState = this->tableState(QStringLiteral("table-05"));
    ASSERT_TRUE(tableState);
    EXPECT_EQ(tableState->activeOrderIds, (QStringList{QStringLiteral("o-b1"), QStringLiteral("o-b2")}));
    EXPECT_EQ(tableState->status, QStringLiteral("occupied"));
    for (const QString& id : {QStringLiteral("o-b1"), QStringLiteral("o-b2")}) {
        SCOPED_TRACE(id.toStdString());
        const auto taken = order(id);
        ASSERT_TRUE(taken);
        EXPECT_EQ(taken->status, QStringLiteral("open"));
        // The foreign bill came in with owner user-2; the owner is now the user signed in here.
        // Together with the source device at the main register, which changes from kassa-b to
        // device-main, this shows that the bill really moved and was not just copied.
        EXPECT_EQ(taken->ownerUserId, std::optional<QString>("user-manager"));
        EXPECT_EQ(editLock(id), std::nullopt);
        EXPECT_EQ((*snapshotAt(hub, id))["sourceDeviceId"], "device-main");
    }
    EXPECT_EQ(storedLines(QStringLiteral("o-b1")).size(), 2u);
    // The completed payment of 300 came along with its bill, so the amount still to be paid on
    // o-b2 does not start again from the full price.
    EXPECT_EQ(db.run([](AppDatabase& d) { return betaaldOpOrder(d, QStringLiteral("o-b2")); }), 300);
    // The other location's bill on a table of the same id is not unpacked here.
    EXPECT_EQ(order(QStringLiteral("o-elders")), std::nullopt);
    // The claim stays with this register.
    EXPECT_EQ(claimHolder(hub, QStringLiteral("table-05")), std::optional<QString>("device-main"));

    const auto audits = auditsOfType(QStringLiteral("table.order_adopted"));
    // One audit row for the whole table, with both bills in it, instead of one per bill. The bill
    // of the other location is not listed.
    ASSERT_EQ(audits.size(), 1u);
    // The two order ids stay a JSON array: nlohmann turns a braced list into an object only when
    // every element is itself a pair that starts with a string, as is the case for the outer list.
    EXPECT_EQ(audits[0].payload, (Json{{"entityType", "table"},
                                       {"entityId", "table-05"},
                                       {"orderIds", {"o-b1", "o-b2"}},
                                       {"deviceId", "device-main"}}));
}

// Two registers of one location through one main register: register B opens a table whose claim register
// A let lapse, takes its bill over, and the line A rang up meanwhile stays on A as a new bill.
TEST_F(PosTakeoverTest, ATableWhoseClaimLapsedMovesToTheOtherRegisterWithoutLosingALine) {
    HubTestServer hub;
    // This register is an extra register too, so A and B both reach the main register over HTTP,
    // and neither can see the other's database.
    PosShellController& a = startedOn(hub, false);
    OtherRegister b(hub, QStringLiteral("kassa-b"));

    QCoro::waitFor(a.openTable(QStringLiteral("table-04")));
    ASSERT_EQ(state().errorMessage(), std::nullopt);
    const QString orderId = activeOrder();
    tap("prod-cola");
    // The push the line change starts.
    ASSERT_TRUE(waitUntil([&] {
        // Waits until the cola line itself has arrived, not just the order. Without that the
        // snapshot copied to B further on could still be empty, and the cola would later count as
        // a line that only A had.
        const auto pushed = snapshotAt(hub, orderId);
        return pushed && (*pushed)["lines"].size() == 1u;
    }));
    // Register A stops renewing its claim; register B has received A's snapshot.
    hub.clock.advanceSeconds(301);
    // B takes the bill from its own copy of the snapshots, so the copy has to be stored before B
    // opens the table. The claim alone would not tell B which lines are on the bill.
    b.receive(*snapshotAt(hub, orderId));

    QCoro::waitFor(b.controller->openTable(QStringLiteral("table-04")));
    EXPECT_EQ(b.controller->state().errorMessage(), std::nullopt);
    // The bill keeps its order id on B. That is why the main register can recognise A's later push
    // of the same order as one for a bill that now belongs to another register.
    EXPECT_EQ(b.controller->state().activeOrderId(), std::optional<QString>(orderId));
    EXPECT_EQ(b.lines(orderId).size(), 1u);
    EXPECT_EQ(claimHolder(hub, QStringLiteral("table-04")), std::optional<QString>("kassa-b"));

    // Register A, not yet told, rings up one more line: the main register refuses the push the tap starts.
    tap("prod-water");
    EXPECT_TRUE(waitUntil([&] { return order(orderId)->status == QStringLiteral("transferred"); }));
    // The push runs on after the tap, so the test polls. The status and the message are waited for
    // separately, because the stored order can already be changed before the message is on the
    // screen.
    EXPECT_TRUE(waitUntil([&] { return !feedback().isEmpty(); }));
    EXPECT_EQ(feedback(), kOvergenomen + QStringLiteral(" Regels die daar ontbraken staan hier op een nieuwe "
                                                        "rekening."));
    EXPECT_EQ(order(orderId)->status, QStringLiteral("transferred"));
    // The cola was in the last push the main register accepted, so it went to B with the bill. The
    // water was rung up after that and exists on A alone: it ends up as the single line of a new
    // open bill on the same table.
    const auto kept = openOrdersOnTable(QStringLiteral("table-04"), {orderId});
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(storedLines(kept[0].id).size(), 1u);
    EXPECT_EQ(storedLines(kept[0].id)[0].productId, std::optional<QString>("prod-water"));
    EXPECT_EQ(tableState(QStringLiteral("table-04"))->activeOrderIds, QStringList{kept[0].id});
    EXPECT_EQ((*snapshotAt(hub, orderId))["sourceDeviceId"], "kassa-b");
    // B's version still has one line. The refused push changed nothing at the main register, so
    // the water is not on both bills and cannot be charged twice.
    EXPECT_EQ((*snapshotAt(hub, orderId))["lines"].size(), 1u);
}

TEST_F(PosTakeoverTest, AnExtraRegisterAdoptsOverHttpFromItsCopyOfTheSnapshots) {
    HubTestServer hub;
    PosShellController& c = startedOn(hub, false);
    const Json snapshot =
        foreignSnapshot(QStringLiteral("o-b1"), QStringLiteral("table-03"), {QStringLiteral("l-b1")});
    // The same snapshot goes to two places: the main register needs it to hand over the bill, and
    // the local copy gives this register the lines to unpack.
    putInHub(hub, {snapshot});
    putInLocalCopy(snapshot);

    const PosTafelOvername result =
        QCoro::waitFor(TakeoverAccess::neemTafelbonnenOver(c, QStringLiteral("table-03")));
    EXPECT_EQ(result, (PosTafelOvername{std::nullopt, true}));
    EXPECT_EQ(tableState(QStringLiteral("table-03"))->activeOrderIds, QStringList{QStringLiteral("o-b1")});
    EXPECT_EQ(order(QStringLiteral("o-b1"))->ownerUserId, std::optional<QString>("user-manager"));
    // The main register's version names the new source as well. A later push by the former
    // register therefore meets a bill that is no longer its own.
    EXPECT_EQ((*snapshotAt(hub, QStringLiteral("o-b1")))["sourceDeviceId"], "device-main");
    EXPECT_EQ(claimHolder(hub, QStringLiteral("table-03")), std::optional<QString>("device-main"));
    // The other register's copy of the bill is gone: the bill is this register's own now.
    EXPECT_TRUE(db.run([](AppDatabase& d) {
                      return RemoteOrderSnapshotRepository(d).listTableOrders(kSalesLocation);
                  }).empty());
}

TEST_F(PosTakeoverTest, RefusedOrEmptyTakeoversLeaveNoClaimAndNoTableHere) {
    HubTestServer hub;
    PosShellController& c = startedOn(hub, true);
    // The first case sets `gate` to null, so the real one is kept here and put back at the start
    // of each round.
    const std::shared_ptr<HubResourceLockGate> realGate = gate;

    // Bills that are closed here already.
    const QString closed = openTable(QStringLiteral("table-06"));
    // Makes the bill finalized here while the main register still has an open snapshot with the
    // same order id. The table state is removed as well, because the check at the end of each
    // round expects no open table here.
    changeOrder(closed, [](OrderFoundationEntry& o) { o.status = QStringLiteral("finalized"); });
    db.run([](AppDatabase& d) { OpenTableStateRepository(d).deleteByTableId(QStringLiteral("table-06")); });
    Json closedSnapshot = foreignSnapshot(closed, QStringLiteral("table-06"), {QStringLiteral("l-c1")});
    // Bills rung up before the snapshots carried the whole order.
    Json oldSnapshot =
        foreignSnapshot(QStringLiteral("o-oud"), QStringLiteral("table-07"), {QStringLiteral("l-o1")});
    // Only the parts with the whole order are removed. The order id and table id stay, so the bill
    // is still found for the table but cannot be rebuilt from the snapshot.
    for (const char* key : {"foundation", "orderLines", "payments"})
        oldSnapshot.erase(key);
    putInHub(
        hub,
        {closedSnapshot, oldSnapshot,
         foreignSnapshot(QStringLiteral("o-bezet"), QStringLiteral("table-08"), {QStringLiteral("l-z")}),
         foreignSnapshot(QStringLiteral("o-vreemd"), QStringLiteral("table-99"), {QStringLiteral("l-v")}),
         foreignSnapshot(QStringLiteral("o-vrij"), QStringLiteral("table-09"), {QStringLiteral("l-w")})});
    // Held by kassa-b before the round starts, so this register's own attempt to claim the table
    // is refused.
    claimFor(hub, QStringLiteral("kassa-b"), QStringLiteral("table-08"));

    // A `melding` of "?" stands for any text that is not empty, used where the wording comes from
    // the lock gate. Nullopt means that no message may appear. `claimAfter` is the holder expected
    // at the main register afterwards.
    struct Case {
        const char* name;
        QString tableId;
        std::optional<QString> melding;
        std::optional<QString> claimAfter;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"no lock gate", QStringLiteral("table-09"), std::nullopt, std::nullopt, [&] { gate = nullptr; }},
        {"tables are claimed locally only", QStringLiteral("table-09"), std::nullopt, std::nullopt,
         [&] { mode = SharedOrderCoordinationMode::localOnly; }},
        {"held by another register",
         QStringLiteral("table-08"),
         QStringLiteral("?"),
         QStringLiteral("kassa-b"),
         {}},
        {"no bills on the table", QStringLiteral("table-10"), std::nullopt, std::nullopt, {}},
        {"all bills already closed here", QStringLiteral("table-06"), std::nullopt, std::nullopt, {}},
        {"bills from an older version",
         QStringLiteral("table-07"),
         QStringLiteral(
             "Deze tafel is aangeslagen vóór de laatste update en kan hier nog niet worden "
             "overgenomen. Werk hem af op de kassa waar hij openstaat, of open hem daar even opnieuw."),
         std::nullopt,
         {}},
        {"a table this register does not know",
         QStringLiteral("table-99"),
         QStringLiteral("Deze tafel is hier niet bekend. Ververs de artikelen en instellingen en probeer het "
                        "opnieuw."),
         std::nullopt,
         {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Gate and mode are reset before the case makes its own changes, so a case does not
        // inherit the null gate or the local mode of the one before it.
        gate = realGate;
        mode = SharedOrderCoordinationMode::hubValidated;
        // Most cases leave the function empty, and calling an empty std::function throws
        // std::bad_function_call.
        if (testCase.arrange)
            testCase.arrange();
        const PosTafelOvername result =
            QCoro::waitFor(TakeoverAccess::neemTafelbonnenOver(c, testCase.tableId));
        EXPECT_FALSE(result.overgenomen);
        if (testCase.melding == QStringLiteral("?"))
            EXPECT_FALSE(result.melding.value_or(QString()).isEmpty());
        else
            EXPECT_EQ(result.melding, testCase.melding);
        // In the cases that do reach the claim, a takeover that fails has to give it back, or the
        // table would stay blocked for the register that still has the bill. For table-08 the
        // claim of kassa-b has to survive the attempt.
        EXPECT_EQ(claimHolder(hub, testCase.tableId), testCase.claimAfter);
        EXPECT_EQ(tableState(testCase.tableId), std::nullopt);
    }
    // The closed bill's snapshot went; the unknown snapshots of the refused tables stay.
    EXPECT_TRUE(waitUntil([&] { return !snapshotAt(hub, closed); }));
    EXPECT_EQ(order(closed)->status, QStringLiteral("finalized"));
    // The bill that could have been taken over was not unpacked in either of the cases on its
    // table.
    EXPECT_EQ(order(QStringLiteral("o-vrij")), std::nullopt);
    EXPECT_TRUE(snapshotAt(hub, QStringLiteral("o-oud")));
}

TEST_F(PosTakeoverTest, ATableAdoptedElsewhereClosesHereWithAMessageOnlyWhenItIsOnTheScreen) {
    HubTestServer hub;
    PosShellController& c = startedOn(hub, false);
    const QString shown = openTable(QStringLiteral("table-04"));
    addLine(shown, QStringLiteral("prod-cola"));
    const QString offScreen = openTable(QStringLiteral("table-06"));
    addLine(offScreen, QStringLiteral("prod-water"));
    const QString otherTable = openTable(QStringLiteral("table-07"));
    // All lines are accepted by the main register before the events arrive. That is what makes
    // this the case where nothing is kept: without these pushes the cola and the water would count
    // as lines that only this register had.
    for (const QString& id : {shown, offScreen, otherTable})
        QCoro::waitFor(Access::pushOrderSnapshot(c, id));
    Access::showOrder(c, shown);
    ASSERT_EQ(state().activeTableId(), std::optional<QString>("table-04"));

    // Off the screen: the stored orders change, no message. An order of another table is left alone even
    // when the event names it.
    const qint64 feedbackVersion = state().feedbackVersion();
    QCoro::waitFor(c.markTafelOvergenomen({offScreen, otherTable}, QStringLiteral("table-06")));
    EXPECT_EQ(order(offScreen)->status, QStringLiteral("transferred"));
    EXPECT_EQ(tableState(QStringLiteral("table-06")), std::nullopt);
    // The event is about table-06, while this order is on table-07. The order ids in an event are
    // therefore checked against the table and not followed blindly.
    EXPECT_EQ(order(otherTable)->status, QStringLiteral("open"));
    EXPECT_TRUE(tableState(QStringLiteral("table-07")));
    // Compares the version and not the text, so a message shown a second time with the same words
    // would be noticed too.
    EXPECT_EQ(state().feedbackVersion(), feedbackVersion);
    EXPECT_EQ(state().activeOrderId(), std::optional<QString>(shown));

    // On the screen: the table leaves it with the message.
    QCoro::waitFor(c.markTafelOvergenomen({shown}, QStringLiteral("table-04")));
    EXPECT_EQ(order(shown)->status, QStringLiteral("transferred"));
    EXPECT_EQ(tableState(QStringLiteral("table-04")), std::nullopt);
    // Order, table, lines and total all have to go. If one stayed on the screen, the cashier could
    // go on ringing up on a bill that is now on another register.
    EXPECT_EQ(state().activeOrderId(), std::nullopt);
    EXPECT_EQ(state().activeTableId(), std::nullopt);
    EXPECT_TRUE(state().lines().isEmpty());
    EXPECT_EQ(state().totalCents(), 0);
    EXPECT_EQ(feedback(), kOvergenomen);
    EXPECT_EQ(state().feedbackKind(), std::optional<QString>("error"));
    // Nothing was only here, so nothing is kept.
    EXPECT_TRUE(openOrdersOnTable(QStringLiteral("table-04"), {}).empty());
    EXPECT_TRUE(auditsOfType(QStringLiteral("table.takeover_kept_local")).empty());
}

// After a 409: what only this register had stays here, on a new bill of the table or, when the table is
// gone, as a parked order.
TEST_F(PosTakeoverTest, APushAnsweredTakenOverKeepsWhatTheOtherRegisterLacks) {
    struct Case {
        const char* name;
        QString tableId;
        bool adoptedCopyWithEverything; // the other register's version, holding every line, is known here
        bool forgetPublications;        // what the main register last accepted is not known
        // The table is soft-deleted before the refused push, so a new bill has no table to stand
        // on.
        bool tableGone;
        qsizetype keptLines; // 0: nothing kept
    };
    // Each order has two lines: a cola that was pushed and a water added later. With the last push
    // known, the cola counts as handed over and 1 line is kept. With a copy that holds both, 0 are
    // kept. With neither known, both lines are kept, so 2. The deleted table keeps 1 line, but as
    // a parked order.
    const Case cases[] = {
        {"line added after the last accepted push", QStringLiteral("table-02"), false, false, false, 1},
        {"adopted version has every line", QStringLiteral("table-03"), true, true, false, 0},
        {"nothing known of the other register's version", QStringLiteral("table-04"), false, true, false, 2},
        {"table no longer here", QStringLiteral("table-05"), false, false, true, 1},
    };
    HubTestServer hub;
    PosShellController& c = startedOn(hub, false);
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString orderId = openTable(testCase.tableId);
        const QString first = addLine(orderId, QStringLiteral("prod-cola"));
        // This push is accepted and sets what the controller remembers as the last published
        // version: the bill with the cola alone.
        QCoro::waitFor(Access::pushOrderSnapshot(c, orderId));
        ASSERT_TRUE(snapshotAt(hub, orderId));

        // Register B takes the table over at the main register while this register adds a line.
        claimFor(hub, QStringLiteral("kassa-b"), testCase.tableId);
        // Makes kassa-b the owner of the table's bills in the store, without running a second
        // register. From here on a push by device-main for this order is answered as taken over.
        hub.hub([&](HubStateStore& store) {
            store.adoptTableOrders(QStringLiteral("kassa-b"), testCase.tableId);
        });
        const QString added = addLine(orderId, QStringLiteral("prod-water"));
        // The copy holds both line ids but calls both products cola, while the second line is a
        // water here. Still nothing is expected to be kept: a line counts as present by its id and
        // not by what is on it.
        if (testCase.adoptedCopyWithEverything)
            putInLocalCopy(foreignSnapshot(orderId, testCase.tableId, {first, added}));
        // Without this the cola would be recognised from the last accepted push. Clearing it
        // leaves the local copy, if there is one, as the only knowledge of the other register's
        // version.
        if (testCase.forgetPublications)
            TakeoverAccess::vergeetPublicaties(c);
        // The row is marked as deleted and not removed. The open order still points to the table,
        // so the takeover has to find out for itself that the table can no longer be used.
        if (testCase.tableGone)
            db.run([tableId = testCase.tableId](AppDatabase& d) {
                TableRepository tables(d);
                TableFoundationEntry table = *tables.findById(tableId);
                table.deletedAt = QDateTime::currentDateTimeUtc();
                tables.softDelete(table);
            });
        Access::showOrder(c, orderId);
        // All cases share one database, so audits of earlier rounds are still there. The count
        // taken here lets the checks look at the difference.
        const std::size_t auditsBefore = auditsOfType(QStringLiteral("table.takeover_kept_local")).size();

        // This push is the refused one. Awaiting it covers the handling of the refusal too, so the
        // checks below need no polling.
        QCoro::waitFor(Access::pushOrderSnapshot(c, orderId));
        EXPECT_EQ(order(orderId)->status, QStringLiteral("transferred"));
        EXPECT_EQ(state().activeOrderId(), std::nullopt);
        const auto audits = auditsOfType(QStringLiteral("table.takeover_kept_local"));
        // Nothing kept means the bare message, no new audit row and a free table. The round ends
        // here because the remaining checks read the kept order from that audit row.
        if (testCase.keptLines == 0) {
            EXPECT_EQ(feedback(), kOvergenomen);
            EXPECT_EQ(audits.size(), auditsBefore);
            EXPECT_EQ(tableState(testCase.tableId), std::nullopt);
            continue;
        }
        ASSERT_EQ(audits.size(), auditsBefore + 1);
        // The kept order gets a new id, which the test does not know beforehand; the newest audit
        // row is where it can be read.
        const QString keptId =
            QString::fromStdString(audits.back().payload["keptOrderId"].get<std::string>());
        EXPECT_EQ(audits.back().payload["entityId"], testCase.tableId.toStdString());
        EXPECT_EQ(audits.back().payload["lineIds"].size(), std::size_t(testCase.keptLines));
        const auto kept = order(keptId);
        ASSERT_TRUE(kept);
        const auto keptLines = storedLines(keptId);
        ASSERT_EQ(keptLines.size(), std::size_t(testCase.keptLines));
        // The water was added last, so it is the last line whether one or two lines were kept.
        EXPECT_EQ(keptLines.back().productId, std::optional<QString>("prod-water"));
        if (testCase.tableGone) {
            // A parked order without a table can still be found and paid after the table is gone,
            // so the line is not lost.
            EXPECT_EQ(kept->status, QStringLiteral("parked"));
            EXPECT_EQ(kept->tableId, std::nullopt);
            EXPECT_EQ(feedback(),
                      kOvergenomen + QStringLiteral(" Regels die daar ontbraken staan hier bij de "
                                                    "geparkeerde bonnen."));
            EXPECT_EQ(tableState(testCase.tableId), std::nullopt);
        } else {
            EXPECT_EQ(kept->status, QStringLiteral("open"));
            EXPECT_EQ(kept->tableId, std::optional<QString>(testCase.tableId));
            // The kept bill has number 2 even though it is the only active bill on the table, so
            // it can be told apart from the bill that moved away.
            EXPECT_EQ(kept->tableBillNumber, std::optional<qint64>(2));
            EXPECT_EQ(feedback(),
                      kOvergenomen + QStringLiteral(" Regels die daar ontbraken staan hier op een "
                                                    "nieuwe rekening."));
            EXPECT_EQ(tableState(testCase.tableId)->activeOrderIds, QStringList{keptId});
        }
        // The kept lines left the transferred order.
        EXPECT_EQ(storedLines(orderId).size(), std::size_t(2 - testCase.keptLines));
    }
}

TEST_F(PosTakeoverTest, PaymentsOnlyThisRegisterHadStayHereWithTheKeptBill) {
    HubTestServer hub;
    PosShellController& c = startedOn(hub, true);
    const QString orderId = openTable(QStringLiteral("table-05"));
    const QString line = addLine(orderId, QStringLiteral("prod-cola"));
    // Pushed before the payments are added, so the last version the main register accepted has the
    // line but no money on it.
    QCoro::waitFor(Access::pushOrderSnapshot(c, orderId));
    addPayment(orderId, 500, QStringLiteral("completed"));
    // A failed attempt brought in no money. It is here to show that it is left out when the
    // payments to keep are chosen.
    addPayment(orderId, 200, QStringLiteral("failed"));
    // The main register's store holds register B's adopted version with the line only.
    Json adopted = foreignSnapshot(orderId, QStringLiteral("table-05"), {line});
    // Removes this register's own version first, so that the store afterwards holds nothing but
    // the version with source kassa-b. The event can then be handled as if the other register had
    // already adopted the bill.
    hub.hub([&](HubStateStore& store) {
        store.removeTableOrderSnapshot(orderId, QStringLiteral("device-main"));
    });
    putInHub(hub, {adopted});

    QCoro::waitFor(c.markTafelOvergenomen({orderId}, QStringLiteral("table-05")));
    const auto audits = auditsOfType(QStringLiteral("table.takeover_kept_local"));
    ASSERT_EQ(audits.size(), 1u);
    // The line is in the adopted version and stays with the transferred bill. A kept bill can
    // therefore exist for a payment alone: the list of lines is empty and the list of payments has
    // one entry.
    EXPECT_TRUE(audits[0].payload["lineIds"].empty());
    ASSERT_EQ(audits[0].payload["paymentIds"].size(), 1u);
    const QString keptId = QString::fromStdString(audits[0].payload["keptOrderId"].get<std::string>());
    // The 500 moved along and was not copied: 500 on the kept bill and 0 on the transferred one.
    // Were it on both, the same money would be counted twice.
    EXPECT_EQ(db.run([keptId](AppDatabase& d) { return betaaldOpOrder(d, keptId); }), 500);
    EXPECT_EQ(db.run([orderId](AppDatabase& d) { return betaaldOpOrder(d, orderId); }), 0);
    EXPECT_EQ(tableState(QStringLiteral("table-05"))->activeOrderIds, QStringList{keptId});
}

TEST_F(PosTakeoverTest, RepublishingPushesEveryOccupiedTableAndLeftoverClaimsGoOnce) {
    HubTestServer hub;
    PosShellController& c = startedOn(hub, true);
    const QString a = openTable(QStringLiteral("table-01"));
    const QString b1 = openTable(QStringLiteral("table-02"));
    const QString b2 = addBill(QStringLiteral("table-02"));
    // Opening tables through the fixture publishes nothing, so every snapshot found further on
    // must come from the republication.
    EXPECT_TRUE(hub.hub([](HubStateStore& store) { return store.listTableOrderSnapshots(); }).empty());

    QCoro::waitFor(c.herpubliceerEigenTafelbonnen());
    // Three bills on two tables: table-02 has two, and both have to arrive. Pushing just one bill
    // per table would leave b2 missing.
    for (const QString& id : {a, b1, b2})
        EXPECT_TRUE(snapshotAt(hub, id)) << id.toStdString();

    // Claims this register still holds from before a restart: its own table and one of another register's
    // snapshots here.
    putInLocalCopy(
        foreignSnapshot(QStringLiteral("o-b"), QStringLiteral("table-09"), {QStringLiteral("l-b")}));
    // Wraps the same gate the claims below are taken on, so what the controller releases through
    // the wrapper are those very claims.
    const auto flaky = std::make_shared<FlakyReleaseGate>(gates.gate);
    gate = flaky;
    // Two kinds of leftover claim: table-01 is occupied by this register itself, while table-09 is
    // known here only through the stored snapshot of another register. The release has to look at
    // both sources.
    for (const QString& table : {QStringLiteral("table-01"), QStringLiteral("table-09")})
        ASSERT_EQ(gates.gate->acquireTable(QStringLiteral("user-manager"), table), std::nullopt);

    // A release that ends in an error leaves the step to run again.
    flaky->failing = true;
    // The error must not leave the step: an exception from the awaited task would come out of
    // waitFor and fail the test. What remains visible is that the claim is still held and that the
    // next call tries again.
    QCoro::waitFor(TakeoverAccess::geefAchtergeblevenHubTafelsVrij(c));
    EXPECT_EQ(claimHolder(hub, QStringLiteral("table-01")), std::optional<QString>("device-main"));
    flaky->failing = false;
    QCoro::waitFor(TakeoverAccess::geefAchtergeblevenHubTafelsVrij(c));
    EXPECT_EQ(claimHolder(hub, QStringLiteral("table-01")), std::nullopt);
    EXPECT_EQ(claimHolder(hub, QStringLiteral("table-09")), std::nullopt);

    // Once done, not again in this run.
    ASSERT_EQ(gates.gate->acquireTable(QStringLiteral("user-manager"), QStringLiteral("table-01")),
              std::nullopt);
    QCoro::waitFor(TakeoverAccess::geefAchtergeblevenHubTafelsVrij(c));
    // A claim taken after the successful release belongs to work in progress. Releasing it again
    // would open the table to other registers while somebody is using it here.
    EXPECT_EQ(claimHolder(hub, QStringLiteral("table-01")), std::optional<QString>("device-main"));
}

TEST_F(PosTakeoverTest, AStuckEmptyTableIsReleasedWithTheLapsedCashNamed) {
    HubTestServer hub;
    PosShellController& c = startedOn(hub, true);
    mode = SharedOrderCoordinationMode::localOnly;
    const QString empty = openTable(QStringLiteral("table-06"));
    // An order without lines but with 250 cents in completed cash: the table looks empty and yet
    // there is money on it that never became a sale. The message has to name that amount.
    db.run([empty](AppDatabase& d) {
        PaymentAttemptRepository(d).create(
            completedPayment(QStringLiteral("pay-cash"), empty, 250, QStringLiteral("cash")));
    });
    // The order is published and a copy is stored here as well, so the release has two traces to
    // clear besides the table state. The checks below look at each of them.
    QCoro::waitFor(Access::pushOrderSnapshot(c, empty));
    putInLocalCopy(foreignSnapshot(empty, QStringLiteral("table-06"), {}));
    Access::showOrder(c, empty);
    ASSERT_EQ(state().activeTableId(), std::optional<QString>("table-06"));

    const PosLegeTafelVrijgave released =
        QCoro::waitFor(c.geefLegeTafelVrij(QStringLiteral("table-06"), QStringLiteral("bon blijft hangen")));
    EXPECT_TRUE(released.gelukt);
    // The amount goes through the same formatter the application offers, so the check covers the
    // 250 cents and not how euros are written.
    EXPECT_EQ(released.melding,
              QStringLiteral("Tafel vrijgegeven. ") + formatteerEuroUitCenten(250) +
                  QStringLiteral(" contant zonder verkoop is vervallen (stond niet in lade of "
                                 "omzet)."));
    EXPECT_EQ(tableState(QStringLiteral("table-06")), std::nullopt);
    EXPECT_EQ(order(empty)->status, QStringLiteral("cancelled"));
    EXPECT_EQ(state().activeTableId(), std::nullopt);
    // Polls because the snapshot may disappear from the main register after the release has
    // already returned its result.
    EXPECT_TRUE(waitUntil([&] { return !snapshotAt(hub, empty); }));
    EXPECT_TRUE(db.run([](AppDatabase& d) {
                      return RemoteOrderSnapshotRepository(d).listTableOrders(kSalesLocation);
                  }).empty());

    // Refusals come back as messages.
    const QString withArticles = openTable(QStringLiteral("table-07"));
    addLine(withArticles, QStringLiteral("prod-cola"));
    // A copy of table-01 under a new id and in loc-2. The table does exist in this database, so
    // the refusal can only come from its location and not from an unknown id.
    db.run([](AppDatabase& d) {
        TableFoundationEntry elsewhere = *TableRepository(d).findById(QStringLiteral("table-01"));
        elsewhere.id = QStringLiteral("table-elders");
        elsewhere.locationId = QStringLiteral("loc-2");
        TableRepository(d).create(elsewhere);
    });
    struct Case {
        QString tableId;
        QString reden;
        QString melding;
    };
    // Table-07 appears twice and has articles on it both times. With a reason of nothing but
    // spaces the message about the reason comes back, so that check goes before the one for
    // articles; with a real reason the articles are what stops it.
    for (const Case& testCase : {
             Case{QStringLiteral("table-07"), QStringLiteral("  "),
                  QStringLiteral("Geef een reden op; die komt in het audit-spoor.")},
             Case{QStringLiteral("table-08"), QStringLiteral("reden"),
                  QStringLiteral("Deze tafel staat niet bezet.")},
             Case{QStringLiteral("table-07"), QStringLiteral("reden"),
                  QStringLiteral(
                      "Op deze tafel staan nog artikelen. Reken af, of haal ze eerst weg en geef hem dan "
                      "vrij.")},
             Case{QStringLiteral("table-elders"), QStringLiteral("reden"),
                  QStringLiteral("Deze tafel hoort niet bij deze kassa.")},
         }) {
        SCOPED_TRACE(testCase.tableId.toStdString());
        EXPECT_EQ(QCoro::waitFor(c.geefLegeTafelVrij(testCase.tableId, testCase.reden)),
                  (PosLegeTafelVrijgave{false, testCase.melding}));
    }
    // The refused releases left the table occupied, with its bill still on it.
    EXPECT_TRUE(tableState(QStringLiteral("table-07")));
}

TEST_F(PosTakeoverTest, TheSupportPickerListsOccupiedTablesWithTheirOpenBills) {
    HubTestServer hub;
    PosShellController& c = startedOn(hub, true);
    const QString first = openTable(QStringLiteral("table-03"));
    addLine(first, QStringLiteral("prod-cola"), 2);
    addLine(first, QStringLiteral("prod-water"));
    const QString second = addBill(QStringLiteral("table-03"));
    addPayment(second, 400, QStringLiteral("completed"));
    addPayment(second, 100, QStringLiteral("failed"));
    const QString closed = openTable(QStringLiteral("table-01"));
    // Changes the status of the order and leaves the table state in place, so table-01 remains
    // occupied without an open bill. Such a table is one the support picker has to show.
    changeOrder(closed, [](OrderFoundationEntry& o) { o.status = QStringLiteral("finalized"); });

    const QList<PosBezetteTafelSupport> occupied = QCoro::waitFor(c.bezetteTafelsVoorSupport());
    // Table-01 is listed with zeros because its one bill is finalized, and it comes first although
    // it was opened last. For table-03 the amount is 400: the completed payment counts and the
    // failed one of 100 does not.
    EXPECT_EQ(occupied, (QList<PosBezetteTafelSupport>{
                            {0, 0, QStringLiteral("Tafel 1"), 0, QStringLiteral("table-01")},
                            {400, 2, QStringLiteral("Tafel 3"), 2, QStringLiteral("table-03")},
                        }));
}

} // namespace pos_shell_controller_takeover_test
