// An extra register's outbox shipping to the real main-register hub on loopback: through the hub client
// with the register's pairing secret, into the main register's own outbox and on to the cloud; how the
// hub's refusals and absence leave the row; and the scheduler's on-demand runs that never overlap and
// are coalesced into one more run right after a running tick.

#include "core/database/app_database.h"
#include "core/database/schema/outbox_tables.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/runtime/clock.h"
#include "core/use_cases/fiscal/fiscal_journal_cloud_shipper.h"
#include "services/hub/hub_route_context.h"
#include "services/hub/hub_sync_receiver.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"
#include "services/sync/sync_event_outbox_processor.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/loopback_wait.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QPromise>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace sync_outbox_hub_shipping_test {

using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::RefusingLoopbackPort;
using venquil::testing::TempAppDatabase;

namespace {

const QString kLanTenant = QStringLiteral("4c1e9a2b-7d3f-4b6a-8e5c-0f1a2b3c4d5e");
const QString kLanLocation = QStringLiteral("9b8a7c6d-5e4f-4a3b-b2c1-d0e9f8a7b6c5");
const QString kOtherLocation = QStringLiteral("1f2e3d4c-5b6a-4978-8a9b-0c1d2e3f4a5b");
const QString kShippingSatellite = QStringLiteral("6e5d4c3b-2a19-4f8e-9d7c-6b5a4f3e2d1c");
const QString kMainRegister = QStringLiteral("0a1b2c3d-4e5f-4061-a7b8-c9d0e1f2a3b4");

QDateTime lanNow() {
    return QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
}

HubTestServer::Config lanHubConfig() {
    HubTestServer::Config config;
    config.hubDeviceId = kMainRegister;
    config.tenantId = kLanTenant;
    config.locationId = kLanLocation;
    return config;
}

SyncEventOutboxInsert saleRow(const QString& id, const QString& location = kLanLocation,
                              const QString& eventType = QStringLiteral("sale.finalized")) {
    return {id,
            "ev-" + id,
            "key-" + id,
            kLanTenant,
            location,
            kShippingSatellite,
            eventType,
            2,
            QStringLiteral(R"({"saleId":"%1","totals":{"totalCents":1250}})").arg(id),
            lanNow().addSecs(-30)};
}

std::vector<SyncEventOutboxData> outboxRows(AppDatabase& database) {
    auto reading = database.run(
        [](AppDatabase& d) { return schema::syncEventOutboxTable().select(d.connection(), "ORDER BY id"); });
    return reading.result();
}

template <typename Done> void waitUntil(Done done) {
    QDeadlineTimer deadline(10'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The extra register: its database, a client of the hub with (or without) the pairing secret, and its
// processor, whose cloud is a fake that must stay untouched while the hub is used.
struct SatelliteSide {
    TempAppDatabase db;
    QNetworkAccessManager network;
    FixedClock clock{lanNow()};
    FakeCustomerApi cloud;
    std::shared_ptr<VenquilHubHttpClient> client;
    std::unique_ptr<SyncEventOutboxProcessor> processor;

    SatelliteSide(quint16 hubPort, std::optional<QString> secret) {
        VenquilHubHttpClient::Options options;
        options.deviceSecret = [secret] { return secret; };
        client =
            std::make_shared<VenquilHubHttpClient>(QStringLiteral("http://127.0.0.1:%1").arg(hubPort),
                                                   kShippingSatellite, kLanLocation, kLanTenant, options);
        processor = std::make_unique<SyncEventOutboxProcessor>(db.database(), network, nullptr,
                                                               cloud.baseUrl(), clock);
        processor->setHubEndpointResolver([this] { return client; });
    }
    void insert(const SyncEventOutboxInsert& row) {
        db.run([row](AppDatabase& d) { SyncEventOutboxRepository(d).insertPending(row); });
    }
    void run(bool negeerWachttijd = false) {
        auto running = processor->runOnce(negeerWachttijd);
        QCoro::waitFor(running);
    }
};

} // namespace

TEST(SyncOutboxHubShipping, ASaleReachesTheMainRegistersOutboxWithThePairingSecretAndGoesOnToTheCloud) {
    HubTestServer hub(lanHubConfig());
    const HubTestDevice paired = hub.pairDevice(kShippingSatellite, QStringLiteral("Terras"));

    // The main register: its real receiver stores the event in its own outbox and asks its scheduler to
    // ship at once, to its cloud.
    QNetworkAccessManager mainNetwork;
    FakeCustomerApi mainCloud;
    mainCloud.respond("POST", "/customer/v1/sync/events", {200, "{}"});
    SyncEventOutboxProcessor mainProcessor(hub.registerDatabase(), mainNetwork, nullptr, mainCloud.baseUrl(),
                                           hub.clock);
    FiscalJournalCloudShipper mainShipper(hub.registerDatabase());
    SaleFinalizedOutboxBackgroundScheduler mainScheduler(hub.registerDatabase(), mainProcessor, mainShipper,
                                                         kLanTenant, kLanLocation, kMainRegister);
    SatellietSyncOntvanger::Hooks hooks;
    hooks.onAccepted = [&mainScheduler] { [[maybe_unused]] auto shipping = mainScheduler.nu(); };
    SatellietSyncOntvanger receiver(
        hub.registerDatabase(), [] { return kLanTenant; }, [] { return kLanLocation; }, {}, hooks);
    hub.server().context().hooks().satelliteSyncReceiver = [&receiver](Json event) {
        return receiver.ontvang(std::move(event));
    };

    SatelliteSide satellite(hub.port(), paired.secret);
    satellite.insert(saleRow(QStringLiteral("s1")));
    satellite.insert(saleRow(QStringLiteral("s2")));
    satellite.run();

    for (const auto& row : outboxRows(satellite.db.database())) {
        EXPECT_EQ(row.syncStatus, "synced") << row.id.toStdString();
        EXPECT_EQ(row.lastError, std::nullopt);
    }
    EXPECT_TRUE(satellite.cloud.requests().empty());

    // Both events went on from the main register under the extra register's identity.
    waitUntil([&] { return mainCloud.requests().size() >= 2 && !mainScheduler.isBusy(); });
    ASSERT_EQ(mainCloud.requests().size(), 2u);
    std::set<std::string> shippedKeys;
    for (const auto& request : mainCloud.requests()) {
        const Json body = Json::parse(request.body.toStdString());
        EXPECT_EQ(body["deviceId"], kShippingSatellite.toStdString());
        EXPECT_EQ(body["eventType"], "sale.finalized");
        EXPECT_EQ(body["payload"]["totals"]["totalCents"], 1250);
        EXPECT_EQ(body["eventId"], "ev-" + body["payload"]["saleId"].get<std::string>());
        EXPECT_FALSE(request.headers.contains("x-device-id"));
        shippedKeys.insert(body["idempotencyKey"].get<std::string>());
    }
    EXPECT_EQ(shippedKeys, (std::set<std::string>{"key-s1", "key-s2"}));
    waitUntil([&] {
        const auto rows = outboxRows(hub.registerDatabase());
        return rows.size() == 2 && rows[0].syncStatus == "synced" && rows[1].syncStatus == "synced";
    });
    for (const auto& row : outboxRows(hub.registerDatabase())) {
        EXPECT_EQ(row.syncStatus, "synced");
        EXPECT_EQ(row.deviceId, kShippingSatellite);
    }
}

TEST(SyncOutboxHubShipping, TheHubsRefusalsAndAbsenceLeaveTheRowPendingForALaterTry) {
    struct Case {
        const char* name;
        bool withSecret;
        bool withReceiver;
        QString location;
        QString eventType;
        bool hubStopped;
        QString lastError;
    };
    const QString sale = QStringLiteral("sale.finalized");
    const std::vector<Case> cases = {
        {"no pairing secret", false, true, kLanLocation, sale, false, "sync.http_403"},
        {"receiver not wired", true, false, kLanLocation, sale, false, "sync.hub_niet_gereed"},
        // A sale is kept for a refusal; the main register answers without an error code.
        {"other location refused", true, true, kOtherLocation, sale, false, "sync.http_400:validation"},
        {"stock operation not set up", true, true, kLanLocation, "stock.availability.counted", false,
         "sync.hub_niet_gereed"},
        {"hub gone", true, true, kLanLocation, sale, true, "sync.transport:HubTransportError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HubTestServer hub(lanHubConfig());
        const HubTestDevice paired = hub.pairDevice(kShippingSatellite);
        SatellietSyncOntvanger receiver(
            hub.registerDatabase(), [] { return kLanTenant; }, [] { return kLanLocation; }, {}, {});
        if (c.withReceiver)
            hub.server().context().hooks().satelliteSyncReceiver = [&receiver](Json event) {
                return receiver.ontvang(std::move(event));
            };
        // A stopped hub: a port that refuses connections, which no other test can take meanwhile.
        const RefusingLoopbackPort refusing;
        const quint16 port = c.hubStopped ? refusing.port() : hub.port();
        SatelliteSide satellite(port, c.withSecret ? std::optional<QString>(paired.secret) : std::nullopt);
        satellite.insert(saleRow(QStringLiteral("s1"), c.location, c.eventType));
        satellite.run();

        const auto rows = outboxRows(satellite.db.database());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].syncStatus, "pending");
        EXPECT_EQ(rows[0].retryCount, 1);
        EXPECT_EQ(rows[0].lastError, std::optional<QString>(c.lastError));
        EXPECT_EQ(rows[0].lastAttemptAt, std::optional<QDateTime>(lanNow()));
        // Neither the cloud nor a pause takes over: the hub is asked again after the wait.
        EXPECT_TRUE(satellite.cloud.requests().empty());
        EXPECT_EQ(satellite.processor->hubPausedUntil(), std::nullopt);
        EXPECT_TRUE(outboxRows(hub.registerDatabase()).empty());
    }
}

TEST(SyncOutboxHubShipping, OnDemandRunsWhileATickIsShippingMakeItRunOnceMoreRightAfter) {
    HubTestServer hub(lanHubConfig());
    const HubTestDevice paired = hub.pairDevice(kShippingSatellite);
    // The main register holds its answer until the test opens the gate.
    QPromise<void> gate;
    gate.start();
    QFuture<void> opened = gate.future();
    std::vector<std::string> received;
    hub.server().context().hooks().satelliteSyncReceiver = [&](Json event) -> QCoro::Task<int> {
        received.push_back(event.value("idempotencyKey", ""));
        QFuture<void> waiting = opened;
        co_await waiting;
        co_return 200;
    };

    SatelliteSide satellite(hub.port(), paired.secret);
    FiscalJournalCloudShipper shipper(satellite.db.database());
    SaleFinalizedOutboxBackgroundScheduler scheduler(satellite.db.database(), *satellite.processor, shipper,
                                                     kLanTenant, kLanLocation, kShippingSatellite,
                                                     std::chrono::hours(1));
    satellite.insert(saleRow(QStringLiteral("s1")));

    auto first = scheduler.nu();
    waitUntil([&] { return !received.empty(); });
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(scheduler.isBusy());

    // Asked twice while the first tick waits for the hub: each returns at once and nothing overlaps it.
    satellite.insert(saleRow(QStringLiteral("s2")));
    auto second = scheduler.nu(true);
    QCoro::waitFor(second);
    auto third = scheduler.nu();
    QCoro::waitFor(third);
    EXPECT_EQ(scheduler.tickCount(), 1);
    EXPECT_TRUE(scheduler.isBusy());
    HubTestServer::settle();
    EXPECT_EQ(received.size(), 1u);

    // Once the hub answers, the tick runs exactly once more and ships the row queued meanwhile.
    gate.finish();
    QCoro::waitFor(first);
    EXPECT_FALSE(scheduler.isBusy());
    EXPECT_EQ(scheduler.tickCount(), 2);
    EXPECT_EQ(received, (std::vector<std::string>{"key-s1", "key-s2"}));
    const auto rows = outboxRows(satellite.db.database());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].syncStatus, "synced");
    EXPECT_EQ(rows[1].syncStatus, "synced");

    // With nothing asked meanwhile a tick runs once.
    auto fourth = scheduler.nu();
    QCoro::waitFor(fourth);
    EXPECT_EQ(scheduler.tickCount(), 3);
    EXPECT_EQ(received.size(), 2u);
}

} // namespace sync_outbox_hub_shipping_test
