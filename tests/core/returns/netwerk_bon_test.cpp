// A receipt found through the main register, turned into the local sale records the return dialog books
// from, and shown by number and register.

#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "core/use_cases/returns/netwerk_bon.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace netwerk_bon_test {

namespace {

// One receipt mixes readable and malformed entries, so a single parse covers both. The padded
// texts come out trimmed. Of the six entries in "lines", three drop out: the deleted one, the one
// without a line key and the one that is no object.
Json networkReceipt() {
    return Json::parse(R"({
        "saleId": "s-1", "receiptNumber": 120, "receiptSeries": "kassa", "deviceNumber": 3, "deviceSequence": 120,
        "deviceLabel": " Bar ", "orderId": "o-1", "customerId": "c-7", "salesChannel": "webshop",
        "createdAt": "2027-01-10T10:15:00.000Z",
        "order": {"orderType": "take_away", "salesChannel": "pos"},
        "totals": {"subtotalCents": 826, "taxCents": 174, "totalCents": 1000},
        "taxes": [{"taxRateId": null, "taxRatePercentBasisPoints": 900},
                  {"taxRateId": "tax-9", "taxRatePercentBasisPoints": 900},
                  {"taxRateId": "tax-9b", "taxRatePercentBasisPoints": 900},
                  {"taxRateId": "tax-21", "taxRatePercentBasisPoints": 2100}],
        "payments": [{"paymentMethodId": " pin ", "amountCents": 600, "currencyCode": "EUR"},
                     {"amountCents": 400}],
        "lines": [
            {"lineKey": " l1 ", "productId": "p-cola", "name": " Cola ", "quantity": 2, "unitPriceCents": 250,
             "lineTotalCents": 500, "taxRatePercentBasisPoints": 900, "revenueGroupId": "rg-1", "lineType": "product"},
            {"lineKey": "l2", "parentLineKey": "l1", "name": "Ijs", "quantity": 1.5, "lineType": "modifier",
             "taxRatePercentBasisPoints": 600, "isWeightLine": true},
            {"lineKey": "l3", "lineType": "deleted", "quantity": 1},
            {"productId": "p-x", "quantity": 1},
            "geen object",
            {"lineKey": "l4", "isWeightLine": "true"}
        ],
        "alTerug": {"l1": 1, "l2": "veel"}
    })");
}

// Handed to FixedClock as the moment of reading, so the fallback for an unreadable creation time
// can be compared exactly.
QDateTime bonNow() {
    return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
}

} // namespace

