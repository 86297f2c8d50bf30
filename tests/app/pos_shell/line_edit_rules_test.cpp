// The store-free decisions of bill editing: the order of a line, child lines under a bill line, options from
// the fixed grid, kitchen quantity changes, the return mode and the path of emptying the bill.

#include "app/pos_shell/line_edit_rules.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "core/domain/catalogue/product_price_entry.h"
#include "core/domain/sales/order_entries.h"
#include "core/use_cases/sales/orders/attached_line_commands.h"
#include "core/use_cases/sales/orders/product_price_resolver.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace line_edit_rules_test {

namespace {

// Builds a line as the shell state holds it. A null parentId or orderId leaves that field at its
// default, which is how a test makes a main line or a line without an order of its own.
PosOrderLineView line(const char* id, const char* lineType, double quantity = 1.0,
                      const char* parentId = nullptr, const char* orderId = nullptr) {
    PosOrderLineView view;
    view.id = QString::fromLatin1(id);
    view.lineType = QString::fromLatin1(lineType);
    // Derived from the line id, so line "a" sells product "p-a". The product list in directSale()
    // relies on this form to match its lines.
    view.productId = QStringLiteral("p-") + view.id;
    view.name = QStringLiteral("Artikel ") + view.id;
    view.quantity = quantity;
    view.unitPriceCents = 250;
    if (parentId)
        view.parentOrderLineId = QString::fromLatin1(parentId);
    if (orderId)
        view.orderId = QString::fromLatin1(orderId);
    return view;
}

// The discount decisions find the product through its id and read noDiscount, so the other fields
// can stay at their defaults.
PosProductView productView(const QString& id, bool noDiscount) {
    PosProductView view;
    view.id = id;
    view.noDiscount = noDiscount;
    return view;
}

// A direct sale on the bill with a product line, an option under it, a note under it, a gift-card line and
// a return line.
PosShellState directSale() {
    // The quantities differ on purpose for the checks below: 2 shows whether a child takes over
    // the quantity of its parent, and -1 shows what happens under a return line.
    const QList<PosOrderLineView> lines = {line("a", "product", 2.0), line("m", "modifier", 2.0, "a"),
                                           line("n", "note", 1.0, "a"), line("g", "gift_card"),
                                           line("r", "product", -1.0)};
    // The receipt lines are consolidated from the same list that goes into lines, so ids looked up
    // on the bill also exist among the order lines. Product "p-r" takes no discount, which makes
    // line "r" both a return and a line that refuses discounts.
    return PosShellState().copyWith(
        {.activeOrderId = QStringLiteral("o-1"),
         .products = QList<PosProductView>{productView("p-a", false), productView("p-r", true)},
         .lines = lines,
         .receiptLines = consolidatePosReceiptLines(lines),
         .activeOrderType = QStringLiteral("direct_sale")});
}

// Finds the bill line whose mutationLineId() is the given id. An id that is not on the bill does
// not fail here but gives a stand-alone view.
PosReceiptLineView billLine(const PosShellState& state, const QString& lastId) {
    for (const PosReceiptLineView& receiptLine : state.receiptLines()) {
        if (receiptLine.mutationLineId() == lastId)
            return receiptLine;
    }
    // Holds just the unknown id, so a test can pass a bill line that matches no order line in the
    // state and check the refusal.
    PosReceiptLineView missing;
    missing.lineIds = {lastId};
    return missing;
}

// Builds a line as read from the store, which the kitchen functions take instead of the view type
// used by line(). A parent id marks it as a child line.
OrderLineEntry stored(const char* id, double quantity, const char* parentId = nullptr) {
    OrderLineEntry entry;
    entry.id = QString::fromLatin1(id);
    entry.quantity = quantity;
    if (parentId)
        entry.parentOrderLineId = QString::fromLatin1(parentId);
    return entry;
}

} // namespace

