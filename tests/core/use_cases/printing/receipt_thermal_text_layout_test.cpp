/*
 * Checks complete receipts: a JSON payload goes into buildReceiptThermalTextLines and comes out as
 * a list of printable lines, with the reference trailer built by a separate call. Two snapshots
 * compare a sale receipt and a table bill element by element. The other tests start from the
 * smallest accepted payload, overlay the keys under test and cut the part of interest out of the
 * result by its marker lines. Those cuts rely on fixed texts, the date label, the total line and
 * the dash lines, so a change to one of these affects many tests at once.
 */
#include "core/use_cases/printing/receipt_thermal_text_layout.h"

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace venquil::receipt_thermal_text_layout_test {
namespace {

QString sp(int n) {
    return QString(n, QLatin1Char(' '));
}

// The default of 40 is also the width a payload gets when it states none that is accepted.
QString dashes(int n = 40) {
    return QString(n, QLatin1Char('-'));
}

// The markers are list elements of their own, placed before and after the lines they apply to. The
// text in between therefore keeps its full width and can be compared without stripping control
// characters.
const QString kLargeOn(QChar(0x10));
const QString kLargeOff(QChar(0x11));
const QString kSmallOn(QChar(0x02));
const QString kSmallOff(QChar(0x03));

// A product line at width 40: name column 22, price column 10, amount column 8.
QString product(const char* name, const char* price, const char* amount) {
    // leftJustified does not cut, so a name of more than 22 characters would give an expected line
    // wider than 40. For a modifier the two spaces of indent are part of the name passed in.
    return QString::fromUtf8(name).leftJustified(22) + QString::fromUtf8(price).rightJustified(10) +
           QString::fromUtf8(amount).rightJustified(8);
}

// A VAT line at width 40: columns of 10, 19 and 11 (the last right-aligned).
QString taxLine(const char* rate, const char* base, const char* tax) {
    // The rate, the base and the tax arrive as finished texts, labels included, so the cases show
    // exactly what is printed.
    return QString::fromLatin1(rate).leftJustified(10) + QString::fromLatin1(base).leftJustified(19) +
           QString::fromLatin1(tax).rightJustified(11);
}

Json minimalPayload(const char* extra = "{}") {
    // An empty array and a totals object are the least that the builder accepts; everything else
    // on a receipt is optional.
    Json payload = Json::parse(R"({"lines":[],"totals":{"totalCents":0}})");
    // update replaces whole top-level keys and does not merge nested objects: an extra "format" or
    // "totals" takes the place of the old one completely.
    payload.update(Json::parse(extra));
    return payload;
}

// The elements from the first one starting with `from` up to, not including, the first one after it starting
// with `to` (to the end when `to` is empty).
QStringList section(const QStringList& lines, const QString& from, const QString& to = QString()) {
    // Stays empty when no line starts with `from`, so a missing marker and an empty section look
    // the same once the caller has dropped the first element.
    QStringList result;
    bool inside = false;
    for (const QString& line : lines) {
        // The line that opens the section is not tested against `to`, because the second condition
        // is an else branch; a section may start and end with the same kind of line.
        if (!inside && line.startsWith(from))
            inside = true;
        else if (inside && !to.isEmpty() && line.startsWith(to))
            break;
        // Comes after the check for the end, so the opening line is included and the closing one
        // is not.
        if (inside)
            result.append(line);
    }
    return result;
}

// The sale lines of a payload without head lines: between the dash line after the date and the dash line
// before the total.
QStringList saleSection(const QStringList& lines) {
    // The padded label without a time matches because these payloads have no createdAt; with one,
    // this exact search would find nothing.
    const qsizetype date = lines.indexOf(QStringLiteral("Datum/tijd:").leftJustified(40));
    // The total is read from the payload's totals and not added up from the lines, so it remains
    // 0,00 whatever sale lines a case holds.
    const qsizetype total =
        lines.indexOf(QStringLiteral("Totaal:").leftJustified(36) + QStringLiteral("0,00"));
    // indexOf gives -1 for a line that is not found. Even without sale lines two dash lines stand
    // between date and total, hence the distance of at least 3. Returning a text makes the
    // comparison fail visibly, where a negative length would make mid return everything to the
    // end.
    if (date < 0 || total < date + 3)
        return {QStringLiteral("unexpected layout")};
    // With the date at 1 and one sale line, the dash lines are at 2 and 4 and the total at 5:
    // mid(3, 1) picks just the sale line.
    return lines.mid(date + 2, total - date - 3);
}

TEST(ReceiptThermalTextLayoutTest, ReceiptSnapshotLineByLine) {
    // The amounts fit together: the nets 229, 413, 46 and 459 add up to 1147, and 103 of VAT makes
    // 1250. Three entries must not be printed: one whose parent id "weg" does not occur, one whose
    // parent id is an empty string, and one that is no object. Only a null parent marks a main
    // line here. The note comes before the modifier in the payload but has the higher id, which
    // shows that attached lines are sorted.
    const Json payload = Json::parse(R"({
        "saleId": "5f1c2a9e-7b3d-4c11-9e2f-0a1b2c3d4e5f",
        "receiptNumber": 37, "receiptSeries": "kassa", "orderNumber": 37, "deviceNumber": 2, "deviceSequence": 37,
        "orderId": "o-1", "targetId": "vqnet__1",
        "header": {"storeName": null, "locationName": null, "brandLines": ["Café De Hoek", "Dorpsstraat 1"]},
        "footer": {"brandLines": ["Bedankt en tot ziens!"]},
        "format": {"paperWidthMm": 80, "charsPerLine": 40},
        "createdAt": "2026-12-14T08:05:00.000Z",
        "lines": [
            {"id": "l1", "parentOrderLineId": null, "productId": "p-cola", "lineType": "product", "name": "Cola",
             "quantity": 1.0, "unitPriceCents": 250, "totalCents": 229, "taxRateId": "tr-9",
             "taxRatePercentBasisPoints": 900, "revenueGroupId": "rg-drank", "reasonCode": null, "reasonText": null,
             "appliedProductPriceId": null, "appliedPriceType": null, "isWeightLine": false},
            {"id": "l3", "parentOrderLineId": null, "productId": "p-tosti", "lineType": "product",
             "name": "Tosti ham kaas", "quantity": 1.0, "unitPriceCents": 450, "totalCents": 413, "taxRateId": "tr-9",
             "taxRatePercentBasisPoints": 900, "revenueGroupId": "rg-keuken", "reasonCode": null,
             "reasonText": null, "appliedProductPriceId": null, "appliedPriceType": null, "isWeightLine": false},
            {"id": "l5", "parentOrderLineId": "l3", "productId": null, "lineType": "note", "name": "Goed doorbakken",
             "quantity": 1.0, "unitPriceCents": 0, "totalCents": 0, "taxRateId": null,
             "taxRatePercentBasisPoints": null, "revenueGroupId": null, "reasonCode": null, "reasonText": null,
             "appliedProductPriceId": null, "appliedPriceType": null, "isWeightLine": false},
            {"id": "l4", "parentOrderLineId": "l3", "productId": "p-kaas", "lineType": "modifier",
             "name": "Extra kaas", "quantity": 1.0, "unitPriceCents": 50, "totalCents": 46, "taxRateId": "tr-9",
             "taxRatePercentBasisPoints": 900, "revenueGroupId": "rg-keuken", "reasonCode": null,
             "reasonText": null, "appliedProductPriceId": null, "appliedPriceType": null, "isWeightLine": false},
            {"id": "l2", "parentOrderLineId": null, "productId": "p-cola", "lineType": "product", "name": "Cola",
             "quantity": 2.0, "unitPriceCents": 250, "totalCents": 459, "taxRateId": "tr-9",
             "taxRatePercentBasisPoints": 900, "revenueGroupId": "rg-drank", "reasonCode": null, "reasonText": null,
             "appliedProductPriceId": null, "appliedPriceType": null, "isWeightLine": false},
            {"id": "l6", "parentOrderLineId": "weg", "productId": "p-x", "lineType": "modifier", "name": "Wees",
             "quantity": 1.0, "unitPriceCents": 100, "totalCents": 100, "isWeightLine": false},
            {"id": "l7", "parentOrderLineId": "", "productId": "p-y", "lineType": "product", "name": "Leeg",
             "quantity": 1.0, "unitPriceCents": 100, "totalCents": 100, "isWeightLine": false},
            "geen regel"
        ],
        "totals": {"subtotalCents": 1147, "taxCents": 103, "totalCents": 1250, "currencyCode": "EUR"},
        "taxes": [{"taxRateId": "tr-9", "taxRatePercentBasisPoints": 900, "baseCents": 1147, "taxCents": 103}],
        "taxesExcludeOutOfScope": true,
        "payments": [{"paymentMethodId": "cash", "paymentMethodDisplayName": "Contant", "amountCents": 2000,
                      "currencyCode": "EUR"}],
        "cashier": {"userId": "u-1", "displayName": "Sanne"},
        "salesChannel": "pos", "orderType": "table",
        "deviceLabel": "Kassa 2", "buzzerNumber": "12", "customerName": "Fam. Jansen",
        "table": {"tableId": "t-5", "name": "Tafel 5"},
        "settlement": {"settlementType": "immediate", "paymentStatus": "paid", "paidTotalCents": 2000,
                       "changeCents": 750, "tipCents": 0, "cashbackCents": 0, "settlementDifferenceCents": 0,
                       "roundingCents": 0}
    })");

    // The two cola lines become one: 229 + 459 = 688 net, 750 with 9% VAT, so 3 at 2,50. The
    // printed amounts 7,50, 4,50 and 0,50 again make the total of 12,50. The first brand line is
    // large and the second is not, but both are centred at 40. The customer name has an empty line
    // on either side. Zero tip, cashback and rounding print nothing, while the change of 2000 -
    // 1250 does.
    const QStringList expected = {
        kLargeOn,
        sp(14) + QString::fromUtf8("Café De Hoek"),
        kLargeOff,
        sp(13) + QStringLiteral("Dorpsstraat 1"),
        dashes(),
        kLargeOn,
        QStringLiteral("ORDER: 37") + sp(22) + QStringLiteral("PAGER: 12"),
        kLargeOff,
        QStringLiteral("Datum/tijd:") + sp(12) + QStringLiteral("14-12-2026  09:05"),
        QStringLiteral("Bonnr:") + sp(30) + QStringLiteral("2-37"),
        QStringLiteral("Kassier:") + sp(17) + QStringLiteral("Sanne | Kassa 2"),
        QString(),
        sp(14) + QStringLiteral("Fam. Jansen"),
        QString(),
        QStringLiteral("Tafel:") + sp(27) + QStringLiteral("Tafel 5"),
        dashes(),
        product("3 x Cola", "@ 2,50", "7,50"),
        product("1 x Tosti ham kaas", "@ 4,50", "4,50"),
        product("  1 x Extra kaas", "@ 0,50", "0,50"),
        QStringLiteral("  Opmerking: Goed doorbakken"),
        dashes(),
        QStringLiteral("Totaal:") + sp(28) + QStringLiteral("12,50"),
        dashes(),
        taxLine("BTW 9%", "EX BTW 11,47", "BTW 1,03"),
        dashes(),
        QStringLiteral("Contant:") + sp(27) + QStringLiteral("20,00"),
        QStringLiteral("Wisselgeld:") + sp(25) + QStringLiteral("7,50"),
        QString(),
        sp(9) + QStringLiteral("Bedankt en tot ziens!"),
    };
    // The time in the payload is UTC, so the expected 09:05 needs a local zone that is one hour
    // ahead in December.
    const QStringList actual = buildReceiptThermalTextLines(payload);
    // A fatal check, because the loop below reads both lists by the same index and would run past
    // the end of a shorter one. The message holds the whole receipt, which makes a missing or
    // extra line easy to find.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual.at(i), expected.at(i)) << "element " << i;

    // The payload has a sale id, so its first 8 characters are used and the reference "o-1" that
    // is passed in is ignored. The trailer brings its own dash line and is not part of the receipt
    // lines above.
    EXPECT_EQ(buildReceiptReferenceTrailerLines(payload, QStringLiteral("o-1")),
              (QStringList{dashes(), QStringLiteral("Ref:") + sp(28) + QStringLiteral("5f1c2a9e")}));
}

TEST(ReceiptThermalTextLayoutTest, TableBillLineByLine) {
    // A bill over two orders: the lines of both are in one list, and the beer occurs in each
    // order. There is no receipt number, order number, pager, payment or footer, so the parts that
    // belong to them have to be left out entirely.
    const Json payload = Json::parse(R"({
        "targetId": "vqnet__1", "orderId": "order-a-1", "orderIds": ["order-a-1", "order-b-1"],
        "proformaBanner": "REKENING - GEEN BETAALBEWIJS",
        "header": {"storeName": null, "locationName": null, "brandLines": ["Café De Hoek"]},
        "format": {"paperWidthMm": 80, "charsPerLine": 40},
        "createdAt": "2026-07-01T18:45:00.000Z",
        "cashier": {"displayName": null},
        "deviceLabel": "Kassa 1",
        "table": {"tableId": "t-5", "name": "Tafel 5-2"},
        "lines": [
            {"id": "a1", "parentOrderLineId": null, "productId": "p-bier", "lineType": "product", "name": "Bier",
             "quantity": 2.0, "unitPriceCents": 300, "totalCents": 496, "taxRateId": "tr-21",
             "taxRatePercentBasisPoints": 2100, "revenueGroupId": "rg-drank", "reasonCode": null, "reasonText": null},
            {"id": "a2", "parentOrderLineId": null, "productId": "p-friet", "lineType": "product", "name": "Friet",
             "quantity": 1.0, "unitPriceCents": 395, "totalCents": 362, "taxRateId": "tr-9",
             "taxRatePercentBasisPoints": 900, "revenueGroupId": "rg-keuken", "reasonCode": null, "reasonText": null},
            {"id": "a4", "parentOrderLineId": null, "productId": null, "lineType": "deposit", "name": "Statiegeld",
             "quantity": 1.0, "unitPriceCents": 15, "totalCents": 15, "taxRateId": null,
             "taxRatePercentBasisPoints": null, "revenueGroupId": null, "reasonCode": null, "reasonText": null},
            {"id": "b1", "parentOrderLineId": null, "productId": "p-bier", "lineType": "product", "name": "Bier",
             "quantity": 1.0, "unitPriceCents": 300, "totalCents": 248, "taxRateId": "tr-21",
             "taxRatePercentBasisPoints": 2100, "revenueGroupId": "rg-drank", "reasonCode": null, "reasonText": null}
        ],
        "totals": {"subtotalCents": 1121, "taxCents": 189, "totalCents": 1310, "currencyCode": "EUR"},
        "taxes": [
            {"taxRatePercentBasisPoints": 0, "baseCents": 15, "taxCents": 0},
            {"taxRatePercentBasisPoints": 900, "baseCents": 362, "taxCents": 33},
            {"taxRatePercentBasisPoints": 2100, "baseCents": 744, "taxCents": 156}
        ]
    })");

    // Beer from both orders is merged: 496 + 248 = 744 net, 900 with 21% VAT, so 3 at 3,00. The
    // deposit has no rate and keeps its 0,15, yet the 0% VAT entry is still printed. With no
    // cashier name the device label stands alone, without a separator. The banner is large,
    // centred and set off by empty lines. Nothing follows the VAT lines, not even a dash line.
    const QStringList expected = {
        kLargeOn,
        sp(14) + QString::fromUtf8("Café De Hoek"),
        kLargeOff,
        dashes(),
        QStringLiteral("Datum/tijd:") + sp(12) + QStringLiteral("01-07-2026  20:45"),
        QStringLiteral("Kassier:") + sp(25) + QStringLiteral("Kassa 1"),
        QString(),
        kLargeOn,
        sp(6) + QStringLiteral("REKENING - GEEN BETAALBEWIJS"),
        kLargeOff,
        QString(),
        QStringLiteral("Tafel:") + sp(25) + QStringLiteral("Tafel 5-2"),
        dashes(),
        product("3 x Bier", "@ 3,00", "9,00"),
        product("1 x Friet", "@ 3,95", "3,95"),
        product("1 x Statiegeld", "@ 0,15", "0,15"),
        dashes(),
        QStringLiteral("Totaal:") + sp(28) + QStringLiteral("13,10"),
        dashes(),
        taxLine("BTW 0%", "EX BTW 0,15", "BTW 0,00"),
        taxLine("BTW 9%", "EX BTW 3,62", "BTW 0,33"),
        taxLine("BTW 21%", "EX BTW 7,44", "BTW 1,56"),
    };
    // 18:45 UTC is expected as 20:45, the two-hour difference of summer time.
    const QStringList actual = buildReceiptThermalTextLines(payload);
    // Has to stop the test on a difference in size, since the loop indexes both lists.
    ASSERT_EQ(actual.size(), expected.size()) << actual.join(QLatin1Char('\n')).toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(actual.at(i), expected.at(i)) << "element " << i;

    // The bill has no sale id: the trailer falls back to the document's reference.
    EXPECT_EQ(buildReceiptReferenceTrailerLines(payload, QStringLiteral("order-a-1")),
              (QStringList{dashes(), QStringLiteral("Ref:") + sp(28) + QStringLiteral("order-a-")}));
}

