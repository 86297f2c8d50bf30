// Table-order snapshots on the hub are bounded as parked orders are (each, per device, all together), a
// large one goes out as a small event, and the list always reads, as far as it goes.

#include "core/hub/hub_state_store.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_table_snapshot_bounds_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;

// The notes decide the size: 'x' needs no escaping in JSON, so each costs one byte and the other
// fields add only a little. With 500 * 1024 the snapshot is thus slightly over 500 KiB. The single
// entry in "lines" is what the event test counts.
Json snapshot(const QString& orderId, const QString& device, std::size_t noteBytes) {
    return Json{{"orderId", orderId},
                {"sourceDeviceId", device},
                {"tableId", "tafel-1"},
                {"status", "open"},
                {"totalCents", 1250},
                {"lines", Json::array({Json{{"name", "Soep"}}})},
                {"notes", std::string(noteBytes, 'x')}};
}

// The three bounds are reached one after another, from one snapshot to one device to the whole
// location. The order matters, since the later steps build on what the earlier ones left stored.
TEST(HubTableSnapshotBoundsTest, OneDeviceCannotTakeTheOthersSpaceAndItsRefusalSaysWhy) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    const QString path = QStringLiteral("/hub/v1/orders/snapshot");

    // 600 KiB is refused on its own while the hub is still empty, and 500 KiB is accepted below,
    // so the bound for one snapshot lies between them.
    const auto tooLarge = hub.post(path, snapshot("T-big", "kassa-a", 600 * 1024), &a);
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.json()["reason"], "too_large");

    int held = 0;
    // Each round uses a new order id, so the snapshots add up instead of replacing each other.
    // Four of 500 KiB fit, about 2000 KiB, and the fifth would bring A to about 2500 KiB. The
    // limit of 64 only ends the loop if no refusal ever comes.
    for (;; ++held) {
        const auto reply =
            hub.post(path, snapshot(QStringLiteral("T-a%1").arg(held), "kassa-a", 500 * 1024), &a);
        if (reply.status != 200) {
            EXPECT_EQ(reply.status, 413);
            EXPECT_EQ(reply.json()["reason"], "device_full");
            break;
        }
        ASSERT_LT(held, 64);
    }
    EXPECT_EQ(held, 4);
    // A snapshot already held may still change within the share.
    EXPECT_EQ(hub.post(path, snapshot("T-a0", "kassa-a", 400 * 1024), &a).status, 200);
    // A has just been refused for its own share, yet B still gets in.
    EXPECT_EQ(hub.post(path, snapshot("T-b", "kassa-b", 1024), &b).status, 200);

    // All of them together within the location's bound.
    const HubStateStore::ParkedOrderFit last = hub.hub([](HubStateStore& store) {
        HubStateStore::ParkedOrderFit fit = HubStateStore::ParkedOrderFit::fits;
        // Each filler belongs to a different device, so none comes near its device share and only
        // the common bound can stop the loop. These devices are not paired, which is why the store
        // is called directly.
        for (int i = 0; fit == HubStateStore::ParkedOrderFit::fits && i < 64; ++i) {
            const QString id = QStringLiteral("T-x%1").arg(i);
            const Json filler = snapshot(id, QStringLiteral("kassa-x%1").arg(i), 500 * 1024);
            // The fit is asked before storing because the upsert does not enforce the bounds
            // itself; the list test below relies on that to store far more than a device may hold.
            fit = store.tableOrderSnapshotFit(id, filler);
            if (fit == HubStateStore::ParkedOrderFit::fits)
                store.upsertTableOrderSnapshot(id, filler);
        }
        return fit;
    });
    EXPECT_EQ(last, HubStateStore::ParkedOrderFit::full);
    // B holds only about 1 KiB, so the reason is "full" and not "device_full".
    EXPECT_EQ(hub.post(path, snapshot("T-b2", "kassa-b", 500 * 1024), &b).json()["reason"], "full");
}

TEST(HubTableSnapshotBoundsTest, ALargeSnapshotGoesOutAsASmallEventAndTheListCarriesIt) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    auto events = hub.openEvents(b);
    const QString path = QStringLiteral("/hub/v1/orders/snapshot");

    // The small snapshot is sent and its event awaited first, because both events have the same
    // type and could not otherwise be told apart by the wait.
    ASSERT_EQ(hub.post(path, snapshot("T-small", "kassa-a", 100), &a).status, 200);
    const auto small = events->waitForEvent("order.snapshot.updated");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->envelope()["payload"]["lines"].size(), 1u);
    EXPECT_FALSE(small->envelope()["payload"].contains("snapshotOmitted"));

    // 300 KiB is within the bound for one snapshot, so it is stored normally; only its event is
    // cut down.
    ASSERT_EQ(hub.post(path, snapshot("T-large", "kassa-a", 300 * 1024), &a).status, 200);
    const auto large = events->waitForEvent("order.snapshot.updated");
    ASSERT_TRUE(large);
    // The event keeps the order id, table and total but drops the lines and notes, and
    // "snapshotOmitted" tells the listener that the content is missing.
    EXPECT_LT(large->data.size(), 2048);
    const Json payload = large->envelope()["payload"];
    EXPECT_EQ(payload["orderId"], "T-large");
    EXPECT_EQ(payload["snapshotOmitted"], true);
    EXPECT_EQ(payload["tableId"], "tafel-1");
    EXPECT_EQ(payload["totalCents"], 1250);
    EXPECT_FALSE(payload.contains("lines"));
    EXPECT_FALSE(payload.contains("notes"));
}

TEST(HubTableSnapshotBoundsTest, ATooLargeListReadsAsFarAsItGoes) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    // Held past what a register reads (as an earlier version could keep them): 40 snapshots of 1 MiB.
    hub.hub([](HubStateStore& store) {
        // Written straight into the store, since the route would refuse 1 MiB for one snapshot and
        // 40 MiB for one device.
        for (int i = 0; i < 40; ++i)
            store.upsertTableOrderSnapshot(QStringLiteral("T-%1").arg(i),
                                           snapshot(QStringLiteral("T-%1").arg(i), "kassa-a", 1024 * 1024));
    });
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [secret = a.secret] { return std::optional<QString>(secret); };
    VenquilHubHttpClient client(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()), a.id,
                                QStringLiteral("loc-1"), QStringLiteral("tenant-1"), options);
    const auto listed = venquil::testing::runToEnd(client.fetchOrderSnapshots());
    ASSERT_TRUE(listed.ok());
    // The read succeeds with part of the list instead of failing: at least 28 of the 40 come back,
    // but not all. T-0 in front shows that the list is not cut at its start.
    ASSERT_GE(listed.value().size(), 28u);
    EXPECT_LT(listed.value().size(), 40u);
    EXPECT_EQ(listed.value().front()["orderId"], "T-0");
}

} // namespace hub_table_snapshot_bounds_test
