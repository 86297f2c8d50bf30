/*
 * Checks how the JSON of online orders is turned into summary, detail and queue records, without
 * any network. The cases settle three outcomes. An absent or null value takes a default, a list
 * entry that is not an object is skipped, and a field of an order that holds the wrong type throws
 * std::invalid_argument. A few places are deliberately milder, such as a time that cannot be
 * parsed, a delivery that is no object and the auto-accept settings.
 */
#include "core/online/online_order_records.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace online_order_records_test {

TEST(OnlineOrderRecordsTest, AbsentAndNullValuesTakeTheirDefaults) {
    // Mixes both forms of "no value": seqNo, paymentStatus and createdAt are null, while
    // publicCode, totalCents and the rest are left out. Both end in the defaults below.
    const OnlineOrderSummary summary = onlineOrderSummaryUitJson(
        Json{{"id", "o1"}, {"seqNo", nullptr}, {"paymentStatus", nullptr}, {"createdAt", nullptr}});
    EXPECT_EQ(summary.id, QStringLiteral("o1"));
    EXPECT_EQ(summary.publicCode, QString());
    EXPECT_EQ(summary.seqNo, std::nullopt);
    EXPECT_EQ(summary.fulfillmentType, QStringLiteral("pickup"));
    EXPECT_EQ(summary.paymentStatus, QStringLiteral("pending"));
    EXPECT_EQ(summary.requestedTimeMode, QStringLiteral("asap"));
    EXPECT_EQ(summary.totalCents, 0);
    EXPECT_EQ(summary.itemCount, 0);
    EXPECT_EQ(summary.createdAt, std::nullopt);
    // Without a status an order is not new, and the default "pending" does not count as paid.
    EXPECT_FALSE(summary.isNew());
    EXPECT_FALSE(summary.isPaid());

    const OnlineOrderDetail detail =
        onlineOrderDetailUitJson(Json::parse(R"({"id": "o1", "lines": [{"name": "Friet"}]})"));
    ASSERT_EQ(detail.lines.size(), 1u);
    // A line without a quantity counts as one piece, not zero.
    EXPECT_EQ(detail.lines[0].quantity, 1);
    EXPECT_EQ(detail.lines[0].productId, QString());
    EXPECT_TRUE(detail.lines[0].options.empty());
    EXPECT_EQ(detail.subtotalCents, 0);
    EXPECT_EQ(detail.customerNote, std::nullopt);
    EXPECT_EQ(detail.deliveryAddress, std::nullopt);
}

