/*
 * Checks the hub's routes for order snapshots, parked orders, sequence numbers and sale receipts,
 * mostly by posting from one register and reading back from another. Several tests call restart()
 * halfway, so that the later answers have to come from what the hub stored and not from memory.
 * Events are drained with takeEvents() before a step whose announcements matter. Snapshots also
 * touch the table locks that the claim route sets, which is why the first test starts with claims.
 */
#include "services/hub_orders/hub_routes_fixture.h"

using namespace venquil;

namespace hub_order_routes_test {

using venquil::testing::HubRouteAnswer;
using venquil::testing::HubRoutesFixture;

class HubOrderRoutesTest : public HubRoutesFixture {
protected:
    // Keeps the order of the list, and an entry without an id becomes an empty string, so a
    // comparison catches wrong sorting and nameless entries alike.
    std::vector<QString> orderIdsOf(const Json& list) {
        std::vector<QString> ids;
        for (const Json& entry : list)
            ids.push_back(entry.value("orderId", QString()));
        return ids;
    }
    // Looks the lock up by its key, "table:" plus the table id, and so also finds one that has
    // expired, which the first test relies on. The table must have been claimed before.
    QDateTime tableLockExpiry(const QString& tableId) {
        return inStore(
            [&](HubStateStore& store) { return store.locks().find("table:" + tableId)->expiresAt; });
    }
};

TEST_F(HubOrderRoutesTest, SnapshotPushesKeepTheirOwnerAndRenewOnlyTheOwnersLiveLock) {
    post("/hub/v1/tables/T1/claim", "kassa-a", Json::object());
    post("/hub/v1/tables/T2/claim", "kassa-b", Json::object());
    takeEvents();
    // Without this step a renewal would give the same expiry as the claim and could not be seen.
    hubState.clock.advanceSeconds(100);

    // No "sourceDeviceId": the caller's own order.
    const HubRouteAnswer pushed =
        post("/hub/v1/orders/snapshot", "kassa-a",
             Json{{"orderId", "O1"}, {"tableId", "T1"}, {"status", "open"}, {"lines", {1, 2}}});
    EXPECT_EQ(pushed.body, R"({"ok":true})");
    // The push came at 12:01:40, and 300 s later is 12:06:40: pushing an order for a table renews
    // the lock its own register holds there.
    EXPECT_EQ(tableLockExpiry("T1"), QDateTime(QDate(2026, 3, 2), QTime(12, 6, 40), Qt::UTC));
    auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, "order.snapshot.updated");
    EXPECT_EQ(events[0].sourceDeviceId, "kassa-a");
    // The request named no snapshot type; the hub adds it to the event.
    EXPECT_EQ(events[0].payload["snapshotType"], "table_order");
    EXPECT_EQ(events[0].payload["status"], "open");

    // Another register's push of the order, with or without naming itself, is refused.
    for (const Json& body :
         {Json{{"orderId", "O1"}, {"sourceDeviceId", "kassa-b"}}, Json{{"orderId", "O1"}}}) {
        const HubRouteAnswer refused = post("/hub/v1/orders/snapshot", "kassa-b", body);
        // The owner check looks at the calling register as well as the body, so leaving out
        // "sourceDeviceId" does not get around it.
        EXPECT_EQ(refused.status, 409);
        EXPECT_EQ(refused.json(),
                  (Json{{"error", "adopted_by_other"}, {"orderId", "O1"}, {"ownerDeviceId", "kassa-a"}}));
    }
    EXPECT_TRUE(takeEvents().empty());

