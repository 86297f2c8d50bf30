// The report of a finalized sale with its receipt for the main register.

#include "app/pos_shell/receipts/sale_receipt_report.h"

#include "core/json/qt_json.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace sale_receipt_report_test {

// Every optional field the report reads is filled here, so a test gets an absent key by resetting
// one field and nothing else changes.
SaleEntry numberedSale() {
    SaleEntry sale;
    sale.id = QStringLiteral("sale-1");
    sale.tenantId = QStringLiteral("tenant-1");
    sale.locationId = QStringLiteral("loc-1");
    sale.totalCents = 2350;
    sale.receiptNumber = 41;
    sale.receiptSeries = QStringLiteral("kassa");
    sale.deviceNumber = 3;
    // The outer spaces are deliberate: a sale number with content goes into the report untrimmed,
    // unlike the device label, which is trimmed.
    sale.saleNumber = QStringLiteral("  3-41 ");
    sale.orderTypeSnapshot = QStringLiteral("direct");
    // The offset is 3600 seconds, so 13:05:07.250 local time has to come out as 12:05:07.250Z,
    // with the milliseconds kept.
    sale.createdAt = QDateTime(QDate(2026, 3, 2), QTime(13, 5, 7, 250), Qt::OffsetFromUTC, 3600);
    return sale;
}

SaleReceiptReportInput inputFor(SaleEntry sale) {
    SaleReceiptReportInput input;
    input.sale = std::move(sale);
    input.sourceDeviceId = QStringLiteral("device-00003a91");
    input.deviceLabel = QStringLiteral("  Bar  ");
    input.sellerName = QStringLiteral("Anna");
    // The amounts add up to the sale total: 1000 + 1000 + 350 = 2350. The two "pin" payments must
    // stay two entries, and the reference "ref-2" of the second does not reach the report.
    input.payments = {
        PosCashJournalPaymentView{QStringLiteral("pin"), QStringLiteral("Pin"), 1000, std::nullopt},
        PosCashJournalPaymentView{QStringLiteral("pin"), QStringLiteral("Pin"), 1000,
                                  QStringLiteral("ref-2")},
        PosCashJournalPaymentView{QStringLiteral("cash"), QStringLiteral("Contant"), 350, std::nullopt}};
    input.receiptDocumentType = QStringLiteral("receipt");
    // The receipt payload travels as text, not as a nested object, so its quotes appear escaped in
    // the expected report.
    input.receiptPayloadJson = QStringLiteral(R"({"lines":[{"n":"Koffie"}],"total":2350})");
    return input;
}

TEST(SaleReceiptReportTest, FullReportHasEveryKeyInOrder) {
    const Json report = buildSaleReceiptReport(inputFor(numberedSale()));
    const Json expected = Json::parse(R"({
        "saleId": "sale-1",
        "locationId": "loc-1",
        "sourceDeviceId": "device-00003a91",
        "deviceLabel": "Bar",
        "createdAt": "2026-03-02T12:05:07.250Z",
        "totalCents": 2350,
        "receiptNumber": 41,
        "receiptSeries": "kassa",
        "deviceNumber": 3,
        "saleNumber": "  3-41 ",
        "orderTypeSnapshot": "direct",
        "sellerName": "Anna",
        "payments": [
            {"paymentMethodId": "pin", "displayName": "Pin", "amountCents": 1000},
            {"paymentMethodId": "pin", "displayName": "Pin", "amountCents": 1000},
            {"paymentMethodId": "cash", "displayName": "Contant", "amountCents": 350}
        ],
        "receiptDocumentType": "receipt",
        "receiptPayloadJson": "{\"lines\":[{\"n\":\"Koffie\"}],\"total\":2350}"
    })");
    // Compared as text so that the key order counts too.
    EXPECT_EQ(report.dump(), expected.dump());
}

TEST(SaleReceiptReportTest, OptionalKeysAreLeftOut) {
    SaleEntry sale = numberedSale();
    sale.receiptNumber.reset();
    sale.receiptSeries.reset();
    sale.deviceNumber.reset();
    // A sale number of spaces alone counts as absent, although spaces around a real number are
    // kept.
    sale.saleNumber = QStringLiteral("   ");
    sale.orderTypeSnapshot.reset();
    SaleReceiptReportInput input = inputFor(sale);
    input.sellerName.reset();
    input.payments.clear();
    const Json report = buildSaleReceiptReport(input);
    for (const char* key :
         {"receiptNumber", "receiptSeries", "deviceNumber", "saleNumber", "orderTypeSnapshot", "sellerName"})
        EXPECT_FALSE(report.contains(key)) << key;
    // Payments are the exception to leaving keys out: without any payment the key stays, with an
    // empty array.
    EXPECT_EQ(report.at("payments"), Json::array());
    // An absent value must drop its key; a key holding null would pass the payments check above
    // but fail here.
    for (const auto& [key, value] : report.items())
        EXPECT_FALSE(value.is_null()) << key;

    // Only the register series is named; another series leaves the key out.
    sale = numberedSale();
    sale.receiptSeries = QStringLiteral("hoofdkassa");
    EXPECT_FALSE(buildSaleReceiptReport(inputFor(sale)).contains("receiptSeries"));
}

// A label is trimmed and used when something remains; otherwise the name is "Kassa " plus the last
// four characters of the device id. So "abcdef3a91" gives "Kassa 3a91", while "x7" and "abcd",
// with four characters or fewer, are used whole.
TEST(SaleReceiptReportTest, DeviceLabelFallsBackToTheDeviceId) {
    struct Case {
        std::optional<QString> label;
        QString deviceId;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("  Terras  "), QStringLiteral("dev-00003a91"), QStringLiteral("Terras")},
        {std::nullopt, QStringLiteral("abcdef3a91"), QStringLiteral("Kassa 3a91")},
        {QStringLiteral("   "), QStringLiteral("abcdef3a91"), QStringLiteral("Kassa 3a91")},
        {std::nullopt, QStringLiteral("x7"), QStringLiteral("Kassa x7")},
        {std::nullopt, QStringLiteral("abcd"), QStringLiteral("Kassa abcd")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saleReceiptDeviceLabel(c.label, c.deviceId), c.expected) << c.deviceId.toStdString();
}

} // namespace sale_receipt_report_test