TEST(OnlineOrderRecordsTest, ReadsAFullOrderWithLinesOptionsAndTimes) {
    // Valid fields are mixed with odd ones that must not fail the read: a fractional amount, a
    // time that is plain text, a number as requestedSlotStart, and loose strings among the lines
    // and options.
    const Json order = Json::parse(R"({
        "id": "o7", "publicCode": "K3F9", "seqNo": 12, "status": "awaiting_acceptance",
        "fulfillmentType": "delivery", "paymentMode": "online_prepaid", "paymentStatus": "paid",
        "customerName": "Jan", "customerPhone": "0612345678", "totalCents": 2450.9,
        "createdAt": "2026-12-16T17:30:00Z", "promisedTime": "gisteren", "prepMinutes": 25,
        "itemCount": 3, "requestedTimeMode": "scheduled", "requestedSlotStart": 5, "refundedCents": 0,
        "subtotalCents": 2200, "discountCents": 100, "deliveryFeeCents": 250, "tipCents": 100,
        "customerEmail": "jan@example.test", "customerNote": "Bel aan",
        "lines": [
            {"productId": "p1", "name": "Burger + kaas", "quantity": 2, "unitPriceCents": 950,
             "lineTotalCents": 1900, "note": "goed doorbakken", "baseName": "Burger",
             "baseUnitPriceCents": 850,
             "options": [{"name": " Kaas ", "priceCents": 100, "productId": " p9 ", "optionId": "x",
                          "groupName": "Extra"}, "los", {"name": "Zonder ui", "productId": "  "}]},
            "geen regel"
        ]})");
    const OnlineOrderDetail detail = onlineOrderDetailUitJson(order);
    const OnlineOrderSummary& summary = detail.summary;
    EXPECT_EQ(summary.seqNo, 12);
    // The fraction is cut off, not rounded: 2450.9 becomes 2450, where rounding would give 2451.
    EXPECT_EQ(summary.totalCents, 2450);
    EXPECT_EQ(summary.customerPhone, QStringLiteral("0612345678"));
    ASSERT_TRUE(summary.createdAt);
    EXPECT_EQ(*summary.createdAt, QDateTime(QDate(2026, 12, 16), QTime(17, 30), Qt::UTC));
    EXPECT_EQ(summary.promisedTime, std::nullopt); // unparsable text
    EXPECT_EQ(summary.prepMinutes, 25);
    EXPECT_TRUE(summary.isNew());
    EXPECT_TRUE(summary.isPaid());
    // True for this order, which is prepaid online, has status paid and has 0 cents refunded.
    EXPECT_TRUE(summary.moetTerugstorten());
    EXPECT_EQ(detail.subtotalCents, 2200);
    EXPECT_EQ(detail.deliveryFeeCents, 250);
    EXPECT_EQ(detail.customerNote, QStringLiteral("Bel aan"));

    // Two entries went in; the text "geen regel" is dropped, so one line is left.
    ASSERT_EQ(detail.lines.size(), 1u);
    const OnlineOrderLine& line = detail.lines[0];
    EXPECT_EQ(line.quantity, 2);
    EXPECT_EQ(line.baseName, QStringLiteral("Burger"));
    EXPECT_EQ(line.baseUnitPriceCents, 850);
    // Names and product ids are trimmed, so " p9 " becomes "p9". A product id of blanks becomes
    // none, a missing price becomes 0, and the entry "los" is skipped.
    const std::vector<OnlineOrderLineOption> expected{{QStringLiteral("Kaas"), 100, QStringLiteral("p9")},
                                                      {QStringLiteral("Zonder ui"), 0, std::nullopt}};
    EXPECT_EQ(line.options, expected);
    // An options value that is not a list reads as no options, whereas "lines" with text instead
    // of a list throws in the next test.
    EXPECT_TRUE(onlineOrderLineOptionsUitJson(Json("geen lijst")).empty());
}

TEST(OnlineOrderRecordsTest, APresentValueOfTheWrongTypeFailsTheRead) {
    // Each row is an object with one bad field. Text with digits is not converted, so "100" fails
    // as an amount. 1e30 is a number but lies far outside the integer range, and it throws instead
    // of being cut down to some other amount.
    const std::vector<Json> summaries{
        {{"id", 5}},
        {{"totalCents", "100"}},
        {{"seqNo", true}},
        {{"customerPhone", 6}},
        {{"refundedCents", "0"}},
        {{"totalCents", 1e30}},
    };
    for (const Json& order : summaries)
        EXPECT_THROW(onlineOrderSummaryUitJson(order), std::invalid_argument) << order.dump();

    // Depth makes no difference: a wrong type inside an option or the delivery address fails the
    // read of the whole order.
    const char* const details[] = {
        R"({"customerEmail": 3})",           R"({"lines": "geen lijst"})",
        R"({"lines": [{"quantity": "2"}]})", R"({"lines": [{"options": [{"optionId": 4}]}]})",
        R"({"delivery": {"street": true}})",
    };
    for (const char* order : details)
        EXPECT_THROW(onlineOrderDetailUitJson(Json::parse(order)), std::invalid_argument) << order;
    // One bad order fails the whole queue; it is not skipped the way an entry that is no object
    // is.
    EXPECT_THROW(onlineWachtrijUitJson(Json::parse(R"({"orders": [{"status": 1}]})")), std::invalid_argument);
}

