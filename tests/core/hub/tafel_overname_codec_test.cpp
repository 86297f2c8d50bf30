/*
 * Checks how a table order moves between registers: pakIn packs the order, its lines and its
 * payments into JSON, and pakUit writes them into the receiving register's database.
 * packedSnapshotOf takes the whole sending route, through text and back, so the unpacking tests
 * work on JSON as a peer delivers it. The tests have their own temporary databases and compare a
 * fingerprint from before and after a call to show that nothing changed. Fixed times and a fixed
 * clock let them tell values taken from the snapshot from values stamped on arrival.
 */
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/tafel_overname_codec.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <string>

using namespace venquil;

namespace tafel_overname_codec_test {

using namespace venquil::testing;

namespace {

// One hour before kUnpackedAt (3600 seconds). The two must differ, or a test could not tell a time
// carried over from the snapshot from one set by the clock while unpacking.
const QDateTime kSnapshotCreated = QDateTime::fromSecsSinceEpoch(1765790400, Qt::UTC);
const QDateTime kUnpackedAt = QDateTime::fromSecsSinceEpoch(1765794000, Qt::UTC);

// The order as the sending register holds it. Its id "o-1" is written out again in line,
// snapshotPayment and the query helpers, so it has to change in all of them together. No order
// number is set here, which the tests for an absent number depend on.
OrderFoundationEntry adoptedTableOrder() {
    OrderFoundationEntry order =
        sampleOrder(QStringLiteral("o-1"), QStringLiteral("u-1"), QStringLiteral("u-1"));
    order.orderType = QStringLiteral("table");
    order.tableId = QStringLiteral("t-4");
    order.tableBillNumber = 1;
    order.createdAt = kSnapshotCreated;
    order.updatedAt = kSnapshotCreated;
    return order;
}

// The total follows from the quantity at 250 cents each, so 2 pieces make 500. Version 1 is the
// default on both sides; a test that wants the snapshot's line to win passes a higher one.
OrderLineEntry line(const QString& id, double quantity, qint64 version = 1) {
    OrderLineEntry l;
    l.id = id;
    l.tenantId = kSalesTenant;
    l.locationId = kSalesLocation;
    l.orderId = QStringLiteral("o-1");
    l.productId = QStringLiteral("p-") + id;
    l.lineType = QStringLiteral("product");
    l.name = QStringLiteral("Cola ") + id;
    l.quantity = quantity;
    l.unitPriceCents = 250;
    l.totalCents = static_cast<qint64>(quantity * 250);
    l.taxRateId = QStringLiteral("tax-21");
    l.version = version;
    l.createdAt = kSnapshotCreated;
    l.updatedAt = kSnapshotCreated;
    return l;
}

// saleId and the other optional fields stay unset, so the packed form has to show how it writes
// absent values. The idempotency key differs from the id, which keeps it distinguishable from the
// default that a payment without a key receives.
PaymentAttemptEntry snapshotPayment(const QString& id, qint64 amount) {
    PaymentAttemptEntry p;
    p.id = id;
    p.orderId = QStringLiteral("o-1");
    p.amountCents = amount;
    p.currency = QStringLiteral("EUR");
    p.method = QStringLiteral("card");
    p.provider = QStringLiteral("manual");
    p.status = QStringLiteral("completed");
    p.idempotencyKey = QStringLiteral("key-") + id;
    p.createdAt = kSnapshotCreated;
    p.updatedAt = kSnapshotCreated;
    return p;
}

// A snapshot as it arrives: packed, sent as text and read back.
Json packedSnapshotOf(const OrderFoundationEntry& order, const std::vector<OrderLineEntry>& lines,
                      const std::vector<PaymentAttemptEntry>& payments) {
    Json snapshot = Json::object();
    snapshot["orderId"] = order.id;
    snapshot["tableId"] = order.tableId.value_or(QString());
    snapshot["sourceDeviceId"] = "dev-a";
    snapshot["status"] = "open";
    const Json packed = TafelOvernameCodec::pakIn(payments, lines, order);
    // Puts the three packed parts beside the header fields, so that header and content share one
    // flat object.
    for (const auto& [key, value] : packed.items())
        snapshot[key] = value;
    // Going through text matters: numbers, times and nulls take the form they have on the wire,
    // and parseSnapshotText gets to do its own checks on the way.
    return TafelOvernameCodec::parseSnapshotText(QString::fromStdString(snapshot.dump()));
}

// Gives back what pakUit returns and lets its exceptions through, which the tests for bad values
// need. The location and tenant are those of the receiving register. The clock stands still, so
// two calls stamp the same time.
bool unpack(TempAppDatabase& db, const Json& snapshot) {
    const FixedClock clock(kUnpackedAt);
    return db.run([&](AppDatabase& d) {
        return TafelOvernameCodec::pakUit(snapshot, d, QStringLiteral("loc-b"), QStringLiteral("tenant-b"),
                                          clock);
    });
}

std::vector<OrderLineEntry> adoptedLines(TempAppDatabase& db) {
    // The true argument keeps deleted lines in the list. Without it the merge test could not look
    // at the deletedAt and version of a line that was removed.
    return db.run(
        [](AppDatabase& d) { return OrderLineRepository(d).listAllByOrder(QStringLiteral("o-1"), true); });
}

// The pointer leads into the given vector, so that vector has to stay alive and unchanged while
// the result is used; passing a temporary would leave it dangling. An id that is not there gives
// null.
const OrderLineEntry* find(const std::vector<OrderLineEntry>& lines, const QString& id) {
    for (const auto& l : lines) {
        if (l.id == id)
            return &l;
    }
    return nullptr;
}

std::vector<PaymentAttemptEntry> paymentsOf(TempAppDatabase& db) {
    return db.run(
        [](AppDatabase& d) { return PaymentAttemptRepository(d).listByOrderId(QStringLiteral("o-1")); });
}

QString fingerprint(TempAppDatabase& db) {
    return db.run([](AppDatabase& d) {
        QString text = orderTablesFingerprint(d);
        // Payments are added to the text by id and status, so one that appears, disappears or
        // changes status makes the fingerprint differ.
        for (const auto& p : PaymentAttemptRepository(d).listByOrderId(QStringLiteral("o-1")))
            text += p.id + QLatin1Char(' ') + p.status + QLatin1Char('\n');
        return text;
    });
}

void seedAdopter(TempAppDatabase& db, const OrderFoundationEntry& order,
                 const std::vector<OrderLineEntry>& lines) {
    db.run([&](AppDatabase& d) {
        // The order goes in before its lines, which refer to it by orderId.
        OrderFoundationRepository(d).create(order);
        for (const auto& l : lines)
            OrderLineRepository(d).create(l);
    });
}

} // namespace

TEST(TafelOvernameCodecTest, PakInWritesTheThreeMapsInTheirFixedForm) {
    OrderLineEntry booked = line(QStringLiteral("l-1"), 2);
    booked.stockBookedQty = 2;
    const Json packed =
        TafelOvernameCodec::pakIn({}, {booked, line(QStringLiteral("l-2"), 1)}, adoptedTableOrder());
    // These are foundation, orderLines and payments. The payments key is there even without
    // payments, as an empty list.
    ASSERT_EQ(packed.size(), 3u);
    EXPECT_EQ(packed["payments"], Json::array());
    EXPECT_EQ(packed["foundation"]["id"], "o-1");
    EXPECT_EQ(packed["foundation"]["tableBillNumber"], 1);
    // Order and lines leave out what has no value, while a payment writes null, as saleId shows
    // further down. A booked quantity of 0 is left out as well, and regelUitMap reads the missing
    // key as 0.
    EXPECT_FALSE(packed["foundation"].contains("orderNumber"));
    ASSERT_EQ(packed["orderLines"].size(), 2u);
    EXPECT_EQ(packed["orderLines"][0]["stockBookedQty"], 2);
    EXPECT_FALSE(packed["orderLines"][1].contains("stockBookedQty"));
    EXPECT_EQ(TafelOvernameCodec::regelUitMap(packed["orderLines"][1]).stockBookedQty, 0);

    const Json map = TafelOvernameCodec::betalingNaarMap(snapshotPayment(QStringLiteral("pay-1"), 500));
    std::vector<std::string> keys;
    for (auto& [key, value] : map.items())
        keys.push_back(key);
    // Comparing lists checks the order of the keys too. This works because Json keeps keys in the
    // order they were added; sorted keys would begin with amountCents.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "orderId", "saleId", "amountCents", "currency", "method",
                                              "paymentMethodId", "provider", "status", "externalReference",
                                              "idempotencyKey", "failureReason", "createdAt", "updatedAt"}));
    EXPECT_TRUE(map["saleId"].is_null());
    // The second argument is the time used when the map has none. Both times are present here, so
    // the payment comes back with kSnapshotCreated and equals the one that was packed.
    EXPECT_EQ(TafelOvernameCodec::betalingUitMap(map, kUnpackedAt),
              snapshotPayment(QStringLiteral("pay-1"), 500));
}

