/*
 * Tests how parked orders become JSON payloads, travel between registers and turn into list rows.
 * The payload tests export or hand-build a payload, import it into a temporary database and
 * compare what was stored, including refusals that must leave both tables empty. The query tests
 * cover the two sources of a list: local orders plus rows held for satellites when no hub client
 * is passed, and the hub client's answer alone when one is. Clocks are fixed, so times can be
 * compared exactly.
 */
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/orders/order_lock_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/sales/parked/parked_order_hub_ports.h"
#include "core/use_cases/sales/parked/parked_order_payload.h"
#include "core/use_cases/sales/parked/parked_orders_query.h"
#include "support/temp_database.h"

#include "parked_order_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace venquil;

namespace parked_orders_test {

using namespace venquil::parked_testing;
using venquil::testing::TempAppDatabase;

namespace {

// A fully filled order: every optional field set.
OrderFoundationEntry fullOrder(const QString& id) {
    // Several values differ on purpose from those of directSale, such as version 3 against 1 and
    // owner u2 against u1, so a field lost on the way shows up as a mismatch. The order number and
    // the bill print time are set so that the round trip can show they stay behind.
    OrderFoundationEntry e = directSale(id);
    e.orderType = QStringLiteral("takeaway");
    e.tableId = QStringLiteral("table-4");
    e.customerId = QStringLiteral("c1");
    e.customerName = QStringLiteral("Jansen");
    e.requestedAt = baseTime().addSecs(3600);
    e.deliveryAddress = QStringLiteral("Dorpsstraat 1");
    e.isExternal = true;
    e.externalOrderId = QStringLiteral("web-9");
    e.externalSource = QStringLiteral("online");
    e.invoiceRequested = true;
    e.invoiceNumber = QStringLiteral("F-1");
    e.createdByUserId = QStringLiteral("u1");
    e.ownerUserId = QStringLiteral("u2");
    e.orderNumber = 42;
    e.billPrintedAt = baseTime().addSecs(60);
    e.tableBillNumber = 2;
    e.version = 3;
    e.source = MasterdataSource::cloud;
    e.updatedAt = baseTime().addSecs(120);
    return e;
}

// A product line of 2, an option and a deposit under it, a discount and a deleted product line.
std::vector<OrderLineEntry> mixedLines(const QString& orderId) {
    // The line totals are 500, 100, 30, -100 and 1500 cents, and the creation offsets 0 to 4 give
    // the lines a definite sequence. The deleted line must stay last, because the round trip takes
    // it out of its expectation with pop_back.
    OrderLineEntry product = productLine("l1", orderId, 2, 250);
    product.stockBookedQty = 2;
    OrderLineEntry option = productLine("l2", orderId, 2, 50, 1);
    option.lineType = QStringLiteral("modifier");
    option.parentOrderLineId = QStringLiteral("l1");
    option.priceDeltaCents = 50;
    OrderLineEntry deposit = productLine("l3", orderId, 2, 15, 2);
    deposit.lineType = QStringLiteral("deposit");
    deposit.parentOrderLineId = QStringLiteral("l1");
    // Without a tax rate the deposit must enter the payload total at its bare 30 cents, with no
    // VAT added.
    deposit.taxRateId.reset();
    deposit.taxRatePercentBasisPoints.reset();
    OrderLineEntry discount = productLine("l4", orderId, 1, -100, 3);
    discount.lineType = QStringLiteral("discount");
    discount.reasonCode = QStringLiteral("korting");
    OrderLineEntry deleted = productLine("l5", orderId, 5, 300, 4);
    deleted.deletedAt = baseTime().addSecs(30);
    return {product, option, deposit, discount, deleted};
}

// Collects the keys in iteration order rather than sorting them, so comparing the result with a
// list checks the order of the keys as well as their presence.
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// Stands in for the main register as a satellite sees it. A test fills `listed` before the query
// runs; an empty list plays a register that gives no rows. The other calls answer "no result" or
// discard their input, as the list tests need nothing from them.
class FakeHubClient : public ParkedOrderHubClient {
public:
    std::vector<Json> listed;
    std::vector<Json> listParkedOrders() override { return listed; }
    std::optional<Json> fetchParkedOrder(const QString&) override { return std::nullopt; }
    std::optional<bool> deleteParkedOrder(const QString&) override { return std::nullopt; }
    void pushParkedOrder(const Json&) override {}
};

// A list entry without foundation or lines, enough for building a row but not for importing an
// order. The two times use different notations on purpose: 13:00 without a zone is local time and
// equals 12:00 UTC, while the one ending in Z is already UTC, five minutes after the base time.
Json hubRow(const QString& orderId, const QString& sourceDevice) {
    return Json{{"orderId", orderId},
                {"customerName", nullptr},
                {"articleUnits", 1.5},
                {"totalCents", 1210},
                {"createdAt", "2026-03-01T13:00:00.000"},
                {"updatedAt", "2026-03-01T12:05:00Z"},
                {"lockedByDeviceId", nullptr},
                {"lockedByUserId", nullptr},
                {"sourceDeviceId", sourceDevice}};
}

// Reduces rows to their ids in list order, so one comparison covers which orders appear, how often
// and in what sequence.
QStringList idsOf(const std::vector<ParkedOrderDto>& rows) {
    QStringList ids;
    for (const ParkedOrderDto& row : rows)
        ids << row.orderId;
    return ids;
}

} // namespace

TEST(ParkedOrderPayloadTest, OrderAndLineMapsHaveTheirKeysInOrderWithLocalTimes) {
    // The expected list has no orderNumber and no billPrintedAt although fullOrder sets both:
    // these two are not part of the payload. A new key in the map has to be added here at its
    // exact position.
    const Json order = ParkedOrderPayload::foundationToMap(fullOrder("o1"));
    EXPECT_EQ(keysOf(order), (std::vector<std::string>{"id",
                                                       "tenantId",
                                                       "locationId",
                                                       "orderType",
                                                       "salesChannel",
                                                       "status",
                                                       "tableId",
                                                       "customerId",
                                                       "customerName",
                                                       "requestedAt",
                                                       "deliveryAddress",
                                                       "isExternal",
                                                       "externalOrderId",
                                                       "externalSource",
                                                       "invoiceRequested",
                                                       "invoiceNumber",
                                                       "createdByUserId",
                                                       "ownerUserId",
                                                       "tableBillNumber",
                                                       "version",
                                                       "source",
                                                       "createdAt",
                                                       "updatedAt",
                                                       "deletedAt"}));
    // Times are written as local wall-clock time with milliseconds and no zone, so 12:00 UTC
    // becomes 13:00. The expectation therefore holds only where local time is one hour ahead of
    // UTC on this date, as in Amsterdam.
    EXPECT_EQ(order["createdAt"], "2026-03-01T13:00:00.000");
    EXPECT_EQ(order["requestedAt"], "2026-03-01T14:00:00.000");
    EXPECT_EQ(order["tableBillNumber"], 2);
    EXPECT_EQ(order["source"], "cloud");
    EXPECT_TRUE(order["deletedAt"].is_null());

    const Json bare = ParkedOrderPayload::foundationToMap(directSale("o2"));
    // Unset optional fields follow two rules: the table bill number is left out entirely, while
    // others, such as the customer name, stay present as null. That is why the bare map is exactly
    // one key shorter, 23 against 24.
    EXPECT_FALSE(bare.contains("tableBillNumber"));
    EXPECT_TRUE(bare["customerName"].is_null());
    EXPECT_EQ(bare.size(), order.size() - 1);

    const std::vector<OrderLineEntry> lines = mixedLines("o1");
    const Json booked = ParkedOrderPayload::lineToMap(lines[0]);
    EXPECT_EQ(keysOf(booked), (std::vector<std::string>{"id",
                                                        "tenantId",
                                                        "locationId",
                                                        "orderId",
                                                        "parentOrderLineId",
                                                        "productId",
                                                        "lineType",
                                                        "name",
                                                        "quantity",
                                                        "unitPriceCents",
                                                        "priceDeltaCents",
                                                        "totalCents",
                                                        "taxRateId",
                                                        "taxRatePercentBasisPoints",
                                                        "revenueGroupId",
                                                        "reasonCode",
                                                        "reasonText",
                                                        "appliedProductPriceId",
                                                        "appliedPriceType",
                                                        "stockBookedQty",
                                                        "version",
                                                        "source",
                                                        "createdAt",
                                                        "updatedAt",
                                                        "deletedAt"}));
    // The quantity was set from the whole number 2 but must still be written as a floating-point
    // number, so the type in the payload does not depend on the value.
    EXPECT_TRUE(booked["quantity"].is_number_float());
    // Like the table bill number, the booked stock quantity has no null form: a line that never
    // set it lacks the key.
    EXPECT_FALSE(ParkedOrderPayload::lineToMap(lines[1]).contains("stockBookedQty"));
}

TEST(ParkedOrderPayloadTest, ArticleUnitsCountLiveTopLevelProductLinesOnly) {
    // Of the five lines only l1 counts, with quantity 2. The option and the deposit hang under it,
    // the discount is not a product, and the deleted line's 5 must not be added. Without lines the
    // sum is 0.
    EXPECT_DOUBLE_EQ(ParkedOrderPayload::parkedOrderArticleUnits(mixedLines("o1")), 2.0);
    EXPECT_DOUBLE_EQ(ParkedOrderPayload::parkedOrderArticleUnits({}), 0.0);
}

TEST(ParkedOrderPayloadTest, PayloadRoundTripsToASecondRegister) {
    // Two separate databases play the two registers, so whatever the target holds afterwards can
    // only have come through the payload.
    TempAppDatabase source;
    TempAppDatabase target;
    const OrderFoundationEntry order = fullOrder("o1");
    std::vector<OrderLineEntry> lines = mixedLines("o1");
    FixedClock clock(baseTime().addSecs(900));

    const std::vector<Json> payloads = source.run([&](AppDatabase& d) {
        seedOrder(d, order, lines);
        // The lock is taken at the base time but read with a clock 900 seconds later, so a lock of
        // that age must still appear in the payload as held. It is acquired after seeding and
        // before the export, since the export reads the lock state of that moment.
        OrderLockRepository(d).acquire("t1", "l1", "o1", "kassa-1", QStringLiteral("u2"), baseTime(),
                                       OrderLockRepository::kActiveEdit);
        return ParkedOrdersQuery(d, clock).listAsHubPayload("kassa-1", "l1", "t1");
    });
    ASSERT_EQ(payloads.size(), 1u);
    const Json& payload = payloads[0];
    EXPECT_EQ(keysOf(payload),
              (std::vector<std::string>{"orderId", "customerName", "articleUnits", "totalCents", "createdAt",
                                        "updatedAt", "lockedByDeviceId", "lockedByUserId", "sourceDeviceId",
                                        "foundation", "lines"}));
    EXPECT_EQ(payload["lockedByDeviceId"], "kassa-1");
    EXPECT_EQ(payload["lockedByUserId"], "u2");
    EXPECT_EQ(payload["articleUnits"], 2.0);
    // 500 + 105 VAT, 100 + 21 VAT, deposit 30, discount -100 - 21 VAT.
    EXPECT_EQ(payload["totalCents"], 635);
    // Five lines were seeded and four are exported, as the deleted one is left out. The same line
    // is missing from the total above, where its 1500 cents would stand out.
    EXPECT_EQ(payload["lines"].size(), 4u);

    // Over the wire as text, then stored on the other register.
    const Json received = Json::parse(payload.dump());
    target.run([&](AppDatabase& d) { ParkedOrdersQuery(d, clock).importFromHubPayload(received); });

    const auto stored =
        target.run([](AppDatabase& d) { return OrderFoundationRepository(d).findById("o1"); });
    ASSERT_TRUE(stored.has_value());
    // Apart from the two fields cleared below, the import must store the order exactly as sent.
    // Version 3, the source and the update time are kept, not restarted or stamped with the
    // importing register's clock.
    OrderFoundationEntry expected = order;
    expected.orderNumber.reset();
    expected.billPrintedAt.reset();
    EXPECT_EQ(*stored, expected);

    const auto storedLines =
        target.run([](AppDatabase& d) { return OrderLineRepository(d).listAllByOrder("o1", true); });
    lines.pop_back(); // the deleted line does not travel
    EXPECT_EQ(storedLines, lines);
}

TEST(ParkedOrderPayloadTest, ImportOfAKnownOrderOnlyFillsAMissingCustomerName) {
    struct Case {
        const char* name;
        std::optional<QString> storedName;
        Json payloadName;
        std::optional<QString> expectedName;
        qint64 expectedVersion;
    };
    // The version shows whether the import wrote to the order: 2 means the name was filled in, 1
    // means the row was left alone. A name already stored wins over the one in the payload.
    const std::vector<Case> cases{
        {"fills missing name", std::nullopt, "Pietersen", QStringLiteral("Pietersen"), 2},
        {"keeps stored name", QStringLiteral("Jansen"), "Pietersen", QStringLiteral("Jansen"), 1},
        {"no name given", std::nullopt, nullptr, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        OrderFoundationEntry order = directSale("o1");
        order.customerName = c.storedName;
        FixedClock clock(baseTime().addSecs(600));
        Json payload{{"orderId", "o1"}, {"customerName", c.payloadName}};
        // The payload deliberately disagrees with the stored order, with status "open" and a line
        // "new" against "parked" and "old". If the import replaced a known order instead of
        // merging only the name, the status and line checks below would fail.
        payload["foundation"] = ParkedOrderPayload::foundationToMap(directSale("o1", "open"));
        payload["lines"] = Json::array({ParkedOrderPayload::lineToMap(productLine("new", "o1", 1, 100))});
        const auto result = db.run([&](AppDatabase& d) {
            seedOrder(d, order, {productLine("old", "o1", 3, 100)});
            ParkedOrdersQuery(d, clock).importFromHubPayload(payload);
            return std::make_pair(*OrderFoundationRepository(d).findById("o1"),
                                  OrderLineRepository(d).listAllByOrder("o1", true));
        });
        EXPECT_EQ(result.first.customerName, c.expectedName) << c.name;
        EXPECT_EQ(result.first.version, c.expectedVersion) << c.name;
        EXPECT_EQ(result.first.status, "parked") << c.name;
        // Filling the name stamps the row with the clock's time, 600 seconds after the base time.
        // Without a change the old update time must remain, so a repeated import does not make an
        // order look recently edited.
        EXPECT_EQ(result.first.updatedAt, c.expectedVersion == 2 ? clock.nowUtc() : order.updatedAt)
            << c.name;
        ASSERT_EQ(result.second.size(), 1u) << c.name;
        EXPECT_EQ(result.second[0].id, "old") << c.name;
    }
}

TEST(ParkedOrderPayloadTest, ImportAppliesDefaultsAndSourceNames) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::function<void(const OrderFoundationEntry&)> check;
    };
    // Each case alters a valid foundation and then inspects the stored order, so a failure points
    // to one rule. The offset case works out as follows: 10:00 at +01:00 is 09:00 UTC, three hours
    // before the base time, and not 10:00 local time.
    const std::vector<Case> cases{
        {"unknown source becomes local", [](Json& f) { f["source"] = "hub"; },
         [](const OrderFoundationEntry& o) { EXPECT_EQ(o.source, MasterdataSource::local); }},
        {"cloud stays cloud", [](Json& f) { f["source"] = "cloud"; },
         [](const OrderFoundationEntry& o) { EXPECT_EQ(o.source, MasterdataSource::cloud); }},
        {"defaults for absent keys",
         [](Json& f) {
             // Since fullOrder sets the external flag and version 3, the false and 1 checked below
             // can only come from the import's defaults.
             for (const char* key : {"salesChannel", "status", "isExternal", "invoiceRequested", "version"})
                 f.erase(key);
         },
         [](const OrderFoundationEntry& o) {
             EXPECT_EQ(o.salesChannel, "pos");
             EXPECT_EQ(o.status, "parked");
             EXPECT_FALSE(o.isExternal);
             EXPECT_EQ(o.version, 1);
         }},
        {"zone designator is honoured", [](Json& f) { f["createdAt"] = "2026-03-01T10:00:00+01:00"; },
         [](const OrderFoundationEntry& o) { EXPECT_EQ(o.createdAt, baseTime().addSecs(-3 * 3600)); }},
        {"top-level customer name", [](Json& f) { f["customerName"] = nullptr; },
         [](const OrderFoundationEntry& o) { EXPECT_EQ(o.customerName, QStringLiteral("Boven")); }},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        FixedClock clock(baseTime());
        Json foundation = ParkedOrderPayload::foundationToMap(fullOrder("o1"));
        c.change(foundation);
        // The payload has no lines key, and the order must still be stored: absent lines are
        // accepted, unlike lines of the wrong type, which the refusal test covers. "Boven" appears
        // only at the top level, so finding it on the order proves the fallback from a null name
        // in the foundation.
        const Json payload{{"orderId", "o1"}, {"customerName", "Boven"}, {"foundation", foundation}};
        const auto stored = db.run([&](AppDatabase& d) {
            ParkedOrdersQuery(d, clock).importFromHubPayload(payload);
            return OrderFoundationRepository(d).findById("o1");
        });
        ASSERT_TRUE(stored.has_value()) << c.name;
        SCOPED_TRACE(c.name);
        c.check(*stored);
    }