TEST(ReceiptThermalTextLayoutTest, WidthRule) {
    struct Case {
        const char* format;
        int width;
    };
    // Accepted widths run from 17 up to and including 63, and the value must be a JSON integer.
    // 42.0 is a floating point number and "42" is text, so both fall back to 40, as do 16, 64, a
    // negative width and a format that is no object. No value is clamped to the nearest limit.
    const std::vector<Case> cases = {
        {R"({"format":{"charsPerLine":17}})", 17},
        {R"({"format":{"charsPerLine":63}})", 63},
        {R"({"format":{"charsPerLine":42}})", 42},
        {R"({"format":{"charsPerLine":16}})", 40},
        {R"({"format":{"charsPerLine":64}})", 40},
        {R"({"format":{"charsPerLine":42.0}})", 40},
        {R"({"format":{"charsPerLine":"42"}})", 40},
        {R"({"format":{"charsPerLine":-20}})", 40},
        {R"({"format":"42"})", 40},
        {R"({})", 40},
    };
    for (const auto& c : cases) {
        const Json payload = minimalPayload(c.format);
        EXPECT_EQ(readReceiptCharsPerLine(payload), c.width) << c.format;
        // Without brand lines the receipt starts with a dash line, so its length shows that the
        // builder uses the same width as the reader.
        EXPECT_EQ(buildReceiptThermalTextLines(payload).first(), dashes(c.width)) << c.format;
    }
}

