/*
 * Checks the three JSON documents made from one finished sale: the receipt snapshot, the sale
 * event for the cloud and the fiscal journal payload. A small sale is put together by hand and fed
 * to the builders, first to pin the full text of each document, then in variants to see which keys
 * appear, vanish or change. The last test covers the step before that, in which names of tax
 * rates, revenue groups and payment methods are looked up. The fixtures are plain functions that
 * return new values, so the tests share no state that can change.
 */
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/use_cases/sales/finalize/fiscal_sale_payload.h"
#include "core/use_cases/sales/finalize/receipt_snapshot.h"
#include "core/use_cases/sales/finalize/sale_finalized_payload.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace sale_documents_test {

namespace {

// The total is passed in, not worked out from quantity and price, because it is net of VAT where a
// rate applies: the wine below has 2 x 350 = 700 but a total of 642. Tax rate and revenue group
// stay unset unless the caller fills them in, as it does not for the deposit.
OrderLineEntry orderLine(const char* id, const char* type, const char* name, double quantity,
                         qint64 unitPrice, qint64 total) {
    OrderLineEntry line;
    line.id = QString::fromLatin1(id);
    line.tenantId = QStringLiteral("t1");
    line.locationId = QStringLiteral("loc-1");
    line.orderId = QStringLiteral("order-1");
    line.lineType = QString::fromLatin1(type);
    // Decoded as UTF-8 because a name may hold letters such as the é of Rosé, whose two bytes
    // fromLatin1 would turn into two separate characters.
    line.name = QString::fromUtf8(name);
    line.quantity = quantity;
    line.unitPriceCents = unitPrice;
    line.totalCents = total;
    return line;
}

// Two rosé (VAT included at 9 %) with a free option and a deposit, paid 10 euro cash with 2.80 change.
SaleDocumentInput smallSale() {
    SaleDocumentInput sale;
    // The time ends up as createdAt in the receipt and the cloud event, milliseconds included. The
    // actor has the same id as the cashier set further down.
    sale.metadata =
        CommandMetadata{QStringLiteral("cmd-1"), QStringLiteral("device-1"),
                        QDateTime::fromString(QStringLiteral("2025-03-01T12:34:56.789Z"), Qt::ISODateWithMs),
                        QStringLiteral("user-1"), false};
    sale.saleId = QStringLiteral("sale-1");
    sale.order.id = QStringLiteral("order-1");
    sale.order.tenantId = QStringLiteral("t1");
    sale.order.locationId = QStringLiteral("loc-1");
    sale.order.orderType = QStringLiteral("direct_sale");
    sale.order.salesChannel = QStringLiteral("pos");
    sale.order.status = QStringLiteral("open");

    // The gross amount is 2 x 350 = 700. Taking out 9 % gives 700 / 1.09 = 642.2, so the net total
    // is 642 and the VAT 58. The cloud event shows both figures, as lineGrossCents 700 and
    // lineTotalCents 642.
    OrderLineEntry wine = orderLine("l1", "product", "Rosé", 2, 350, 642);
    wine.productId = QStringLiteral("p1");
    wine.taxRateId = QStringLiteral("tr-low");
    wine.taxRatePercentBasisPoints = 900;
    wine.revenueGroupId = QStringLiteral("rg-1");
    wine.appliedProductPriceId = QStringLiteral("pp-1");
    wine.appliedPriceType = QStringLiteral("default");
    // The zero amounts add nothing to the tax group, which stays at base 642 and tax 58, yet the
    // line itself must show up in the three documents.
    OrderLineEntry option = orderLine("l2", "modifier", "Extra koud", 2, 0, 0);
    option.parentOrderLineId = QStringLiteral("l1");
    option.productId = QStringLiteral("p2");
    option.taxRateId = QStringLiteral("tr-low");
    option.taxRatePercentBasisPoints = 900;
    option.revenueGroupId = QStringLiteral("rg-1");
    // Without a tax rate the 20 cents count in the subtotal (642 + 20 = 662) and in the total, but
    // not in the tax group, whose base stays 642.
    OrderLineEntry deposit = orderLine("l3", "deposit", "Statiegeld", 2, 10, 20);
    deposit.parentOrderLineId = QStringLiteral("l1");
    deposit.productId = QStringLiteral("p3");
    sale.lines = {wine, option, deposit};
    // The totals come from the real calculator and must be taken once the lines are complete:
    // subtotal 662, tax 58, total 720. Code that replaces sale.lines later, as one case of
    // OptionalKeys does, keeps these totals unless it calculates again.
    sale.totals = OrderTotalsCalculator::instance().calculate(sale.lines);

    sale.deviceNumber = 2;
    // No order number is set here, so the receipt shows this number as orderNumber too, next to
    // receiptNumber and deviceSequence.
    sale.receiptNumber = 15;
    sale.payments = {FinalizeSalePaymentInput{QStringLiteral("pm-cash"), 1000, QStringLiteral("EUR"),
                                              QStringLiteral("cash"), std::nullopt, std::nullopt}};
    sale.settlementType = QStringLiteral("immediate");
    sale.paymentStatus = QStringLiteral("paid");
    // These figures are typed in, not derived from the payments: 1000 paid against a total of 720
    // leaves 280 change. Whoever changes a price or the payment above has to adjust them by hand,
    // along with kSettlement.
    sale.settlement = PaymentSettlementSnapshot{1000, 0, 280, 0, 0, 0};
    sale.cashierUserId = QStringLiteral("user-1");
    // The blanks around the name must be gone in the documents: the three texts below expect Anna.
    sale.cashierDisplayName = QStringLiteral(" Anna ");
    return sale;
}

// Sets nothing but the payment method name, so the receipt shows the layout defaults: null store
// and location names, 80 mm paper, 40 characters per line, and no footer or targetId key.
ReceiptSnapshotLayout plainLayout() {
    ReceiptSnapshotLayout layout;
    layout.paymentMethodNames.insert(QStringLiteral("pm-cash"), QStringLiteral("Contant"));
    return layout;
}

// The tax rate name has blanks around it while the expected payload says Laag, so the trimming has
// to happen when the document is written.
SaleIngestMasterLabels smallLabels() {
    SaleIngestMasterLabels labels;
    labels.taxRateNames.insert(QStringLiteral("tr-low"), QStringLiteral(" Laag "));
    labels.revenueGroupNames.insert(QStringLiteral("rg-1"), QStringLiteral("Dranken"));
    labels.paymentMethodNames.insert(QStringLiteral("pm-cash"), QStringLiteral("Contant"));
    labels.drawerLabels.insert(QStringLiteral("pm-cash"), QStringLiteral("Lade 1"));
    return labels;
}

// Shared by the receipt and the cloud event, which nest the totals in one object; the fiscal
// payload has the same values as flat keys. The fragment has no comma at either end, so the pieces
// around it must supply them.
const char* const kTotals =
    R"("totals":{"subtotalCents":662,"taxCents":58,"totalCents":720,"currencyCode":"EUR"})";
// Repeats the settlement of smallSale, so the two have to change together.
const char* const kSettlement =
    R"("settlement":{"settlementType":"immediate","paymentStatus":"paid","paidTotalCents":1000,"changeCents":280,)"
    R"("tipCents":0,"cashbackCents":0,"settlementDifferenceCents":0,"roundingCents":0})";

// Joins the pieces without separators and decodes the result as UTF-8 at the end. It is not
// parsed, so a comma or bracket missing from a piece shows up as a text mismatch and not as
// invalid JSON.
QString expected(std::initializer_list<const char*> parts) {
    QByteArray text;
    for (const char* part : parts)
        text += part;
    return QString::fromUtf8(text);
}

// Pins the receipt as text, so key order and number format count as well as the values: a quantity
// of 2 must be written as 2.0. Line fields without a value are written as null here, as with the
// deposit's taxRateId.
TEST(SaleDocumentsTest, ReceiptSnapshotText) {
    const QString want = expected(
        {R"({"saleId":"sale-1","receiptNumber":15,"orderNumber":15,"deviceNumber":2,"deviceSequence":15,)",
         R"("orderId":"order-1","header":{"storeName":null,"locationName":null},)",
         R"("format":{"paperWidthMm":80,"charsPerLine":40},"createdAt":"2025-03-01T12:34:56.789Z","lines":[)",
         R"({"id":"l1","parentOrderLineId":null,"productId":"p1","lineType":"product","name":"Rosé",)",
         R"("quantity":2.0,"unitPriceCents":350,"totalCents":642,"taxRateId":"tr-low",)",
         R"("taxRatePercentBasisPoints":900,"revenueGroupId":"rg-1","reasonCode":null,"reasonText":null,)",
         R"("appliedProductPriceId":"pp-1","appliedPriceType":"default","isWeightLine":false},)",
         R"({"id":"l2","parentOrderLineId":"l1","productId":"p2","lineType":"modifier","name":"Extra koud",)",
         R"("quantity":2.0,"unitPriceCents":0,"totalCents":0,"taxRateId":"tr-low",)",
         R"("taxRatePercentBasisPoints":900,"revenueGroupId":"rg-1","reasonCode":null,"reasonText":null,)",
         R"("appliedProductPriceId":null,"appliedPriceType":null,"isWeightLine":false},)",
         R"({"id":"l3","parentOrderLineId":"l1","productId":"p3","lineType":"deposit","name":"Statiegeld",)",
         R"("quantity":2.0,"unitPriceCents":10,"totalCents":20,"taxRateId":null,)",
         R"("taxRatePercentBasisPoints":null,"revenueGroupId":null,"reasonCode":null,"reasonText":null,)",
         R"("appliedProductPriceId":null,"appliedPriceType":null,"isWeightLine":false}],)",
         kTotals,
         R"(,"taxes":[{"taxRateId":"tr-low","taxRatePercentBasisPoints":900,"baseCents":642,"taxCents":58}],)",
         R"("taxesExcludeOutOfScope":true,"payments":[{"paymentMethodId":"pm-cash",)",
         R"("paymentMethodDisplayName":"Contant","amountCents":1000,"currencyCode":"EUR"}],)",
         R"("cashier":{"userId":"user-1","displayName":"Anna"},"salesChannel":"pos","orderType":"direct_sale",)",
         R"("table":null,)",
         kSettlement,
         "}"});
    EXPECT_EQ(jsonText(buildReceiptSnapshot(smallSale(), plainLayout())), want);
}

// The cloud event treats missing values in two ways. A line without a parent has no parentLineKey
// and one without a price type has no appliedPriceType, but the deposit keeps revenueGroupId and
// taxRatePercentBasisPoints as null. With neither a table nor a delivery address the service mode
// is take_away.
TEST(SaleDocumentsTest, SaleFinalizedPayloadText) {
    const QString want = expected(
        {R"({"saleId":"sale-1","receiptNumber":15,"deviceNumber":2,"deviceSequence":15,"orderId":"order-1",)",
         kTotals,
         R"(,"taxes":[{"taxRateId":"tr-low","taxRatePercentBasisPoints":900,"baseCents":642,"taxCents":58,)",
         R"("taxRateDisplayName":"Laag"}],"taxesExcludeOutOfScope":true,)",
         R"("payments":[{"paymentMethodId":"pm-cash","amountCents":1000,"currencyCode":"EUR",)",
         R"("paymentMethodDisplayName":"Contant","drawerLabel":"Lade 1"}],)",
         R"("createdAt":"2025-03-01T12:34:56.789Z","cashier":{"userId":"user-1","displayName":"Anna"},)",
         R"("deviceId":"device-1","salesChannel":"pos","serviceMode":"take_away",)",
         R"("order":{"orderType":"direct_sale","salesChannel":"pos"},)",
         kSettlement,
         R"(,"lines":[)",
         R"({"lineKey":"l1","productId":"p1","name":"Rosé","quantity":2.0,"unitPriceCents":350,)",
         R"("revenueGroupId":"rg-1","lineTotalCents":642,"lineGrossCents":700,"lineType":"product",)",
         R"("taxRatePercentBasisPoints":900,"appliedPriceType":"default","appliedProductPriceId":"pp-1",)",
         R"("revenueGroupDisplayName":"Dranken"},)",
         R"({"lineKey":"l2","parentLineKey":"l1","productId":"p2","name":"Extra koud","quantity":2.0,)",
         R"("unitPriceCents":0,"revenueGroupId":"rg-1","lineTotalCents":0,"lineGrossCents":0,)",
         R"("lineType":"modifier","taxRatePercentBasisPoints":900,"revenueGroupDisplayName":"Dranken"},)",
         R"({"lineKey":"l3","parentLineKey":"l1","productId":"p3","name":"Statiegeld","quantity":2.0,)",
         R"("unitPriceCents":10,"revenueGroupId":null,"lineTotalCents":20,"lineGrossCents":20,)",
         R"("lineType":"deposit","taxRatePercentBasisPoints":null}]})"});
    EXPECT_EQ(jsonText(buildSaleFinalizedIngestPayload(smallSale(), smallLabels(), std::nullopt)), want);
}

// The fiscal payload leaves out line fields that have no value instead of writing null: the
// deposit ends after totalCents and the wine has no parentLineId. The builder gets the sale alone,
// without layout or labels, so its payments carry ids and no display names.
TEST(SaleDocumentsTest, FiscalSalePayloadTextIsStable) {
    const QString want = expected(
        {R"({"journalFormat":2,"orderId":"order-1","receiptNumber":15,"deviceNumber":2,"deviceSequence":15,)",
         R"("actorUserId":"user-1","actorDisplayName":"Anna","orderType":"direct_sale","salesChannel":"pos",)",
         R"("subtotalCents":662,"taxCents":58,"totalCents":720,"currencyCode":"EUR",)",
         R"("taxes":[{"taxRateId":"tr-low","taxRatePercentBasisPoints":900,"baseCents":642,"taxCents":58}],)",
         R"("lines":[{"lineId":"l1","lineType":"product","productId":"p1","name":"Rosé","quantity":2.0,)",
         R"("unitPriceCents":350,"totalCents":642,"taxRateId":"tr-low","taxRatePercentBasisPoints":900,)",
         R"("revenueGroupId":"rg-1"},{"lineId":"l2","parentLineId":"l1","lineType":"modifier",)",
         R"("productId":"p2","name":"Extra koud","quantity":2.0,"unitPriceCents":0,"totalCents":0,)",
         R"("taxRateId":"tr-low","taxRatePercentBasisPoints":900,"revenueGroupId":"rg-1"},)",
         R"({"lineId":"l3","parentLineId":"l1","lineType":"deposit","productId":"p3","name":"Statiegeld",)",
         R"("quantity":2.0,"unitPriceCents":10,"totalCents":20}],"settlementType":"immediate",)",
         R"("paymentStatus":"paid","paidTotalCents":1000,"changeCents":280,"tipCents":0,"cashbackCents":0,)",
         R"("settlementDifferenceCents":0,"roundingCents":0,)",
         R"("payments":[{"paymentMethodId":"pm-cash","amountCents":1000,"currencyCode":"EUR"}]})"});
    EXPECT_EQ(jsonText(buildFiscalSalePayload(smallSale())), want);
    // Built again from a new but equal sale: a counter, the current time or a random value in the
    // payload would make this second text differ.
    EXPECT_EQ(jsonText(buildFiscalSalePayload(smallSale())), want);
}

// The three documents of one changed sale.
struct Documents {
    // The loop in OptionalKeys fills these fields by position, and they have one type, so a
    // changed field order would compile and hand the wrong document to the checks.
    Json receipt;
    Json ingest;
    Json fiscal;
};

// Each case alters a fresh small sale and its layout and then inspects the documents built from
// them. The checks look at single keys, because the complete texts are pinned by the tests above.
TEST(SaleDocumentsTest, OptionalKeys) {
    struct Case {
        const char* name;
        std::function<void(SaleDocumentInput&, ReceiptSnapshotLayout&)> change;
        // Returns void, as the ASSERT macros require. A failed ASSERT leaves this function alone,
        // after which the loop goes on with the next case.
        std::function<void(const Documents&)> check;
    };
    const std::vector<Case> cases = {
        {"offline series is marked in every document",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) { s.receiptSeries = QStringLiteral("kassa"); },
         [](const Documents& d) {
             for (const Json* doc : {&d.receipt, &d.ingest, &d.fiscal})
                 EXPECT_EQ(doc->value("receiptSeries", ""), "kassa");
         }},
        {"a series other than kassa is not written",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) { s.receiptSeries = QStringLiteral("hub"); },
         [](const Documents& d) {
             // The series has to be left out altogether: contains would also find a key that is
             // present with null or an empty text.
             for (const Json* doc : {&d.receipt, &d.ingest, &d.fiscal})
                 EXPECT_FALSE(doc->contains("receiptSeries"));
         }},
        {"no register number: no receipt keys; order number only when one was chosen",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) {
             // With the receipt number gone, nothing can stand in for the order number, so the 7
             // on the receipt has to be the chosen one.
             s.deviceNumber.reset();
             s.receiptNumber.reset();
             s.orderNumber = 7;
         },
         [](const Documents& d) {
             for (const Json* doc : {&d.receipt, &d.ingest, &d.fiscal})
                 for (const char* key : {"receiptNumber", "receiptSeries", "deviceNumber", "deviceSequence"})
                     EXPECT_FALSE(doc->contains(key)) << key;
             EXPECT_EQ(d.receipt.value("orderNumber", 0), 7);
         }},
        {"table with blank name, online order, customer, pager and label",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) {
             s.order.tableId = QStringLiteral("tab-5");
             // A name of blanks counts as no name: the receipt's table object then holds tableId
             // alone, and the order object of the cloud event gets no tableName.
             s.tableName = QStringLiteral("  ");
             s.order.externalSource = QStringLiteral("online");
             s.order.externalOrderId = QStringLiteral(" web-9 ");
             s.order.customerId = QStringLiteral("c1");
             s.order.customerName = QStringLiteral(" Jan ");
             s.buzzerNumber = QStringLiteral(" 12 ");
             s.deviceLabel = QStringLiteral(" Bar ");
         },
         [](const Documents& d) {
             EXPECT_EQ(d.receipt["table"], (Json{{"tableId", "tab-5"}}));
             EXPECT_EQ(d.receipt["onlineOrderId"], "web-9");
             // The customer name keeps its blanks in the receipt and the fiscal payload but is
             // trimmed in the cloud event. Online order id, pager number and device label are
             // trimmed on the receipt, so one common rule for these texts would change a document.
             EXPECT_EQ(d.receipt["customerName"], " Jan ");
             EXPECT_EQ(d.receipt["buzzerNumber"], "12");
             EXPECT_EQ(d.receipt["deviceLabel"], "Bar");
             EXPECT_EQ(d.ingest["customerName"], "Jan");
             // The table makes it eat_in although the order type is still direct_sale.
             EXPECT_EQ(d.ingest["serviceMode"], "eat_in");
             EXPECT_EQ(d.ingest["order"], (Json{{"orderType", "direct_sale"},
                                                {"salesChannel", "pos"},
                                                {"tableId", "tab-5"},
                                                {"onlineOrderId", "web-9"}}));
             EXPECT_EQ(d.fiscal["tableId"], "tab-5");
             EXPECT_EQ(d.fiscal["customerName"], " Jan ");
         }},
        {"table with a name; delivery address decides the service mode",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) {
             s.order.tableId = QStringLiteral("tab-5");
             s.tableName = QStringLiteral(" 5-2 ");
             // The address outranks the table: tab-5 is set as well, which in the case above gave
             // eat_in, yet delivery is expected.
             s.order.deliveryAddress = QStringLiteral("Dorpsstraat 1");
         },
         [](const Documents& d) {
             EXPECT_EQ(d.receipt["table"], (Json{{"tableId", "tab-5"}, {"name", "5-2"}}));
             EXPECT_EQ(d.ingest["order"]["tableName"], "5-2");
             EXPECT_EQ(d.ingest["serviceMode"], "delivery");
         }},
        {"header and footer lines lose trailing blanks; invoice details only on account",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout& l) {
             // Trailing blanks go and leading ones stay, which keeps an indent intact: the first
             // line becomes two spaces and Welkom. The blank line and the null string drop out, so
             // one line of the three remains.
             l.headerLines = {QStringLiteral("  Welkom  "), QStringLiteral("   "), QString()};
             l.headerLogoPath = QStringLiteral("/logo.png");
             l.footerLines = {QStringLiteral("Tot ziens\t")};
             // Two of the four details are set. The expected footer shows the first as IBAN and
             // the third as KvK, with KvK printed before IBAN and both after the layout's own
             // footer line. Details that are not set give no line.
             l.invoiceDetails = Factuurgegevens{QStringLiteral("NL01BANK"), std::nullopt,
                                                QStringLiteral("123"), std::nullopt};
             l.targetId = QStringLiteral("vqnet__bar__rcpt");
             s.settlementType = QStringLiteral("account");
             s.paymentStatus = QStringLiteral("unpaid");
             // Without payments the receipt must still have its payments key, holding an empty
             // array.
             s.payments.clear();
             s.settlement = {};
         },
         [](const Documents& d) {
             EXPECT_EQ(d.receipt["targetId"], "vqnet__bar__rcpt");
             EXPECT_EQ(d.receipt["header"], (Json{{"storeName", nullptr},
                                                  {"locationName", nullptr},
                                                  {"brandLines", {"  Welkom"}},
                                                  {"logoPath", "/logo.png"}}));
             EXPECT_EQ(d.receipt["footer"],
                       (Json{{"brandLines", {"Tot ziens", "KvK: 123", "IBAN: NL01BANK"}}}));
             EXPECT_EQ(d.receipt["payments"], Json::array());
             EXPECT_EQ(d.ingest["settlement"]["settlementType"], "account");
             EXPECT_EQ(d.fiscal["paymentStatus"], "unpaid");
         }},
        {"invoice details stay off an immediate sale",
         [](SaleDocumentInput&, ReceiptSnapshotLayout& l) {
             // The sale keeps its settlement type immediate, so the details are ignored. As there
             // are no footer lines either, the footer key is absent rather than an empty object.
             l.invoiceDetails =
                 Factuurgegevens{std::nullopt, std::nullopt, QStringLiteral("123"), std::nullopt};
         },
         [](const Documents& d) { EXPECT_FALSE(d.receipt.contains("footer")); }},
        {"no cashier: null user, metadata actor in the fiscal payload",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) {
             // With the id cleared, the receipt and the cloud event say userId null and drop the
             // blank display name. The fiscal payload takes the actor from the command metadata
             // instead and so still names user-1.
             s.cashierUserId.reset();
             s.cashierDisplayName = QStringLiteral("   ");
         },
         [](const Documents& d) {
             EXPECT_EQ(d.receipt["cashier"], (Json{{"userId", nullptr}}));
             EXPECT_EQ(d.ingest["cashier"], (Json{{"userId", nullptr}}));
             EXPECT_EQ(d.fiscal["actorUserId"], "user-1");
             EXPECT_FALSE(d.fiscal.contains("actorDisplayName"));
             EXPECT_FALSE(d.fiscal.contains("taxesExcludeOutOfScope"));
         }},
        {"provider and reference of a card payment",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) {
             // The layout has no name for pm-card, so the expected receipt payment lacks
             // paymentMethodDisplayName. The reference is itself JSON but is passed on as a
             // string, not parsed into the document.
             s.payments = {FinalizeSalePaymentInput{QStringLiteral("pm-card"), 720, QStringLiteral("EUR"),
                                                    QStringLiteral("card"), QStringLiteral("ccv"),
                                                    QStringLiteral(R"({"ref":"A1"})")}};
         },
         [](const Documents& d) {
             EXPECT_EQ(d.receipt["payments"][0],
                       (Json{{"paymentMethodId", "pm-card"},
                             {"amountCents", 720},
                             {"currencyCode", "EUR"},
                             {"paymentProviderId", "ccv"},
                             {"providerExternalReferenceJson", R"({"ref":"A1"})"}}));
             EXPECT_EQ(d.ingest["payments"][0]["paymentProviderId"], "ccv");
             // The same two values have other keys here: provider and providerExternalReference,
             // where the receipt has paymentProviderId and providerExternalReferenceJson.
             EXPECT_EQ(d.fiscal["payments"][0], (Json{{"paymentMethodId", "pm-card"},
                                                      {"amountCents", 720},
                                                      {"currencyCode", "EUR"},
                                                      {"provider", "ccv"},
                                                      {"providerExternalReference", R"({"ref":"A1"})"}}));
         }},
        {"sales value of a waste line; weighed line; deleted line left out",
         [](SaleDocumentInput& s, ReceiptSnapshotLayout&) {
             OrderLineEntry waste = orderLine("l4", "waste", "Gemorst", 1, 450, 0);
             // The waste line has a total of 0, and its sales value of 450 comes from this delta.
             // The product l5 gets the same delta but must not show verkoopwaardeInclCents, so the
             // delta alone does not bring the key in.
             waste.priceDeltaCents = 450;
             // An optional that holds a null QString still has a value. The fiscal payload
             // therefore writes reasonCode as empty text, where an unset reason leaves the key
             // out.
             waste.reasonCode = QString();
             // A weighed quantity: 0.25 x 2000 = 500. The fraction has to reach the cloud event
             // unrounded.
             OrderLineEntry product = orderLine("l5", "product", "Kaas", 0.25, 2000, 500);
             product.priceDeltaCents = 450;
             product.isWeightLine = true;
             OrderLineEntry gone = orderLine("l6", "product", "Weg", 1, 100, 100);
             gone.deletedAt = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
             s.lines = {waste, product, gone};
         },
         [](const Documents& d) {
             // Fatal on a wrong size, because the checks below index into lines[0] and lines[1],
             // which must exist.
             ASSERT_EQ(d.ingest["lines"].size(), 2u);
             EXPECT_EQ(d.ingest["lines"][0]["verkoopwaardeInclCents"], 450);
             EXPECT_FALSE(d.ingest["lines"][1].contains("verkoopwaardeInclCents"));
             EXPECT_FALSE(d.ingest["lines"][0].contains("isWeightLine"));
             EXPECT_EQ(d.ingest["lines"][1]["isWeightLine"], true);
             EXPECT_EQ(d.ingest["lines"][1]["quantity"].dump(), "0.25");
             EXPECT_EQ(d.receipt["lines"].size(), 2u);
             EXPECT_EQ(d.fiscal["lines"][0]["reasonCode"], "");
         }},
    };
    for (const Case& c : cases) {
        // New copies per case, so that a change made for one case cannot leak into the next.
        SaleDocumentInput sale = smallSale();
        ReceiptSnapshotLayout layout = plainLayout();
        c.change(sale, layout);
        SCOPED_TRACE(c.name);
        c.check(Documents{buildReceiptSnapshot(sale, layout),
                          buildSaleFinalizedIngestPayload(sale, smallLabels(), std::nullopt),
                          buildFiscalSalePayload(sale)});
    }
}