    // A push for a table locked by another register leaves that lock alone; an expired lock stays expired.
    post("/hub/v1/orders/snapshot", "kassa-a", Json{{"orderId", "O2"}, {"tableId", "T2"}});
    // Still the expiry of kassa-b's claim at 12:00:00. The order itself is accepted, as O2 in the
    // list below shows.
    EXPECT_EQ(tableLockExpiry("T2"), QDateTime(QDate(2026, 3, 2), QTime(12, 5), Qt::UTC));
    // Moves the clock to 12:08:20, which is 100 s past the expiry of T1's lock.
    hubState.clock.advanceSeconds(400);
    post("/hub/v1/orders/snapshot", "kassa-a", Json{{"orderId", "O1"}, {"tableId", "T1"}});
    // A push does not revive a lock that ran out, not even for the register that held it.
    EXPECT_EQ(tableLockExpiry("T1"), QDateTime(QDate(2026, 3, 2), QTime(12, 6, 40), Qt::UTC));

    const Json listed = call("GET", "/hub/v1/orders/snapshots", "kassa-b").json();
    EXPECT_EQ(orderIdsOf(listed["snapshots"]), (std::vector<QString>{"O1", "O2"}));
    // The refused pushes of kassa-b left O1 with its first owner.
    EXPECT_EQ(listed["snapshots"][0]["sourceDeviceId"], "kassa-a");
}

TEST_F(HubOrderRoutesTest, BadSnapshotAndReceiptBodiesAreRefusedBeforeAnythingChanges) {
    struct Case {
        QString path;
        QByteArray body;
        int status;
        QByteArray answer;
    };
    // An empty id counts as missing and gives 400, while a value of the wrong type gives 500. The
    // parked order route answers with bare text where the other two wrap the same message in JSON,
    // so the expected bodies differ on purpose.
    for (const Case& c : {
             Case{"/hub/v1/orders/snapshot", R"({"tableId":"T1"})", 400, R"({"error":"orderId required"})"},
             Case{"/hub/v1/orders/snapshot", R"({"orderId":""})", 400, R"({"error":"orderId required"})"},
             Case{"/hub/v1/orders/snapshot", R"({"orderId":12})", 500, "Internal Server Error"},
             Case{"/hub/v1/sales/receipt", R"({"totalCents":100})", 400, R"({"error":"saleId required"})"},
             Case{"/hub/v1/sales/receipt", R"({"saleId":"S1","locationId":5})", 500, "Internal Server Error"},
             Case{"/hub/v1/parked-orders", R"({"customerName":"Jan"})", 400, "orderId required"},
             Case{"/hub/v1/parked-orders", R"(["P1"])", 400, R"({"error":"invalid_json"})"},
         }) {
        const HubRouteAnswer answer = call("POST", c.path, "kassa-a", c.body);
        EXPECT_EQ(answer.status, c.status) << c.body.constData();
        EXPECT_EQ(answer.body, c.answer) << c.body.constData();
        // Only the answers about a missing id have this content type checked; invalid JSON and the
        // 500 answers are left out.
        if (c.status == 400 && !c.answer.contains("invalid_json")) {
            EXPECT_EQ(answer.contentType, "application/octet-stream; charset=utf-8");
        }
    }
    // Both lists are read after all cases, so a single body that was stored in spite of its error
    // would show up here.
    EXPECT_EQ(call("GET", "/hub/v1/orders/snapshots", "kassa-a").body, R"({"snapshots":[]})");
    EXPECT_EQ(call("GET", "/hub/v1/sales", "kassa-a").body, R"({"sales":[]})");
    EXPECT_TRUE(takeEvents().empty());
}