TEST(TafelOvernameCodecTest, AnUnknownOrderIsCreatedWithItsLinesAndPaymentsOnceOnly) {
    TempAppDatabase adopter;
    const Json snapshot = packedSnapshotOf(adoptedTableOrder(),
                                           {line(QStringLiteral("l-1"), 2), line(QStringLiteral("l-2"), 1)},
                                           {snapshotPayment(QStringLiteral("pay-1"), 500)});
    EXPECT_TRUE(unpack(adopter, snapshot));

    const auto order =
        adopter.run([](AppDatabase& d) { return OrderFoundationRepository(d).findById("o-1"); });
    ASSERT_TRUE(order);
    // The snapshot was packed with the sender's tenant and location; pakUit replaces them with the
    // ones it is given, on the lines as well as on the order.
    EXPECT_EQ(order->tenantId, "tenant-b"); // the adopter's own tenant and location
    EXPECT_EQ(order->locationId, "loc-b");
    EXPECT_EQ(order->status, "open");
    EXPECT_EQ(order->tableId, QStringLiteral("t-4"));
    EXPECT_EQ(order->orderNumber, std::nullopt);
    const auto lines = adoptedLines(adopter);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].locationId, "loc-b");
    EXPECT_EQ(find(lines, QStringLiteral("l-1"))->quantity, 2.0);
    EXPECT_EQ(paymentsOf(adopter),
              std::vector<PaymentAttemptEntry>{snapshotPayment(QStringLiteral("pay-1"), 500)});

    // Unpacking the same snapshot again has to leave everything as it is, so a repeated delivery
    // does not double lines or payments.
    const QString before = fingerprint(adopter);
    EXPECT_TRUE(unpack(adopter, snapshot));
    EXPECT_EQ(fingerprint(adopter), before);
}

