// Bill lines from order lines: which top-level lines merge, what a merged bill line adds up to, the
// fingerprints of options and attachments, and the captions of child lines.

#include "app/pos_shell/receipt_line_consolidation.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace receipt_line_consolidation_test {

namespace {

// A product line with a gross unit price (the stored total is net, so it differs from quantity × price).
PosOrderLineView product(const char* id, const char* productId, qint64 unitCents, double quantity = 1.0) {
    PosOrderLineView line;
    line.id = QString::fromLatin1(id);
    // A null product id leaves the optional unset, which is how the tests make a line without a
    // product.
    if (productId)
        line.productId = QString::fromLatin1(productId);
    line.lineType = QStringLiteral("product");
    line.name = QStringLiteral("Cappuccino");
    line.quantity = quantity;
    line.unitPriceCents = unitCents;
    // The stored total is net: 250 at 21 % gives 250 / 1.21 = 206.6, stored as 207. Two such lines
    // are still expected to show as 500 on the bill, so a plain sum of the stored totals (414)
    // would fail the tests.
    line.totalCents = qRound64(unitCents * quantity / 1.21);
    // Basis points: 2100 is 21 %, the same rate as the divisor 1.21 above. The two have to change
    // together, or net total and gross price no longer belong to each other.
    line.taxRatePercentBasisPoints = 2100;
    line.taxRateId = QStringLiteral("btw-hoog");
    line.revenueGroupId = QStringLiteral("rg-drank");
    return line;
}

// A line that hangs under another through its parent id. Unit price and total are given apart
// because an attachment may carry only one of them: a discount of 1,00 has unit 0 and total -100.
// Product id, VAT rate and revenue group stay unset, which the fingerprint tests show as empty
// fields.
PosOrderLineView child(const char* id, const char* parentId, const char* lineType, const char* name,
                       qint64 unitCents, qint64 totalCents) {
    PosOrderLineView line;
    line.id = QString::fromLatin1(id);
    line.parentOrderLineId = QString::fromLatin1(parentId);
    line.lineType = QString::fromLatin1(lineType);
    line.name = QString::fromUtf8(name);
    line.quantity = 1.0;
    line.unitPriceCents = unitCents;
    line.totalCents = totalCents;
    return line;
}

// A chosen option: a modifier child with a product id, whose total equals its unit price. It has
// no VAT rate, so nothing is added to it and an option of 55 counts as 55 in the bill total.
PosOrderLineView option(const char* id, const char* parentId, const char* productId, qint64 unitCents) {
    PosOrderLineView line = child(id, parentId, "modifier", "Extra shot", unitCents, unitCents);
    line.productId = QString::fromLatin1(productId);
    return line;
}

} // namespace

TEST(ReceiptLineConsolidation, TwoTapsOnOneProductBecomeOneBillLine) {
    // The other product stands between the two equal ones, so the merge has to reach across lines
    // that are not neighbours.
    const QList<PosReceiptLineView> bill = consolidatePosReceiptLines(
        {product("a", "p-cap", 250), product("b", "p-thee", 200), product("c", "p-cap", 250)});
    ASSERT_EQ(bill.size(), 2);
    const PosReceiptLineView& cappuccino = bill[0];
    // The merged id joins the order line ids with a bar, oldest first, so it changes as soon as
    // another line joins the group.
    EXPECT_EQ(cappuccino.id, QStringLiteral("a|c"));
    EXPECT_EQ(cappuccino.lineIds, QStringList({"a", "c"}));
    // Changes to a merged bill line go to the last order line in it, here c and not a.
    EXPECT_EQ(cappuccino.mutationLineId(), QStringLiteral("c"));
    EXPECT_EQ(cappuccino.quantity, 2.0);
    EXPECT_EQ(cappuccino.totalCents, 500);
    EXPECT_EQ(cappuccino.unitPriceCents, 250);
    EXPECT_EQ(cappuccino.name, QStringLiteral("Cappuccino"));
    EXPECT_EQ(cappuccino.lineType, QStringLiteral("product"));
    // The bill line stands where its oldest line stood.
    EXPECT_EQ(bill[1].lineIds, QStringList({"b"}));
    EXPECT_TRUE(consolidatePosReceiptLines({}).isEmpty());
}

