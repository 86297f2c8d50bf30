/*
 * Drives the sales page in a window with simulated taps, keys and scans, and checks after a step
 * that the controller's state and the screen agree. `SetUp` seeds a barcode and builds the page
 * state; a case then makes its own window, loads the page into it and waits for the start-up to
 * end before it presses anything. Commands run on the event loop, so a step is followed by a wait
 * on the state or the screen before the next one relies on it. The window is a local of the case
 * while `reg` and `page` are fixture members, so the QML is gone before the objects it points at.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/domain/catalogue/product_barcode_entry.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "support/qml_screen_harness.h"

#include <QQuickView>
#include <QTest>

namespace pos_shell_page_sale_flow_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// `thePage` is a required property, so the item cannot be created without it. `load` passes it
// under this same name; the two have to change together.
const QByteArray kPageSource = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                               "    required property PosShellPageState thePage\n"
                               "    PosShellPage { page: thePage; anchors.fill: parent }\n}\n";

// Stored in `SetUp` and typed key by key in the cases; a scan finds the product only while both
// use this one text.
const QString kBarcode = QStringLiteral("8710001234567");

// The example shop with a barcode on one of its products, a page that starts as on a register, and the
// operator's way through the page: sign-in at the gate, category tabs, product tiles, search, a scan
// through the keyboard wedge, a quantity change and a removal.
class PosShellPageSaleFlow : public ::testing::Test {
protected:
    // After a skip or a failed assertion here GoogleTest does not run the case body, so the cases
    // can use `page` without a null check.
    void SetUp() override {
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        reg.initialize();
        const PosShellState& state = reg.controller().state();
        // The last product becomes the scanned one, and the first case also reads `at(1)` and
        // `at(2)`; three is the shortest list those indexes stay inside.
        ASSERT_GE(state.products().size(), 3);
        scanned = state.products().last();
        reg.db.run([id = scanned.id](AppDatabase& d) {
            ProductBarcodeEntry code;
            code.id = QStringLiteral("bc-flow");
            code.productId = id;
            code.tenantId = venquil::testing::kSalesTenant;
            code.barcode = kBarcode;
            code.barcodeType = QStringLiteral("ean13");
            code.createdAt = code.updatedAt = QDateTime::currentDateTimeUtc();
            ProductBarcodeRepository(d).create(code);
        });
        // With `true` the start-up chain runs, which is why the cases go through `settled` before
        // they act.
        page = std::make_unique<PosShellPageState>(*reg.session, true);
    }

    // Asks the controller anew at each call, so a polling lambda sees the newest state. A value
    // needed after a later action, such as `first` or `line`, is copied out.
    const PosShellState& state() { return reg.controller().state(); }

    bool load(QmlScreenHarness& screen) {
        return screen.loadInline(kPageSource, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}});
    }

    // The start-up work after the first frame loads the session again: waits until it stayed loaded.
    bool settled(QmlScreenHarness& screen, const QString& objectName) {
        // A poll that sees loading or busy moves the deadline 400 ms ahead, so this passes only
        // after 400 ms without such a poll and with the named item shown. An idle gap of 50 ms
        // between two loads is therefore not taken for the end. It gives up after 15 s.
        QDeadlineTimer quiet(400);
        return screen.waitFor(
            [&] {
                if (state().isLoading() || state().isBusy())
                    quiet.setRemainingTime(400);
                return quiet.hasExpired() && screen.isShown(objectName);
            },
            15000);
    }

    // Reads the text as drawn, so a comparison with `formatEuroNl` covers the binding and the
    // notation as well as the amount.
    QString totalShown(QmlScreenHarness& screen) {
        return screen.property(QStringLiteral("order-total"), "text").toString();
    }

    // At the gate: the manager's tile, up to its PIN dialog.
    bool openManagerPin(QmlScreenHarness& screen) {
        const std::vector<VenquilSelectableUser> users =
            QCoro::waitFor(reg.session->auth().listSelectableUsers());
        const auto manager = std::find_if(users.begin(), users.end(), [](const VenquilSelectableUser& user) {
            return user.displayName == QLatin1String("Manager");
        });
        // The tile's name contains the user's id, hence the lookup by display name. Without a
        // manager the name stays empty and the chain below stops at its first term, with no wait
        // and no click.
        const QString tile =
            manager == users.end() ? QString() : QStringLiteral("pos-login-user-") + manager->id;
        return !tile.isEmpty() && screen.waitFor([&] { return screen.isShown(tile); }) &&
               screen.click(tile) &&
               screen.waitFor([&] { return screen.isShown(QStringLiteral("pin-login-1")); });
    }

    // Counts bill lines, not pieces: a second tap on a product raises its quantity and leaves the
    // count at 1. The busy check keeps the next press from landing in a running command.
    bool linesAre(int count) {
        return reg.waitUntil([&] { return state().receiptLines().size() == count && !state().isBusy(); });
    }

    // Declared before `page` and so destroyed after it; the page state was built on
    // `*reg.session`.
    SalesRegister reg;
    PosProductView scanned;
    std::unique_ptr<PosShellPageState> page;
};

// One bill runs through the whole case, so the counts build on each other: the first product twice
// (1 line), the searched one (2), the scanned one (3), then the first removed (2). A change to an
// early step shifts what the later ones expect.
TEST_F(PosShellPageSaleFlow, SignInTapTabsAndTilesSearchScanChangeAndRemove) {
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(settled(screen, QStringLiteral("pos-login-gate")));

    // Sign-in: the manager's tile, then the PIN on the keypad.
    ASSERT_TRUE(openManagerPin(screen));
    // Four presses of the same key enter 1111, the PIN the next case types on the keyboard.
    for (int digit = 0; digit < 4; ++digit)
        ASSERT_TRUE(screen.click(QStringLiteral("pin-login-1")));
    ASSERT_TRUE(screen.click(QStringLiteral("pos-login-pin-submit")));
    ASSERT_TRUE(screen.waitFor([&] { return page->operatorPresent(); }));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("pos-login-gate")); }));
    ASSERT_TRUE(settled(screen, QStringLiteral("pos-sales-layout")));

    // A category tab shows its products; two tiles ring up two bill lines.
    QList<PosProductCategoryView> categories = state().productCategories();
    ASSERT_FALSE(categories.isEmpty());
    const PosProductCategoryView category = categories.last();
    ASSERT_TRUE(screen.click(QStringLiteral("category-chip-") + category.id));
    ASSERT_TRUE(reg.waitUntil([&] { return state().selectedProductCategoryId() == category.id; }));
    ASSERT_TRUE(reg.waitUntil([&] { return !state().visibleProducts().isEmpty(); }));
    const PosProductView first = state().visibleProducts().first();
    // The state can list a product before its tile is drawn, so the tile gets a wait of its own.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("add-product-") + first.id); }));
    ASSERT_TRUE(screen.click(QStringLiteral("add-product-") + first.id));
    ASSERT_TRUE(linesAre(1));
    ASSERT_TRUE(screen.click(QStringLiteral("add-product-") + first.id));
    // The line count cannot tell the second tap from the first; the quantity can.
    ASSERT_TRUE(
        reg.waitUntil([&] { return state().receiptLines().first().quantity == 2.0 && !state().isBusy(); }));
    ASSERT_TRUE(screen.waitFor([&] { return totalShown(screen) == formatEuroNl(state().totalCents()); }));
    EXPECT_EQ(state().totalCents(), 2 * first.priceCents);

    // Search: the typed name lists the product, a tap rings it up.
    categories = state().productCategories();
    // Has to differ from the product already on the bill, or the tap would raise that line and the
    // count would stay at 1. When `at(1)` is that product, `at(2)` is taken.
    const PosProductView searched =
        state().products().at(1).id == first.id ? state().products().at(2) : state().products().at(1);
    // Five characters at most are typed: a name like Koffie is searched as `Koffi`, so the result
    // must come from a partial match.
    ASSERT_TRUE(screen.typeText(QStringLiteral("product-search-field"), searched.name.left(5)));
    const QString resultKey = QStringLiteral("search-result-") + searched.id;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(resultKey); })) << searched.name.toStdString();
    screen.saveScreenshot(QStringLiteral("sale_flow_search"));
    ASSERT_TRUE(screen.click(resultKey));
    ASSERT_TRUE(linesAre(2));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("search-results-dropdown")); }));

    // A scanner types the barcode and Enter into the window: the wedge rings the product up.
    ASSERT_TRUE(screen.waitFor([&] { return !page->searchHasFocus(); }));
    QWindow* window = &screen.view();
    for (const QChar c : kBarcode)
        QTest::keyClick(window, c.toLatin1());
    // Return follows the digits without a pause and marks the end of the scan.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(reg.waitUntil([&] {
        const auto& lines = state().receiptLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const PosReceiptLineView& line) { return line.name == scanned.name; });
    })) << page->scanBuffer().toStdString();
    // A third line shows that the scan added a product of its own and did not raise one already
    // there.
    ASSERT_TRUE(linesAre(3));

    // Plus on the first line, then the line removed: the bill and its total follow.
    const PosReceiptLineView line = state().receiptLines().first();
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("qty-inc-") + line.mutationLineId()); }));
    ASSERT_TRUE(screen.click(QStringLiteral("qty-inc-") + line.mutationLineId()));
    ASSERT_TRUE(
        reg.waitUntil([&] { return state().receiptLines().first().quantity == 3.0 && !state().isBusy(); }));
    ASSERT_TRUE(screen.waitFor([&] { return totalShown(screen) == formatEuroNl(state().totalCents()); }));
    screen.saveScreenshot(QStringLiteral("sale_flow_standard_1280x720"));

    // Read again after the change, so the removal uses the id the line has now and not the one
    // copied before the plus.
    const PosReceiptLineView changed = state().receiptLines().first();
    ASSERT_TRUE(screen.click(QStringLiteral("remove-line-") + changed.mutationLineId()));
    ASSERT_TRUE(linesAre(2));
    ASSERT_TRUE(screen.waitFor([&] { return totalShown(screen) == formatEuroNl(state().totalCents()); }));
    // The three pieces leave with their line. With prices of 200, 150 and 300 cents the total goes
    // from 1050 to 450.
    EXPECT_EQ(state().totalCents(), searched.priceCents + scanned.priceCents);

    // Digits typed by hand, with no Enter after them, go to the multiplier keypad: 3, then x.
    screen.typeKeys(QStringLiteral("3"));
    ASSERT_TRUE(reg.waitUntil([&] { return state().pendingQuantity() == QStringLiteral("3"); }))
        << state().pendingQuantity().toStdString();
    QTest::qWait(400);
    screen.typeKeys(QStringLiteral("x"));
    ASSERT_TRUE(reg.waitUntil([&] { return state().isMultiplyMode(); }));
    EXPECT_EQ(state().searchQuery(), QString());
    page->onMultiplierKey(QStringLiteral("CLEAR"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

// A PIN typed quickly on the physical keyboard and ended with Enter looks like a scan to the keyboard wedge:
// at the gate and in the user menu it signs in, and never reaches the product search.
TEST_F(PosShellPageSaleFlow, APinTypedOnThePhysicalKeyboardSignsInAndNeverReachesTheSearch) {
    QmlScreenHarness screen(QSize(1280, 720));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(settled(screen, QStringLiteral("pos-login-gate")));
    QWindow* window = &screen.view();
    ASSERT_TRUE(openManagerPin(screen));
    screen.typeKeys(QStringLiteral("1111"));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(screen.waitFor([&] { return page->operatorPresent(); }));
    ASSERT_TRUE(settled(screen, QStringLiteral("pos-sales-layout")));
    EXPECT_EQ(state().searchQuery(), QString());

    // The user menu's code entry.
    page->_openUserMenu();
    ASSERT_TRUE(screen.click(QStringLiteral("user-menu-pin-entry")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("user-menu-keypad")); }));
    screen.typeKeys(QStringLiteral("1111"));
    QTest::keyClick(window, Qt::Key_Return);
    // The operator was already signed in, so `operatorPresent` cannot show that the code was
    // taken; the menu closing does.
    ASSERT_TRUE(screen.waitFor([&] { return !page->userMenuOpen(); }));
    EXPECT_TRUE(page->operatorPresent());
    settled(screen, QStringLiteral("pos-sales-layout"));
    // A stray PIN could show in three places: the search query in the state, the text in the field
    // and the wedge's buffer.
    EXPECT_EQ(state().searchQuery(), QString());
    EXPECT_EQ(screen.property(QStringLiteral("product-search-field"), "text").toString(), QString());
    EXPECT_EQ(page->scanBuffer(), QString());

    // With no entry shown, the wedge takes a scan again.
    for (const QChar c : kBarcode)
        QTest::keyClick(window, c.toLatin1());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(reg.waitUntil([&] {
        const auto& lines = state().receiptLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const PosReceiptLineView& line) { return line.name == scanned.name; });
    })) << page->scanBuffer().toStdString();
}

TEST_F(PosShellPageSaleFlow, TheCompactLayoutShowsTheBillStripAndTheBottomBar) {
    reg.signIn();
    QmlScreenHarness screen(QSize(400, 800));
    ASSERT_TRUE(load(screen)) << screen.errors().toStdString();
    ASSERT_TRUE(settled(screen, QStringLiteral("compact-bottom-bar")));
    ASSERT_TRUE(reg.waitUntil([&] { return state().layoutMode() == PosLayoutMode::compact; }));
    ASSERT_TRUE(reg.waitUntil([&] { return !state().visibleProducts().isEmpty(); }));
    const PosProductView product = state().visibleProducts().first();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("add-product-") + product.id); }));
    ASSERT_TRUE(screen.click(QStringLiteral("add-product-") + product.id));
    ASSERT_TRUE(linesAre(1));
    EXPECT_TRUE(screen.isShown(QStringLiteral("bottom-checkout-button")));
    // The button is on screen before it can be used: it becomes enabled only once the new line has
    // reached it.
    ASSERT_TRUE(screen.waitFor(
        [&] { return screen.property(QStringLiteral("bottom-checkout-button"), "enabled").toBool(); }));
    screen.settle();
    screen.saveScreenshot(QStringLiteral("sale_flow_compact_400x800"));
    EXPECT_TRUE(screen.errors().isEmpty()) << screen.errors().toStdString();
}

} // namespace pos_shell_page_sale_flow_test