TEST_F(HubOrderRoutesTest, RemovingASnapshotKeepsTheRowOfAParkedOrderWithTheSameId) {
    // One id used for two kinds of record: removing the snapshot must not take the parked order
    // along.
    post("/hub/v1/orders/snapshot", "kassa-a", Json{{"orderId", "O1"}});
    post("/hub/v1/parked-orders", "kassa-a", Json{{"orderId", "O1"}, {"sourceDeviceId", "kassa-a"}});
    takeEvents();

    EXPECT_EQ(call("DELETE", "/hub/v1/orders/snapshot/O1", "kassa-a").body, R"({"ok":true})");
    // Nothing held: still answered and announced.
    EXPECT_EQ(call("DELETE", "/hub/v1/orders/snapshot/none", "kassa-b").body, R"({"ok":true})");
    const auto events = takeEvents();
    ASSERT_EQ(events.size(), 2u);
    // The second event belongs to the id that was never stored, and its source is the register
    // that asked for the removal.
    EXPECT_EQ(events[1].eventType, "order.snapshot.removed");
    EXPECT_EQ(events[1].sourceDeviceId, "kassa-b");
    EXPECT_EQ(events[1].payload, (Json{{"orderId", "none"}, {"snapshotType", "table_order"}}));

    // Makes the next two answers depend on the stored rows: the snapshot must not come back, and
    // the parked order must still be there.
    restart();
    EXPECT_EQ(call("GET", "/hub/v1/orders/snapshots", "kassa-a").body, R"({"snapshots":[]})");
    EXPECT_EQ(call("GET", "/hub/v1/parked-orders/O1", "kassa-a").json()["sourceDeviceId"], "kassa-a");
}

TEST_F(HubOrderRoutesTest, FinalizedParkedOrdersStayRefusedAcrossARestart) {
    const Json parked{
        {"orderId", "P1"}, {"customerName", "Tafel 4"}, {"totalCents", 1250}, {"sourceDeviceId", "kassa-a"}};
    EXPECT_EQ(post("/hub/v1/parked-orders", "kassa-a", parked).body, R"({"accepted":true})");
    // Another register gets back exactly the object that was parked, field for field.
    EXPECT_EQ(call("GET", "/hub/v1/parked-orders/P1", "kassa-b").json(), parked);
    EXPECT_EQ(takeEventTypes(), (std::vector<QString>{"parked.order.updated"}));

    // Finalizing is not reserved for the register that parked the order: kassa-b closes kassa-a's
    // bill.
    EXPECT_EQ(post("/hub/v1/parked-orders/P1/finalized", "kassa-b", Json::object()).body, R"({"ok":true})");
    auto events = takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventType, "parked.order.finalized");
    EXPECT_EQ(events[0].sourceDeviceId, "kassa-b");

    // The mark of a finalized order has to outlive the process; otherwise a late push from kassa-a
    // would bring a closed bill back.
    restart();
    const HubRouteAnswer late = post("/hub/v1/parked-orders", "kassa-a", parked);
    EXPECT_EQ(late.body, R"({"accepted":false,"reason":"already_finalized"})");
    const HubRouteAnswer gone = call("GET", "/hub/v1/parked-orders/P1", "kassa-a");
    EXPECT_EQ(gone.status, 404);
    EXPECT_EQ(gone.body, "not found");
    // Neither the refused push nor the failed lookup is announced.
    EXPECT_TRUE(takeEvents().empty());

    // A removal sets no mark: the order may be parked again.
    post("/hub/v1/parked-orders", "kassa-a", Json{{"orderId", "P2"}});
    EXPECT_EQ(call("DELETE", "/hub/v1/parked-orders/P2", "kassa-a").body,
              R"({"removed":true,"existed":true})");
    // Deleting twice is harmless to the caller: "removed" stays true and only "existed" tells that
    // nothing was there.
    EXPECT_EQ(call("DELETE", "/hub/v1/parked-orders/P2", "kassa-b").body,
              R"({"removed":true,"existed":false})");
    EXPECT_EQ(post("/hub/v1/parked-orders", "kassa-a", Json{{"orderId", "P2"}}).json()["accepted"], true);
}