    TempAppDatabase db;
    FixedClock clock(baseTime());
    // A payload with only an order id is ignored without an error: there is no foundation to
    // store, so the orders table stays empty.
    EXPECT_EQ(db.run([&](AppDatabase& d) {
        ParkedOrdersQuery(d, clock).importFromHubPayload(Json{{"orderId", "o1"}});
        return countRows(d, "orders");
    }),
              0);
}

TEST(ParkedOrderPayloadTest, BadValuesFromAnotherRegisterAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change; // on the whole payload
        const char* messagePart;
    };
    // Each case spoils one value of a payload that is otherwise valid, and messagePart ties the
    // refusal to that value. Amounts must be whole numbers below 2^53: 9007199254740992 is exactly
    // 2^53 and is already refused. The largest unsigned 64-bit value is included because
    // converting it to a signed integer would turn it into -1, which a range check made afterwards
    // would let through.
    const std::vector<Case> cases{
        {"fractional cents", [](Json& p) { p["lines"][0]["unitPriceCents"] = 12.5; }, "unitPriceCents"},
        {"cents beyond 2^53", [](Json& p) { p["lines"][0]["totalCents"] = 1e300; }, "totalCents"},
        {"huge unsigned version", [](Json& p) { p["foundation"]["version"] = 18446744073709551615ULL; },
         "version"},
        {"integer beyond 2^53", [](Json& p) { p["lines"][0]["priceDeltaCents"] = 9007199254740992LL; },
         "priceDeltaCents"},
        {"quantity not finite", [](Json& p) { p["lines"][0]["quantity"] = std::nan(""); }, "quantity"},
        {"quantity as text", [](Json& p) { p["lines"][0]["quantity"] = "2"; }, "quantity"},
        {"missing quantity", [](Json& p) { p["lines"][0].erase("quantity"); }, "quantity"},
        {"table bill number fraction", [](Json& p) { p["foundation"]["tableBillNumber"] = 1.5; },
         "tableBillNumber"},
        {"unreadable time", [](Json& p) { p["foundation"]["updatedAt"] = "gisteren"; }, "updatedAt"},
        {"missing tenant", [](Json& p) { p["foundation"].erase("tenantId"); }, "tenantId"},
        {"line of another order", [](Json& p) { p["lines"][1]["orderId"] = "o2"; }, "another order"},
        {"line of another tenant", [](Json& p) { p["lines"][1]["tenantId"] = "tenant-2"; }, "another tenant"},
        {"line of another location", [](Json& p) { p["lines"][0]["locationId"] = "loc-2"; },
         "another location"},
        {"100 000 nested lists as a line name",
         [](Json& p) {
             // The name must be refused because it is not text, however deep the value is nested.
             // The import has to report this as an ordinary payload error.
             p["lines"][0]["name"] = Json::parse(std::string(100000, '[') + std::string(100000, ']'));
         },
         "name"},
        {"object as a time",
         [](Json& p) {
             p["foundation"]["createdAt"] = Json{{"at", "2026-03-01"}};
         },
         "createdAt"},
        {"cents with all 64 bits set", [](Json& p) { p["lines"][0]["totalCents"] = 18446744073709551615ULL; },
         "totalCents"},
        {"lines not a list", [](Json& p) { p["lines"] = "geen"; }, "lines"},
        {"flag as text", [](Json& p) { p["foundation"]["isExternal"] = "ja"; }, "isExternal"},
    };
    for (const Case& c : cases) {
        TempAppDatabase db;
        FixedClock clock(baseTime());
        Json payload{{"orderId", "o1"}};
        payload["foundation"] = ParkedOrderPayload::foundationToMap(directSale("o1"));
        // Two lines are needed because some cases spoil only the second. An import that stored
        // each line as soon as it was read would leave line "a" behind, and the row counts would
        // show it.
        payload["lines"] = Json::array({ParkedOrderPayload::lineToMap(productLine("a", "o1", 1, 100)),
                                        ParkedOrderPayload::lineToMap(productLine("b", "o1", 1, 100))});
        c.change(payload);
        // The error is caught inside the callback, so it never leaves `run` and the counts come
        // from the same database right after the refusal. Only the payload error type is caught;
        // another exception is not accepted as a refusal.
        const auto outcome = db.run([&](AppDatabase& d) {
            std::string message;
            try {
                ParkedOrdersQuery(d, clock).importFromHubPayload(payload);
            } catch (const ParkedOrderPayloadError& error) {
                message = error.what();
            }
            return std::make_tuple(message, countRows(d, "orders"), countRows(d, "order_lines"));
        });
        EXPECT_NE(std::get<0>(outcome).find(c.messagePart), std::string::npos)
            << c.name << ": " << std::get<0>(outcome);
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the fixed code, followed by the detail.
        EXPECT_EQ(std::get<0>(outcome).rfind("parked_order.invalid_payload: ", 0), 0u) << c.name;
        EXPECT_EQ(std::get<1>(outcome), 0) << c.name;
        EXPECT_EQ(std::get<2>(outcome), 0) << c.name;
    }
}