TEST(ReceiptThermalTextLayoutTest, RejectsPayloadsWithoutLinesOrTotals) {
    // The lines must be an array and the totals an object; a key of the wrong type is refused like
    // an absent one. The last payload is an array itself, so the check must also cope with a root
    // that has no keys.
    const std::vector<const char*> payloads = {
        R"({"totals":{"totalCents":0}})",
        R"({"lines":{},"totals":{"totalCents":0}})",
        R"({"lines":[]})",
        R"({"lines":[],"totals":[]})",
        R"([])",
    };
    for (const char* text : payloads) {
        // A try block rather than a plain check for a throw, because the exact message is compared
        // as well. An exception of another type is not caught here and fails the test.
        try {
            buildReceiptThermalTextLines(Json::parse(text));
            // Reached when the builder accepts the payload.
            ADD_FAILURE() << text;
        } catch (const ReceiptPayloadStateError& error) {
            // The text starts with the error code, followed by a colon and the explanation, so
            // both are fixed here.
            EXPECT_STREQ(error.what(), "print.invalid_payload: Missing lines/totals in receipt payload.")
                << text;
        }
    }
}

TEST(ReceiptThermalTextLayoutTest, HeadLines) {
    struct Case {
        const char* name;
        const char* extra;
        QStringList head; // the elements before the date line, after the first dash line
    };
    // The order number comes first and the receipt number stands in when it is absent. A pager
    // counts only as non-empty text, so the number 12 is ignored. A single entry starts at the
    // left and is padded to 40, also when it is the pager. With neither, the large markers are
    // missing too, so no empty large block is sent.
    const std::vector<Case> cases = {
        {"order from the receipt number",
         R"({"receiptNumber":37})",
         {kLargeOn, QStringLiteral("ORDER: 37").leftJustified(40), kLargeOff}},
        {"order and pager",
         R"({"receiptNumber":37,"buzzerNumber":"12"})",
         {kLargeOn, QStringLiteral("ORDER: 37") + sp(22) + QStringLiteral("PAGER: 12"), kLargeOff}},
        {"pager alone",
         R"({"buzzerNumber":"12"})",
         {kLargeOn, QStringLiteral("PAGER: 12").leftJustified(40), kLargeOff}},
        {"pager that is no text is ignored", R"({"buzzerNumber":12})", {}},
        {"empty pager is ignored", R"({"buzzerNumber":""})", {}},
        {"order number wins over receipt number",
         R"({"orderNumber":"A7","receiptNumber":37})",
         {kLargeOn, QStringLiteral("ORDER: A7").leftJustified(40), kLargeOff}},
        {"nothing", R"({})", {}},
    };
    for (const auto& c : cases) {
        const QStringList lines = buildReceiptThermalTextLines(minimalPayload(c.extra));
        // These payloads have no brand lines, so the first dash line opens the receipt; mid(1)
        // drops it and leaves what stands before the date.
        EXPECT_EQ(section(lines, dashes(), QStringLiteral("Datum/tijd:")).mid(1), c.head) << c.name;
    }
}