TEST(TafelOvernameCodecTest, AKnownOrderIsBroughtInLineWithTheSnapshot) {
    TempAppDatabase adopter;
    OrderFoundationEntry local = adoptedTableOrder();
    local.tenantId = QStringLiteral("tenant-b");
    local.locationId = QStringLiteral("loc-b");
    // Known only to the receiving register and with 3 pieces booked from stock. It is missing from
    // the snapshot, so the merge has to remove it and clear that booking.
    OrderLineEntry extra = line(QStringLiteral("l-extra"), 1);
    extra.stockBookedQty = 3;
    // Deleted here but still present in the snapshot, both at version 1. This is the case where
    // equal versions do not leave the local line as it was.
    OrderLineEntry deletedHere = line(QStringLiteral("l-deleted"), 1);
    deletedHere.deletedAt = kSnapshotCreated.addSecs(60);
    seedAdopter(adopter, local,
                {line(QStringLiteral("l-same"), 5), line(QStringLiteral("l-newer"), 1), extra, deletedHere});

    OrderFoundationEntry remote = adoptedTableOrder();
    remote.customerName = QStringLiteral("Fam. Jansen");
    remote.tableBillNumber = 2;
    const Json snapshot =
        packedSnapshotOf(remote,
                         {line(QStringLiteral("l-same"), 1), line(QStringLiteral("l-newer"), 4, 3),
                          line(QStringLiteral("l-deleted"), 2), line(QStringLiteral("l-new"), 1)},
                         {});
    EXPECT_TRUE(unpack(adopter, snapshot));

    const auto lines = adoptedLines(adopter);
    // Four local lines and l-new. The removed l-extra still counts, since removal marks a row and
    // keeps it.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(find(lines, QStringLiteral("l-same"))->quantity, 5.0);  // same version: the local line holds
    EXPECT_EQ(find(lines, QStringLiteral("l-newer"))->quantity, 4.0); // higher version: the snapshot's
    EXPECT_EQ(find(lines, QStringLiteral("l-newer"))->version, 3);
    // The line comes back with the snapshot's quantity of 2, although the snapshot's version is
    // not higher. Its version goes from 1 to 2, so the revival counts as a change of its own.
    const OrderLineEntry* revived = find(lines, QStringLiteral("l-deleted"));
    EXPECT_EQ(revived->deletedAt, std::nullopt);
    EXPECT_EQ(revived->quantity, 2.0);
    EXPECT_EQ(revived->version, 2);
    // Removal stamps the time of unpacking, raises the version from 1 to 2 and brings the booked
    // quantity from 3 to 0.
    const OrderLineEntry* removed = find(lines, QStringLiteral("l-extra"));
    EXPECT_EQ(removed->deletedAt, kUnpackedAt);
    EXPECT_EQ(removed->version, 2);
    EXPECT_EQ(removed->stockBookedQty, 0);
    EXPECT_TRUE(find(lines, QStringLiteral("l-new")));

    const auto order =
        adopter.run([](AppDatabase& d) { return OrderFoundationRepository(d).findById("o-1"); });
    EXPECT_EQ(order->customerName, QStringLiteral("Fam. Jansen"));
    EXPECT_EQ(order->tableBillNumber, 2);
    EXPECT_EQ(order->updatedAt, kUnpackedAt);

    // A second run must not raise versions again: l-extra is already deleted and l-deleted already
    // revived, so both stay at version 2.
    const QString before = fingerprint(adopter);
    EXPECT_TRUE(unpack(adopter, snapshot));
    EXPECT_EQ(fingerprint(adopter), before);
}

