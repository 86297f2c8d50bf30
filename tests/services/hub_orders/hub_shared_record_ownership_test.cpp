// The shared records of a register on a real hub over loopback, with two registers paired through the
// real pairing route: another register can neither overwrite a parked order nor overwrite or remove a table
// order or a sale receipt that is not its own; it takes a parked order off the hub to resume it, once; a
// sale receipt is written once.

#include "support/hub_test_server.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;
using venquil::testing::HubTestDevice;
using venquil::testing::HubTestReply;
using venquil::testing::HubTestServer;

namespace hub_shared_record_ownership_test {

const Json kNotOwner = Json{{"error", "not_owner"}};

class HubSharedRecordOwnership : public ::testing::Test {
protected:
    HubTestServer hub;
    HubTestDevice a = hub.pairDevice(QStringLiteral("kassa-a"));
    HubTestDevice b = hub.pairDevice(QStringLiteral("kassa-b"));

    HubTestReply remove(const QString& target, const HubTestDevice& device) {
        return hub.request("DELETE", target, {}, &device);
    }
};

TEST_F(HubSharedRecordOwnership, AnotherRegistersParkedOrderIsNotOverwrittenButTakenOnceToResume) {
    const Json parked{{"orderId", "P1"}, {"customerName", "Tafel 4"}, {"totalCents", 1250}};
    ASSERT_EQ(hub.post("/hub/v1/parked-orders", parked, &a).json(), (Json{{"accepted", true}}));
    // Parked without an owner: it is the caller's.
    EXPECT_EQ(hub.get("/hub/v1/parked-orders/P1", &b).json()["sourceDeviceId"], "kassa-a");

    Json overwrite = parked;
    overwrite["totalCents"] = 1;
    Json ownedByA = overwrite;
    ownedByA["orderId"] = "P2";
    ownedByA["ownerDeviceId"] = "kassa-a";
    struct Case {
        const char* what;
        HubTestReply reply;
        Json refusal;
    };
    // A body naming another owner is refused before the route looks at the record.
    const Json mismatch{{"error", "device_mismatch"}};
    for (const Case& c :
         {Case{"overwrite", hub.post("/hub/v1/parked-orders", overwrite, &b), kNotOwner},
          Case{"park under another owner", hub.post("/hub/v1/parked-orders", ownedByA, &b), mismatch}}) {
        EXPECT_EQ(c.reply.status, 403) << c.what;
        EXPECT_EQ(c.reply.json(), c.refusal) << c.what;
    }
    EXPECT_EQ(hub.get("/hub/v1/parked-orders/P1", &a).json()["totalCents"], 1250);
    EXPECT_EQ(hub.get("/hub/v1/parked-orders/P2", &a).status, 404);

    // Its own register changes and removes it.
    Json changed = parked;
    changed["totalCents"] = 1500;
    EXPECT_EQ(hub.post("/hub/v1/parked-orders", changed, &a).json(), (Json{{"accepted", true}}));
    EXPECT_EQ(remove("/hub/v1/parked-orders/P1", a).json(), (Json{{"removed", true}, {"existed", true}}));
    EXPECT_EQ(remove("/hub/v1/parked-orders/P1", b).json(), (Json{{"removed", true}, {"existed", false}}));

    // Another register resumes a parked order by taking it off the hub; a second one finds it gone.
    ASSERT_EQ(hub.post("/hub/v1/parked-orders", parked, &a).json(), (Json{{"accepted", true}}));
    EXPECT_EQ(remove("/hub/v1/parked-orders/P1", b).json(), (Json{{"removed", true}, {"existed", true}}));
    EXPECT_EQ(remove("/hub/v1/parked-orders/P1", a).json(), (Json{{"removed", true}, {"existed", false}}));
    EXPECT_EQ(hub.get("/hub/v1/parked-orders/P1", &a).status, 404);
}

TEST_F(HubSharedRecordOwnership, ATableOrderIsTouchedOnlyByItsOwnerOrTheRegisterThatAdoptedIt) {
    const Json snapshot{{"orderId", "O1"}, {"tableId", "T1"}, {"locationId", "loc-1"}, {"totalCents", 800}};
    ASSERT_EQ(hub.post("/hub/v1/orders/snapshot", snapshot, &a).status, 200);

    const HubTestReply overwritten = hub.post("/hub/v1/orders/snapshot", snapshot, &b);
    EXPECT_EQ(overwritten.status, 409);
    EXPECT_EQ(overwritten.json()["error"], "adopted_by_other");
    const HubTestReply removed = remove("/hub/v1/orders/snapshot/O1", b);
    EXPECT_EQ(removed.status, 403);
    EXPECT_EQ(removed.json(), kNotOwner);
    const Json listed = hub.get("/hub/v1/orders/snapshots", &b).json()["snapshots"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]["sourceDeviceId"], "kassa-a");