TEST(ReceiptThermalTextLayoutTest, NumberCashierCustomerAndTableLines) {
    struct Case {
        const char* name;
        const char* extra;
        QStringList lines; // the elements after the date line, up to the dash line before the sale lines
    };
    // The register number is put before the receipt number when the series is "kassa" and a
    // register number is present; if either is lacking, the bare number is printed. Digit text is
    // read like a number. A cashier name is trimmed, and a cashier that is no object or a blank
    // device label gives no line. A table without a name falls back to its id and disappears when
    // it has neither.
    const std::vector<Case> cases = {
        {"register series with register number",
         R"({"receiptSeries":"kassa","deviceNumber":2,"receiptNumber":37})",
         {QStringLiteral("Bonnr:") + sp(30) + QStringLiteral("2-37")}},
        {"digit texts",
         R"({"receiptSeries":"kassa","deviceNumber":"2","receiptNumber":"37"})",
         {QStringLiteral("Bonnr:") + sp(30) + QStringLiteral("2-37")}},
        {"without the series",
         R"({"deviceNumber":2,"receiptNumber":37})",
         {QStringLiteral("Bonnr:") + sp(32) + QStringLiteral("37")}},
        {"register series without register number",
         R"({"receiptSeries":"kassa","receiptNumber":37})",
         {QStringLiteral("Bonnr:") + sp(32) + QStringLiteral("37")}},
        {"cashier only",
         R"({"cashier":{"displayName":"  Sanne "}})",
         {QStringLiteral("Kassier:") + sp(27) + QStringLiteral("Sanne")}},
        {"cashier that is no object", R"({"cashier":"Sanne","deviceLabel":" "})", {}},
        {"blank banner and empty customer", R"({"proformaBanner":"   ","customerName":""})", {}},
        {"table by id when the name is null",
         R"({"table":{"tableId":"t-9","name":null}})",
         {QStringLiteral("Tafel:") + sp(31) + QStringLiteral("t-9")}},
        {"table without name or id", R"({"table":{"name":null}})", {}},
    };
    for (const auto& c : cases) {
        const QStringList lines = buildReceiptThermalTextLines(minimalPayload(c.extra));
        // The cut stops at the dash line before the sale lines, and mid(1) removes the date line
        // itself.
        EXPECT_EQ(section(lines, QStringLiteral("Datum/tijd:"), dashes()).mid(1), c.lines) << c.name;
    }

    // Without a time the date line is still there, with nothing after the label.
    EXPECT_TRUE(buildReceiptThermalTextLines(minimalPayload())
                    .contains(QStringLiteral("Datum/tijd:").leftJustified(40)));
    // No value means that there is nothing to show, which lets a caller leave out the line instead
    // of printing an empty label.
    EXPECT_EQ(receiptKassierRegel(minimalPayload(R"({"cashier":{"displayName":null}})")), std::nullopt);
}