TEST_F(HubOrderRoutesTest, ParkedOrderListMergesTheMainRegistersOwnBills) {
    post("/hub/v1/parked-orders", "kassa-a", Json{{"orderId", "P1"}, {"customerName", "satelliet"}});
    post("/hub/v1/parked-orders", "kassa-a", Json{{"orderId", "P2"}});
    EXPECT_EQ(orderIdsOf(call("GET", "/hub/v1/parked-orders", "kassa-a").json()["orders"]),
              (std::vector<QString>{"P1", "P2"}));

    // Stands in for the main register's own bills: one new id, one that the hub already holds and
    // one without an id.
    context->hooks().localParkedOrdersProvider = []() -> QCoro::Task<std::optional<std::vector<Json>>> {
        co_return std::vector<Json>{Json{{"orderId", "H1"}, {"customerName", "eigen"}},
                                    Json{{"orderId", "P1"}, {"customerName", "hoofdkassa"}},
                                    Json{{"customerName", "zonder id"}}};
    };
    const Json orders = call("GET", "/hub/v1/parked-orders", "kassa-a").json()["orders"];
    // P1 keeps its place, H1 is added at the end and the entry without an id is dropped.
    EXPECT_EQ(orderIdsOf(orders), (std::vector<QString>{"P1", "P2", "H1"}));
    // Where both sides have the same id, the main register's version wins over the one held by the
    // hub.
    EXPECT_EQ(orders[0]["customerName"], "hoofdkassa");
    // The lookup of a single order consults the hook as well, not just the list.
    EXPECT_EQ(call("GET", "/hub/v1/parked-orders/H1", "kassa-b").json()["customerName"], "eigen");

    // A hook that fails counts as no own bills.
    context->hooks().localParkedOrdersProvider = []() -> QCoro::Task<std::optional<std::vector<Json>>> {
        throw std::runtime_error("register database busy");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of the awaited task.
        co_return std::nullopt;
    };
    EXPECT_EQ(orderIdsOf(call("GET", "/hub/v1/parked-orders", "kassa-a").json()["orders"]),
              (std::vector<QString>{"P1", "P2"}));
    // H1 was known only through the hook, so it is gone, while the hub's own P1 and P2 are still
    // listed.
    EXPECT_EQ(call("GET", "/hub/v1/parked-orders/H1", "kassa-b").status, 404);
}

TEST_F(HubOrderRoutesTest, SequencesRiseAcrossRegistersAndSurviveARestart) {
    struct Draw {
        Json body;
        qint64 next;
        const char* type;
    };
    // Each draw gives the last number plus one, and a start value only counts when it is higher:
    // after 101 a start of 50 gives 102. "soort" is trimmed but case-sensitive, so " bon " has its
    // own counter while "Bon" and 7 fall back to "order". Another "locationId" in the body does
    // not open a new counter: bon goes from 1 to 2.
    const std::vector<Draw> draws{
        {Json{{"startValue", 100}}, 100, "order"},
        {Json::object(), 101, "order"},
        {Json{{"startValue", 50}}, 102, "order"},
        {Json{{"startValue", 102.9}}, 103, "order"},
        {Json{{"soort", " bon "}}, 1, "bon"},
        {Json{{"soort", "Bon"}}, 104, "order"},
        {Json{{"soort", "bon"}, {"locationId", "elders"}}, 2, "bon"},
        {Json{{"soort", 7}, {"startValue", -5}}, 105, "order"},
    };
    int index = 0;
    for (const Draw& draw : draws) {
        // Alternates the registers, starting with kassa-a, to show that they draw from the same
        // counters.
        const QByteArray device = index++ % 2 ? "kassa-b" : "kassa-a";
        EXPECT_EQ(post("/hub/v1/sequence/next", device, draw.body).json(),
                  (Json{{"next", draw.next}, {"type", draw.type}}))
            << draw.body.dump();
    }
    // A start value that is no number draws nothing.
    EXPECT_EQ(post("/hub/v1/sequence/next", "kassa-a", Json{{"startValue", "200"}}).status, 500);

    restart();
    // The last order number was 105, so 106 proves two things: the counter survived the restart
    // and the failed draw used up no number.
    EXPECT_EQ(post("/hub/v1/sequence/next", "kassa-a", Json::object()).json()["next"], 106);
    EXPECT_EQ(post("/hub/v1/sequence/next", "kassa-a", Json{{"soort", "bon"}}).json()["next"], 3);
    // The store holds the last number given out, not the next one, and the bon draw just before
    // did not touch it.
    EXPECT_EQ(inStore([](HubStateStore& store) { return store.orderSequence(kLocation); }), 106);
}