// Follows the two resolvers that gather names for the documents. Both ask once per distinct id, in
// order of first use, so the second pm-cash payment causes no second lookup.
TEST(SaleDocumentsTest, PaymentMethodNamesAndLabels) {
    PaymentMethodEntry cash;
    cash.id = QStringLiteral("pm-cash");
    cash.name = QStringLiteral("  Contant  ");
    cash.drawerLabel = QStringLiteral(" Lade 1 ");
    // A record that exists but has no name. The resolvers part ways here: Kadobon for the receipt,
    // an empty name for the cloud event.
    PaymentMethodEntry unnamedVoucher;
    unnamedVoucher.id = QStringLiteral("voucher");
    unnamedVoucher.name = QString();
    const std::vector<FinalizeSalePaymentInput> payments = {
        {QStringLiteral("pm-cash"), 100, QStringLiteral("EUR"), QStringLiteral("cash"), {}, {}},
        {QStringLiteral("account"), 100, QStringLiteral("EUR"), QStringLiteral("account"), {}, {}},
        {QStringLiteral("pm-cash"), 50, QStringLiteral("EUR"), QStringLiteral("cash"), {}, {}},
        {QStringLiteral("voucher"), 100, QStringLiteral("EUR"), QStringLiteral("voucher"), {}, {}},
        {QStringLiteral("pm-other"), 100, QStringLiteral("EUR"), QStringLiteral("card"), {}, {}},
    };
    QStringList asked;
    const PaymentMethodLookup lookup = [&](const QString& id) -> std::optional<PaymentMethodEntry> {
        asked.push_back(id);
        if (id == cash.id)
            return cash;
        if (id == unnamedVoucher.id)
            return unnamedVoucher;
        // Reached for account, which has a built-in name, and for pm-other, which has none and so
        // ends up in neither map of names.
        return std::nullopt;
    };

    // The receipt falls back to the built-in names also for a record without a name.
    const QHash<QString, QString> receiptNames = resolveReceiptPaymentMethodNames(payments, lookup);
    EXPECT_EQ(asked, (QStringList{"pm-cash", "account", "voucher", "pm-other"}));
    EXPECT_EQ(receiptNames, (QHash<QString, QString>{
                                {"pm-cash", "Contant"}, {"account", "Op rekening"}, {"voucher", "Kadobon"}}));

    // The cloud event uses the built-in names only without record; labels are trimmed when written.
    asked.clear();
    const NameLookup taxRates = [&](const QString& id) -> std::optional<QString> {
        // The prefixes keep the lookups apart in one shared list, so the expected order also shows
        // that tax rates come first, then revenue groups, then payment methods.
        asked.push_back("tax:" + id);
        // The 300 letters serve the length check at the end of the test.
        return id == "tr-low" ? std::optional<QString>(QString(300, QLatin1Char('x'))) : std::nullopt;
    };
    const NameLookup groups = [&](const QString& id) -> std::optional<QString> {
        asked.push_back("group:" + id);
        return std::nullopt;
    };
    const SaleIngestMasterLabels labels =
        resolveSaleIngestMasterLabels(smallSale().lines, payments, taxRates, groups, lookup);
    // Wine and option share tr-low and rg-1, so each id is asked once; the deposit has neither and
    // adds no lookup.
    EXPECT_EQ(asked, (QStringList{"tax:tr-low", "group:rg-1", "pm-cash", "account", "voucher", "pm-other"}));
    EXPECT_EQ(
        labels.paymentMethodNames,
        (QHash<QString, QString>{{"pm-cash", "  Contant  "}, {"account", "Op rekening"}, {"voucher", ""}}));
    // Unlike the method name, the drawer label is already trimmed at this stage. Methods without a
    // label get no entry.
    EXPECT_EQ(labels.drawerLabels, (QHash<QString, QString>{{"pm-cash", "Lade 1"}}));

    // The empty entry for voucher counts as no name: the key is left out rather than written as
    // empty text.
    const Json voucher = saleIngestPaymentJson("voucher", 100, "EUR", std::nullopt, std::nullopt, &labels);
    EXPECT_FALSE(voucher.contains("paymentMethodDisplayName"));
    // A long name is cut when written: 300 letters in the map, 256 in the document.
    const Json group = saleIngestTaxGroupJson(SaleTaxGroup{"tr-low", 900, 1, 0}, &labels.taxRateNames);
    EXPECT_EQ(group["taxRateDisplayName"].get<std::string>().size(), 256u);
}

} // namespace

} // namespace sale_documents_test
