// One parked order the hub kept but no register can read (its map lacks the times) must not hide the other
// parked orders: not on an extra register reading the main register's list over the network, not on the
// main register reading its own hub state; and the skip is logged once, not on every pass.

#include "core/diagnostics/pilot_diag.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "support/hub_test_server.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_parked_list_reading_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;
using venquil::testing::TempAppDatabase;

Json parkedOrder(const QString& orderId, const QString& device) {
    return Json{{"orderId", orderId},
                {"customerName", "Jansen"},
                {"articleUnits", 2},
                {"totalCents", 1250},
                {"createdAt", "2026-03-02T11:00:00Z"},
                {"updatedAt", "2026-03-02T11:05:00Z"},
                {"lockedByDeviceId", nullptr},
                {"lockedByUserId", nullptr},
                {"sourceDeviceId", device}};
}

// The main register's list as the extra register's client fetched it over the network.
class ListedByMain : public ParkedOrderHubClient {
public:
    explicit ListedByMain(std::vector<Json> listed) : _listed(std::move(listed)) {}
    std::vector<Json> listParkedOrders() override { return _listed; }
    std::optional<Json> fetchParkedOrder(const QString&) override { return std::nullopt; }
    std::optional<bool> deleteParkedOrder(const QString&) override { return std::nullopt; }
    void pushParkedOrder(const Json&) override {}

private:
    std::vector<Json> _listed;
};

int linesWith(const QString& part) {
    int count = 0;
    for (const PilotDiagEntry& entry : PilotDiag::recent())
        count += entry.message.contains(part) ? 1 : 0;
    return count;
}

QStringList idsOf(const std::vector<ParkedOrderDto>& rows) {
    QStringList ids;
    for (const ParkedOrderDto& row : rows)
        ids.append(row.orderId);
    return ids;
}

TEST(HubParkedListReadingTest, OneUnreadableParkedOrderIsSkippedOnEveryRegisterAndLoggedOnce) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    ASSERT_EQ(hub.post(QStringLiteral("/hub/v1/parked-orders"), parkedOrder("PO-good", "kassa-a"), &a).status,
              200);
    // Accepted as the hub keeps any object with an "orderId"; it has no times a register can read.
    ASSERT_EQ(hub.post(QStringLiteral("/hub/v1/parked-orders"),
                       Json{{"orderId", "PO-1"}, {"sourceDeviceId", "kassa-b"}, {"total", 100}}, &b)
                  .status,
              200);
    const Json listed = hub.get(QStringLiteral("/hub/v1/parked-orders"), &b).json();
    ASSERT_EQ(listed["orders"].size(), 2u);

    PilotDiag::clearForTests();
    TempAppDatabase db;
    // The extra register: the main register's list, read twice (two passes of the panel).
    ListedByMain main(listed["orders"].get<std::vector<Json>>());
    for (int pass = 0; pass < 2; ++pass) {
        const auto rows = db.run([&](AppDatabase& d) {
            return ParkedOrdersQuery(d).list(false, "kassa-b", QStringLiteral("u1"), &main, nullptr, "loc-1",
                                             "tenant-1");
        });
        EXPECT_EQ(idsOf(rows), QStringList{"PO-good"}) << pass;
    }
    EXPECT_EQ(linesWith(QStringLiteral("hoofdkassa-lijst: 1 van 2 onleesbaar overgeslagen: PO-1")), 1);

    // The main register: its own hub state's parked orders beside its own (none here), twice.
    const std::vector<Json> held = hub.hub([](HubStateStore& store) { return store.listParkedOrders(); });
    for (int pass = 0; pass < 2; ++pass) {
        const auto rows = db.run([&](AppDatabase& d) {
            return ParkedOrdersQuery(d).list(
                false, "hub-main", QStringLiteral("u1"), nullptr, [held] { return held; }, "loc-1",
                "tenant-1");
        });
        EXPECT_EQ(idsOf(rows), QStringList{"PO-good"}) << pass;
    }
    EXPECT_EQ(linesWith(QStringLiteral("satellieten: 1 van 2 onleesbaar overgeslagen: PO-1")), 1);

    // Once the odd order is gone the condition ends; when it comes back it is logged again.
    const auto clean = db.run([&](AppDatabase& d) {
        return ParkedOrdersQuery(d).list(
            false, "hub-main", QStringLiteral("u1"), nullptr, [] { return std::vector<Json>{}; }, "loc-1",
            "tenant-1");
    });
    EXPECT_TRUE(clean.empty());
    db.run([&](AppDatabase& d) {
        ParkedOrdersQuery(d).list(
            false, "hub-main", QStringLiteral("u1"), nullptr, [held] { return held; }, "loc-1", "tenant-1");
    });
    EXPECT_EQ(linesWith(QStringLiteral("satellieten: 1 van 2 onleesbaar overgeslagen: PO-1")), 2);
}