TEST(TafelOvernameCodecTest, KitchenMarksTravelWithTheLinesAndAnOlderRegisterSendsNone) {
    OrderLineEntry sent = line(QStringLiteral("l-sent"), 1, 2);
    sent.kitchenAnnouncedAt = kSnapshotCreated.addSecs(30);
    const Json snapshot = packedSnapshotOf(adoptedTableOrder(), {sent, line(QStringLiteral("l-new"), 1)}, {});
    const Json& packed = snapshot["orderLines"];
    ASSERT_TRUE(packed[0].contains("kitchenAnnouncedAt"));
    // The text is parsed before comparing, so the check is on the moment in time and not on how
    // the text is written.
    EXPECT_EQ(QDateTime::fromString(packed[0]["kitchenAnnouncedAt"].get<QString>(), Qt::ISODateWithMs),
              *sent.kitchenAnnouncedAt);
    EXPECT_FALSE(packed[1].contains("kitchenAnnouncedAt"));

    // An unknown order: what the other register sent stays sent here, the rest is new.
    TempAppDatabase adopter;
    EXPECT_TRUE(unpack(adopter, snapshot));
    std::vector<OrderLineEntry> lines = adoptedLines(adopter);
    EXPECT_EQ(find(lines, QStringLiteral("l-sent"))->kitchenAnnouncedAt, sent.kitchenAnnouncedAt);
    EXPECT_EQ(find(lines, QStringLiteral("l-new"))->kitchenAnnouncedAt, std::nullopt);

    // A known order: a line sent elsewhere since (a higher version) comes back with its mark.
    TempAppDatabase known;
    OrderFoundationEntry local = adoptedTableOrder();
    local.tenantId = QStringLiteral("tenant-b");
    local.locationId = QStringLiteral("loc-b");
    // Both local lines are at version 1 without a mark. The snapshot has l-sent at version 2, so
    // that line is replaced and receives the mark; l-new is equal on both sides and stays
    // unmarked.
    seedAdopter(known, local, {line(QStringLiteral("l-sent"), 1), line(QStringLiteral("l-new"), 1)});
    EXPECT_TRUE(unpack(known, snapshot));
    lines = adoptedLines(known);
    EXPECT_EQ(find(lines, QStringLiteral("l-sent"))->kitchenAnnouncedAt, sent.kitchenAnnouncedAt);
    EXPECT_EQ(find(lines, QStringLiteral("l-new"))->kitchenAnnouncedAt, std::nullopt);

    // A register of an older version sends no marks: its lines count as not sent, as before.
    Json older = snapshot;
    // Index 0 is l-sent, as the lines keep the order in which they were packed. The missing key
    // must lead to an empty mark, not to an error.
    older["orderLines"][0].erase("kitchenAnnouncedAt");
    TempAppDatabase fromOlder;
    EXPECT_TRUE(unpack(fromOlder, older));
    lines = adoptedLines(fromOlder);
    EXPECT_EQ(find(lines, QStringLiteral("l-sent"))->kitchenAnnouncedAt, std::nullopt);
}