TEST(ParkedOrdersQueryTest, HubRowsFollowLockAndOwnershipRules) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        bool ownerFlag;
        std::optional<QString> userId;
        bool isLocked, byThisSession, owned;
    };
    // A row is locked as soon as it names a locking device. The lock belongs to this session when
    // that device is kassa-1 and the locking user is either absent or the same user, so u9 on the
    // same till does not qualify. Ownership is separate from the lock: it follows from the pushing
    // device or the owner flag, which is why an order locked elsewhere can still be owned here.
    const std::vector<Case> cases{
        {"free, pushed by this device", [](Json&) {}, false, QStringLiteral("u1"), false, false, true},
        {"pushed by another device", [](Json& p) { p["sourceDeviceId"] = "kassa-2"; }, false,
         QStringLiteral("u1"), false, false, false},
        {"built-in owner owns all", [](Json& p) { p["sourceDeviceId"] = "kassa-2"; }, true,
         QStringLiteral("u1"), false, false, true},
        {"locked here without user", [](Json& p) { p["lockedByDeviceId"] = "kassa-1"; }, false,
         QStringLiteral("u1"), true, true, true},
        {"locked here by this user",
         [](Json& p) {
             p["lockedByDeviceId"] = "kassa-1";
             p["lockedByUserId"] = "u1";
         },
         false, QStringLiteral("u1"), true, true, true},
        {"locked here by another user",
         [](Json& p) {
             p["lockedByDeviceId"] = "kassa-1";
             p["lockedByUserId"] = "u9";
         },
         false, QStringLiteral("u1"), true, false, true},
        {"locked elsewhere", [](Json& p) { p["lockedByDeviceId"] = "kassa-2"; }, false, QStringLiteral("u1"),
         true, false, true},
    };
    for (const Case& c : cases) {
        Json payload = hubRow("o1", "kassa-1");
        c.change(payload);
        const auto rows = ParkedOrdersQuery::fromHubPayloads({payload}, c.ownerFlag, "kassa-1", c.userId);
        ASSERT_EQ(rows.size(), 1u) << c.name;
        EXPECT_EQ(rows[0].isLocked, c.isLocked) << c.name;
        EXPECT_EQ(rows[0].isLockedByThisSession, c.byThisSession) << c.name;
        EXPECT_EQ(rows[0].isOwnedByCurrentUser, c.owned) << c.name;
    }

    // An entry without an order id is dropped while the rest of the list is kept. The surviving
    // row also shows both time notations being read: local 13:00 becomes the base time, and 12:05Z
    // becomes 300 seconds later.
    const auto rows = ParkedOrdersQuery::fromHubPayloads(
        {Json{{"customerName", "x"}}, hubRow("o2", "kassa-1")}, false, "kassa-1", QStringLiteral("u1"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].orderId, "o2");
    EXPECT_EQ(rows[0].totalCents, 1210);
    EXPECT_DOUBLE_EQ(rows[0].articleUnits, 1.5);
    EXPECT_EQ(rows[0].createdAt, baseTime());
    EXPECT_EQ(rows[0].updatedAt, baseTime().addSecs(300));
}