TEST(NetwerkBon, ReadsTheReceiptAsLocalSaleRecords) {
    const NetwerkBon bon(networkReceipt());
    // A quantity that is no number keeps its line key and reads as 0: "veel" for l2 becomes 0.0.
    EXPECT_EQ(bon.alTerug(), (std::map<QString, double>{{"l1", 1.0}, {"l2", 0.0}}));

    SaleEntry sale;
    sale.id = "s-1";
    sale.tenantId = "tenant-1";
    sale.locationId = "loc-1";
    sale.orderId = "o-1";
    sale.customerId = "c-7";
    sale.orderTypeSnapshot = "take_away";
    // The receipt's own channel goes before the one inside "order", which says "pos" here. The
    // order type has no such counterpart and comes from "order".
    sale.salesChannelSnapshot = "webshop";
    sale.deviceNumber = 3;
    sale.deviceSequence = 120;
    sale.receiptNumber = 120;
    sale.receiptSeries = "kassa";
    sale.status = "finalized";
    sale.settlementType = "immediate";
    sale.paymentStatus = "paid";
    sale.subtotalCents = 826;
    sale.taxCents = 174;
    sale.totalCents = 1000;
    sale.paidTotalCents = 1000;
    // The totals of this receipt carry no currency code. A receipt with no currency anywhere also
    // ends up with EUR, as the fallback test shows.
    sale.currencyCode = "EUR";
    sale.createdAt = QDateTime::fromString("2027-01-10T10:15:00.000Z", Qt::ISODateWithMs).toLocalTime();
    sale.version = 1;
    EXPECT_EQ(bon.alsVerkoop("loc-1", "tenant-1"), sale);
    // QDateTime compares moments, not time zones, so the equality above would also hold for a UTC
    // value. The local time spec therefore needs its own check.
    EXPECT_EQ(bon.alsVerkoop("loc-1", "tenant-1").createdAt.timeSpec(), Qt::LocalTime);

    SaleLineEntry cola;
    // The line key, trimmed from " l1 ", serves as both the id and the source order line id. That
    // is why a parent line key can be used directly as the parent sale line id of l2.
    cola.id = cola.sourceOrderLineId = "l1";
    cola.saleId = "s-1";
    cola.productId = "p-cola";
    cola.lineType = "product";
    cola.name = "Cola";
    cola.quantity = 2;
    cola.unitPriceCents = 250;
    cola.totalCents = 500;
    cola.taxRateId = "tax-9"; // the first rate with an id for 9 %
    cola.revenueGroupId = "rg-1";
    cola.taxRatePercentBasisPoints = 900;
    SaleLineEntry ijs;
    ijs.id = ijs.sourceOrderLineId = "l2";
    ijs.saleId = "s-1";
    ijs.parentSaleLineId = "l1";
    ijs.lineType = "modifier";
    ijs.name = "Ijs";
    ijs.quantity = 1.5;
    ijs.taxRatePercentBasisPoints = 600; // no rate listed for 6 %
    ijs.isWeightLine = true;
    // A line with only a key becomes a product line with the other fields at their defaults. Its
    // "isWeightLine" is the text "true" and not a boolean, so it does not make this a weight line.
    SaleLineEntry bare;
    bare.id = bare.sourceOrderLineId = "l4";
    bare.saleId = "s-1";
    bare.lineType = "product";
    EXPECT_EQ(bon.alsRegels(), (std::vector<SaleLineEntry>{cola, ijs, bare}));

    const QDateTime created = sale.createdAt;
    // The payment id is the sale id plus the trimmed method, which gives "s-1-pin". A payment
    // without a method gets "betaling" in its id but is recorded as cash, and its missing currency
    // becomes EUR.
    EXPECT_EQ(bon.alsBetalingen(), (std::vector<SalePaymentEntry>{
                                       {"s-1-pin", "s-1", "pin", 600, "EUR", "recorded", created},
                                       {"s-1-betaling", "s-1", "cash", 400, "EUR", "recorded", created}}));
}

TEST(NetwerkBon, FallsBackForMissingValues) {
    FixedClock clock(bonNow());
    // The number 12.9 is cut off to 12, not rounded to 13. "gisteren" cannot be read as a time, so
    // the clock's time stands in, and a list where "alTerug" should be an object gives an empty
    // map.
    const NetwerkBon bon(Json::parse(R"({"createdAt": "gisteren", "receiptNumber": 12.9, "alTerug": []})"),
                         clock);
    EXPECT_EQ(bon.saleId(), "");
    EXPECT_EQ(bon.receiptNumber(), 12);
    EXPECT_EQ(bon.createdAt(), bonNow());
    EXPECT_TRUE(bon.alTerug().empty());
    const SaleEntry sale = bon.alsVerkoop("loc-1", "tenant-1");
    // The sale id, which stands in for a missing order id, is missing here too, so the result
    // stays empty.
    EXPECT_EQ(sale.orderId, "");
    EXPECT_EQ(sale.currencyCode, "EUR");
    EXPECT_EQ(sale.totalCents, 0);
    EXPECT_FALSE(sale.salesChannelSnapshot.has_value());
    EXPECT_TRUE(bon.alsRegels().empty());
    EXPECT_TRUE(bon.alsBetalingen().empty());

    // Without an order id of its own the sale stands for its order; the order's channel is the fallback.
    const NetwerkBon other(Json::parse(R"({"saleId": "s-2", "order": {"salesChannel": "kiosk"}})"), clock);
    EXPECT_EQ(other.alsVerkoop("loc-1", "tenant-1").orderId, "s-2");
    EXPECT_EQ(other.alsVerkoop("loc-1", "tenant-1").salesChannelSnapshot, "kiosk");
}