TEST(TafelOvernameCodecTest, CancelledAndFinalizedOrdersAreNeverTouched) {
    // The snapshot still offers a different line and a payment, so a merge would show up as a
    // removed line, an added line or a stored payment.
    for (const char* status : {"cancelled", "finalized"}) {
        SCOPED_TRACE(status);
        TempAppDatabase adopter;
        OrderFoundationEntry local = adoptedTableOrder();
        local.status = QString::fromLatin1(status);
        seedAdopter(adopter, local, {line(QStringLiteral("l-1"), 1)});
        const QString before = fingerprint(adopter);
        // The result is true although nothing is written: an order that is already closed here is
        // not reported as a failed unpacking.
        EXPECT_TRUE(unpack(adopter, packedSnapshotOf(adoptedTableOrder(), {line(QStringLiteral("l-2"), 3)},
                                                     {snapshotPayment(QStringLiteral("pay-1"), 500)})));
        EXPECT_EQ(fingerprint(adopter), before);
        EXPECT_TRUE(paymentsOf(adopter).empty());
    }
}

TEST(TafelOvernameCodecTest, PaymentsWithoutStatusOrIdAreSkippedAndAbsentValuesGetDefaults) {
    TempAppDatabase adopter;
    Json snapshot = packedSnapshotOf(adoptedTableOrder(), {}, {});
    // In turn: no status, no id, nothing but id, status and an unreadable time, and a payment of
    // order o-9. Among the payments of o-1 only pay-bare may turn up; the others are passed over
    // without making the snapshot fail.
    snapshot["payments"] = Json::array({
        Json{{"id", "pay-nostatus"}, {"orderId", "o-1"}},
        Json{{"orderId", "o-1"}, {"status", "completed"}},
        Json{{"id", "pay-bare"}, {"status", "completed"}, {"createdAt", "gisteren"}},
        Json{{"id", "pay-other"}, {"orderId", "o-9"}, {"status", "completed"}},
    });
    // The log is reached through static calls and outlives a test, so entries left from earlier
    // ones could satisfy the search below.
    PilotDiag::clearForTests();
    EXPECT_TRUE(unpack(adopter, snapshot));
    const auto payments = paymentsOf(adopter);
    ASSERT_EQ(payments.size(), 1u);
    const PaymentAttemptEntry& bare = payments[0];
    EXPECT_EQ(bare.id, "pay-bare");
    // What is absent is filled in: the order being unpacked, amount 0, EUR, cash, manual, and the
    // payment's own id as idempotency key. The unreadable "gisteren" gives way to the clock's
    // time, whereas an unreadable time on an order line makes the whole unpacking fail.
    EXPECT_EQ(bare.orderId, QStringLiteral("o-1"));
    EXPECT_EQ(bare.amountCents, 0);
    EXPECT_EQ(bare.currency, "EUR");
    EXPECT_EQ(bare.method, "cash");
    EXPECT_EQ(bare.provider, "manual");
    EXPECT_EQ(bare.idempotencyKey, "pay-bare");
    EXPECT_EQ(bare.createdAt, kUnpackedAt);
    EXPECT_EQ(bare.updatedAt, kUnpackedAt);
    bool logged = false;
    for (const auto& entry : PilotDiag::recent())
        logged = logged || entry.message.contains(QStringLiteral("pay-nostatus zonder status"));
    EXPECT_TRUE(logged);
}

TEST(TafelOvernameCodecTest, ASnapshotWithoutFoundationOrIdWritesNothing) {
    TempAppDatabase adopter;
    const QString before = fingerprint(adopter);
    // No foundation, a foundation that is text, one without an id, one whose id is a number, and a
    // list instead of an object. These give false and no exception, unlike a recognisable order
    // with bad values in it.
    for (const Json& snapshot : {Json{{"orderId", "o-1"}}, Json{{"foundation", "o-1"}},
                                 Json{{"foundation", Json{{"tenantId", "x"}}}},
                                 Json{{"foundation", Json{{"id", 7}}}}, Json::array()}) {
        SCOPED_TRACE(snapshot.dump());
        EXPECT_FALSE(unpack(adopter, snapshot));
    }
    EXPECT_EQ(fingerprint(adopter), before);
}