TEST(PosLineEditRules, TheOrderOfALineOnTheBill) {
    // A table bill with lines of two orders while "o-1" is the active one. Line "d" carries no
    // order id, so it has to fall back.
    const PosShellState table = PosShellState().copyWith(
        {.activeOrderId = QStringLiteral("o-1"),
         .lines = QList<PosOrderLineView>{line("a", "product", 1, nullptr, "o-1"),
                                          line("b", "product", 1, nullptr, "o-2"),
                                          line("c", "product", 1, nullptr, "o-1"), line("d", "product")},
         .activeOrderType = QStringLiteral("table")});
    // The order of the line itself goes first, also when it is not the active order. Line "d"
    // without an order and the unknown id "weg" both fall back to the active "o-1". With no active
    // order either, there is no result.
    EXPECT_EQ(posOrderIdVoorRegel(table, QStringLiteral("b")), QStringLiteral("o-2"));
    EXPECT_EQ(posOrderIdVoorRegel(table, QStringLiteral("d")), QStringLiteral("o-1"));
    EXPECT_EQ(posOrderIdVoorRegel(table, QStringLiteral("weg")), QStringLiteral("o-1"));
    EXPECT_EQ(posOrderIdVoorRegel(PosShellState(), QStringLiteral("a")), std::nullopt);

    // Groups come in the order in which their first line appears, and "c" joins "a" although "b"
    // stands between them. Callers can thus handle each order once.
    const auto groups = posGroupLineIdsByOrder(table, {"a", "b", "c"});
    ASSERT_EQ(groups.size(), 2);
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the template arguments and braces.
    EXPECT_EQ(groups[0], (std::pair<QString, QStringList>{"o-1", {"a", "c"}}));
    EXPECT_EQ(groups[1], (std::pair<QString, QStringList>{"o-2", {"b"}}));
}