TEST(ReceiptThermalTextLayoutTest, MergesEqualLinesOnly) {
    // Builds a main line with price and total 250 and overlays the differences, so a case shows
    // just what makes two lines equal or different. A "parentOrderLineId" in the extra text turns
    // the line into an attached one.
    const auto line = [](const char* id, const char* extra) {
        Json base = Json::parse(R"({"parentOrderLineId":null,"productId":"p-1","lineType":"product",
            "name":"Koffie","quantity":1.0,"unitPriceCents":250,"totalCents":250,"reasonText":null})");
        // Set before the update, so an id in the extra text would win over the argument.
        base["id"] = id;
        base.update(Json::parse(extra));
        return base;
    };
    struct Case {
        const char* name;
        Json lines;
        QStringList printed;
    };
    // Lines merge when product, unit price, normalised reason text and attached lines agree;
    // without a product id, null or empty, the normalised name takes its place. Attached lines are
    // compared without regard to their order, as the case with Melk and Extra shot swapped shows.
    // They are then summed as well: two portions of Mayo at 50 print as 2 and 1,00, also when one
    // quantity is the text "1". A note is printed once, in the wording of the first line. These
    // lines have no tax rate, so totals appear unchanged.
    const std::vector<Case> cases = {
        {"quantities and totals add up",
         Json::array({line("a", R"({})"), line("b", R"({"quantity":2.0,"totalCents":500})")}),
         {product("3 x Koffie", "@ 2,50", "7,50")}},
        {"reason texts compared normalised",
         Json::array({line("a", R"({"reasonText":"Te  Koud"})"), line("b", R"({"reasonText":" te koud "})")}),
         {product("2 x Koffie", "@ 2,50", "5,00")}},
        {"different unit prices stay apart",
         Json::array({line("a", R"({})"), line("b", R"({"unitPriceCents":300,"totalCents":300})")}),
         {product("1 x Koffie", "@ 2,50", "2,50"), product("1 x Koffie", "@ 3,00", "3,00")}},
        {"without product id the normalised name decides",
         Json::array({line("a", R"({"productId":null,"name":"Koffie "})"),
                      line("b", R"({"productId":"","name":"koffie"})")}),
         {product("2 x Koffie", "@ 2,50", "5,00")}},
        {"equal options merge, the first line's attached lines once; a line without options stays apart",
         Json::array({line("a", R"({})"), line("b", R"({})"),
                      line("c", R"({"parentOrderLineId":"a","lineType":"note","name":"Zonder suiker"})"),
                      line("d", R"({"parentOrderLineId":"b","lineType":"note","name":"Zonder suiker"})"),
                      line("e", R"({})")}),
         {product("2 x Koffie", "@ 2,50", "5,00"), QStringLiteral("  Opmerking: Zonder suiker"),
          product("1 x Koffie", "@ 2,50", "2,50")}},
        {"merged lines carry their options summed, so the printed amounts add up",
         Json::array({line("a", R"({"name":"Friet"})"), line("b", R"({"name":"Friet"})"),
                      line("m1", R"({"parentOrderLineId":"a","productId":"p-mayo","lineType":"modifier",
                          "name":"Mayo","unitPriceCents":50,"totalCents":50})"),
                      line("m2", R"({"parentOrderLineId":"b","productId":"p-mayo","lineType":"modifier",
                          "name":"Mayo","unitPriceCents":50,"totalCents":50,"quantity":"1"})"),
                      line("n1", R"({"parentOrderLineId":"a","lineType":"note","name":"Zout"})"),
                      line("n2", R"({"parentOrderLineId":"b","lineType":"note","name":"zout"})")}),
         {product("2 x Friet", "@ 2,50", "5,00"), product("  2 x Mayo", "@ 0,50", "1,00"),
          QStringLiteral("  Opmerking: Zout")}},
        {"three merged lines with two options each",
         Json::array({line("a", R"({})"), line("b", R"({})"), line("c", R"({})"),
                      line("a1", R"({"parentOrderLineId":"a","productId":"p-melk","lineType":"modifier",
                          "name":"Melk","unitPriceCents":20,"totalCents":20})"),
                      line("a2", R"({"parentOrderLineId":"a","productId":"p-shot","lineType":"modifier",
                          "name":"Extra shot","unitPriceCents":60,"totalCents":60})"),
                      line("b1", R"({"parentOrderLineId":"b","productId":"p-shot","lineType":"modifier",
                          "name":"Extra shot","unitPriceCents":60,"totalCents":60})"),
                      line("b2", R"({"parentOrderLineId":"b","productId":"p-melk","lineType":"modifier",
                          "name":"Melk","unitPriceCents":20,"totalCents":20})"),
                      line("c1", R"({"parentOrderLineId":"c","productId":"p-melk","lineType":"modifier",
                          "name":"Melk","unitPriceCents":20,"totalCents":20})"),
                      line("c2", R"({"parentOrderLineId":"c","productId":"p-shot","lineType":"modifier",
                          "name":"Extra shot","unitPriceCents":60,"totalCents":60})")}),
         {product("3 x Koffie", "@ 2,50", "7,50"), product("  3 x Melk", "@ 0,20", "0,60"),
          product("  3 x Extra shot", "@ 0,60", "1,80")}},
        {"options of another price keep the lines apart",
         Json::array({line("a", R"({})"), line("b", R"({})"),
                      line("a1", R"({"parentOrderLineId":"a","productId":"p-melk","lineType":"modifier",
                          "name":"Melk","unitPriceCents":20,"totalCents":20})"),
                      line("b1", R"({"parentOrderLineId":"b","productId":"p-melk","lineType":"modifier",
                          "name":"Melk","unitPriceCents":30,"totalCents":30})")}),
         {product("1 x Koffie", "@ 2,50", "2,50"), product("  1 x Melk", "@ 0,20", "0,20"),
          product("1 x Koffie", "@ 2,50", "2,50"), product("  1 x Melk", "@ 0,30", "0,30")}},
        {"attached lines sorted by id",
         Json::array({line("a", R"({})"),
                      line("z", R"({"parentOrderLineId":"a","lineType":"note","name":"twee"})"),
                      line("m", R"({"parentOrderLineId":"a","lineType":"note","name":"een"})")}),
         {product("1 x Koffie", "@ 2,50", "2,50"), QStringLiteral("  Opmerking: een"),
          QStringLiteral("  Opmerking: twee")}},
        {"parent reference that is no text: not printed",
         Json::array({line("a", R"({})"), line("b", R"({"parentOrderLineId":5})")}),
         {product("1 x Koffie", "@ 2,50", "2,50")}},
    };
    for (const auto& c : cases) {
        Json payload = minimalPayload();
        // Replaces only the lines and leaves the totals at 0, which saleSection needs to find the
        // total line.
        payload["lines"] = c.lines;
        // Compares the complete section, so a line that should have been merged or left out shows
        // up as an extra element.
        EXPECT_EQ(saleSection(buildReceiptThermalTextLines(payload)), c.printed) << c.name;
    }
}