TEST(ReceiptLineConsolidation, TotalsAreGrossWithOptionsAndTheUnitPriceIsRounded) {
    // A net-priced line (total equal to quantity × unit price) gets its VAT added: 1000 at 9 % is 1090.
    PosOrderLineView netPriced = product("a", "p-wijn", 1000);
    // Total 1000 equals 1 × 1000, which marks the line as net-priced. The 900 basis points then
    // add 90, where a line from product() already has its VAT in the unit price.
    netPriced.totalCents = 1000;
    netPriced.taxRatePercentBasisPoints = 900;
    PosOrderLineView second = netPriced;
    // Only the id differs, so both lines have the same merge key. Their options are equal too,
    // apart from their own ids and parents.
    second.id = QStringLiteral("b");
    // An option under each line; a grandchild is not counted.
    PosOrderLineView grandchild = child("g", "m1", "note", "koud", 0, 500);
    // The grandchild comes last and points at m1, not at a top-level line. Were it counted, its
    // 500 would lift the total from 2290 to 2790.
    const QList<PosReceiptLineView> bill = consolidatePosReceiptLines(
        {netPriced, option("m1", "a", "p-extra", 55), second, option("m2", "b", "p-extra", 55), grandchild});
    ASSERT_EQ(bill.size(), 1);
    EXPECT_EQ(bill[0].totalCents, 1090 + 55 + 1090 + 55);
    // 2290 over 2 units is 1145, so the unit price of a merged line includes its options and VAT;
    // it is not the 1000 stored on the order lines.
    EXPECT_EQ(bill[0].unitPriceCents, 1145);
    // The children of all merged lines are kept side by side, in line order. Equal options are not
    // folded into one.
    ASSERT_EQ(bill[0].children.size(), 2);
    EXPECT_EQ(bill[0].children[0].id, QStringLiteral("m1"));
    EXPECT_EQ(bill[0].children[1].id, QStringLiteral("m2"));

    // 5 cents over 2 units is 2.5: halves round away from zero.
    PosOrderLineView two = product("x", "p-snoep", 2);
    // Without a VAT rate the totals enter the sum as they are: 2 + 3 = 5 cents over a quantity of
    // 2.
    two.taxRatePercentBasisPoints.reset();
    two.totalCents = 2;
    PosOrderLineView three = two;
    three.id = QStringLiteral("y");
    three.totalCents = 3;
    EXPECT_EQ(consolidatePosReceiptLines({two, three})[0].unitPriceCents, 3);

    // Return lines sum to 0 or less: the unit price is the first line's own.
    const QList<PosReceiptLineView> returns =
        consolidatePosReceiptLines({product("r1", "p-cap", 250, -1.0), product("r2", "p-cap", 250, -1.0)});
    ASSERT_EQ(returns.size(), 1);
    EXPECT_EQ(returns[0].quantity, -2.0);
    EXPECT_EQ(returns[0].totalCents, -500);
    EXPECT_EQ(returns[0].unitPriceCents, 250);
}

