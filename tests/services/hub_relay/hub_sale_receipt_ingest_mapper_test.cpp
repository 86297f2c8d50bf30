/*
 * Feeds hand-written receipt JSON through the mapper that builds the sale-finalized payload and
 * checks the result field by field. The tests all go through mapReceipt, which fixes the other
 * arguments so that only the receipt varies. One receipt is full of awkward values, one is nearly
 * empty, and one holds a quantity that cannot be read, which has to throw instead of giving a
 * payload.
 */
#include "core/json/qt_json.h"
#include "services/hub/hub_sale_receipt_ingest_mapper.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace hub_sale_receipt_ingest_mapper_test {

// A fixed UTC time, so the createdAt check can compare exact text.
const QDateTime kCreated = QDateTime(QDate(2026, 3, 2), QTime(11, 30), Qt::UTC);

Json mapReceipt(const Json& receipt) {
    return HubSaleReceiptIngestMapper::buildSaleFinalizedIngestPayload(kCreated, receipt, "sale-1",
                                                                       "kassa-2");
}

// Each awkward value pins one reading rule: a number as text, a fraction, text that is no number,
// explicit nulls, padded or blank text, and a tax entry that is not an object.
TEST(HubSaleReceiptIngestMapper, FullReceiptKeepsKeyOrderAndReadsNumbers) {
    const Json receipt{
        {"receiptNumber", "42"},
        {"receiptSeries", "kassa"},
        {"deviceNumber", 2.9},
        {"deviceSequence", "x"},
        {"orderId", nullptr},
        {"totals",
         {{"subtotalCents", 1000}, {"taxCents", 90}, {"totalCents", 1090}, {"currencyCode", "EUR"}}},
        {"taxes", Json::array({{{"taxRateId", "t9"},
                                {"taxRatePercentBasisPoints", 900},
                                {"baseCents", 1000},
                                {"taxCents", 90}},
                               "not an object"})},
        {"taxesExcludeOutOfScope", true},
        {"payments", Json::array({{{"paymentMethodId", "cash"},
                                   {"amountCents", 1090},
                                   {"paymentProviderId", nullptr},
                                   {"paymentMethodDisplayName", " "}}})},
        {"cashier", {{"userId", "u1"}, {"displayName", "  Anja "}}},
        {"deviceLabel", " Bar "},
        {"customerId", "c1"},
        {"salesChannel", "pos"},
        {"orderType", "table"},
        {"table", {{"tableId", "T4"}}},
        {"lines", Json::array({{{"id", "l1"},
                                {"parentOrderLineId", nullptr},
                                {"productId", "p1"},
                                {"name", "Bier"},
                                {"quantity", "2"},
                                {"unitPriceCents", 545},
                                {"totalCents", 1090},
                                {"lineType", "product"},
                                {"taxRatePercentBasisPoints", 900}},
                               {{"id", "l2"},
                                {"parentOrderLineId", "l1"},
                                {"quantity", 3},
                                {"unitPriceCents", 200},
                                {"totalCents", 600},
                                {"lineType", "deleted"}}})}};
    const Json payload = mapReceipt(receipt);

    // Comparing a list of keys also checks their order, which a lookup by name would not notice.
    // The list has no deviceSequence: its value "x" is no number, so the key is dropped and the
    // receipt still maps.
    std::vector<std::string> keys;
    for (const auto& [key, value] : payload.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"saleId", "receiptNumber", "receiptSeries", "deviceNumber",
                                              "orderId", "totals", "taxes", "taxesExcludeOutOfScope",
                                              "payments", "createdAt", "cashier", "deviceLabel", "deviceId",
                                              "customerId", "salesChannel", "order", "settlement", "lines"}));
    EXPECT_EQ(payload["receiptNumber"], 42);
    EXPECT_EQ(payload["deviceNumber"], 2); // truncated toward zero
    // An explicit null orderId stays in the payload as null. The payload is const, so operator[]
    // cannot add a missing key here.
    EXPECT_TRUE(payload["orderId"].is_null());
    // Two entries go in and one comes out: the string is skipped without failing the receipt.
    EXPECT_EQ(payload["taxes"].size(), 1u);
    // The null provider and the blank display name are left out, unlike the null orderId. The
    // currency is added, although the payment itself names none.
    EXPECT_EQ(payload["payments"][0],
              (Json{{"paymentMethodId", "cash"}, {"amountCents", 1090}, {"currencyCode", "EUR"}}));
    EXPECT_EQ(payload["createdAt"], jsonUtcTime(kCreated).toStdString());
    EXPECT_EQ(payload["cashier"], (Json{{"userId", "u1"}, {"displayName", "Anja"}}));
    EXPECT_EQ(payload["deviceLabel"], "Bar");
    // The nested table.tableId ends up flat beside the order type and the sales channel.
    EXPECT_EQ(payload["order"], (Json{{"orderType", "table"}, {"salesChannel", "pos"}, {"tableId", "T4"}}));

    const Json& beer = payload["lines"][0];
    // A null parent leaves the key out altogether, while the second line keeps its parent "l1".
    EXPECT_FALSE(beer.contains("parentLineKey"));
    EXPECT_EQ(beer["quantity"], 2.0);
    EXPECT_EQ(beer["lineTotalCents"], 1090);
    EXPECT_EQ(beer["taxRatePercentBasisPoints"], 900);
    // A deleted line keeps its quantity and unit price but must not add to any sum: 3 x 200 = 600
    // goes in, and both line amounts come out as 0.
    const Json& deleted = payload["lines"][1];
    EXPECT_EQ(deleted["parentLineKey"], "l1");
    EXPECT_EQ(deleted["quantity"], 3.0);
    EXPECT_EQ(deleted["unitPriceCents"], 200);
    EXPECT_EQ(deleted["lineTotalCents"], 0);
    EXPECT_EQ(deleted["lineGrossCents"], 0);
    // The second line has no tax rate, and the payload says so with a null instead of leaving the
    // key out.
    EXPECT_TRUE(deleted["taxRatePercentBasisPoints"].is_null());
}