TEST(ReceiptThermalTextLayoutTest, TotalsTaxesPaymentsAndSettlement) {
    struct Case {
        const char* name;
        const char* extra;
        QStringList tail; // from the total line to the end
    };
    // 7 characters of label, 29 spaces and 4 of amount make 40; the cases reuse this line as their
    // first element.
    const QString total = QStringLiteral("Totaal:") + sp(29) + QStringLiteral("0,00");
    // A settlement amount of zero prints no line. Rounding shows a plus sign when positive, unlike
    // the other amounts. A payment with a blank or absent display name gets its name from the
    // method id, "card" becoming Pin, and an unknown id is printed as it is. The dash line belongs
    // to the part below it, so empty lists leave none behind. A footer whose entries are blank or
    // no text adds nothing, not even the empty line that precedes a real one.
    const std::vector<Case> cases = {
        {"rounding up is signed",
         R"({"settlement":{"roundingCents":2,"changeCents":0,"tipCents":0}})",
         {total, QStringLiteral("Afronding:") + sp(25) + QStringLiteral("+0,02")}},
        {"rounding down",
         R"({"settlement":{"roundingCents":-3}})",
         {total, QStringLiteral("Afronding:") + sp(25) + QStringLiteral("-0,03")}},
        {"tip and cashback",
         R"({"settlement":{"tipCents":150,"cashbackCents":2000,"roundingCents":0}})",
         {total, QStringLiteral("Fooi:") + sp(31) + QStringLiteral("1,50"),
          QStringLiteral("Cashback (niet-omzet):") + sp(13) + QStringLiteral("20,00")}},
        {"VAT entries that are no objects are skipped",
         R"({"taxes":[5,{"taxRatePercentBasisPoints":2100,
            "baseCents":1000,"taxCents":210}]})",
         {total, dashes(), taxLine("BTW 21%", "EX BTW 10,00", "BTW 2,10")}},
        {"empty lists print nothing", R"({"taxes":[],"payments":[]})", {total}},
        {"payment names by method id",
         R"({"payments":[{"paymentMethodId":"card","amountCents":500},{"paymentMethodId":"account",
            "paymentMethodDisplayName":"  ","amountCents":100},{"paymentMethodId":"x-cheque","amountCents":-100}]})",
         {total, dashes(), QStringLiteral("Pin:") + sp(32) + QStringLiteral("5,00"),
          QStringLiteral("Op rekening:") + sp(24) + QStringLiteral("1,00"),
          QStringLiteral("x-cheque:") + sp(26) + QStringLiteral("-1,00")}},
        {"footer without text lines", R"({"footer":{"brandLines":["  ", 7]}})", {total}},
    };
    for (const auto& c : cases) {
        const QStringList lines = buildReceiptThermalTextLines(minimalPayload(c.extra));
        // Without an end marker the section runs to the last line, so anything printed too much
        // after the total is noticed as well.
        EXPECT_EQ(section(lines, QStringLiteral("Totaal:")), c.tail) << c.name;
    }
}

