// The pure rules of a return on receipt: the refused card refund's texts, the claimed quantities, and the
// kept card refund's key and record.

#include "app/pos_shell/returns/linked_retour_lookup.h"

#include "core/json/qt_json.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace linked_retour_lookup_test {

// The advice to pay out in cash instead, which ends every refusal text below except the one for an
// order that was not found.
const QString kTail = QStringLiteral(". Kies eventueel \"Contant\" om het geld uit de lade terug te geven.");

TEST(LinkedRetourLookup, ARefusedCardRefundNamesTheReasonOrTheCode) {
    struct Case {
        const char* code;
        std::optional<QString> reason;
        QString text;
    };
    // For an order that was not found the given reason ("weg") is ignored. A rejected refund
    // without a reason gets a general hint in brackets, and another code without a reason is shown
    // itself, so the operator always has something to report.
    const Case cases[] = {
        {"provider.order_not_found", QStringLiteral("weg"),
         QStringLiteral("PIN terugboeking mislukt: originele transactie niet gevonden bij MultiSafepay.")},
        {"provider.refund_rejected", std::nullopt,
         QStringLiteral("PIN terugboeking geweigerd door MultiSafepay (bijv. al volledig terugbetaald)") +
             kTail},
        {"provider.refund_rejected", QStringLiteral("bedrag te hoog"),
         QStringLiteral("PIN terugboeking geweigerd door MultiSafepay: bedrag te hoog") + kTail},
        {"provider.upstream_error", std::nullopt,
         QStringLiteral("PIN terugboeking mislukt (provider.upstream_error)") + kTail},
        {"provider.upstream_error", QStringLiteral("time-out"),
         QStringLiteral("PIN terugboeking mislukt — MultiSafepay: time-out") + kTail},
    };
    for (const Case& item : cases)
        EXPECT_EQ(pinTerugboekingMelding(QString::fromLatin1(item.code), item.reason), item.text)
            << item.code;
}

// A null order line id leaves the source order line unset, which makes the claim fall back to the
// sale line id. The net total is a fixed 100 because the tests here look at quantities and keys.
LinkedRetourLineInput line(const char* saleLineId, const char* orderLineId, double quantity,
                           bool korting = false) {
    LinkedRetourLineInput input;
    input.originSaleLineId = QString::fromLatin1(saleLineId);
    if (orderLineId)
        input.sourceOrderLineId = QString::fromLatin1(orderLineId);
    input.quantity = quantity;
    input.korting = korting;
    input.lineNetTotalCents = 100;
    return input;
}

TEST(LinkedRetourLookup, TheClaimCountsEveryLineButDiscountsPerLineKey) {
    const std::vector<LinkedRetourLineInput> lines{line("sl-1", "ol-1", 2), line("sl-2", "ol-1", -1),
                                                   line("sl-3", "ol-3", 1, true), line("sl-4", nullptr, 0)};
    // Quantities count by their absolute value: "ol-1" gets 2 + 1 = 3 from the lines with 2 and
    // -1. The discount line "ol-3" is skipped, and "sl-4" has no order line, so it appears under
    // its own id, even with quantity 0.
    EXPECT_EQ(linkedRetourClaimRegels(lines), (Json{{"ol-1", 3.0}, {"sl-4", 0.0}}));
}

// Of a register's own receipt, what came back per sale line: its own returns (under the sale line id, or
// the order line id when one returned the main register's copy) or the main register's count under the
// order line id, whichever is more (the same own return counted there too counts once).
TEST(LinkedRetourLookup, AnOwnReceiptCountsItsOwnReturnsAndTheMainRegistersOnce) {
    const auto saleLine = [](const char* id, const char* orderLine) {
        SaleLineEntry entry;
        entry.id = QString::fromLatin1(id);
        entry.sourceOrderLineId = QString::fromLatin1(orderLine);
        entry.quantity = 2;
        return entry;
    };
    const std::vector<SaleLineEntry> lines{saleLine("s1", "o1"), saleLine("s2", "o2"), saleLine("s3", "")};
    struct Case {
        const char* label;
        QHash<QString, double> eigen;
        std::map<QString, double> hoofdkassa;
        QHash<QString, double> expected;
    };
    // The result per line is the larger of two figures: own returns under both ids added together,
    // and the main register's count. Own 1 against 2 there gives 2, 1 against 1 stays 1, and 1
    // under "s1" plus 1 under "o1" gives 2. Lines with nothing returned are left out of the
    // result.
    const Case cases[] = {
        {"nothing back", {}, {}, {}},
        {"own return only", {{"s1", 1.0}}, {}, {{"s1", 1.0}}},
        {"another register's, by order line", {}, {{"o2", 2.0}}, {{"s2", 2.0}}},
        {"own return also counted there", {{"s1", 1.0}}, {{"o1", 1.0}}, {{"s1", 1.0}}},
        {"more there than here", {{"s1", 1.0}}, {{"o1", 2.0}}, {{"s1", 2.0}}},
        {"own returns under both keys", {{"s1", 1.0}, {"o1", 1.0}}, {}, {{"s1", 2.0}}},
        {"a line without order line", {}, {{"s3", 1.0}}, {{"s3", 1.0}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eigenBonTerug(lines, c.eigen, c.hoofdkassa), c.expected) << c.label;
}

TEST(LinkedRetourLookup, AKeptCardRefundIsFoundByItsLinesInAnyOrder) {
    const std::vector<LinkedRetourLineInput> lines{line("sl-1", "ol-1", 2), line("sl-2", "ol-2", 1)};
    // The operator may tick the same lines in another order on a retry; the key must still match,
    // or the kept refund would not be found and the card could be refunded twice.
    const std::vector<LinkedRetourLineInput> reversed{lines[1], lines[0]};
    const QString key = linkedRetourTerugstortingSleutel(QStringLiteral("sale-1"), lines);
    EXPECT_EQ(key, linkedRetourTerugstortingSleutel(QStringLiteral("sale-1"), reversed));
    // The key starts with a part made from the sale id alone, so a kept refund of a receipt can be
    // recognised whichever lines it was for.
    EXPECT_TRUE(key.startsWith(linkedRetourTerugstortingVoorvoegsel(QStringLiteral("sale-1"))));
    EXPECT_NE(key, linkedRetourTerugstortingSleutel(QStringLiteral("sale-1"), {lines[0]}));
    EXPECT_NE(key, linkedRetourTerugstortingSleutel(QStringLiteral("sale-2"), lines));

    const LinkedRetourTerugstorting kept{QStringLiteral("retour-1"), QStringLiteral("card"), 810,
                                         QStringLiteral("msp-1"), QStringLiteral("rf-1")};
    EXPECT_EQ(LinkedRetourTerugstorting::fromText(kept.toText()), kept);
    // The refund's transaction id is optional, and its absence has to survive being written and
    // read back.
    LinkedRetourTerugstorting withoutId = kept;
    withoutId.refundTransactionId.reset();
    EXPECT_EQ(LinkedRetourTerugstorting::fromText(withoutId.toText()), withoutId);
    // A record without a return sale id cannot be booked under the right sale, so it reads as no
    // record, just like text that is not JSON.
    EXPECT_EQ(LinkedRetourTerugstorting::fromText(QStringLiteral("{\"retourSaleId\":\"\"}")), std::nullopt);
    EXPECT_EQ(LinkedRetourTerugstorting::fromText(QStringLiteral("kapot")), std::nullopt);
}

} // namespace linked_retour_lookup_test