TEST(PosLineEditRules, ChildLinesGoOnlyUnderProductLines) {
    const PosShellState state = directSale();
    // The decision is computed while the table is built. Rows with a refusal leave kind, lineName
    // and quantity at filler values, because the loop stops before it reads them.
    struct Case {
        const char* name;
        PosAttachedLineDecision decision;
        std::optional<QString> refusal;
        PosOrderAttachedLineKind kind;
        const char* lineName;
        double quantity;
    };
    const PosReceiptLineView product = billLine(state, QStringLiteral("a"));
    const PosReceiptLineView giftCard = billLine(state, QStringLiteral("g"));
    const PosReceiptLineView noDiscountReturn = billLine(state, QStringLiteral("r"));
    const QString onlyProducts = QStringLiteral("Alleen op productregels mogelijk.");
    // Reason lines take the quantity of their parent: 2 for waste on "a", -1 for representation on
    // the return line. Discounts and notes get 1 whatever the parent has. The name of a note is
    // its trimmed text, so "  zonder ui " becomes "zonder ui". A product without discount refuses
    // discounts only; a note or a reason line still goes under it. Gift cards and lines not on the
    // bill refuse with the same message.
    const std::vector<Case> cases = {
        {"waste", posPlanReasonLine(state, product, PosOrderAttachedLineKind::waste), std::nullopt,
         PosOrderAttachedLineKind::waste, "Breuk", 2.0},
        {"own use", posPlanReasonLine(state, product, PosOrderAttachedLineKind::ownUse), std::nullopt,
         PosOrderAttachedLineKind::ownUse, "Eigen gebruik", 2.0},
        {"representation on a return line",
         posPlanReasonLine(state, noDiscountReturn, PosOrderAttachedLineKind::representation), std::nullopt,
         PosOrderAttachedLineKind::representation, "Representatie", -1.0},
        {"percent", posPlanDiscountPercent(state, product, 10), std::nullopt,
         PosOrderAttachedLineKind::discountFromPercentOfParentGross, "Korting (10.0%)", 1.0},
        {"gross cents", posPlanDiscountGrossCents(state, product, 100), std::nullopt,
         PosOrderAttachedLineKind::discountFromGrossCents, "Korting", 1.0},
        {"note", posPlanNote(state, product, QStringLiteral("  zonder ui ")), std::nullopt,
         PosOrderAttachedLineKind::note, "zonder ui", 1.0},
        {"note on a product that takes no discount",
         posPlanNote(state, noDiscountReturn, QStringLiteral("koud")), std::nullopt,
         PosOrderAttachedLineKind::note, "koud", 1.0},
        {"discount on a product that takes none",
         posPlanDiscountPercent(state, noDiscountReturn, 10),
         QStringLiteral("Dit artikel staat geen korting toe."),
         {},
         "",
         0},
        {"discount on a gift card", posPlanDiscountGrossCents(state, giftCard, 100), onlyProducts, {}, "", 0},
        {"note on a gift card", posPlanNote(state, giftCard, QStringLiteral("x")), onlyProducts, {}, "", 0},
        {"waste on a gift card",
         posPlanReasonLine(state, giftCard, PosOrderAttachedLineKind::waste),
         onlyProducts,
         {},
         "",
         0},
        {"a line not on the bill",
         posPlanNote(state, billLine(state, QStringLiteral("weg")), QStringLiteral("x")),
         onlyProducts,
         {},
         "",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.decision.refusal, c.refusal);
        // A refusal and a plan exclude each other, so a refused case must have no plan and has
        // nothing further to compare.
        if (c.refusal) {
            EXPECT_FALSE(c.decision.plan);
            continue;
        }
        // Stops the test here, because the lines below dereference the plan.
        ASSERT_TRUE(c.decision.plan);
        EXPECT_EQ(c.decision.plan->orderId, QStringLiteral("o-1"));
        EXPECT_EQ(c.decision.plan->kind, c.kind);
        EXPECT_EQ(c.decision.plan->name, QString::fromLatin1(c.lineName));
        EXPECT_EQ(c.decision.plan->quantity, c.quantity);
    }
    // The plan carries the percentage or the amount as entered; turning it into a price is not
    // part of this decision. The fraction in 12.5 must survive.
    EXPECT_EQ(posPlanDiscountPercent(state, product, 12.5).plan->discountPercent, 12.5);
    EXPECT_EQ(posPlanDiscountGrossCents(state, product, 100).plan->discountGrossCents, 100);
    // The name is written with one decimal: 10 gives "10.0%" in the table above and 12.5 gives
    // "12.5%".
    EXPECT_EQ(posDiscountPercentLineName(12.5), QStringLiteral("Korting (12.5%)"));

    // Without an active order nothing happens, not even a notice.
    EXPECT_EQ(posPlanNote(PosShellState(), product, QStringLiteral("x")), PosAttachedLineDecision{});

    // On a table bill the child goes to the parent's own order.
    const PosShellState table =
        PosShellState().copyWith({.activeOrderId = QStringLiteral("o-1"),
                                  .lines = QList<PosOrderLineView>{line("t", "product", 1, nullptr, "o-2")},
                                  .activeOrderType = QStringLiteral("table")});
    // The active order is "o-1" but line "t" belongs to "o-2". Using the active order here would
    // put the note in another order than its parent.
    EXPECT_EQ(posPlanNote(table, billLine(table, QStringLiteral("t")), QStringLiteral("x")).plan->orderId,
              QStringLiteral("o-2"));
}