TEST_F(HubOrderRoutesTest, SaleReceiptsAreListedNewestFirstWithinTheLimit) {
    int stored = 0;
    inStore([&](HubStateStore& store) {
        store.onSaleReceiptStored = [&stored] { ++stored; };
        return true;
    });
    // Stored out of order and with mixed offsets: S3 at 11:00 +01:00 is 10:00 UTC, which puts it
    // between S2 at 10:30 and S1 at 09:00. Sorting the texts would wrongly put S3 first.
    for (const auto& [saleId, createdAt] :
         std::vector<std::pair<QString, QString>>{{"S1", "2026-03-02T09:00:00Z"},
                                                  {"S3", "2026-03-02T11:00:00+01:00"},
                                                  {"S2", "2026-03-02T10:30:00Z"}}) {
        const Json receipt{{"saleId", saleId},
                           {"locationId", kLocation},
                           {"sourceDeviceId", "kassa-a"},
                           {"createdAt", createdAt},
                           {"totalCents", 500},
                           {"receiptPayloadJson", R"({"regels":["koffie €2,50"]})"}};
        EXPECT_EQ(post("/hub/v1/sales/receipt", "kassa-a", receipt).body, R"({"ok":true})");
    }
    EXPECT_EQ(stored, 3);
    // The same sale again with other content is refused; the stored receipt stays.
    const HubRouteAnswer again =
        post("/hub/v1/sales/receipt", "kassa-a",
             Json{{"saleId", "S1"}, {"createdAt", "2026-03-02T12:00:00Z"}, {"totalCents", 700}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.body, R"({"error":"receipt_conflict"})");
    // The callback runs for a receipt that is stored, not for one that is refused.
    EXPECT_EQ(stored, 3);

    struct Listing {
        QString query;
        std::vector<QString> ids;
    };
    // A limit of 0 still returns one sale, and a limit that is no number is ignored.
    for (const Listing& listing : {Listing{"", {"S2", "S3", "S1"}}, Listing{"?limit=2", {"S2", "S3"}},
                                   Listing{"?limit=0", {"S2"}}, Listing{"?limit=veel", {"S2", "S3", "S1"}}}) {
        std::vector<QString> ids;
        const Json sales = call("GET", "/hub/v1/sales" + listing.query, "kassa-b").json()["sales"];
        for (const Json& sale : sales) {
            // The list leaves the receipt text out; only the request for a single sale returns it.
            EXPECT_FALSE(sale.contains("receiptPayloadJson"));
            ids.push_back(sale["saleId"].get<QString>());
        }
        EXPECT_EQ(ids, listing.ids) << listing.query.toStdString();
    }

    const Json sale = call("GET", "/hub/v1/sales/S2", "kassa-b").json()["sale"];
    EXPECT_EQ(sale["totalCents"], 500);
    // The receipt comes back as the same text, euro sign included, and not as a parsed object.
    EXPECT_EQ(sale["receiptPayloadJson"], R"({"regels":["koffie €2,50"]})");
    // The total of the first post, not the 700 of the conflicting one.
    EXPECT_EQ(call("GET", "/hub/v1/sales/S1", "kassa-b").json()["sale"]["totalCents"], 500);

    const HubRouteAnswer missing = call("GET", "/hub/v1/sales/S9", "kassa-b");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.json(), (Json{{"error", "sale_not_found"}, {"saleId", "S9"}}));
}

} // namespace hub_order_routes_test
