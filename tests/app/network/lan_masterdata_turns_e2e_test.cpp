// The main register's master data shared by turns, over its real hub on 127.0.0.1 with requests signed as
// a paired device signs them: two paired devices asking the snapshot with limits of their own on two
// connections each, again at once after every answer, keep neither a third device that waits the
// "Retry-After" it is given nor an extra register that starts meanwhile off the master data; and what a
// register asks of the main register's receipts never waits behind the master-data builds.

#include "app/network/lan_e2e_fixture.h"

#include "core/hub/hub_request_signature.h"
#include "services/hub/hub_register_database.h"
#include "support/lan_load.h"
#include "support/qstring_print.h"

#include <QElapsedTimer>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace venquil;

namespace lan_masterdata_turns_e2e_test {

using venquil::testing::LanE2eSatellite;
using venquil::testing::LanLoadDevice;
using venquil::testing::LanLoadReply;
using venquil::testing::LanRegister;
using venquil::testing::lanWaitUntil;
using venquil::testing::LoopbackHttpConnection;

// A shop's catalogue: `count` products with a price each, recorded in the main register's changelog.
void recordCatalogue(LanRegister& main, int count) {
    main.db.run([count](AppDatabase& d) {
        MasterdataChangelogRepository changelog(d);
        d.connection().transaction([&] {
            for (int i = 0; i < count; ++i) {
                const QDateTime at = venquil::testing::kLanE2eSeededAt.addSecs(i);
                const QString id = QStringLiteral("p-%1").arg(i);
                const auto rows =
                    venquil::testing::lanE2eProductRows(id, QStringLiteral("Artikel %1").arg(i), 100 + i, at);
                schema::productsTable().insert(d.connection(), rows.product);
                schema::productPricesTable().insert(d.connection(), rows.price);
                const auto change = [&](const QString& type, const QString& entityId, Json snapshot) {
                    MasterdataChangeEvent event;
                    event.entityType = type;
                    event.entityId = entityId;
                    event.version = 1;
                    event.changedAt = at;
                    event.sourceDeviceId = QStringLiteral("kassa-hoofd");
                    event.tenantId = QStringLiteral("tenant-1");
                    event.snapshot = std::move(snapshot);
                    return event;
                };
                changelog.appendApplied(change(QStringLiteral("product"), id, productSnapshot(rows.product)),
                                        QString(), id + QStringLiteral("-log"));
                changelog.appendApplied(
                    change(QStringLiteral("product_price"), rows.price.id, productPriceSnapshot(rows.price)),
                    QString(), rows.price.id + QStringLiteral("-log"));
            }
        });
    });
}

// A device paired through the open pairing route with the code the main register shows.
LanLoadDevice pairDevice(LanRegister& main, quint16 port, const QString& deviceId, int sourceHost) {
    const QString code = venquil::testing::lanE2ePairingCode(main);
    const QByteArray body = QByteArray::fromStdString(
        Json{{"code", code}, {"sourceDeviceId", deviceId}, {"deviceDisplayName", "Tablet"}}.dump());
    auto pairing = std::async(std::launch::async, [port, sourceHost, body] {
        LoopbackHttpConnection connection(port, sourceHost);
        return connection.send("POST", "/hub/v1/pairing/validate", {}, body);
    });
    lanWaitUntil([&] { return pairing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                 10000);
    const LanLoadReply reply = pairing.get();
    EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
    const Json answer = Json::parse(reply.body.toStdString(), nullptr, false);
    return LanLoadDevice{
        deviceId, answer.is_object() ? QString::fromStdString(answer.value("deviceSecret", "")) : QString()};
}

// One GET signed as the device signs it.
LanLoadReply signedGet(LoopbackHttpConnection& connection, const LanLoadDevice& device,
                       const QByteArray& target) {
    return connection.send("GET", target,
                           hubSignedHeaders(device.id, hubSigningKeyOfSecret(device.secret), "GET", target,
                                            {}, QDateTime::currentDateTimeUtc()));
}

// Connections that each ask the snapshot with a limit of their own, again at once after every answer.
struct Flood {
    struct Asker {
        LanLoadDevice device;
        int sourceHost;
        int limit;
    };
    Flood(quint16 port, std::vector<Asker> askers) {
        for (const Asker& asker : askers)
            threads.emplace_back([this, port, asker] {
                try {
                    LoopbackHttpConnection connection(port, asker.sourceHost);
                    const QByteArray target =
                        "/hub/v1/masterdata/snapshot?limit=" + QByteArray::number(asker.limit);
                    while (!stopping) {
                        const LanLoadReply reply = signedGet(connection, asker.device, target);
                        (reply.status == 200 ? answered : refused)++;
                    }
                } catch (const std::exception&) {
                    ++broken;
                }
                ++ended;
            });
    }
    // Their last answers come from the hub's event loop, which runs meanwhile.
    void stop() {
        stopping = true;
        lanWaitUntil([&] { return ended == static_cast<int>(threads.size()); }, 60000);
    }
    ~Flood() {
        stop();
        for (std::thread& thread : threads)
            thread.join();
    }
    std::vector<std::thread> threads;
    std::atomic<bool> stopping = false;
    std::atomic<int> answered = 0;
    std::atomic<int> refused = 0;
    std::atomic<int> broken = 0;
    std::atomic<int> ended = 0;
};

// A device that asks as a starting register does and waits the "Retry-After" it is given before asking
// again: how long until it had its answer, and how often it was refused.
struct PatientAsk {
    int status = 0;
    int refusals = 0;
    qint64 ms = 0;
    std::size_t events = 0;
};

PatientAsk askPatiently(quint16 port, const LanLoadDevice& device, int sourceHost, const QByteArray& target,
                        std::chrono::seconds within) {
    PatientAsk ask;
    QElapsedTimer clock;
    clock.start();
    LoopbackHttpConnection connection(port, sourceHost);
    while (clock.elapsed() < std::chrono::milliseconds(within).count()) {
        const LanLoadReply reply = signedGet(connection, device, target);
        ask.status = reply.status;
        if (reply.status == 200) {
            ask.events = static_cast<std::size_t>(reply.body.count("{\"eventId\":"));
            break;
        }
        const QByteArray wait = reply.header("retry-after");
        if ((reply.status != 503 && reply.status != 429) || wait.isEmpty())
            break;
        ++ask.refusals;
        std::this_thread::sleep_for(std::chrono::seconds(wait.toInt()));
    }
    ask.ms = clock.elapsed();
    return ask;
}

TEST(LanMasterdataTurns, TwoDevicesAskingAgainAtOnceKeepNeitherAPatientDeviceNorAStartingRegisterOut) {
    constexpr int kProducts = 3000;
    LanRegister main(QStringLiteral("kassa-hoofd"));
    venquil::testing::lanE2eStockMainRegister(main);
    recordCatalogue(main, kProducts);
    main.startAsHub();
    const quint16 port = venquil::testing::lanE2eHubPort(main);
    ASSERT_NE(port, 0);

    const LanLoadDevice a = pairDevice(main, port, QStringLiteral("tablet-a"), 21);
    const LanLoadDevice b = pairDevice(main, port, QStringLiteral("tablet-b"), 22);
    const LanLoadDevice patient = pairDevice(main, port, QStringLiteral("tablet-c"), 23);
    ASSERT_FALSE(a.secret.isEmpty());
    ASSERT_FALSE(b.secret.isEmpty());
    ASSERT_FALSE(patient.secret.isEmpty());

    // Four distinct limits, two connections a device.
    Flood flood(port, {{a, 21, 20000}, {a, 21, 19999}, {b, 22, 19998}, {b, 22, 19997}});
    ASSERT_TRUE(lanWaitUntil([&] { return flood.answered >= 4; }, 30000)) << flood.broken;

    // A third device asks the first change page and the snapshot as a starting register does.
    auto asking = std::async(std::launch::async, [port, patient] {
        std::vector<PatientAsk> asks;
        asks.push_back(askPatiently(port, patient, 23,
                                    "/hub/v1/masterdata/changes?since=1970-01-01T00:00:00.000Z&limit=500",
                                    std::chrono::seconds(10)));
        asks.push_back(askPatiently(port, patient, 23, "/hub/v1/masterdata/snapshot?limit=5000",
                                    std::chrono::seconds(10)));
        return asks;
    });
    ASSERT_TRUE(lanWaitUntil(
        [&] { return asking.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
    const std::vector<PatientAsk> asks = asking.get();
    std::printf("patient device: change page %d after %lld ms (%d refused), snapshot %d after %lld ms "
                "(%d refused); flood: %d answered, %d refused\n",
                asks[0].status, static_cast<long long>(asks[0].ms), asks[0].refusals, asks[1].status,
                static_cast<long long>(asks[1].ms), asks[1].refusals, flood.answered.load(),
                flood.refused.load());
    EXPECT_EQ(asks[0].status, 200);
    EXPECT_EQ(asks[0].events, 500u);
    EXPECT_EQ(asks[1].status, 200);
    EXPECT_EQ(asks[1].events, 5000u);

    // An extra register paired and started during the flood finishes its start with the whole catalogue.
    QElapsedTimer joining;
    joining.start();
    LanE2eSatellite extra(QStringLiteral("kassa-extra"));
    venquil::testing::lanE2ePairAndJoin(extra, main, port);
    ASSERT_TRUE(lanWaitUntil(
        [&] {
            const SatelliteJoinState state = extra.join().state;
            return state == SatelliteJoinState::runtimeReady || extra.join().failureCode.has_value();
        },
        60000));
    std::printf("extra register ready after %lld ms\n", static_cast<long long>(joining.elapsed()));
    EXPECT_EQ(extra.join().state, SatelliteJoinState::runtimeReady)
        << extra.join().failureCode.value_or(QString()).toStdString();
    EXPECT_EQ(extra.priceOf(QStringLiteral("p-%1").arg(kProducts - 1)), 100 + kProducts - 1);
    flood.stop();
    EXPECT_EQ(flood.broken, 0);
}

// A device asking the main register's receipts (a return search, the location overview) is answered while
// the master-data builds hold the long reader.
TEST(LanMasterdataTurns, AReturnSearchAndTheLocationOverviewDoNotWaitBehindTheMasterdataBuilds) {
    LanRegister main(QStringLiteral("kassa-hoofd"));
    const quint16 port = venquil::testing::lanE2eStartMainRegister(main);
    ASSERT_NE(port, 0);
    const LanLoadDevice device = pairDevice(main, port, QStringLiteral("kassa-2"), 24);
    ASSERT_FALSE(device.secret.isEmpty());

    // The long reader is busy with a build until the test lets it go.
    std::shared_ptr<HubRegisterDatabase> link =
        main.notifier().runtime()->hubServer()->context().registerDatabaseLink();
    auto held = std::make_shared<std::promise<void>>();
    std::shared_future<void> release = held->get_future().share();
    auto building = link->readLong([release](AppDatabase&) { release.wait(); });
    bool released = false;

    for (const QByteArray& target :
         {QByteArray("/hub/v1/retour/bonnen?nummer=1"),
          QByteArray("/hub/v1/reporting/"
                     "location-closeout?from=2026-03-01T00:00:00.000Z&to=2026-03-02T00:00:00.000Z")}) {
        auto asking = std::async(std::launch::async, [port, device, target] {
            LoopbackHttpConnection connection(port, 24);
            return signedGet(connection, device, target);
        });
        const bool answered = lanWaitUntil(
            [&] { return asking.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000);
        EXPECT_TRUE(answered) << target.toStdString() << " waited behind the long reader";
        if (!answered) {
            held->set_value();
            released = true;
            lanWaitUntil(
                [&] { return asking.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000);
        }
        EXPECT_EQ(asking.get().status, 200) << target.toStdString();
        if (released)
            break;
    }
    if (!released)
        held->set_value();
    building.waitForFinished();
}

} // namespace lan_masterdata_turns_e2e_test
