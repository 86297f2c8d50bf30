// The table-order snapshot of one order: its keys in their fixed order, the values absent or null, the
// lines and the packed order, payment references without their stream secrets, and the payment readers.

#include "app/pos_shell/tables/table_order_snapshot.h"

#include "core/database/app_database.h"
#include "core/hub/tafel_overname_codec.h"
#include "core/json/qt_json.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace table_order_snapshot_test {

// Order, lines and payments are made in memory by small builders, go through
// buildTableOrderSnapshot, and come out as JSON that the tests compare with literal keys and
// values. Each test takes its own copy from input(), changes it and then builds, so no test sees
// another's data; the two fixed times are all they share. Payment references are also passed
// straight to tableOrderSnapshotPaymentReference. The last test takes another path: it stores
// attempts in a temporary database and reads them back by order id, so the "order-1" in payment()
// has to match the id it asks for.
const QDateTime kCreated(QDate(2026, 3, 2), QTime(11, 15), Qt::UTC);
// Later than kCreated and with seconds, so a snapshot that mixed up orderCreatedAt and updatedAt,
// or dropped the seconds, would not match.
const QDateTime kNow(QDate(2026, 3, 2), QTime(12, 30, 5), Qt::UTC);

// Order number, customer, owner, bill number and print time stay unset here. The first test
// depends on that for its nulls, for the default bill number and for the missing billPrintedAt
// key.
OrderFoundationEntry tableOrder() {
    OrderFoundationEntry order;
    order.id = QStringLiteral("order-1");
    order.tenantId = QStringLiteral("tenant-1");
    order.locationId = QStringLiteral("loc-1");
    order.orderType = QStringLiteral("table");
    order.salesChannel = QStringLiteral("pos");
    order.status = QStringLiteral("open");
    order.tableId = QStringLiteral("table-05");
    order.createdAt = order.updatedAt = kCreated;
    return order;
}

// Product id and name are derived from the line id: line("b", 50, 2) gives "prod-b", "Artikel b"
// and a total of 100. Parent, tax and revenue group stay unset until a test fills them.
OrderLineEntry line(const QString& id, qint64 unitPriceCents, double quantity = 1) {
    OrderLineEntry entry;
    entry.id = id;
    entry.tenantId = QStringLiteral("tenant-1");
    entry.locationId = QStringLiteral("loc-1");
    entry.orderId = QStringLiteral("order-1");
    entry.productId = QStringLiteral("prod-") + id;
    entry.lineType = QStringLiteral("product");
    entry.name = QStringLiteral("Artikel ") + id;
    entry.quantity = quantity;
    entry.unitPriceCents = unitPriceCents;
    // The multiplication is done in double and the cast cuts towards zero, so 99 cents times 0.5
    // would become 49. The quantities used in these tests are whole, which keeps the totals exact.
    entry.totalCents = qint64(unitPriceCents * quantity);
    entry.createdAt = entry.updatedAt = kCreated;
    return entry;
}

// The id doubles as the idempotency key, so attempts with different ids also have different keys
// when they are stored in one database. The amount may be negative.
PaymentAttemptEntry payment(const QString& id, qint64 amountCents, const QString& status,
                            std::optional<QString> reference = std::nullopt) {
    PaymentAttemptEntry entry;
    entry.id = id;
    entry.orderId = QStringLiteral("order-1");
    entry.amountCents = amountCents;
    entry.currency = QStringLiteral("EUR");
    entry.method = QStringLiteral("card");
    entry.provider = QStringLiteral("multisafepay");
    entry.status = status;
    entry.externalReference = std::move(reference);
    entry.idempotencyKey = id;
    entry.createdAt = entry.updatedAt = kCreated;
    return entry;
}

// Starts without lines, payments or a hand-over target. It returns a new value on each call, so a
// test can change its copy freely.
TableOrderSnapshotInput input() {
    TableOrderSnapshotInput in;
    in.order = tableOrder();
    in.sourceDeviceId = QStringLiteral("device-main");
    in.updatedAt = kNow;
    return in;
}