TEST(ParkedOrdersQueryTest, LocalListFiltersAndOrdersParkedDirectSales) {
    TempAppDatabase db;
    FixedClock clock(baseTime());
    // Passing a null hub client selects the local list; the callback supplies the rows held for
    // satellites. The device, location and tenant stay fixed, so the cases differ only in the user
    // and the held rows.
    const auto listFor = [&](std::optional<QString> userId, std::vector<Json> held) {
        return db.run([&](AppDatabase& d) {
            return ParkedOrdersQuery(d, clock).list(
                false, "kassa-1", userId, nullptr, [held] { return held; }, "l1", "t1");
        });
    };
    db.run([](AppDatabase& d) {
        // Update offsets put the excluded orders, at 20 to 40 seconds, between "older" at 10 and
        // "newer" at 50. If a filter let one of them through, it would land in the middle of the
        // expected list.
        seedOrder(d, directSale("older", "parked", 10), {productLine("a", "older", 2, 250)});
        OrderFoundationEntry named = directSale("newer", "parked", 50);
        // Only the customer id is set, so the name "Bakker" expected below has to be looked up in
        // the customer table. Owner u2 makes the order visible to u1 without being owned by u1.
        named.customerId = QStringLiteral("c1");
        named.ownerUserId = QStringLiteral("u2");
        seedOrder(d, named);
        OrderFoundationEntry table = directSale("table", "parked", 40);
        table.orderType = QStringLiteral("table");
        seedOrder(d, table);
        seedOrder(d, directSale("open", "open", 30));
        OrderFoundationEntry elsewhere = directSale("elsewhere", "parked", 20);
        elsewhere.locationId = QStringLiteral("l2");
        seedOrder(d, elsewhere);
        OrderFoundationEntry deleted = directSale("deleted", "parked", 25);
        deleted.deletedAt = baseTime();
        seedOrder(d, deleted);
        CustomerEntry customer;
        customer.id = QStringLiteral("c1");
        customer.tenantId = QStringLiteral("t1");
        customer.name = QStringLiteral("Bakker");
        customer.isActive = true;
        customer.createdAt = customer.updatedAt = baseTime();
        CustomerRepository(d).create(customer);
        OrderLockRepository(d).acquire("t1", "l1", "older", "kassa-1", QStringLiteral("u1"), baseTime(),
                                       OrderLockRepository::kActiveEdit);
    });

    // The held list repeats "newer", which must appear once, with the local row winning: it has
    // the customer name that the held entry lacks. "sat" comes last although its update time, 300
    // seconds after the base, is the latest, so held rows follow the local ones instead of being
    // sorted among them.
    const auto rows = listFor(QStringLiteral("u1"), {hubRow("newer", "kassa-2"), hubRow("sat", "kassa-2")});
    EXPECT_EQ(idsOf(rows), (QStringList{"newer", "older", "sat"}));
    EXPECT_EQ(rows[0].customerName, QStringLiteral("Bakker"));
    EXPECT_FALSE(rows[0].isOwnedByCurrentUser);
    EXPECT_FALSE(rows[0].isLocked);
    // 2 at 250 cents is 500 net, plus 105 VAT at 21 %, gives 605: list totals include VAT.
    EXPECT_EQ(rows[1].totalCents, 605);
    EXPECT_DOUBLE_EQ(rows[1].articleUnits, 2.0);
    EXPECT_FALSE(rows[1].customerName.has_value());
    EXPECT_TRUE(rows[1].isLocked);
    EXPECT_TRUE(rows[1].isLockedByThisSession);
    EXPECT_EQ(rows[1].lockedByUserId, QStringLiteral("u1"));
    EXPECT_TRUE(rows[1].isOwnedByCurrentUser);

    // Without a signed-in user only the rows held for satellites remain.
    EXPECT_EQ(idsOf(listFor(std::nullopt, {hubRow("sat", "kassa-2")})), (QStringList{"sat"}));
    // An unreadable satellite payload leaves the local rows.
    Json broken = hubRow("sat", "kassa-2");
    // A number where a time text is expected makes the entry unreadable. The list must neither
    // fail nor show a half-filled row for it.
    broken["createdAt"] = 12;
    EXPECT_EQ(idsOf(listFor(QStringLiteral("u1"), {broken})), (QStringList{"newer", "older"}));
}