TEST(ReceiptThermalTextLayoutTest, TaxLineAtNarrowWidth) {
    const QStringList lines = buildReceiptThermalTextLines(minimalPayload(
        R"({"format":{"charsPerLine":24},"taxes":[{"taxRatePercentBasisPoints":2100,"baseCents":1000,"taxCents":210}]})"));
    // Joined by single spaces the three parts take 7 + 1 + 12 + 1 + 8 = 29 characters. At 24 the
    // line is cut after the last "BTW" and the tax amount is lost; it does not wrap to a second
    // line.
    EXPECT_EQ(lines.last(), QStringLiteral("BTW 21% EX BTW 10,00 BTW"));
    // A rate with a decimal makes the first part one longer: 8 + 1 + 12 + 1 + 8 is exactly 30, so
    // here nothing is cut.
    const QStringList wide = buildReceiptThermalTextLines(minimalPayload(
        R"({"format":{"charsPerLine":30},"taxes":[{"taxRatePercentBasisPoints":950,"baseCents":1000,"taxCents":95}]})"));
    // The VAT line is the last element because the payload has neither payments nor a footer.
    EXPECT_EQ(wide.last(), QStringLiteral("BTW 9.5% EX BTW 10,00 BTW 0,95"));
}

TEST(ReceiptThermalTextLayoutTest, ProviderBlocks) {
    // Wraps one card payment of 1250 cents in an otherwise minimal payload, so the cases differ in
    // the provider reference alone.
    const auto payment = [](const Json& reference) {
        Json p = {{"paymentMethodId", "card"}, {"amountCents", 1250}};
        // The payload carries the reference as JSON text inside a string, so objects are dumped
        // first. A case that is a string already goes in as it stands, which is how broken JSON
        // reaches the builder.
        p["providerExternalReferenceJson"] = reference.is_string() ? reference : Json(reference.dump());
        // The dumped text is a temporary that lives until the end of this statement;
        // minimalPayload has parsed it by then, so the pointer does not outlive it.
        return minimalPayload(Json({{"payments", Json::array({p})}}).dump().c_str());
    };
    // A block adds lines after this one and does not change it; cases without a usable reference
    // expect this line alone.
    const QString pin = QStringLiteral("Pin:") + sp(31) + QStringLiteral("12,50");
    struct Case {
        const char* name;
        Json reference;
        QStringList block; // the payment line and what follows it
    };
    // Receipt lines supplied by the terminal win over a block composed from the separate fields.
    // They keep their leading spaces, lose null and blank entries, and are closed with a second
    // dash line. If all are blank, the block is dropped and not composed either. A composed block
    // skips blank fields, and the masked card number is printed only with a card type, which
    // serves as its label. The cloud terminals print at normal size, without the small markers. An
    // unknown provider, broken JSON or JSON that is no object leaves the payment line intact.
    const std::vector<Case> cases = {
        {"terminal receipt lines as they are",
         Json::parse(
             R"({"provider":"ccv_its","customerReceiptLines":["  KLANTTICKET", null, "   ", "Kaart: xxxx1234"]})"),
         {pin, dashes(), kSmallOn, QStringLiteral("  KLANTTICKET"), QStringLiteral("Kaart: xxxx1234"),
          kSmallOff, dashes()}},
        {"terminal receipt lines all blank",
         Json::parse(R"({"provider":"ccv_its","customerReceiptLines":[" ", null]})"),
         {pin}},
        {"card terminal without receipt lines",
         Json::parse(
             R"({"provider":"ccv_its","authCode":"A1B2","cardType":" Maestro ","maskedPan":"****1234"})"),
         {pin, dashes(), kSmallOn, QStringLiteral("PIN (CCV ITS)").leftJustified(40),
          QStringLiteral("Auth.:") + sp(30) + QStringLiteral("A1B2"),
          QStringLiteral("Maestro:") + sp(24) + QStringLiteral("****1234"), kSmallOff}},
        {"card terminal, blank auth code and no card type",
         Json::parse(R"({"provider":"ccv_its","authCode":"  ","maskedPan":"****1234"})"),
         {pin, dashes(), kSmallOn, QStringLiteral("PIN (CCV ITS)").leftJustified(40), kSmallOff}},
        {"cloud terminal",
         Json::parse(
             R"({"provider":"multisafepay","terminalId":"T-77","merchantOrderId":" ","transactionId":"tx9"})"),
         {pin, dashes(), QStringLiteral("PIN (MultiSafepay)").leftJustified(40),
          QStringLiteral("Terminal (TID):") + sp(21) + QStringLiteral("T-77"),
          QStringLiteral("Transactie:") + sp(26) + QStringLiteral("tx9")}},
        {"other cloud terminal",
         Json::parse(R"({"provider":"viva","terminalId":"V1","verificationMethod":"PIN"})"),
         {pin, dashes(), QStringLiteral("PIN (Viva)").leftJustified(40),
          QStringLiteral("Terminal (TID):") + sp(23) + QStringLiteral("V1"),
          QStringLiteral("Verificatie:") + sp(25) + QStringLiteral("PIN")}},
        {"unknown provider", Json::parse(R"({"provider":"manual"})"), {pin}},
        {"not JSON", Json("{kapot"), {pin}},
        {"JSON that is no object", Json("[1,2]"), {pin}},
    };
    // The section starts at the payment line, so its dash line above is not compared here.
    for (const auto& c : cases)
        EXPECT_EQ(section(buildReceiptThermalTextLines(payment(c.reference)), QStringLiteral("Pin:")),
                  c.block)
            << c.name;
}

