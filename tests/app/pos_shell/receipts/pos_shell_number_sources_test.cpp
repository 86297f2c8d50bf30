// The receipt and order number sources of a sale command, called on the register database worker as the
// executors call them: the device's own order counter, the main register's own hub state, and a main
// register on loopback that answers, refuses or hangs.

#include "app/pos_shell/receipts/pos_shell_number_sources.h"

#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/fake_customer_api.h"
#include "support/hub_test_server.h"
#include "support/temp_database.h"

#include <QCoroFuture>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace venquil;

namespace pos_shell_number_sources_test {

using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;
using venquil::testing::HubTestServer;
using venquil::testing::TempAppDatabase;

const QString kLocation = QStringLiteral("loc-1");

// What one pass over the sources answered on the worker.
struct Draw {
    bool satellite = false;
    std::optional<qint64> receipt;
    std::optional<qint64> hubOrder;
    std::optional<qint64> localOrder;
};

QCoro::Task<Draw> awaitDraw(QFuture<Draw> drawing) {
    const Draw draw = co_await drawing;
    co_return draw;
}

// Asks every source once inside a job of the register database, keeping the event loop running meanwhile
// (the main register's client answers there).
Draw drawOnWorker(AppDatabase& database, PosShellNumberSources& sources) {
    QFuture<Draw> drawing = database.run([&sources](AppDatabase&) {
        Draw draw;
        draw.satellite = sources.isSatelliteWithHub();
        draw.receipt = sources.hubReceiptSequence(kLocation);
        draw.hubOrder = sources.hubOrderSequence(kLocation);
        draw.localOrder = sources.lokaalOrderSequence(kLocation);
        return draw;
    });
    return QCoro::waitFor(awaitDraw(drawing));
}

std::shared_ptr<VenquilHubHttpClient> clientFor(const QString& baseUrl, const QString& deviceId,
                                                std::optional<QString> secret = std::nullopt) {
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [secret] { return secret; };
    return std::make_shared<VenquilHubHttpClient>(baseUrl, deviceId, kLocation, QStringLiteral("tenant-1"),
                                                  options);
}

// The test server's hub as the main register's controller reaches it (owned by the server).
HubStoreAccess accessOf(HubTestServer& hub) {
    return HubStoreAccess{std::shared_ptr<HubDatabase>(&hub.hubDatabase(), [](HubDatabase*) {}),
                          std::shared_ptr<HubStateStore>(&hub.store(), [](HubStateStore*) {})};
}

// A LAN request's manager check runs as a hub job while the main register's own sale holds the register
// worker and asks the hub for its receipt number: the check reads the register's users beside the sale (a
// reader of its own), so the hub job ends at once and the number does not wait behind it.
TEST(PosShellNumberSourcesTest, TheReceiptNumberDoesNotWaitBehindAManagerCheckOfTheLan) {
    HubTestServer hub;
    hub.addUser(QStringLiteral("u-chef"), QStringLiteral("admin"));
    PosShellNumberSources::Config config;
    config.usesMainRegister = true;
    config.hubStore = accessOf(hub);
    PosShellNumberSources sources(config, hub.registerDatabase());
    std::atomic<bool> checking = false;
    struct Drawn {
        std::optional<qint64> receipt;
        qint64 waitedMs = 0;
    };
    QFuture<Drawn> sale = hub.registerDatabase().run([&](AppDatabase&) {
        QElapsedTimer waiting;
        waiting.start();
        while (!checking && waiting.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The check is under way on the hub worker now.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        QElapsedTimer drawing;
        drawing.start();
        Drawn drawn;
        drawn.receipt = sources.hubReceiptSequence(kLocation);
        drawn.waitedMs = drawing.elapsed();
        return drawn;
    });
    HubStateStore& store = hub.store();
    QFuture<bool> check = hub.hubDatabase().run([&](HubDatabase&) {
        checking = true;
        return store.isManagerAllowed(QStringLiteral("u-chef"), HubStateStore::kManagerLockPermission());
    });
    sale.waitForFinished();
    check.waitForFinished();
    EXPECT_TRUE(check.result()) << "the manager check did not get its answer beside the sale";
    const Drawn drawn = sale.result();
    EXPECT_EQ(drawn.receipt, std::optional<qint64>(1));
    // Generous: the number takes milliseconds; behind a check that waits for the sale's worker, seconds.
    EXPECT_LT(drawn.waitedMs, 2000) << "the receipt number waited " << drawn.waitedMs << " ms";
}

TEST(PosShellNumberSourcesTest, StandaloneRegisterCountsOrdersFromTheStartValue) {
    TempAppDatabase db;
    // start value → the order numbers drawn one after another with it.
    struct Step {
        qint64 startValue;
        qint64 expected;
    };
    const Step steps[] = {{100, 100}, {100, 101}, {500, 500}, {500, 501}, {20, 502}};
    for (const Step& step : steps) {
        PosShellNumberSources sources({.orderNumberStartValue = step.startValue}, db.database());
        const Draw draw = drawOnWorker(db.database(), sources);
        EXPECT_FALSE(draw.satellite);
        EXPECT_EQ(draw.receipt, std::nullopt);
        EXPECT_EQ(draw.hubOrder, std::nullopt);
        EXPECT_EQ(draw.localOrder, step.expected) << "start " << step.startValue;
        EXPECT_TRUE(sources.drawnReceiptNumbers().isEmpty());
    }
}

TEST(PosShellNumberSourcesTest, MainRegisterDrawsFromItsOwnHubState) {
    HubTestServer hub;
    TempAppDatabase db;
    hub.hub([](HubStateStore& store) { store.resetOrderSequence(kLocation, 1); });
    PosShellNumberSources sources(
        {.usesMainRegister = false, .hubStore = accessOf(hub), .orderNumberStartValue = 7}, db.database());
    const Draw first = drawOnWorker(db.database(), sources);
    const Draw second = drawOnWorker(db.database(), sources);
    EXPECT_FALSE(first.satellite);
    EXPECT_EQ(first.receipt, 1);
    EXPECT_EQ(second.receipt, 2);
    EXPECT_EQ(first.hubOrder, 7);
    EXPECT_EQ(second.hubOrder, 8);
    // A device with a main register never draws a local order number.
    EXPECT_EQ(first.localOrder, std::nullopt);
    EXPECT_EQ(hub.hub([](HubStateStore& store) { return store.receiptSequence(kLocation); }), 2);
    EXPECT_EQ(sources.drawnReceiptNumbers(), (QList<GetrokkenBonnummer>{{kLocation, 1}, {kLocation, 2}}));
    // Nothing touched the register's own order counter.
    EXPECT_EQ(db.run([](AppDatabase& d) {
        return DeviceReceiptSequenceRepository(d).nextOrderSequence(kLocation, 1);
    }),
              1);
}

// The hub's worker also serves the LAN (signatures, claims, health): two seconds of that work waiting there
// does not hold the main register's sale, whose number is drawn ahead of it within the sale's wait.
TEST(PosShellNumberSourcesTest, MainRegisterDrawsItsNumberAheadOfTheLansWorkOnTheHub) {
    HubTestServer hub;
    TempAppDatabase db;
    db.run([](AppDatabase&) {}); // opened (its schema made) before the LAN's work starts
    std::atomic<int> lanJobsRun{0};
    for (int i = 0; i < 100; ++i)
        hub.hubDatabase().run([&lanJobsRun](HubDatabase&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++lanJobsRun;
        });
    PosShellNumberSources sources({.usesMainRegister = false,
                                   .hubStore = accessOf(hub),
                                   .orderNumberStartValue = 1,
                                   .hubWait = std::chrono::milliseconds(1000)},
                                  db.database());
    const std::optional<qint64> receipt =
        db.run([&sources](AppDatabase&) { return sources.hubReceiptSequence(kLocation); });
    EXPECT_EQ(receipt, 1);
    EXPECT_LT(lanJobsRun.load(), 100);
    hub.hubDatabase().run([](HubDatabase&) {}).waitForFinished();
    EXPECT_EQ(lanJobsRun.load(), 100); // the LAN's work all ran after it
}

TEST(PosShellNumberSourcesTest, SatelliteAsksTheMainRegisterOverItsClient) {
    HubTestServer hub;
    TempAppDatabase db;
    const auto device = hub.pairDevice(QStringLiteral("dev-sat"));
    const auto client =
        clientFor(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()), device.id, device.secret);
    PosShellNumberSources sources(
        {.usesMainRegister = true, .hubClient = client, .orderNumberStartValue = 40}, db.database());
    const Draw draw = drawOnWorker(db.database(), sources);
    EXPECT_TRUE(draw.satellite);
    EXPECT_EQ(draw.receipt, 1);
    EXPECT_EQ(draw.hubOrder, 40);
    EXPECT_EQ(draw.localOrder, std::nullopt);
    EXPECT_EQ(sources.drawnReceiptNumbers(), (QList<GetrokkenBonnummer>{{kLocation, 1}}));
}

TEST(PosShellNumberSourcesTest, UnansweredMainRegisterGivesNoNumbers) {
    // A refusal and a main register that never answers (cut off by the source's own wait).
    struct Case {
        const char* name;
        CannedResponse response;
    };
    const Case cases[] = {
        {"503", CannedResponse{503, R"({"error":"hub_niet_gereed"})"}},
        {"hang", CannedResponse{200, {}, "application/json", true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeCustomerApi fake;
        fake.respondWith(QStringLiteral("POST"), QStringLiteral("/hub/v1/sequence/next"),
                         [&c](const auto&) { return c.response; });
        TempAppDatabase db;
        PosShellNumberSources sources({.usesMainRegister = true,
                                       .hubClient = clientFor(fake.baseUrl(), QStringLiteral("dev-sat")),
                                       .hubWait = std::chrono::milliseconds(400)},
                                      db.database());
        const Draw draw = drawOnWorker(db.database(), sources);
        EXPECT_TRUE(draw.satellite);
        EXPECT_EQ(draw.receipt, std::nullopt);
        EXPECT_EQ(draw.hubOrder, std::nullopt);
        EXPECT_EQ(draw.localOrder, std::nullopt);
        EXPECT_TRUE(sources.drawnReceiptNumbers().isEmpty());
    }
}

TEST(PosShellNumberSourcesTest, SatelliteWithoutRuntimeGivesNoNumbers) {
    TempAppDatabase db;
    // A satellite whose LAN runtime is not running: no client at all.
    PosShellNumberSources withoutRuntime({.usesMainRegister = true}, db.database());
    const Draw draw = drawOnWorker(db.database(), withoutRuntime);
    EXPECT_TRUE(draw.satellite);
    EXPECT_EQ(draw.receipt, std::nullopt);
    EXPECT_EQ(draw.hubOrder, std::nullopt);
    EXPECT_EQ(draw.localOrder, std::nullopt);
}

} // namespace pos_shell_number_sources_test