// An object `levels` objects deep.
Json nestedObject(int levels) {
    Json inner = Json::object();
    for (int i = 1; i < levels; ++i)
        inner = Json{{"n", inner}};
    return inner;
}

TEST(HubParkedListReadingTest, TheHubKeepsOutWhatNoRegisterCouldReadSoTheListAlwaysReadsWhole) {
    HubTestServer hub;
    const HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    ASSERT_EQ(hub.post(QStringLiteral("/hub/v1/parked-orders"), parkedOrder("PO-good", "kassa-a"), &a).status,
              200);
    // Shapes the hub's body reader takes but the list could not carry: 63 levels (the list adds two to the
    // 64 a register reads), and one order of 600 KB.
    Json deep = parkedOrder("PO-deep", "kassa-a");
    deep["notes"] = nestedObject(62);
    Json large = parkedOrder("PO-large", "kassa-a");
    large["notes"] = std::string(600 * 1024, 'x');
    for (const Json& refused : {deep, large}) {
        const auto reply = hub.post(QStringLiteral("/hub/v1/parked-orders"), refused, &a);
        EXPECT_EQ(reply.status, 413) << refused["orderId"];
        EXPECT_EQ(reply.json()["accepted"], false);
    }

    // A register's client reads the whole list.
    VenquilHubHttpClientOptions options;
    options.deviceSecret = [secret = a.secret] { return std::optional<QString>(secret); };
    VenquilHubHttpClient client(QStringLiteral("http://127.0.0.1:%1").arg(hub.port()), a.id,
                                QStringLiteral("loc-1"), QStringLiteral("tenant-1"), options);
    const auto listed = venquil::testing::runToEnd(client.listParkedOrders());
    ASSERT_TRUE(listed.ok());
    ASSERT_EQ(listed.value().size(), 1u);
    EXPECT_EQ(listed.value()[0]["orderId"], "PO-good");

    // One device's bills stay within its own share: past it that device is refused with its reason, and
    // another register still parks.
    Json big = parkedOrder("PO-a0", "kassa-a");
    big["notes"] = std::string(HubStateStore::kParkedOrderMaxBytes - 1024, 'y');
    int held = 0;
    for (;; ++held) {
        big["orderId"] = QStringLiteral("PO-a%1").arg(held).toStdString();
        const auto reply = hub.post(QStringLiteral("/hub/v1/parked-orders"), big, &a);
        if (reply.status != 200) {
            EXPECT_EQ(reply.status, 413);
            EXPECT_EQ(reply.json()["reason"], "device_full");
            break;
        }
        ASSERT_LT(held, 64);
    }
    EXPECT_EQ(std::size_t(held), HubStateStore::kParkedOrdersDeviceMaxBytes / big.dump().size());
    const HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));
    EXPECT_EQ(hub.post(QStringLiteral("/hub/v1/parked-orders"), parkedOrder("PO-b", "kassa-b"), &b)
                  .json()["accepted"],
              true);
    // A device's count is bounded as well.
    const HubStateStore::ParkedOrderFit counted = hub.hub([](HubStateStore& store) {
        HubStateStore::ParkedOrderFit fit = HubStateStore::ParkedOrderFit::fits;
        for (std::size_t i = 0;
             fit == HubStateStore::ParkedOrderFit::fits && i <= HubStateStore::kParkedOrdersDeviceMaxCount;
             ++i)
            fit = store.upsertParkedOrder(QStringLiteral("PO-c%1").arg(i),
                                          parkedOrder(QStringLiteral("PO-c%1").arg(i), "kassa-c"));
        return fit;
    });
    EXPECT_EQ(counted, HubStateStore::ParkedOrderFit::deviceFull);

    // All parked orders together stay within what a list may hold: past it a park is refused, whoever asks.
    const HubStateStore::ParkedOrderFit last = hub.hub([](HubStateStore& store) {
        Json filler = parkedOrder("PO-0", "kassa-x");
        filler["notes"] = std::string(HubStateStore::kParkedOrderMaxBytes - 1024, 'y');
        HubStateStore::ParkedOrderFit fit = HubStateStore::ParkedOrderFit::fits;
        for (int i = 0; fit != HubStateStore::ParkedOrderFit::full && i < 64; ++i) {
            filler["orderId"] = QStringLiteral("PO-%1").arg(i).toStdString();
            filler["sourceDeviceId"] = QStringLiteral("kassa-x%1").arg(i).toStdString();
            fit = store.upsertParkedOrder(QStringLiteral("PO-%1").arg(i), filler);
        }
        return fit;
    });
    EXPECT_EQ(last, HubStateStore::ParkedOrderFit::full);
}

} // namespace hub_parked_list_reading_test