// An order id is given only for receipts paid through the online provider. The reference is JSON
// inside a string: merchantOrderId goes before orderId, an empty value is passed over, and
// order_id is accepted as well. When the reference is missing or unreadable, or is no object, the
// receipt's own order id is used.
TEST(NetwerkBon, FindsTheWebShopOrderOfAnOnlinePayment) {
    struct Case {
        const char* payments;
        // Without a value the receipt has no online payment at all, which differs from an online
        // payment whose reference gives nothing.
        std::optional<QString> expected;
    };
    const std::vector<Case> cases = {
        {R"([{"paymentProviderId": "multisafepay", "providerExternalReferenceJson": "{\"merchantOrderId\":\" m-1 \",\"orderId\":\"o-x\"}"}])",
         QStringLiteral("m-1")},
        {R"([{"paymentProviderId": "pin"}, {"paymentProviderId": " multisafepay ", "providerExternalReferenceJson": "{\"merchantOrderId\":\"\",\"order_id\":\"o-3\"}"}])",
         QStringLiteral("o-3")},
        {R"([{"paymentProviderId": "multisafepay", "providerExternalReferenceJson": "geen json"}])",
         QStringLiteral("o-bon")},
        {R"([{"paymentProviderId": "multisafepay", "providerExternalReferenceJson": "[1]"}])",
         QStringLiteral("o-bon")},
        {R"([{"paymentProviderId": "multisafepay"}])", QStringLiteral("o-bon")},
        {R"([{"paymentProviderId": "pin", "providerExternalReferenceJson": "{\"orderId\":\"o-x\"}"}])",
         std::nullopt},
        {R"([])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payments);
        // The padding in " o-bon " shows that the fallback order id is trimmed as well.
        Json receipt{{"saleId", "s-1"}, {"orderId", " o-bon "}};
        receipt["payments"] = Json::parse(c.payments);
        EXPECT_EQ(NetwerkBon(receipt).mspOrderId(), c.expected);
    }
}

// The register number goes in front of the receipt number only when the receipt is in the "kassa"
// series and that number is known: series "kassa", register 3 and number 120 give "3-120", but
// without the series it stays "120". A label that already reads "Kassa 3" does not get the number
// added a second time.
TEST(NetwerkBon, ShowsReceiptNumberAndRegister) {
    struct Case {
        const char* receipt;
        std::optional<QString> number;
        // The trailing underscore is needed because register is a reserved word in C++.
        QString register_;
    };
    const std::vector<Case> cases = {
        {R"({"receiptNumber": 120, "receiptSeries": "kassa", "deviceNumber": 3, "deviceLabel": "Bar"})",
         "3-120", "Bar (kassa 3)"},
        {R"({"receiptNumber": 120, "deviceNumber": 3, "deviceLabel": "Kassa 3"})", "120", "Kassa 3"},
        {R"({"receiptNumber": 120, "receiptSeries": "kassa", "deviceNumber": 2})", "2-120", "Kassa 2"},
        {R"({"receiptNumber": 120, "receiptSeries": "kassa", "deviceLabel": " Terras "})", "120", "Terras"},
        {R"({"deviceLabel": "  "})", std::nullopt, "Andere kassa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.receipt);
        const NetwerkBon bon(Json::parse(c.receipt));
        EXPECT_EQ(netwerkBonNummerWeergave(bon), c.number);
        EXPECT_EQ(netwerkBonKassaLabel(bon), c.register_);
    }
}

} // namespace netwerk_bon_test