TEST(TafelOvernameCodecTest, BadValuesFailWithAClearErrorAndRollEverythingBack) {
    struct Case {
        const char* name;
        void (*spoil)(Json&);
    };
    // Most cases spoil the second line and leave the first intact, so a write that stopped halfway
    // would leave traces. 9007199254740993 is 2^53 + 1, the first whole number a double cannot
    // hold; 1e300 does not fit in 64 bits. The lambdas capture nothing, which lets them convert to
    // the plain function pointer in Case.
    const Case cases[] = {
        {"quantity as text", [](Json& s) { s["orderLines"][1]["quantity"] = "2"; }},
        {"price out of range", [](Json& s) { s["orderLines"][1]["unitPriceCents"] = 1e300; }},
        {"whole number beyond 2^53", [](Json& s) { s["orderLines"][1]["totalCents"] = 9007199254740993LL; }},
        {"unreadable line time", [](Json& s) { s["orderLines"][1]["createdAt"] = "vandaag"; }},
        {"line without name", [](Json& s) { s["orderLines"][1].erase("name"); }},
        {"line of another order", [](Json& s) { s["orderLines"][1]["orderId"] = "o-9"; }},
        {"lines not a list",
         [](Json& s) {
             s["orderLines"] = Json{{"id", "l-1"}};
         }},
        {"bill number as text", [](Json& s) { s["foundation"]["tableBillNumber"] = "2"; }},
        {"payment amount as text", [](Json& s) { s["payments"][0]["amountCents"] = "5"; }},
    };
    // A new order is created and a known one is merged. Those are different routes through pakUit,
    // and each has to undo its work when a value is bad.
    for (const bool known : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (known ? " (known order)" : " (new order)"));
            TempAppDatabase adopter;
            if (known) {
                OrderFoundationEntry local = adoptedTableOrder();
                local.tenantId = QStringLiteral("tenant-b");
                local.locationId = QStringLiteral("loc-b");
                seedAdopter(adopter, local, {line(QStringLiteral("l-old"), 1)});
            }
            Json snapshot = packedSnapshotOf(adoptedTableOrder(),
                                             {line(QStringLiteral("l-1"), 1), line(QStringLiteral("l-2"), 1)},
                                             {snapshotPayment(QStringLiteral("pay-1"), 500)});
            k.spoil(snapshot);
            const QString before = fingerprint(adopter);
            EXPECT_THROW(unpack(adopter, snapshot), TableOrderSnapshotError);
            // The same fingerprint after the exception shows that order, lines and payments are
            // written together or not at all.
            EXPECT_EQ(fingerprint(adopter), before);
        }
    }
}

TEST(TafelOvernameCodecTest, PeerTextAndHeaderAreCheckedBeforeUse) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // Text that breaks off, a list where an object belongs, and 200 nested lists inside a valid
    // object. The last is well-formed JSON, so its depth alone is the reason for refusal.
    for (const std::string& text :
         {std::string("{\"orderId\": "), std::string("[1, 2]"), "{\"orderId\":\"o-1\",\"x\":" + deep + "}"}) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_THROW(TafelOvernameCodec::parseSnapshotText(QString::fromStdString(text)),
                     TableOrderSnapshotError);
    }

    const Json good = {{"orderId", "o-1"}, {"tableId", "t-4"}, {"locationId", "loc-1"}, {"orderNumber", 12}};
    const TableOrderSnapshotHeader header = TafelOvernameCodec::readHeader(good);
    // The fourth field, the source device, is missing from the input and comes back empty. Of the
    // header fields only orderId is required.
    EXPECT_EQ(header, (TableOrderSnapshotHeader{"o-1", QStringLiteral("t-4"), QStringLiteral("loc-1"),
                                                std::nullopt, 12}));
    // orderId missing, empty or a number; an order number given as text, or as 1e19, beyond the
    // largest signed 64-bit value of about 9.22e18; and a device id that is a list. An optional
    // field may be absent, but when present it must have the right type.
    for (const Json& bad :
         {Json{{"tableId", "t-4"}}, Json{{"orderId", ""}}, Json{{"orderId", 5}},
          Json{{"orderId", "o-1"}, {"orderNumber", "12"}}, Json{{"orderId", "o-1"}, {"orderNumber", 1e19}},
          Json{{"orderId", "o-1"}, {"sourceDeviceId", Json::array()}}}) {
        SCOPED_TRACE(bad.dump());
        EXPECT_THROW(TafelOvernameCodec::readHeader(bad), TableOrderSnapshotError);
    }
}

} // namespace tafel_overname_codec_test