// Each row takes two lines that would merge, a and b, changes the second or hangs children under
// either, and states whether one bill line or two must come out. A field that is added to the
// merge key, or taken out of it, needs a row here.
TEST(ReceiptLineConsolidation, MergeKeyDecidesWhichLinesShowAsOne) {
    struct Case {
        const char* name;
        // Changes to the second of two otherwise equal cappuccino lines, and its children.
        std::function<void(PosOrderLineView&)> changeSecond;
        // The children name their parent themselves: "a" for the first line and "b" for the
        // second, the ids that the loop below gives out. Another parent id would detach the child
        // and the row would no longer test its option or note.
        QList<PosOrderLineView> childrenOfFirst;
        QList<PosOrderLineView> childrenOfSecond;
        bool merged;
    };
    const std::vector<Case> cases = {
        {"same options added in another order",
         {},
         {option("m1", "a", "p-shot", 50), option("m2", "a", "p-soja", 30)},
         {option("m3", "b", "p-soja", 30), option("m4", "b", "p-shot", 50)},
         true},
        {"option quantity does not count",
         [](PosOrderLineView&) {},
         {option("m1", "a", "p-shot", 50)},
         {[] {
             // Two shots against one still merge: the option fingerprint has unit price and delta
             // but no quantity.
             PosOrderLineView o = option("m2", "b", "p-shot", 50);
             o.quantity = 2.0;
             return o;
         }()},
         true},
        {"a different option",
         {},
         {option("m1", "a", "p-shot", 50)},
         {option("m2", "b", "p-soja", 50)},
         false},
        {"the same option at another price",
         {},
         {option("m1", "a", "p-shot", 50)},
         {option("m2", "b", "p-shot", 60)},
         false},
        {"the same option with another price delta",
         {},
         {[] {
             // Both options cost 50, so only the delta tells them apart: 50 here against 0 on the
             // other line.
             PosOrderLineView o = option("m1", "a", "p-shot", 50);
             o.priceDeltaCents = 50;
             return o;
         }()},
         {[] {
             PosOrderLineView o = option("m2", "b", "p-shot", 50);
             o.priceDeltaCents = 0;
             return o;
         }()},
         false},
        {"a note against none", {}, {child("n1", "a", "note", "zonder ui", 0, 0)}, {}, false},
        {"notes differing only in case and spacing",
         {},
         {child("n1", "a", "note", "zonder ui", 0, 0)},
         {child("n2", "b", "note", "  Zonder   UI ", 0, 0)},
         true},
        {"discounts of 1,00 and 0,50",
         {},
         {child("d1", "a", "discount", "Korting", 0, -100)},
         {child("d2", "b", "discount", "Korting", 0, -50)},
         false},
        {"equal discounts",
         {},
         {child("d1", "a", "discount", "Korting", 0, -100)},
         {child("d2", "b", "discount", "Korting", 0, -100)},
         true},
        {"another price list",
         [](PosOrderLineView& l) { l.appliedPriceType = QStringLiteral("member"); },
         {},
         {},
         false},
        {"another applied price",
         [](PosOrderLineView& l) { l.appliedProductPriceId = QStringLiteral("pp-2"); },
         {},
         {},
         false},
        {"another unit price", [](PosOrderLineView& l) { l.unitPriceCents = 260; }, {}, {}, false},
        {"another VAT rate",
         [](PosOrderLineView& l) { l.taxRateId = QStringLiteral("btw-laag"); },
         {},
         {},
         false},
        {"another revenue group",
         [](PosOrderLineView& l) { l.revenueGroupId = QStringLiteral("rg-eten"); },
         {},
         {},
         false},
        {"a reason code",
         [](PosOrderLineView& l) { l.reasonCode = QStringLiteral("discount"); },
         {},
         {},
         false},
        {"a price delta", [](PosOrderLineView& l) { l.priceDeltaCents = 10; }, {}, {}, false},
        {"another line type",
         [](PosOrderLineView& l) { l.lineType = QStringLiteral("gift_card"); },
         {},
         {},
         false},
        {"another name under the same product id",
         [](PosOrderLineView& l) { l.name = QStringLiteral("Cappu"); },
         {},
         {},
         true},
        {"another quantity, VAT basis points and weight flag",
         [](PosOrderLineView& l) {
             // None of these three is part of the key. The VAT rate is compared by its id, as the
             // earlier row with another rate id shows, so other basis points under the same id do
             // not split the lines.
             l.quantity = 3.0;
             l.taxRatePercentBasisPoints = 900;
             l.isWeightLine = true;
         },
         {},
         {},
         true},
        {"a line of another order of the bill",
         [](PosOrderLineView& l) { l.orderId = QStringLiteral("o-2"); },
         {},
         {},
         true},
        {"with and without product id", [](PosOrderLineView& l) { l.productId.reset(); }, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosOrderLineView first = product("a", "p-cap", 250);
        PosOrderLineView second = product("b", "p-cap", 250);
        // Rows written with {} hold an empty std::function, and calling that would throw
        // std::bad_function_call.
        if (c.changeSecond)
            c.changeSecond(second);
        // Each line is followed by its own children, the order in which options are normally
        // listed under their product.
        QList<PosOrderLineView> lines{first};
        lines.append(c.childrenOfFirst);
        lines.append(second);
        lines.append(c.childrenOfSecond);
        const QList<PosReceiptLineView> bill = consolidatePosReceiptLines(lines);
        // The assertion must come before bill[0] is read. It ends the whole test on a mismatch, so
        // later rows do not run; the trace above names the row that failed.
        ASSERT_EQ(bill.size(), c.merged ? 1 : 2);
        if (c.merged) {
            EXPECT_EQ(bill[0].lineIds, QStringList({"a", "b"}));
        }
    }
}

TEST(ReceiptLineConsolidation, LinesWithoutProductMergeOnTheirNormalisedName) {
    PosOrderLineView first = product("a", nullptr, 300);
    // Name and spacing differ on purpose: this one and " open bedrag " both normalise to "open
    // bedrag" and merge, while "open bedrag 2" stays a line of its own.
    first.name = QStringLiteral("Open  Bedrag");
    PosOrderLineView second = product("b", "  ", 300); // a blank product id is no product id
    second.name = QStringLiteral(" open bedrag ");
    PosOrderLineView third = product("c", nullptr, 300);
    third.name = QStringLiteral("Open bedrag 2");
    const QList<PosReceiptLineView> bill = consolidatePosReceiptLines({first, second, third});
    ASSERT_EQ(bill.size(), 2);
    EXPECT_EQ(bill[0].lineIds, QStringList({"a", "b"}));
    // Normalising serves the comparison only. The bill shows the name of the first line as it was
    // stored, double space included.
    EXPECT_EQ(bill[0].name, QStringLiteral("Open  Bedrag"));
}

TEST(ReceiptLineConsolidation, FingerprintsListEveryPartInTextOrder) {
    // Soja is added before shot but must come out after it: the parts are sorted by their text,
    // which is what makes the order of tapping irrelevant to the merge.
    PosOrderLineView soja = option("m2", "a", "p-soja", 30);
    soja.priceDeltaCents = -5;
    soja.appliedPriceType = QStringLiteral("default");
    soja.taxRateId = QStringLiteral("btw-hoog");
    // Without a product id the option is identified by its normalised name, written as "prompt:"
    // instead of "pid:".
    PosOrderLineView prompt = child("m3", "a", "deposit", "  Statiegeld  Fles ", 10, 10);
    PosOrderLineView note = child("n1", "a", "note", "Zonder  UI", 0, 0);
    // Unit 250 and total 207 differ so that a mix-up of the two fields would show in the expected
    // text.
    PosOrderLineView waste = child("w1", "a", "waste", "Breuk", 250, 207);
    waste.reasonCode = QStringLiteral("waste");
    waste.reasonText = QStringLiteral(" Gevallen ");
    const QList<PosOrderLineView> children{soja, option("m1", "a", "p-shot", 50), prompt, note, waste};

    // Deposits and modifiers belong to this fingerprint; the note and the waste line are left out.
    // An unset field keeps its label with nothing after it, so an unset delta ("delta:") is not
    // the same as a delta of zero.
    EXPECT_EQ(posModifierStructureFingerprintForMerge(children),
              QStringLiteral("deposit|prompt:statiegeld fles|unit:10|delta:|ap:|at:|tr:|rg:\n"
                             "modifier|pid:p-shot|unit:50|delta:|ap:|at:|tr:|rg:\n"
                             "modifier|pid:p-soja|unit:30|delta:-5|ap:|at:default|tr:btw-hoog|rg:"));
    // The other half of the children. The total is part of it because discounts can have unit 0
    // alike: -100 and -50 differ only in "tot:". Reason text and name are normalised, so "
    // Gevallen " becomes "gevallen".
    EXPECT_EQ(posNonModifierAttachmentFingerprintForMerge(children),
              QStringLiteral("note|pid:|unit:0|tot:0|rc:|rt:|n:zonder ui\n"
                             "waste|pid:|unit:250|tot:207|rc:waste|rt:gevallen|n:breuk"));
    // With nothing but a note there is no option structure, and the result is empty rather than a
    // lone label or line break.
    EXPECT_EQ(posModifierStructureFingerprintForMerge({note}), QString());
    // Tabs and line breaks count as white space too: each run becomes one space and the ends are
    // trimmed.
    EXPECT_EQ(posMergeNormalizePromptAnchor(QStringLiteral("\t Zonder \n\n UI  ")),
              QStringLiteral("zonder ui"));
}

TEST(ReceiptLineConsolidation, ChildCaptionsByLineType) {
    struct Case {
        const char* lineType;
        const char* name;
        // A reason is appended after a dash only when something is left after trimming: "
        // gevallen " gives "Breuk — gevallen", while three spaces give the bare name, just as no
        // reason does.
        std::optional<QString> reasonText;
        qint64 totalCents;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"note", "  zonder ui ", std::nullopt, 0, "Opmerking: zonder ui"},
        {"note", "   ", std::nullopt, 0, "Opmerking"},
        {"discount", "Korting", std::nullopt, -250, "Korting -€ 2,50"},
        {"waste", "Breuk", QStringLiteral("  gevallen "), 0, "Breuk — gevallen"},
        {"waste", "Breuk", std::nullopt, 0, "Breuk"},
        {"own_use", "Eigen gebruik", QStringLiteral("   "), 0, "Eigen gebruik"},
        {"representation", "Representatie", QStringLiteral("klant"), 0, "Representatie — klant"},
        {"modifier", "Extra shot", std::nullopt, 50, "Extra shot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The unit price is 0 throughout. The discount caption takes its amount from the line
        // total, -250 giving "-€ 2,50", and a modifier shows no amount although its total is 50.
        PosOrderLineView line = child("c", "a", c.lineType, c.name, 0, c.totalCents);
        line.reasonText = c.reasonText;
        EXPECT_EQ(posReceiptChildCaptionForUi(line), QString::fromUtf8(c.caption));
    }
}

TEST(ReceiptLineConsolidation, SignedEuroText) {
    const std::vector<std::pair<qint64, const char*>> cases = {
        {-250, "-€ 2,50"}, {123456, "€ 1234,56"}, {5, "€ 0,05"}, {0, "€ 0,00"}, {-5, "-€ 0,05"}};
    // The minus stands before the euro sign, cents are padded to two digits (5 is "0,05") and
    // thousands are not separated (123456 is "1234,56").
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(posFormatEuroNlSignedCents(cents), QString::fromUtf8(text)) << cents;
}

} // namespace receipt_line_consolidation_test