TEST(ReceiptThermalTextLayoutTest, ReferenceTrailer) {
    struct Case {
        const char* name;
        const char* extra;
        // The reference passed as the second argument, used when the payload has no sale id.
        const char* fallback;
        QStringList lines;
    };
    // Absent and empty are different: without a sale id the fallback is used, but an empty sale id
    // suppresses the trailer even though "doc" is available. An empty fallback gives no lines
    // either, so a label without a value is never expected. Longer ids are cut to 8 characters and
    // shorter ones are not padded. The last case shows that the trailer follows the payload's own
    // width: 4 + 11 + 5 = 20, with a dash line of 20.
    const std::vector<Case> cases = {
        {"sale id cut to 8",
         R"({"saleId":"0123456789abcdef0123456789abcdef0123"})",
         "doc",
         {dashes(), QStringLiteral("Ref:") + sp(28) + QStringLiteral("01234567")}},
        {"short sale id",
         R"({"saleId":"abc"})",
         "doc",
         {dashes(), QStringLiteral("Ref:") + sp(33) + QStringLiteral("abc")}},
        {"empty sale id", R"({"saleId":""})", "doc", {}},
        {"absent with empty fallback", R"({})", "", {}},
        {"absent: the fallback",
         R"({"format":{"charsPerLine":20}})",
         "doc-1",
         {dashes(20), QStringLiteral("Ref:") + sp(11) + QStringLiteral("doc-1")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildReceiptReferenceTrailerLines(minimalPayload(c.extra), QString::fromLatin1(c.fallback)),
                  c.lines)
            << c.name;
}

} // namespace
} // namespace venquil::receipt_thermal_text_layout_test
