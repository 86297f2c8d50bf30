/*
 * Drives the bill of the sales page without any screen: the tests call the page state and the
 * sheet, panel and strip models over it, and read the outcome from the shell state. Products go in
 * through the controller, and page actions and sheet buttons then change that same bill. Questions
 * to the operator go to a function that answers from a list, so a test has to fill the list before
 * it runs an action that asks. Sheet buttons return before their change is done, so the tests wait
 * for the new quantity and for the state to be idle before the next step.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/receipt_line_consolidation.h"
#include "app/sales/bill/pos_compact_bill_model.h"
#include "app/sales/bill/pos_full_receipt_sheet_model.h"
#include "app/sales/bill/pos_order_panel_model.h"
#include "app/sales/page/pos_display_formats.h"

#include <QSignalSpy>

namespace pos_bill_page_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

// A signed-in register with a page whose input dialogs answer from a list (an invalid value cancels).
struct BillPage {
    // The page is built on the register's session, so `reg` has to be declared before `page`.
    // Signing in comes before `initialize`, and both come before a test adds a product.
    BillPage() : page(*reg.session, false) {
        reg.signIn();
        reg.initialize();
        // Notes every question in `asked` before answering, so a test can check the kind and
        // options, or that nothing was asked. With an empty list the answer is an invalid value,
        // so an unexpected question ends as a cancel and does not hang the test. The lambda holds
        // `this`, so the object must stay where it was made.
        page.setBillInputAsker(
            [this](QString kind, QVariantMap options, QPointer<QObject>) -> QCoro::Task<QVariant> {
                asked.append({kind, options});
                const QVariant answer = answers.isEmpty() ? QVariant() : answers.takeFirst();
                co_return answer;
            });
    }

    // The first plain product of the example shop.
    PosProductView plainProduct() const {
        // Takes a product that allows a discount, is not weighed and has a fixed price above zero.
        // The tests multiply `priceCents` by a quantity and take discounts off it, which needs all
        // of these.
        for (const PosProductView& product : reg.session->controller().state().products()) {
            if (!product.noDiscount && !product.isWeightBased && !product.allowOpenPrice &&
                product.priceCents > 0)
                return product;
        }
        throw std::runtime_error("no plain product");
    }
    PosProductView otherProduct() const {
        const PosProductView first = plainProduct();
        // Does not look at `noDiscount`, because the tests use this product only as a second line
        // and give no discount on it.
        for (const PosProductView& product : reg.session->controller().state().products()) {
            if (product.id != first.id && !product.isWeightBased && !product.allowOpenPrice &&
                product.priceCents > 0)
                return product;
        }
        throw std::runtime_error("no second product");
    }
    // Waits until the controller is done, so the line is on the bill when this returns.
    void add(const PosProductView& product) { QCoro::waitFor(reg.controller().addProduct(product)); }
    const PosShellState& state() const { return reg.session->controller().state(); }
    // Reads the line anew on each call and returns a copy. Call it again after a change, since a
    // view that was kept still shows the old quantity and children.
    PosReceiptLineView line(int index = 0) const { return state().receiptLines().at(index); }
    // Returns true when the action changed the bill, and false when the operator cancelled or the
    // input was refused.
    bool run(const QString& action, const PosReceiptLineView& view) {
        return QCoro::waitFor(page._runReceiptQuickAction(action, view));
    }
    QStringList captions(int index = 0) const {
        QStringList list;
        for (const PosOrderLineView& child : line(index).children)
            list.append(posReceiptChildCaptionForUi(child));
        return list;
    }

    SalesRegister reg;
    PosShellPageState page;
    QVariantList answers;
    QList<QPair<QString, QVariantMap>> asked;
};

TEST(PosBillPage, ANoteAsksTheTextAndLandsUnderTheLineClosingTheRow) {
    BillPage bill;
    bill.add(bill.plainProduct());
    bill.page._toggleReceiptLineActionsRow(bill.line().id);
    ASSERT_EQ(bill.page.lineActionsLineId(), bill.line().id);

    // The spaces around the text test the trimming: the caption must read "Opmerking: zonder ui"
    // without them.
    bill.answers = {QStringLiteral("  zonder ui ")};
    EXPECT_TRUE(bill.run(QStringLiteral("note"), bill.line()));
    ASSERT_EQ(bill.asked.size(), 1);
    EXPECT_EQ(bill.asked[0].first, QStringLiteral("text"));
    EXPECT_EQ(bill.asked[0].second.value(QStringLiteral("hint")).toString(),
              QStringLiteral("Bijv. “zonder ui”"));
    EXPECT_EQ(bill.asked[0].second.value(QStringLiteral("confirmLabel")).toString(),
              QStringLiteral("Toevoegen"));
    EXPECT_EQ(bill.captions(), QStringList{QStringLiteral("Opmerking: zonder ui")});
    // A successful action closes the row, so the cancel case below has to open it again first.
    EXPECT_EQ(bill.page.lineActionsLineId(), std::nullopt);

    // Cancelled: nothing changes and the row stays open.
    bill.page._toggleReceiptLineActionsRow(bill.line().id);
    bill.answers = {QVariant()};
    EXPECT_FALSE(bill.run(QStringLiteral("note"), bill.line()));
    EXPECT_EQ(bill.captions().size(), 1);
    EXPECT_EQ(bill.page.lineActionsLineId(), bill.line().id);
}

TEST(PosBillPage, DiscountsInEurosAndPercentReachTheBill) {
    BillPage bill;
    const PosProductView product = bill.plainProduct();
    bill.add(product);
    const qint64 before = bill.state().totalCents();

    // The price dialog answers in whole cents: 50 takes € 0,50 off the total.
    bill.answers = {QVariant::fromValue<qint64>(50)};
    EXPECT_TRUE(bill.run(QStringLiteral("discountEuro"), bill.line()));
    EXPECT_EQ(bill.asked.last().first, QStringLiteral("price"));
    EXPECT_EQ(bill.asked.last().second.value(QStringLiteral("confirmLabel")).toString(),
              QStringLiteral("Toepassen"));
    EXPECT_EQ(bill.state().totalCents(), before - 50);
    EXPECT_EQ(bill.captions(), QStringList{QStringLiteral("Korting -€ 0,50")});

    // The percentage must be above 0 and at most 100; a refusal changes nothing.
    for (const QString& typed : {QStringLiteral("0"), QStringLiteral("150"), QString()}) {
        // Covers the value just below the range, one above it and no text. `QString()` goes into
        // the list as a valid value that holds a text, so it is refused with a notice and not
        // taken for a cancel.
        bill.answers = {typed};
        EXPECT_FALSE(bill.run(QStringLiteral("discountPercent"), bill.line())) << typed.toStdString();
        ASSERT_TRUE(bill.page.lastNotice());
        EXPECT_EQ(bill.page.lastNotice()->text, QStringLiteral("Ongeldig percentage (1–100)."));
        EXPECT_EQ(bill.page.lastNotice()->durationMs, 4000);
        // The one caption left is the euro discount from before; a refused percentage adds no
        // line.
        EXPECT_EQ(bill.captions().size(), 1);
    }
    EXPECT_EQ(bill.asked.last().second.value(QStringLiteral("suffix")).toString(), QStringLiteral("%"));

    // A new bill, so that the percentage works on the full price without the earlier 50 cents. 100
    // is the upper bound and still allowed, which brings the total to 0.
    BillPage fresh;
    fresh.add(fresh.plainProduct());
    fresh.answers = {QStringLiteral("100")};
    EXPECT_TRUE(fresh.run(QStringLiteral("discountPercent"), fresh.line()));
    EXPECT_EQ(fresh.state().totalCents(), 0);
}

TEST(PosBillPage, ReasonLinesAreAddedWithoutAsking) {
    BillPage bill;
    bill.add(bill.plainProduct());
    EXPECT_TRUE(bill.run(QStringLiteral("representation"), bill.line()));
    EXPECT_TRUE(bill.run(QStringLiteral("waste"), bill.line()));
    EXPECT_TRUE(bill.asked.isEmpty());
    // Each reason line by its label (the controller may add a reason text after " — ").
    QStringList labels;
    for (const QString& caption : bill.captions())
        labels.append(caption.section(QStringLiteral(" — "), 0, 0));
    // Sorted, so the test does not depend on the order in which the bill lists its reason lines.
    labels.sort();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Breuk"), QStringLiteral("Representatie")}));
}

TEST(PosBillPage, TheActionRowTogglesMovesAndRefusesUnknownLines) {
    BillPage bill;
    bill.add(bill.plainProduct());
    bill.add(bill.otherProduct());
    ASSERT_EQ(bill.state().receiptLines().size(), 2);
    const QString first = bill.line(0).id;
    const QString second = bill.line(1).id;

    // At most one row is open: a tap on another line moves it there, and a second tap on the same
    // line closes it.
    bill.page._toggleReceiptLineActionsRow(first);
    EXPECT_EQ(bill.page.lineActionsLineId(), first);
    bill.page._toggleReceiptLineActionsRow(second);
    EXPECT_EQ(bill.page.lineActionsLineId(), second);
    bill.page._toggleReceiptLineActionsRow(second);
    EXPECT_EQ(bill.page.lineActionsLineId(), std::nullopt);

    // An unknown id opens nothing and gives a notice, as a tap can arrive for a line that has just
    // left the bill.
    bill.page._toggleReceiptLineActionsRow(QStringLiteral("gone"));
    EXPECT_EQ(bill.page.lineActionsLineId(), std::nullopt);
    ASSERT_TRUE(bill.page.lastNotice());
    EXPECT_EQ(bill.page.lastNotice()->text, QStringLiteral("Alleen op productregels mogelijk."));
    EXPECT_EQ(bill.page.lastNotice()->durationMs, 4000);

    // The lookup goes by the id of an order line, which `mutationLineId` supplies, while the
    // toggle above takes the id of the receipt line.
    EXPECT_EQ(bill.page._lineById(bill.line(0).mutationLineId())->id, bill.line(0).mutationLineId());
    EXPECT_EQ(bill.page._lineById(QStringLiteral("gone")), std::nullopt);
}

TEST(PosBillPage, TheSheetChangesTheLastOrderLineOfAConsolidatedLineAndRemovesIt) {
    BillPage bill;
    const PosProductView product = bill.plainProduct();
    bill.add(product);
    bill.add(product);
    // Adding the same product twice makes two order lines that the bill shows as one receipt line.
    // The sheet buttons act on the last of them.
    ASSERT_EQ(bill.state().receiptLines().size(), 1);
    ASSERT_EQ(bill.line().lineIds.size(), 2);

    PosFullReceiptSheetModel sheet;
    sheet.setPage(&bill.page);
    sheet.begin(400);
    EXPECT_TRUE(sheet.narrow());

    // The last order line goes from 1 to 2, so the two together make 3.
    sheet.increment(bill.line().id);
    ASSERT_TRUE(bill.reg.waitUntil([&] { return bill.line().quantity == 3 && !bill.state().isBusy(); }));
    EXPECT_EQ(sheet.totalText(), formatEuroNl(3 * product.priceCents));

    sheet.decrement(bill.line().id); // the last order line back to 1
    ASSERT_TRUE(bill.reg.waitUntil([&] { return bill.line().quantity == 2 && !bill.state().isBusy(); }));
    sheet.decrement(bill.line().id); // to 0: that order line goes
    // Waits on the number of order lines, because this step must remove one and not just lower a
    // quantity: 1 + 1 becomes a single line of 1.
    ASSERT_TRUE(
        bill.reg.waitUntil([&] { return bill.state().lines().size() == 1 && !bill.state().isBusy(); }));
    EXPECT_EQ(bill.line().quantity, 1);

    // Removes the receipt line with everything that is left under it, so the bill ends up empty.
    sheet.remove(bill.line().id);
    ASSERT_TRUE(bill.reg.waitUntil([&] { return bill.state().receiptLines().isEmpty(); }));
    EXPECT_EQ(sheet.lineCountText(), QStringLiteral("0 regels"));
    EXPECT_EQ(sheet.totalText(), QStringLiteral("€ 0,00"));
}

TEST(PosBillPage, TheSheetExpandsProductLinesScrollsOnNewLinesAndNeedsAnOperator) {
    BillPage bill;
    bill.add(bill.plainProduct());
    PosFullReceiptSheetModel sheet;
    sheet.setPage(&bill.page);
    // The spy is attached before `begin`, so the single signal expected after the second product
    // also shows that opening the sheet on a filled bill does not scroll.
    QSignalSpy scrolls(&sheet, &PosFullReceiptSheetModel::scrollToEndRequested);
    sheet.begin(400);

    // The key is kept for the whole test: the first line keeps its id while the second is added
    // and removed.
    const QString key = bill.line().id;
    sheet.longPress(key);
    EXPECT_EQ(sheet.expandedKeyText(), key);
    EXPECT_TRUE(sheet.lines().at(0).toMap().value(QStringLiteral("expanded")).toBool());
    sheet.longPress(key);
    EXPECT_EQ(sheet.expandedKeyText(), QString());
    sheet.longPress(QStringLiteral("gone"));
    EXPECT_EQ(bill.page.lastNotice()->text, QStringLiteral("Alleen op productregels mogelijk."));

    bill.add(bill.otherProduct());
    EXPECT_EQ(scrolls.count(), 1);
    sheet.remove(bill.line(1).id);
    ASSERT_TRUE(bill.reg.waitUntil(
        [&] { return bill.state().receiptLines().size() == 1 && !bill.state().isBusy(); }));
    EXPECT_EQ(scrolls.count(), 1); // removing does not scroll

    bill.reg.signOut();
    sheet.increment(key);
    EXPECT_EQ(bill.page.lastNotice()->text,
              QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    // The condition is never true, so this simply runs for 100 ms. A change that was started in
    // spite of the sign-out would get time to land before the quantity is read.
    bill.reg.waitUntil([] { return false; }, 100);
    EXPECT_EQ(bill.line().quantity, 1);
}

TEST(PosBillPage, TheFullReceiptOpensOnceAsAModal) {
    BillPage bill;
    QSignalSpy changes(&bill.page, &PosShellPageState::volledigeBonChanged);
    bill.page._toonVolledigeBon();
    bill.page._toonVolledigeBon();
    EXPECT_TRUE(bill.page.volledigeBonOpen());
    EXPECT_EQ(bill.page.modalDepth(), 1);
    bill.page._sluitVolledigeBon();
    bill.page._sluitVolledigeBon();
    EXPECT_FALSE(bill.page.volledigeBonOpen());
    EXPECT_EQ(bill.page.modalDepth(), 0);
    // Two opens and two closes give two signals, one for each real change. If the repeats counted,
    // the modal depth would also be off.
    EXPECT_EQ(changes.count(), 2);

    // The strip opens nothing while the bill is empty.
    PosCompactBillModel strip;
    strip.setPage(&bill.page);
    strip.openReceipt();
    EXPECT_FALSE(bill.page.volledigeBonOpen());
    bill.add(bill.plainProduct());
    strip.openReceipt();
    EXPECT_TRUE(bill.page.volledigeBonOpen());
}

TEST(PosBillPage, ThePanelShowsTheLinesTotalsAndTheOpenRowsChips) {
    BillPage bill;
    PosOrderPanelModel panel;
    // The panel is attached to the empty bill and must follow what is added later, without being
    // attached again.
    panel.setPage(&bill.page);
    EXPECT_EQ(panel.contextTitle(), QStringLiteral("Losse verkoop"));
    EXPECT_EQ(panel.artikelenText(), QStringLiteral("0 artikelen"));
    EXPECT_EQ(panel.lineCount(), 0);

    const PosProductView product = bill.plainProduct();
    bill.add(product);
    bill.add(product);
    ASSERT_EQ(panel.lineCount(), 1);
    QVariantMap line = panel.lines().at(0).toMap();
    EXPECT_EQ(line.value(QStringLiteral("aantalText")).toString(), QStringLiteral("Aantal 2"));
    EXPECT_EQ(line.value(QStringLiteral("totalText")).toString(), formatEuroNl(2 * product.priceCents));
    EXPECT_EQ(line.value(QStringLiteral("unitPriceText")).toString(),
              QStringLiteral("Prijs p/st ") + formatEuroNl(product.priceCents));
    EXPECT_TRUE(line.value(QStringLiteral("chips")).toList().isEmpty());
    EXPECT_EQ(panel.totalText(), formatEuroNl(2 * product.priceCents));
    EXPECT_EQ(panel.artikelenText(), QStringLiteral("2 artikelen"));

    bill.page._toggleReceiptLineActionsRow(bill.line().id);
    // Fetched again after the toggle, because the map taken earlier is a copy and would still show
    // the row as closed.
    line = panel.lines().at(0).toMap();
    EXPECT_TRUE(line.value(QStringLiteral("actionsOpen")).toBool());
    const QVariantList chips = line.value(QStringLiteral("chips")).toList();
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_EQ(chips.first().toMap().value(QStringLiteral("label")).toString(), QStringLiteral("Opmerking"));

    // Keypad digits are read as cents, so a single 7 shows as € 0,07.
    bill.reg.controller().handleMultiplierKeypadKey(QStringLiteral("7"));
    EXPECT_EQ(panel.invoerText(), QStringLiteral("€ 0,07"));
}

} // namespace pos_bill_page_test