TEST(HubSaleReceiptIngestMapper, MissingPartsGetTheirDefaults) {
    // The series "KASSA" in capitals is dropped, whereas the full receipt's "kassa" is kept.
    // Totals of the wrong type are treated like missing totals and give zeros in EUR.
    const Json payload = mapReceipt(Json{{"receiptSeries", "KASSA"}, {"totals", "nonsense"}});
    EXPECT_FALSE(payload.contains("receiptSeries"));
    EXPECT_FALSE(payload.contains("receiptNumber"));
    EXPECT_EQ(payload["totals"],
              (Json{{"subtotalCents", 0}, {"taxCents", 0}, {"totalCents", 0}, {"currencyCode", "EUR"}}));
    EXPECT_EQ(payload["settlement"]["settlementType"], "unknown");
    EXPECT_EQ(payload["settlement"]["paymentStatus"], "unknown");
    EXPECT_EQ(payload["settlement"]["roundingCents"], 0);
    // The cashier object is there even without a cashier in the receipt, with a null userId and no
    // displayName.
    EXPECT_EQ(payload["cashier"], (Json{{"userId", nullptr}}));
    EXPECT_EQ(payload["order"], Json::object());
    EXPECT_EQ(payload["taxes"], Json::array());
    EXPECT_EQ(payload["lines"], Json::array());
}

TEST(HubSaleReceiptIngestMapper, QuantityTextThatIsNoNumberFailsTheReceipt) {
    // The text "2" reads as 2.0 in the full receipt, but "twee" has no numeric reading. One such
    // line rejects the whole receipt, unlike a malformed tax entry, which is only skipped.
    const Json receipt{{"lines", Json::array({{{"id", "l1"}, {"quantity", "twee"}}})}};
    EXPECT_THROW(mapReceipt(receipt), HubReceiptMappingError);
}

} // namespace hub_sale_receipt_ingest_mapper_test