// Returns the keys in the order the object iterates them. The order checks mean something because
// the Json type keeps insertion order; a type that sorts its keys would put "customerId" before
// "orderId".
std::vector<std::string> keysOf(const Json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST(TableOrderSnapshotTest, KeysComeInTheirOrderWithNullsForAbsentValuesAndNoOptionalEntries) {
    TableOrderSnapshotInput in = input();
    in.lines = {line("a", 325)};
    const Json snapshot = buildTableOrderSnapshot(in);
    // Comparing the whole list checks order, presence and absence at once: an extra billPrintedAt
    // or overdrachtNaarDeviceId would fail here, as neither value was set in the input.
    EXPECT_EQ(keysOf(snapshot),
              (std::vector<std::string>{"orderId", "tableId", "locationId", "sourceDeviceId", "orderNumber",
                                        "status", "totalCents", "customerName", "customerId", "ownerUserId",
                                        "paidCents", "tableBillNumber", "orderCreatedAt", "updatedAt",
                                        "lines", "foundation", "orderLines", "payments"}));
    EXPECT_EQ(snapshot["orderId"], "order-1");
    EXPECT_EQ(snapshot["tableId"], "table-05");
    EXPECT_EQ(snapshot["locationId"], "loc-1");
    EXPECT_EQ(snapshot["sourceDeviceId"], "device-main");
    // An absent value is written as an explicit null under its key, so a reader finds the same
    // keys whether or not the order has a number or a customer.
    EXPECT_TRUE(snapshot["orderNumber"].is_null());
    EXPECT_EQ(snapshot["status"], "open");
    EXPECT_TRUE(snapshot["customerName"].is_null());
    EXPECT_TRUE(snapshot["ownerUserId"].is_null());
    // Without payments the paid amount is the number 0, not null.
    EXPECT_EQ(snapshot["paidCents"], 0);
    // An order without a bill number is bill 1.
    EXPECT_EQ(snapshot["tableBillNumber"], 1);
    // Times are written in UTC with milliseconds and a closing Z, even when the milliseconds are
    // zero.
    EXPECT_EQ(snapshot["orderCreatedAt"], "2026-03-02T11:15:00.000Z");
    EXPECT_EQ(snapshot["updatedAt"], "2026-03-02T12:30:05.000Z");
    // The line from line() has no parent, tax rate or revenue group, yet those keys are in the
    // list: a line keeps its full set of keys just as the order does.
    EXPECT_EQ(keysOf(snapshot["lines"][0]),
              (std::vector<std::string>{"lineId", "productId", "productName", "lineType", "quantity",
                                        "unitPriceCents", "totalCents", "parentLineId", "taxRateId",
                                        "taxRatePercentBasisPoints", "revenueGroupId"}));
    // The packed order is the codec's own.
    const Json packed = TafelOvernameCodec::pakIn({}, in.lines, in.order);
    // Both parts are compared with a direct call on the same order and lines, so a change in the
    // packed format does not need new literals here, while a snapshot that packs differently
    // fails.
    EXPECT_EQ(snapshot["foundation"], packed["foundation"]);
    EXPECT_EQ(snapshot["orderLines"], packed["orderLines"]);
}

TEST(TableOrderSnapshotTest, FilledOrderCarriesItsValuesThePrintTimeAndTheHandOverTarget) {
    TableOrderSnapshotInput in = input();
    in.order.orderNumber = 42;
    in.order.customerName = QStringLiteral("Fam. Jansen");
    in.order.customerId = QStringLiteral("cust-7");
    in.order.ownerUserId = QStringLiteral("user-anna");
    in.order.tableBillNumber = 3;
    // 13:00 at an offset of 3600 seconds is 12:00 in UTC, the time expected below. Writing the
    // local clock time with a Z would show up as an hour's difference.
    in.order.billPrintedAt = QDateTime(QDate(2026, 3, 2), QTime(13, 0), Qt::OffsetFromUTC, 3600);
    in.overdrachtNaarDeviceId = QStringLiteral("kassa-2");
    // A modifier that hangs under line "a" through parentOrderLineId, which the snapshot writes as
    // parentLineId. Two at 50 cents make the total of 100.
    OrderLineEntry option = line("b", 50, 2);
    option.lineType = QStringLiteral("modifier");
    option.parentOrderLineId = QStringLiteral("a");
    option.taxRateId = QStringLiteral("tax-low");
    // Basis points are hundredths of a percent, so 900 is 9%.
    option.taxRatePercentBasisPoints = 900;
    option.revenueGroupId = QStringLiteral("rev-drinks");
    in.lines = {line("a", 325, 2), option};
    const Json snapshot = buildTableOrderSnapshot(in);
    EXPECT_EQ(snapshot["orderNumber"], 42);
    EXPECT_EQ(snapshot["customerName"], "Fam. Jansen");
    EXPECT_EQ(snapshot["customerId"], "cust-7");
    EXPECT_EQ(snapshot["ownerUserId"], "user-anna");
    EXPECT_EQ(snapshot["tableBillNumber"], 3);
    EXPECT_EQ(snapshot["billPrintedAt"], "2026-03-02T12:00:00.000Z");
    EXPECT_EQ(snapshot["overdrachtNaarDeviceId"], "kassa-2");
    const std::vector<std::string> keys = keysOf(snapshot);
    // Gives the position of a key in the snapshot, or the length of the list when the key is
    // missing.
    const auto at = [&](const char* key) { return std::find(keys.begin(), keys.end(), key) - keys.begin(); };
    // Optional keys are put in beside their neighbour, not added at the end: billPrintedAt follows
    // orderCreatedAt, and the hand-over target follows updatedAt.
    EXPECT_EQ(at("billPrintedAt"), at("orderCreatedAt") + 1);
    EXPECT_EQ(at("overdrachtNaarDeviceId"), at("updatedAt") + 1);
    EXPECT_EQ(snapshot["lines"][1], (Json{{"lineId", "b"},
                                          {"productId", "prod-b"},
                                          {"productName", "Artikel b"},
                                          {"lineType", "modifier"},
                                          {"quantity", 2.0},
                                          {"unitPriceCents", 50},
                                          {"totalCents", 100},
                                          {"parentLineId", "a"},
                                          {"taxRateId", "tax-low"},
                                          {"taxRatePercentBasisPoints", 900},
                                          {"revenueGroupId", "rev-drinks"}}));
    // JSON comparison treats 2 and 2.0 as equal, so the object comparison above cannot tell an
    // integer from a float. This check pins quantity as a float even when it is whole.
    EXPECT_TRUE(snapshot["lines"][0]["quantity"].is_number_float());
}

TEST(TableOrderSnapshotTest, TotalAndPackedOrderCountEveryLiveLineWhileTheLineListStopsAt200) {
    TableOrderSnapshotInput in = input();
    // 205 lines is five more than the line list holds, so the cut is visible while the total and
    // the packed lines still have to count all of them.
    for (int i = 0; i < 205; ++i)
        in.lines.push_back(line(QString::number(i), 100));
    // A removed line with an amount of its own: if it were counted, the total would be 21499
    // instead of 20500.
    OrderLineEntry removed = line("weg", 999);
    removed.deletedAt = kCreated;
    in.lines.push_back(removed);
    const Json snapshot = buildTableOrderSnapshot(in);
    // The list under "lines" is cut at 200, so adding up its totals gives 20000 here. The full
    // amount has to come from totalCents.
    EXPECT_EQ(snapshot["lines"].size(), 200u);
    EXPECT_EQ(snapshot["orderLines"].size(), 205u);
    EXPECT_EQ(snapshot["totalCents"], 205 * 100);
    for (const Json& packed : snapshot["orderLines"])
        EXPECT_NE(packed["id"], "weg");
}

TEST(TableOrderSnapshotTest, PaidCentsCountCompletedPaymentsAndEveryPaymentIsPacked) {
    TableOrderSnapshotInput in = input();
    // 500 + 250 - 100 = 650. The 300 in progress and the failed 900 do not count, and a completed
    // negative amount lowers the sum.
    in.payments = {payment("p1", 500, "completed"), payment("p2", 300, "in_progress"),
                   payment("p3", 250, "completed"), payment("p4", -100, "completed"),
                   payment("p5", 900, "failed")};
    const Json snapshot = buildTableOrderSnapshot(in);
    EXPECT_EQ(snapshot["paidCents"], 650);
    // Stops the test when the size is wrong, because the next check reads the entry at index 1.
    // That entry is p2, so the payments keep their input order.
    ASSERT_EQ(snapshot["payments"].size(), 5u);
    EXPECT_EQ(snapshot["payments"][1]["status"], "in_progress");
}

TEST(TableOrderSnapshotTest, CloudPaymentReferencesLeaveWithoutTheirStreamSecrets) {
    struct Case {
        const char* name;
        // What the payment attempt has stored: a JSON object as text, a plain terminal reference,
        // or nothing.
        std::optional<QString> reference;
        std::optional<QString> expected;
    };
    // Removing secrets leaves the other keys in their order. The reference with spaces inside its
    // braces would lose them if it were parsed and written again, so it shows that text without
    // secrets is handed back as it was. "CCV-0042" is not JSON at all and must pass through
    // without an error.
    const std::vector<Case> cases{
        {"token and stream address stripped, the rest kept",
         QStringLiteral(R"({"provider":"multisafepay","merchantOrderId":"m-1","eventsToken":"tok-geheim",)"
                        R"("eventsStreamUrl":"wss://events.example/stream","transactionId":77})"),
         QStringLiteral(R"({"provider":"multisafepay","merchantOrderId":"m-1","transactionId":77})")},
        {"secrets nested in the provider's object too",
         QStringLiteral(R"({"merchantOrderId":"m-2","multisafepay":{"eventsToken":"tok","status":"x"}})"),
         QStringLiteral(R"({"merchantOrderId":"m-2","multisafepay":{"status":"x"}})")},
        {"a reference without secrets stays byte for byte",
         QStringLiteral(R"({ "paymentUrl": "https://q/1" })"),
         QStringLiteral(R"({ "paymentUrl": "https://q/1" })")},
        {"a plain terminal reference stays", QStringLiteral("CCV-0042"), QStringLiteral("CCV-0042")},
        {"no reference", std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The function is checked on its own first, then through the snapshot, so a builder that
        // packed the raw reference would fail even though the function works.
        EXPECT_EQ(tableOrderSnapshotPaymentReference(c.reference), c.expected);
        TableOrderSnapshotInput in = input();
        in.payments = {payment("p1", 500, "in_progress", c.reference)};
        const Json packed = buildTableOrderSnapshot(in)["payments"][0]["externalReference"];
        if (c.expected)
            EXPECT_EQ(packed, c.expected->toStdString());
        else
            EXPECT_TRUE(packed.is_null());
        // Searches the whole snapshot as text, so a token copied to some other key would be found
        // too. Both token values in the cases start with "tok".
        EXPECT_EQ(QString::fromStdString(buildTableOrderSnapshot(in).dump()).contains("tok"), false);
    }
}

TEST(TableOrderSnapshotTest, PaymentReadersSumCompletedAttemptsAndGiveNothingWhenUnreadable) {
    venquil::testing::TempAppDatabase db;
    db.run([](AppDatabase& d) {
        PaymentAttemptRepository attempts(d);
        attempts.create(payment("p1", 500, "completed"));
        attempts.create(payment("p2", 300, "in_progress"));
        attempts.create(payment("p3", 125, "completed"));
    });
    // 500 + 125 = 625; the attempt still in progress is left out of the sum but is among the three
    // that the list reader returns.
    EXPECT_EQ(db.run([](AppDatabase& d) { return betaaldOpOrder(d, QStringLiteral("order-1")); }), 625);
    EXPECT_EQ(db.run([](AppDatabase& d) { return betalingenOpOrder(d, QStringLiteral("order-1")).size(); }),
              3u);
    EXPECT_EQ(db.run([](AppDatabase& d) { return betaaldOpOrder(d, QStringLiteral("order-x")); }), 0);

    // From here on reads of the payment attempts fail, so this has to stay after the checks that
    // need the stored rows.
    db.run([](AppDatabase& d) { d.connection().exec("DROP TABLE payment_attempts"); });
    // A failed read gives 0 or an empty list instead of an error. A caller therefore cannot tell
    // "nothing paid" from "could not be read" by the result alone.
    EXPECT_EQ(db.run([](AppDatabase& d) { return betaaldOpOrder(d, QStringLiteral("order-1")); }), 0);
    EXPECT_TRUE(
        db.run([](AppDatabase& d) { return betalingenOpOrder(d, QStringLiteral("order-1")); }).empty());
}

} // namespace table_order_snapshot_test