TEST(PosLineEditRules, OptionsFromTheFixedGridNeedASelectedMainArticle) {
    const PosShellState state = directSale();
    // Either parent or refusal is set for a selection, and the loop checks both so that a refused
    // selection cannot also return a line.
    struct Case {
        std::optional<QString> selected;
        std::optional<QString> parent;
        std::optional<QString> refusal;
    };
    // No selection, a blank one and an id no longer on the bill give the same message. An option
    // line has its own message, because its main article is what should be selected. Notes and
    // gift cards cannot take an option at all. A product line returns its own id, and a return
    // line counts as a product line.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, QStringLiteral("Selecteer eerst een hoofdartikel op de bon.")},
        {QStringLiteral("  "), std::nullopt, QStringLiteral("Selecteer eerst een hoofdartikel op de bon.")},
        {QStringLiteral("weg"), std::nullopt, QStringLiteral("Selecteer eerst een hoofdartikel op de bon.")},
        {QStringLiteral("m"), std::nullopt, QStringLiteral("Selecteer eerst het hoofdartikel.")},
        {QStringLiteral("n"), std::nullopt, QStringLiteral("Deze bonregel kan geen condiment ontvangen.")},
        {QStringLiteral("g"), std::nullopt, QStringLiteral("Deze bonregel kan geen condiment ontvangen.")},
        {QStringLiteral("a"), QStringLiteral("a"), std::nullopt},
        {QStringLiteral("r"), QStringLiteral("r"), std::nullopt},
    };
    for (const Case& c : cases) {
        // An absent selection has no text to print, so the trace shows "none" for it.
        SCOPED_TRACE(c.selected.value_or("none").toStdString());
        const PosModifierParent parent =
            posResolveModifierParentProductLineId(state.copyWith({.selectedLineId = c.selected}));
        EXPECT_EQ(parent.lineId, c.parent);
        EXPECT_EQ(parent.refusal, c.refusal);
    }
    // The option follows the quantity of its parent, 2 for line "a". The return line has -1 and
    // gives 1, as does a line that is not found, so the result stays positive in these cases.
    EXPECT_EQ(posModifierQuantityForParent(state, QStringLiteral("a")), 2.0);
    EXPECT_EQ(posModifierQuantityForParent(state, QStringLiteral("r")), 1.0);
    EXPECT_EQ(posModifierQuantityForParent(state, QStringLiteral("weg")), 1.0);
}

