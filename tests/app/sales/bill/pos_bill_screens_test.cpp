/*
 * Loads sales screens as QML into a test window, clicks their buttons by object name and compares
 * the controller's state with the text on screen. A click travels from the QML item to the
 * controller, and the changed state comes back through the bindings, so the tests wait for the
 * state first and for dependent text after it. In the tests that use a register, the register
 * comes first, then the page state over its session, then the window that shows the page, because
 * each refers to the one before it. The bottom bar test needs only a window.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_display_formats.h"
#include "support/qml_screen_harness.h"

#include <QQuickItem>

namespace pos_bill_screens_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// A signed-in register with two different products on the bill, and a page state over it.
struct BillScreen {
    // Members are built in declaration order, so reg must stay above page: page takes *reg.session
    // in its initialiser, before the body signs in and initialises the register. Destruction runs
    // the other way, so page goes before the session it was given.
    BillScreen() : page(*reg.session, false) {
        reg.signIn();
        reg.initialize();
        for (const PosProductView& product : reg.controller().state().products()) {
            // Weighed, open-price and unpriced products are passed over, so every line added here
            // counts in whole pieces at a known price. The tests rely on that when they step a
            // quantity from 1 to 2 or expect products[0].priceCents as the total.
            if (product.isWeightBased || product.allowOpenPrice || product.priceCents <= 0)
                continue;
            products.append(product);
            if (products.size() == 2)
                break;
        }
        // Adding happens in a second loop, once the walk over the state's product list is over,
        // because addProduct changes that same state. waitFor blocks until the addition is done,
        // so the products go onto the bill one by one in the order they were picked.
        for (const PosProductView& product : products)
            QCoro::waitFor(reg.controller().addProduct(product));
    }
    const PosShellState& state() const { return reg.session->controller().state(); }
    // Returns a copy, so a test can keep a line and still use its ids after the bill has changed
    // or the line is gone. The index must exist, since QList::at accepts no other.
    PosReceiptLineView line(int index) const { return state().receiptLines().at(index); }
    // The waits in the tests pair this with the value they expect, so the next click does not
    // arrive while the controller is still working on the last change.
    bool idle() const { return !state().isBusy(); }

    SalesRegister reg;
    PosShellPageState page;
    QList<PosProductView> products;
};

// Places the component in an Item that declares thePage, which is what makes "page: thePage"
// inside the component resolve. The property is required, so each load must pass it as an initial
// property or QML will not create the object.
QByteArray wrap(const QByteArray& component) {
    return "import QtQuick\nimport Venquil.Sales\nItem {\n    required property PosShellPageState thePage\n  "
           "  " +
           component + "\n}\n";
}

TEST(PosBillScreens, TheOrderPanelChangesQuantitiesAndRemovesLinesThroughItsButtons) {
    // GTEST_SKIP returns from the test, so this check has to come before the register and the
    // window are built.
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    BillScreen bill;
    // Stops the test here if the catalogue gave fewer than two suitable products, because line(0)
    // and line(1) are read without a check further on.
    ASSERT_EQ(bill.state().receiptLines().size(), 2);
    QmlScreenHarness screen(QSize(420, 900));
    // QML receives a plain pointer to bill.page and does not own it. bill is declared before
    // screen, so the window is destroyed first and never outlives the page it shows.
    ASSERT_TRUE(screen.loadInline(wrap("PosOrderPanel { page: thePage; anchors.fill: parent }"),
                                  {{QStringLiteral("thePage"), QVariant::fromValue(&bill.page)}}))
        << screen.errors().toStdString();

    const PosReceiptLineView first = bill.line(0);
    EXPECT_TRUE(screen.isShown(QStringLiteral("order-line-") + first.id));
    EXPECT_EQ(screen.property(QStringLiteral("order-context-primary"), "text").toString(),
              QStringLiteral("Losse verkoop"));
    EXPECT_FALSE(screen.isShown(QStringLiteral("table-quick-naam")));
    EXPECT_EQ(screen.property(QStringLiteral("order-total"), "text").toString(),
              formatEuroNl(bill.state().totalCents()));
    screen.saveScreenshot(QStringLiteral("order_panel_two_lines"));

    ASSERT_TRUE(screen.click(QStringLiteral("qty-inc-") + first.mutationLineId()));
    ASSERT_TRUE(screen.waitFor([&] { return bill.line(0).quantity == 2 && bill.idle(); }));
    // The state can be ready before the label has caught up, so the new total is waited for
    // instead of compared at once.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("order-total"), "text",
                                       formatEuroNl(bill.state().totalCents())));

    // Button names are built from mutationLineId(), so the id is read again from the line as it
    // stands after the first change.
    ASSERT_TRUE(screen.click(QStringLiteral("qty-dec-") + bill.line(0).mutationLineId()));
    ASSERT_TRUE(screen.waitFor([&] { return bill.line(0).quantity == 1 && bill.idle(); }));

    const PosReceiptLineView second = bill.line(1);
    ASSERT_TRUE(screen.click(QStringLiteral("remove-line-") + second.mutationLineId()));
    ASSERT_TRUE(screen.waitFor([&] { return bill.state().receiptLines().size() == 1 && bill.idle(); }));
    // second is a copy taken before the removal, so its id is still there to prove that the row
    // has left the screen as well as the state.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.find(QStringLiteral("order-line-") + second.id); }));
    EXPECT_EQ(screen.property(QStringLiteral("order-total"), "text").toString(),
              formatEuroNl(bill.products[0].priceCents));

    // The open action row shows its chips under the line.
    bill.page._toggleReceiptLineActionsRow(bill.line(0).id);
    EXPECT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("receipt-inline-note")); }));
    screen.saveScreenshot(QStringLiteral("order_panel_actions_row"));
}

TEST(PosBillScreens, ADiscountChipAsksTheAmountInTheKeypadDialog) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    BillScreen bill;
    QmlScreenHarness screen(QSize(1000, 800));
    ASSERT_TRUE(screen.loadInline(wrap("PosOrderPanel { page: thePage; width: 420; height: parent.height }"),
                                  {{QStringLiteral("thePage"), QVariant::fromValue(&bill.page)}}))
        << screen.errors().toStdString();
    // Taken before the discount, because the later checks are relative to it and so hold for
    // whatever prices the catalogue has.
    const qint64 before = bill.state().totalCents();
    bill.page._toggleReceiptLineActionsRow(bill.line(0).id);
    ASSERT_TRUE(screen.click(QStringLiteral("receipt-inline-discount-eur")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-input-dialog")); }));
    EXPECT_EQ(bill.page.modalDepth(), 1);
    // The keypad fills the amount from the cents up: 5 and then 0 make 50 cents, which is why the
    // total must drop by 50 and not by 5000.
    ASSERT_TRUE(screen.click(QStringLiteral("price-input-5")));
    ASSERT_TRUE(screen.click(QStringLiteral("price-input-0")));
    screen.saveScreenshot(QStringLiteral("order_panel_discount_dialog"));
    ASSERT_TRUE(screen.click(QStringLiteral("price-input-confirm")));
    ASSERT_TRUE(screen.waitFor([&] { return bill.state().totalCents() == before - 50 && bill.idle(); }));
    EXPECT_EQ(bill.page.modalDepth(), 0);
    // Confirming must also close the line's action row, not only the dialog.
    EXPECT_EQ(bill.page.lineActionsLineId(), std::nullopt);
    EXPECT_TRUE(screen.waitForProperty(QStringLiteral("order-total"), "text", formatEuroNl(before - 50)));
}

TEST(PosBillScreens, TheCompactStripOpensTheSheetWhichChangesTheBillLive) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    BillScreen bill;
    QmlScreenHarness screen(QSize(400, 800));
    ASSERT_TRUE(screen.loadInline(
        wrap("PosCompactBonStrook { page: thePage; anchors.left: parent.left; anchors.right: "
             "parent.right; anchors.bottom: parent.bottom; anchors.margins: 8 }"),
        {{QStringLiteral("thePage"), QVariant::fromValue(&bill.page)}}))
        << screen.errors().toStdString();
    EXPECT_EQ(screen.property(QStringLiteral("compacte-bonstrook-totaal"), "text").toString(),
              formatEuroNl(bill.state().totalCents()));
    // Two lines are too few for a count in the label. The strip adds one from three lines on, so
    // with no table or customer name only the bare word is left.
    EXPECT_EQ(screen.property(QStringLiteral("compacte-bonstrook-label"), "text").toString(),
              QStringLiteral("Totaal"));
    screen.saveScreenshot(QStringLiteral("compact_strip"));

    ASSERT_TRUE(screen.click(QStringLiteral("compacte-bonstrook")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("bonsheet-totaal")); }));
    EXPECT_TRUE(bill.page.volledigeBonOpen());
    EXPECT_EQ(screen.property(QStringLiteral("bonsheet-regels"), "text").toString(),
              QStringLiteral("2 regels"));

    // In this 400 wide window the sheet takes its narrow form, which has plus and remove buttons
    // on each line and writes the quantity as "2x". The sheet stays open during the changes, so
    // its own total and line count have to follow the bill.
    const PosReceiptLineView first = bill.line(0);
    ASSERT_TRUE(screen.click(QStringLiteral("bonsheet-qty-inc-") + first.mutationLineId()));
    ASSERT_TRUE(screen.waitFor([&] { return bill.line(0).quantity == 2 && bill.idle(); }));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("bonsheet-totaal"), "text",
                                       formatEuroNl(bill.state().totalCents())));
    EXPECT_EQ(screen.property(QStringLiteral("bonsheet-qty-") + first.mutationLineId(), "text").toString(),
              QStringLiteral("2x"));
    screen.saveScreenshot(QStringLiteral("full_receipt_sheet_narrow"));

    ASSERT_TRUE(screen.click(QStringLiteral("bonsheet-remove-") + bill.line(1).mutationLineId()));
    ASSERT_TRUE(screen.waitFor([&] { return bill.state().receiptLines().size() == 1 && bill.idle(); }));
    ASSERT_TRUE(
        screen.waitForProperty(QStringLiteral("bonsheet-regels"), "text", QStringLiteral("1 regels")));

    // Closes the sheet through the page instead of a click. The sheet must then disappear from the
    // screen and no longer count in modalDepth().
    bill.page._sluitVolledigeBon();
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("bonsheet-totaal")); }));
    EXPECT_EQ(bill.page.modalDepth(), 0);
}

TEST(PosBillScreens, TheWideSheetShowsQuantityCaptionsOnly) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    BillScreen bill;
    QCoro::waitFor(bill.reg.controller().addProduct(bill.products[0]));
    QmlScreenHarness screen(QSize(1000, 700));
    ASSERT_TRUE(screen.loadInline(wrap("PosFullReceiptSheet { page: thePage }"),
                                  {{QStringLiteral("thePage"), QVariant::fromValue(&bill.page)}}))
        << screen.errors().toStdString();
    bill.page._toonVolledigeBon();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("bonsheet-totaal")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("bonsheet-qty-caption-") + bill.line(0).mutationLineId()));
    EXPECT_FALSE(screen.isShown(QStringLiteral("bonsheet-qty-caption-") + bill.line(1).mutationLineId()));
    // The wide form has no plus button even on the line with a caption; quantities are only shown
    // there.
    EXPECT_FALSE(screen.isShown(QStringLiteral("bonsheet-qty-inc-") + bill.line(0).mutationLineId()));
    screen.saveScreenshot(QStringLiteral("full_receipt_sheet_wide"));
}

TEST(PosBillScreens, ATableOrderShowsItsHeaderButtonsAndTheBarPutsItAside) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    // The table has to be open before the product is added, so that the product lands on the
    // table's order and not on a loose sale.
    QCoro::waitFor(reg.controller().openTable(QStringLiteral("table-05")));
    ASSERT_EQ(reg.controller().state().activeOrderType(), QStringLiteral("table"));
    QCoro::waitFor(reg.controller().addProduct(reg.controller().state().products().first()));
    PosShellPageState page(*reg.session, false);

    QmlScreenHarness screen(QSize(420, 700));
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosCompactTableBar { id: bar; page: thePage; anchors.left: parent.left; anchors.right: parent.right }
    PosOrderPanel { page: thePage; anchors.top: bar.bottom; anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom }
})",
                                  {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
        << screen.errors().toStdString();
    // The label puts "Tafel: " in front of the table's name, and this table's name is itself
    // "Tafel 5", hence the word twice.
    EXPECT_EQ(screen.property(QStringLiteral("compacte-tafelbalk-label"), "text").toString(),
              QStringLiteral("Tafel: Tafel 5"));
    EXPECT_EQ(screen.property(QStringLiteral("order-context-primary"), "text").toString(),
              QStringLiteral("Tafel: Tafel 5"));
    for (const char* key : {"table-quick-naam", "table-quick-verhuizen", "table-quick-nieuwe-rekening"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(key))) << key;
    EXPECT_FALSE(screen.isShown(QStringLiteral("order-context-secondary")));
    screen.saveScreenshot(QStringLiteral("table_bar_and_panel"));

    ASSERT_TRUE(screen.click(QStringLiteral("compacte-tafelbalk-bewaren")));
    // Waiting for the order type to leave "table" and for the controller to be idle makes sure
    // that the order is really put aside before the header is checked.
    ASSERT_TRUE(screen.waitFor([&] {
        return reg.controller().state().activeOrderType() != QStringLiteral("table") &&
               !reg.controller().state().isBusy();
    }));
    EXPECT_TRUE(screen.waitForProperty(QStringLiteral("order-context-primary"), "text",
                                       QStringLiteral("Losse verkoop")));
}

TEST(PosBillScreens, BottomBarButtonsReactOnlyWithAnAction) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness screen(QSize(400, 120));
    // Four buttons of 92 with three gaps of 6 and a padding of 6 on both sides come to 398, which
    // just fits the 400 wide window. Each button adds its own power of ten to taps, so the sum
    // tells which ones reacted.
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Row {
    property int taps: 0
    objectName: "bar"
    spacing: 6
    padding: 6
    PosCompactBalkKnop { objectName: "journaal"; width: 92; label: "Journaal"; glyph: "\u2263"; enabled: false; onTapped: parent.taps += 1 }
    PosCompactBalkKnop { objectName: "tafels"; width: 92; label: "Tafels"; glyph: "\u22A4"; onTapped: parent.taps += 10 }
    PosCompactBalkKnop { objectName: "acties"; width: 92; label: "Acties"; glyph: "\u229E"; onTapped: parent.taps += 100 }
    PosCompactBalkKnop { objectName: "afrekenen"; width: 92; label: "Afrekenen"; glyph: "\u25AD"; primary: true; onTapped: parent.taps += 1000 }
})")) << screen.errors().toStdString();
    // A disabled button cannot be clicked, so click() itself must report false.
    EXPECT_FALSE(screen.click(QStringLiteral("journaal")));
    EXPECT_TRUE(screen.click(QStringLiteral("afrekenen")));
    EXPECT_TRUE(screen.click(QStringLiteral("tafels")));
    // 1000 from afrekenen and 10 from tafels make 1010. A stray tap on journaal would show as
    // 1011, and one on acties as 1110.
    EXPECT_EQ(screen.property(QStringLiteral("bar"), "taps").toInt(), 1010);
    EXPECT_EQ(screen.property(QStringLiteral("afrekenen"), "height").toDouble(), 72);
    screen.saveScreenshot(QStringLiteral("compact_bottom_buttons"));
}

} // namespace pos_bill_screens_test