TEST(ParkedOrdersQueryTest, SatelliteListsTheMainRegisterAndSkipsOnlyUnreadableEntries) {
    TempAppDatabase db;
    FixedClock clock(baseTime());
    // This order must not turn up in any case below. With a hub client the list shows only what
    // that client returns, even when the answer is empty, so there is no fallback to local orders.
    db.run([](AppDatabase& d) { seedOrder(d, directSale("local")); });
    Json badTime = hubRow("remote", "kassa-2");
    badTime["createdAt"] = "geen datum";
    Json badTotal = hubRow("remote", "kassa-2");
    // The value fits in a double but far exceeds the range allowed for cents, so the whole entry
    // has to be skipped, not shown with a clipped total.
    badTotal["totalCents"] = 1e200;
    struct Case {
        const char* name;
        std::vector<Json> answer;
        QStringList expected;
    };
    // The bad entry stands before the good one in one case and after it in another, so skipping
    // must work per entry and may not end the reading of the list. If all entries are unreadable,
    // the result is an empty list and not an error.
    const std::vector<Case> cases{
        {"main register answers", {hubRow("remote", "kassa-2")}, {"remote"}},
        {"main register silent", {}, {}},
        {"unreadable time", {badTime, hubRow("other", "kassa-2")}, {"other"}},
        {"total out of range", {hubRow("other", "kassa-2"), badTotal}, {"other"}},
        {"only unreadable entries", {badTime, badTotal}, {}},
    };
    for (const Case& c : cases) {
        FakeHubClient hub;
        hub.listed = c.answer;
        const auto rows = db.run([&](AppDatabase& d) {
            return ParkedOrdersQuery(d, clock).list(false, "kassa-1", QStringLiteral("u1"), &hub, nullptr,
                                                    "l1", "t1");
        });
        EXPECT_EQ(idsOf(rows), c.expected) << c.name;
    }
}

} // namespace parked_orders_test