TEST(PosLineEditRules, OptionPriceByMode) {
    // A fixed moment, passed in as an argument, keeps the validity checks independent of the clock
    // of the machine.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:00:00Z"), Qt::ISODate);
    ProductPriceEntry row;
    row.id = QStringLiteral("pp-kaas");
    row.priceType = QStringLiteral("default");
    row.priceCents = 75;
    row.isDefault = true;
    row.isActive = true;
    // A copy that differs just in its end of validity, one day before now. The row is still marked
    // active, so only the date can rule it out.
    ProductPriceEntry expired = row;
    expired.validTo = now.addDays(-1);
    const std::vector<ProductPriceEntry> rows{row};

    // The mode is trimmed first. A blank one means product_price, while an unknown one is refused
    // with its text in the message instead of falling back.
    EXPECT_EQ(posModifierPriceMode(QStringLiteral("  ")).mode, QStringLiteral("product_price"));
    EXPECT_EQ(posModifierPriceMode(QStringLiteral(" free ")).mode, QStringLiteral("free"));
    EXPECT_EQ(posModifierPriceMode(QStringLiteral("gratis")).refusal,
              QStringLiteral("Onbekende prijsmodus: gratis"));
    EXPECT_EQ(posModifierPriceMode(QStringLiteral("override_price")).refusal, std::nullopt);

    struct Case {
        const char* mode;
        std::optional<qint64> delta;
        std::vector<ProductPriceEntry> rows;
        PosModifierPrice price;
    };
    // With free both the delta of 50 and the price rows are ignored. With override_price the delta
    // is the price: a missing one counts as 0, 40 works without any rows, and -1 is refused while
    // the result still carries -1. With product_price the delta of 10 is ignored and the row gives
    // 75 together with its id and price type. An empty list and a list with just an expired row
    // give different messages.
    const std::vector<Case> cases = {
        {"free", 50, rows, {}},
        {"override_price", std::nullopt, rows, {0, std::nullopt, std::nullopt, std::nullopt}},
        {"override_price", 40, {}, {40, std::nullopt, std::nullopt, std::nullopt}},
        {"override_price",
         -1,
         rows,
         {-1, std::nullopt, std::nullopt, QStringLiteral("priceDeltaCents must be >= 0.")}},
        {"product_price", 10, rows, {75, QStringLiteral("pp-kaas"), QStringLiteral("default"), std::nullopt}},
        {"product_price",
         std::nullopt,
         {},
         {0, std::nullopt, std::nullopt, QStringLiteral("Geen actieve catalogusprijs voor dit condiment.")}},
        {"product_price",
         std::nullopt,
         {expired},
         {0, std::nullopt, std::nullopt, QString::fromLatin1(ProductPriceResolver::kNoActivePriceError)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(
            posModifierPrice(QString::fromLatin1(c.mode), c.delta, c.rows, QStringLiteral("default"), now),
            c.price);
    }
}

TEST(PosLineEditRules, KitchenQuantityChanges) {
    // The kitchen gets the difference, not the new total: from 2 to 3 is +1. The parentheses are
    // there for the commas inside the macro.
    EXPECT_EQ(posKitchenChangeForQuantity(stored("a", 2), 3), (PosKitchenQuantityChanges{{"a", 1.0}}));
    // An unchanged quantity and a line that was not found both give an empty set, so there is no
    // zero change to send.
    EXPECT_TRUE(posKitchenChangeForQuantity(stored("a", 2), 2).isEmpty());
    EXPECT_TRUE(posKitchenChangeForQuantity(std::nullopt, 2).isEmpty());

    // Line "m" hangs under "a" with a quantity of its own, so a change for it would show up in the
    // results below.
    const std::vector<OrderLineEntry> read = {stored("a", 2), stored("m", 2, "a"), stored("b", 1)};
    // A removal is the stored quantity negated, so 2 becomes -2. The id "weg" was not read and is
    // skipped. Child "m" gets no entry of its own.
    EXPECT_EQ(posKitchenChangeForRemoval(read, {"a", "weg"}), (PosKitchenQuantityChanges{{"a", -2.0}}));
    EXPECT_EQ(posKitchenChangeForRemoval(read, {"a", "b"}),
              (PosKitchenQuantityChanges{{"a", -2.0}, {"b", -1.0}}));
    // Clearing takes no ids but must give the same result as removing "a" and "b" by hand, again
    // without the child line.
    EXPECT_EQ(posKitchenChangeForClear(read), (PosKitchenQuantityChanges{{"a", -2.0}, {"b", -1.0}}));

    // The limit lies at zero: half a unit keeps the line, while zero or less removes it.
    EXPECT_FALSE(posQuantityRemovesLine(0.5));
    EXPECT_TRUE(posQuantityRemovesLine(0));
    EXPECT_TRUE(posQuantityRemovesLine(-1));
}

TEST(PosLineEditRules, ReturnModeAndEmptyingTheBill) {
    const PosShellState sale = directSale();
    // Keeps the lines of the direct sale, so the order type is the one thing that can change the
    // outcome.
    const PosShellState table = sale.copyWith({.activeOrderType = QStringLiteral("table")});
    // Arming depends on the state: a second request reports that the mode is already on, and a
    // table order refuses it.
    EXPECT_EQ(posPendingReturnStep(sale), PosPendingReturnStep::arm);
    EXPECT_EQ(posPendingReturnStep(sale.copyWith({.pendingReturnSale = true})),
              PosPendingReturnStep::alreadyArmed);
    EXPECT_EQ(posPendingReturnStep(table), PosPendingReturnStep::refusedOnTable);

    // Whether a payment was completed is passed next to the state, so the caller has to look it up
    // before asking for the path.
    struct Case {
        const char* name;
        PosShellState state;
        bool paid;
        PosClearOrderPath path;
    };
    // A completed payment is checked before the order type, so it refuses on a direct sale and on
    // a table alike. A direct sale with lines is voided, one without lines is dropped. That case
    // empties lines while the receipt lines of the state stay filled, so lines decides.
    const std::vector<Case> cases = {
        {"no active order", PosShellState(), false, PosClearOrderPath::nothing},
        {"direct sale with lines", sale, false, PosClearOrderPath::voidDirectSale},
        {"direct sale without lines", sale.copyWith({.lines = QList<PosOrderLineView>{}}), false,
         PosClearOrderPath::dropEmptyDirectSale},
        {"table bill", table, false, PosClearOrderPath::clearTableBill},
        {"a completed payment", sale, true, PosClearOrderPath::refusedPaid},
        {"a completed payment on a table", table, true, PosClearOrderPath::refusedPaid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(posClearOrderPath(c.state, c.paid), c.path) << c.name;
}

} // namespace line_edit_rules_test