TEST(OnlineOrderRecordsTest, DeliveryAddressLines) {
    struct Case {
        Json delivery;
        std::optional<QString> street, postal, address, note;
    };
    // The first row gives "Dorpsstraat 12" and "8321 AB Urk", joined by a comma for the full
    // address. In the third row the empty street and null number leave no street line, so the
    // address is plain "Urk" without a stray space or comma, and the blank note becomes none. Text
    // in place of the delivery object gives no lines and does not throw.
    const std::vector<Case> cases{
        {{{"street", "Dorpsstraat"}, {"houseNumber", 12}, {"postalCode", "8321 AB"}, {"city", "Urk"}},
         QStringLiteral("Dorpsstraat 12"),
         QStringLiteral("8321 AB Urk"),
         QStringLiteral("Dorpsstraat 12, 8321 AB Urk"),
         std::nullopt},
        {{{"note", "  achterom  "}}, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("achterom")},
        {{{"street", ""}, {"houseNumber", nullptr}, {"city", "Urk"}, {"note", "   "}},
         std::nullopt,
         QStringLiteral("Urk"),
         QStringLiteral("Urk"),
         std::nullopt},
        {Json("Dorpsstraat 12"), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const OnlineOrderDetail detail =
            onlineOrderDetailUitJson(Json{{"id", "o1"}, {"delivery", c.delivery}});
        EXPECT_EQ(detail.deliveryStreetLine, c.street) << c.delivery.dump();
        EXPECT_EQ(detail.deliveryPostalLine, c.postal) << c.delivery.dump();
        EXPECT_EQ(detail.deliveryAddress, c.address) << c.delivery.dump();
        EXPECT_EQ(detail.deliveryNote, c.note) << c.delivery.dump();
    }
}

TEST(OnlineOrderRecordsTest, QueueNeedsAnOrdersListAndReadsAutoAcceptStrictly) {
    // No orders list means there is no queue to read, which callers can tell apart from the valid
    // but empty queue below.
    EXPECT_EQ(onlineWachtrijUitJson(Json::object()), std::nullopt);
    EXPECT_EQ(onlineWachtrijUitJson(Json{{"orders", Json::object()}}), std::nullopt);

    const std::optional<OnlineWachtrij> empty = onlineWachtrijUitJson(Json{{"orders", Json::array()}});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->orders.empty());

    struct Case {
        Json autoAccept;
        bool enabled;
        int prepMinutes;
    };
    // Only a real boolean true switches auto-accept on. The text "true" leaves it off without
    // throwing, unlike a wrong type in an order. A null prepMinutes falls back to 20 and does not
    // touch the switch.
    const std::vector<Case> cases{
        {Json("aan"), false, 20},
        {Json{{"enabled", "true"}}, false, 20},
        {Json{{"enabled", true}, {"prepMinutes", 35}}, true, 35},
        {Json{{"enabled", true}, {"prepMinutes", nullptr}}, true, 20},
    };
    for (const Case& c : cases) {
        // The "x" between the two orders is dropped, so "b" moves up to index 1.
        const std::optional<OnlineWachtrij> queue = onlineWachtrijUitJson(Json{
            {"orders", Json::parse(R"([{"id": "a"}, "x", {"id": "b"}])")}, {"autoAccept", c.autoAccept}});
        ASSERT_TRUE(queue);
        ASSERT_EQ(queue->orders.size(), 2u);
        EXPECT_EQ(queue->orders[1].id, QStringLiteral("b"));
        EXPECT_EQ(queue->autoAcceptEnabled, c.enabled) << c.autoAccept.dump();
        EXPECT_EQ(queue->prepMinutes, c.prepMinutes) << c.autoAccept.dump();
    }
}

} // namespace online_order_records_test