    // The register that holds the table adopts its orders: from then on they are its own.
    ASSERT_TRUE(hub.post("/hub/v1/tables/T1/claim", Json::object(), &b).json()["granted"].get<bool>());
    ASSERT_EQ(hub.post("/hub/v1/tables/T1/adopt", Json::object(), &b).status, 200);
    EXPECT_EQ(remove("/hub/v1/orders/snapshot/O1", a).json(), kNotOwner);
    EXPECT_EQ(remove("/hub/v1/orders/snapshot/O1", b).json(), (Json{{"ok", true}}));
    EXPECT_EQ(hub.get("/hub/v1/orders/snapshots", &a).json()["snapshots"], Json::array());

    // A table order the main register pushed itself without naming an owner is its own.
    hub.hub([](HubStateStore& store) {
        return store.upsertTableOrderSnapshot(QStringLiteral("O2"),
                                              Json{{"orderId", "O2"}, {"tableId", "T2"}});
    });
    EXPECT_EQ(hub.post("/hub/v1/orders/snapshot", Json{{"orderId", "O2"}}, &a).status, 409);
    EXPECT_EQ(remove("/hub/v1/orders/snapshot/O2", a).json(), kNotOwner);
}

TEST_F(HubSharedRecordOwnership, ASaleReceiptIsWrittenOnceAndOnlyByItsRegister) {
    const Json receipt{{"saleId", "S1"},
                       {"locationId", "loc-1"},
                       {"sourceDeviceId", "kassa-a"},
                       {"createdAt", "2026-03-02T11:00:00.000Z"},
                       {"totalCents", 1250},
                       {"receiptPayloadJson", R"({"regels":["koffie €2,50"]})"}};
    ASSERT_EQ(hub.post("/hub/v1/sales/receipt", receipt, &a).json(), (Json{{"ok", true}}));
    // The register's outbox sends it again when it missed the answer: answered as the first time.
    EXPECT_EQ(hub.post("/hub/v1/sales/receipt", receipt, &a).json(), (Json{{"ok", true}}));

    Json otherTotal = receipt;
    otherTotal["totalCents"] = 1;
    const HubTestReply conflict = hub.post("/hub/v1/sales/receipt", otherTotal, &a);
    EXPECT_EQ(conflict.status, 409);
    EXPECT_EQ(conflict.json(), (Json{{"error", "receipt_conflict"}}));
    Json unnamed = otherTotal;
    unnamed.erase("sourceDeviceId");
    const HubTestReply ofOther = hub.post("/hub/v1/sales/receipt", unnamed, &b);
    EXPECT_EQ(ofOther.status, 403);
    EXPECT_EQ(ofOther.json(), kNotOwner);
    EXPECT_EQ(hub.get("/hub/v1/sales/S1", &b).json()["sale"]["totalCents"], 1250);

    // A receipt that names no register is stored as the caller's.
    Json own = unnamed;
    own["saleId"] = "S2";
    EXPECT_EQ(hub.post("/hub/v1/sales/receipt", own, &b).json(), (Json{{"ok", true}}));
    EXPECT_EQ(hub.get("/hub/v1/sales/S2", &a).json()["sale"]["sourceDeviceId"], "kassa-b");
}

} // namespace hub_shared_record_ownership_test
