// One receipt map of the main register as the cash journal's view of a sale of any register, and the print
// document a reprint stores for the main register's copy.

#include "app/pos_shell/cash_journal/network_sale_views.h"

#include "core/domain/print_entries.h"
#include "core/json/qt_json.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace network_sale_views_test {

// Passed in as the current time, so that a fallback to "now" can be compared exactly.
const QDateTime kNow(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

TEST(PosNetworkSalesViewsTest, ReadsEveryFieldOfAReceiptMap) {
    // The total is written as 1234.0 and must still be read as whole cents. The third payment is a
    // plain string: it is skipped, while the second, with just an amount, is kept with empty
    // texts.
    const Json receipt = Json::parse(R"({
        "saleId": "sale-7", "sourceDeviceId": "device-main", "deviceLabel": "Bar",
        "createdAt": "2026-03-02T09:15:00.000Z", "totalCents": 1234.0,
        "receiptNumber": 37, "deviceNumber": 5, "receiptSeries": "kassa",
        "orderTypeSnapshot": "table", "sellerName": "Manager",
        "payments": [{"paymentMethodId": "cash", "displayName": "Contant", "amountCents": 1000},
                     {"amountCents": 234}, "geen betaling"],
        "receiptPayloadJson": "{}"})");
    const PosNetworkSaleView v = _netwerkBonUitMap(receipt, QStringLiteral("device-main"), kNow);
    EXPECT_EQ(v.saleId, "sale-7");
    EXPECT_EQ(v.createdAt, QDateTime(QDate(2026, 3, 2), QTime(9, 15), Qt::UTC));
    // Comparing two QDateTime values compares the moment, not the time zone. The check above would
    // pass for a UTC value too, so the conversion to local time needs its own check.
    EXPECT_EQ(v.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(v.totalCents, 1234);
    EXPECT_EQ(v.deviceLabel, "Bar");
    // True because the receipt's source device is the device id passed as second argument.
    EXPECT_TRUE(v.isOwnRegister);
    ASSERT_EQ(v.payments.size(), 2);
    EXPECT_EQ(v.payments[0], (PosCashJournalPaymentView{"cash", "Contant", 1000, std::nullopt}));
    EXPECT_EQ(v.payments[1], (PosCashJournalPaymentView{"", "", 234, std::nullopt}));
    EXPECT_EQ(v.receiptNumber, 37);
    // Series "kassa" puts the device number in front of the receipt number: 5 and 37 become
    // "5-37".
    EXPECT_EQ(v.receiptNumberText, std::optional<QString>("5-37"));
    EXPECT_EQ(v.bonnummer(), std::optional<QString>("5-37"));
    EXPECT_EQ(v.orderTypeSnapshot, std::optional<QString>("table"));
    EXPECT_EQ(v.sellerName, std::optional<QString>("Manager"));
}

TEST(PosNetworkSalesViewsTest, MissingFieldsTakeTheirDefaultsAndTheLabelFallsBackToTheDeviceId) {
    const struct {
        const char* json;
        QString label;
    } cases[] = {
        {R"({"sourceDeviceId": "kassa-extra-7f3a"})", "Kassa 7f3a"},
        {R"({"sourceDeviceId": "k12", "deviceLabel": null})", "Kassa k12"},
        {R"({"sourceDeviceId": "kassa-extra-7f3a", "deviceLabel": "  "})", "Kassa 7f3a"},
        {R"({"createdAt": "gisteren"})", "Kassa "},
    };
    for (const auto& c : cases) {
        const PosNetworkSaleView v =
            _netwerkBonUitMap(Json::parse(c.json), QStringLiteral("device-main"), kNow);
        EXPECT_EQ(v.deviceLabel, c.label) << c.json;
        EXPECT_FALSE(v.isOwnRegister);
        EXPECT_EQ(v.saleId, "");
        // An unreadable date such as "gisteren" takes the same fallback as a missing one.
        EXPECT_EQ(v.createdAt, kNow);
        EXPECT_EQ(v.totalCents, 0);
        EXPECT_TRUE(v.payments.isEmpty());
        EXPECT_EQ(v.receiptNumber, std::nullopt);
        EXPECT_EQ(v.bonnummer(), std::nullopt);
    }
}

TEST(PosNetworkSalesViewsTest, AFieldOfAnotherKindFailsTheMap) {
    // A missing field takes a default, but a present one of the wrong kind rejects the whole
    // receipt, also when it sits inside a payment. The last text is an array where an object is
    // needed.
    for (const char* json : {R"({"totalCents": "12"})", R"({"saleId": 5})", R"({"payments": {}})",
                             R"({"payments": [{"amountCents": "1"}]})", R"({"createdAt": 12})", R"([1])"})
        EXPECT_THROW(_netwerkBonUitMap(Json::parse(json), QStringLiteral("device-main"), kNow),
                     std::invalid_argument)
            << json;
}

TEST(PosNetworkSalesViewsTest, OnlyAReceiptCopyWithAPayloadBecomesAPrintDocument) {
    const struct {
        const char* json;
        std::optional<QString> type;
    } cases[] = {
        {R"({"receiptPayloadJson": "{\"lines\":[]}"})", "receipt"},
        {R"({"receiptPayloadJson": "{\"lines\":[]}", "receiptDocumentType": "retour_receipt"})",
         "retour_receipt"},
        {R"({"receiptPayloadJson": "{\"lines\":[]}", "receiptDocumentType": "z_report"})", std::nullopt},
        {R"({"receiptPayloadJson": "{\"lines\":[]}", "receiptDocumentType": 3})", std::nullopt},
        {R"({"receiptPayloadJson": ""})", std::nullopt},
        {R"({"receiptDocumentType": "receipt"})", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<PrintDocumentEntry> document =
            networkReceiptCopyDocument(Json::parse(c.json), "sale-9", "doc-1", kNow);
        // Document and expected type are both present or both absent after this check, so the type
        // may be dereferenced once the document is there.
        ASSERT_EQ(document.has_value(), c.type.has_value()) << c.json;
        if (!document)
            continue;
        // The payload is stored as the JSON text itself, with the escaping of the surrounding map
        // removed.
        EXPECT_EQ(*document, (PrintDocumentEntry{"doc-1", *c.type, "sale-9", R"({"lines":[]})", kNow}));
    }
}

} // namespace network_sale_views_test
