/*
 * Checks how the sale state, the user's permissions and the price lists decide which function
 * tiles and bar buttons exist, are enabled or are selected, and what pressing them does. The first
 * tests feed hand-built shell states to the tile and checkout functions. The later ones run a
 * SalesRegister fixture with a real PosShellPageState on its session, press bar actions and panel
 * tiles by their string keys, and read the outcome from the controller state, the page or the bar
 * model. Work started by a press may end later, so such results are awaited with waitUntil, while
 * results checked straight after a call must already hold when it returns.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/sales/pos_sales_test_users.h"

#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/pos_shell_controller_print_fixture.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/frame/pos_function_wiring.h"
#include "app/sales/page/pos_side_dialog_hooks.h"
#include "core/navigation/venquil_navigation_guard.h"

#include <QSet>

namespace pos_function_wiring_test {

using namespace venquil;
using venquil::pos_sales_test_users::salesOnlyCashier;
using venquil::sales_page_fixture::SalesRegister;

// Returns a pointer into the caller's list, so the list must outlive the pointer and stay
// unmodified; calling this on a temporary leaves the pointer dangling. An absent key gives
// nullptr, which the tests use to tell a missing tile from a disabled one.
const PosActie* tileByKey(const QList<PosActie>& tiles, const QString& key) {
    for (const PosActie& tile : tiles) {
        if (tile.sleutel == key)
            return &tile;
    }
    return nullptr;
}

// Builds a state by applying one update to a default PosShellState, without a controller or
// database. The four flags are independent, so a caller can combine them freely, for example busy
// with lines and a last receipt.
PosShellState saleState(bool busy, bool lines, bool table, bool lastReceipt) {
    PosShellStateUpdate update;
    update.isBusy = busy;
    // A sale with lines gets both an order id and one default-constructed line. Without lines
    // neither field is set in the update, so the default state's values remain.
    if (lines) {
        update.activeOrderId = QStringLiteral("order-1");
        update.receiptLines = QList<PosReceiptLineView>{PosReceiptLineView{}};
    }
    // The order type is set even when there are no lines, so an empty sale here is still a direct
    // sale and not a state without an order type.
    update.activeOrderType = table ? QStringLiteral("table") : QStringLiteral("direct_sale");
    // The sale id and the print document id are set together, so the last receipt in these states
    // has both a sale and a document behind it.
    if (lastReceipt) {
        update.lastReceiptSaleId = QStringLiteral("sale-1");
        update.lastReceiptPrintDocumentId = QStringLiteral("doc-1");
    }
    return PosShellState().copyWith(update);
}

// Table-driven: each case turns a state, a permission set and the price lists into tiles, then
// looks up just the keys it names. Tiles a case does not name are not checked, so a new tile does
// not break this test.
TEST(PosFunctionWiringTest, PanelTilesArePresentAndEnabledByTheSaleAndThePermissions) {
    using P = VenquilPermission;
    // When present is false the enabled value is not compared; it is filled in as false only to
    // complete the row.
    struct Expect {
        const char* key;
        bool present;
        bool enabled;
    };
    // One input combination with its expected tiles. The name is printed with the tile key on
    // failure, because all cases share the same EXPECT lines.
    struct Case {
        const char* name;
        PosShellState state;
        QSet<P> permissions;
        QList<PosPriceLevelConfig> lists;
        std::optional<QString> activeList;
        std::vector<Expect> expect;
    };
    // The list ids return as the end of the tile keys: id "a" gives "pos-actions-prijslijst-a".
    // Changing an id here means changing the expected keys below.
    const QList<PosPriceLevelConfig> twoLists = {{QStringLiteral("a"), QStringLiteral("Normaal"), 0},
                                                 {QStringLiteral("b"), QStringLiteral("Terras"), 1}};
    const QSet<P> all = {P::switchPriceList, P::refund, P::correctReceipt, P::openCashDrawer, P::reportStock};
    // Absence and being disabled are different results. Without permissions the retour tile is
    // missing, while with them on a table order it is present but disabled. The busy case uses the
    // same sale flags as the direct sale case apart from busy, so park-sale going from enabled to
    // disabled comes from that flag. The last case holds all these permissions and still has no
    // price list tile, because a single list leaves nothing to switch to.
    const std::vector<Case> cases = {
        {"empty sale without permissions",
         saleState(false, false, false, false),
         {},
         twoLists,
         std::nullopt,
         {{"pos-actions-naam-invoeren", true, true},
          {"pos-actions-klant-koppelen", true, true},
          {"pos-actions-park-sale", true, false},
          {"pos-actions-annuleer-verkoop", true, false},
          {"pos-actions-tafels", true, true},
          {"pos-actions-tafel-bewaren", true, false},
          {"pos-actions-tafel-terughalen", false, false},
          {"pos-actions-retour", false, false},
          {"pos-actions-retour-op-bon", false, false},
          {"pos-actions-print-bon", true, false},
          {"pos-actions-email-bon", true, false},
          {"pos-actions-geparkeerde-bonnen", true, true},
          {"pos-actions-kadobon-saldo", true, true},
          {"pos-actions-voorraad", false, false},
          {"pos-actions-lade-open", false, false},
          {"pos-actions-prijslijst-a", false, false}}},
        {"direct sale with lines and every permission",
         saleState(false, true, false, true),
         all,
         twoLists,
         QStringLiteral("b"),
         {{"pos-actions-park-sale", true, true},
          {"pos-actions-annuleer-verkoop", true, true},
          {"pos-actions-tafel-bewaren", true, false},
          {"pos-actions-tafel-terughalen", true, true},
          {"pos-actions-retour", true, true},
          {"pos-actions-retour-op-bon", true, true},
          {"pos-actions-print-bon", true, true},
          {"pos-actions-email-bon", true, true},
          {"pos-actions-voorraad", true, true},
          {"pos-actions-lade-open", true, true},
          {"pos-actions-prijslijst-a", true, true},
          {"pos-actions-prijslijst-b", true, true}}},
        {"table order with lines",
         saleState(false, true, true, false),
         all,
         twoLists,
         std::nullopt,
         {{"pos-actions-park-sale", true, false},
          {"pos-actions-tafel-bewaren", true, true},
          {"pos-actions-retour", true, false},
          {"pos-actions-retour-op-bon", true, true}}},
        {"busy",
         saleState(true, true, false, true),
         all,
         twoLists,
         std::nullopt,
         {{"pos-actions-naam-invoeren", true, false},
          {"pos-actions-park-sale", true, false},
          {"pos-actions-tafels", true, false},
          {"pos-actions-print-bon", true, false},
          {"pos-actions-lade-open", true, false},
          {"pos-actions-prijslijst-a", true, false}}},
        {"one price list",
         saleState(false, false, false, false),
         all,
         {{QStringLiteral("a"), QStringLiteral("Normaal"), 0}},
         std::nullopt,
         {{"pos-actions-prijslijst-a", false, false}}},
    };
    for (const Case& c : cases) {
        // Stands in for the permission lookup of a real session: a permission is granted exactly
        // when the case's set contains it. It refers to the loop's current case, so it must not be
        // kept beyond this iteration.
        const auto mayUse = [&c](P permission) { return c.permissions.contains(permission); };
        const QList<PosActie> tiles =
            posActiesTegels(posActiesInvoerVoorVerkoop(c.state, mayUse, c.lists, c.activeList, 0));
        for (const Expect& e : c.expect) {
            const PosActie* tile = tileByKey(tiles, QString::fromLatin1(e.key));
            // Presence is an EXPECT and not an ASSERT, so one wrong tile does not hide the results
            // of the remaining rows and cases.
            EXPECT_EQ(tile != nullptr, e.present) << c.name << ": " << e.key;
            // The null check keeps a missing tile from being dereferenced after the EXPECT above
            // has already reported it.
            if (tile && e.present) {
                EXPECT_EQ(tile->enabled, e.enabled) << c.name << ": " << e.key;
            }
        }
    }
}

// Builds the tiles twice from the same state and lists, changing the active list and the web order
// count, so a difference in selection or label comes from those two arguments.
TEST(PosFunctionWiringTest, PriceListSelectionAndWebOrderTexts) {
    const QList<PosPriceLevelConfig> lists = {{QStringLiteral("a"), QStringLiteral("Normaal"), 0},
                                              {QStringLiteral("b"), QStringLiteral("Terras"), 1}};
    // Grants whatever is asked, so no tile looked up below can be missing for lack of a
    // permission.
    const auto everything = [](VenquilPermission) { return true; };
    const PosShellState state = saleState(false, false, false, false);

    // No active list: the first list's tile is the selected one.
    QList<PosActie> tiles =
        posActiesTegels(posActiesInvoerVoorVerkoop(state, everything, lists, std::nullopt, 0));
    EXPECT_TRUE(tileByKey(tiles, QStringLiteral("pos-actions-prijslijst-a"))->actief);
    EXPECT_FALSE(tileByKey(tiles, QStringLiteral("pos-actions-prijslijst-b"))->actief);
    EXPECT_EQ(tileByKey(tiles, QStringLiteral("pos-actions-prijslijst-b"))->label, QStringLiteral("Terras"));
    EXPECT_EQ(tileByKey(tiles, QStringLiteral("pos-actions-web-orders"))->label,
              QStringLiteral("Bestellingen"));

    // Active list "b" moves the selection from the first tile to the second, and a count of 3 adds
    // a second line "(3)" to the web orders label. With the count of 0 above, the label has no
    // number at all.
    tiles = posActiesTegels(posActiesInvoerVoorVerkoop(state, everything, lists, QStringLiteral("b"), 3));
    EXPECT_FALSE(tileByKey(tiles, QStringLiteral("pos-actions-prijslijst-a"))->actief);
    EXPECT_TRUE(tileByKey(tiles, QStringLiteral("pos-actions-prijslijst-b"))->actief);
    EXPECT_EQ(tileByKey(tiles, QStringLiteral("pos-actions-web-orders"))->label,
              QStringLiteral("Bestellingen\n(3)"));
}

// Three conditions are varied one at a time: the state must not be busy, must have lines and must
// have an active order id. The first state meets all of them, and each later one drops one or
// more.
TEST(PosFunctionWiringTest, QuickCheckoutNeedsAnIdleSaleWithLines) {
    EXPECT_TRUE(posQuickCheckoutEnabled(saleState(false, true, false, false)));
    EXPECT_FALSE(posQuickCheckoutEnabled(saleState(true, true, false, false)));
    EXPECT_FALSE(posQuickCheckoutEnabled(saleState(false, false, false, false)));
    // Lines without an active order id.
    EXPECT_FALSE(posQuickCheckoutEnabled(
        PosShellState().copyWith({.receiptLines = QList<PosReceiptLineView>{PosReceiptLineView{}}})));
}

// The bar's buttons by function name, as the bar model lists them (checkout included).
QVariantMap barButton(PosFunctionWiring& wiring, const QString& name) {
    // The model hands out checkout through its own accessor, apart from the buttons list, so it is
    // picked here before the list is searched.
    if (name == QLatin1String("checkout"))
        return wiring.barModel()->checkoutButton();
    for (const QVariant& entry : wiring.barModel()->buttons()) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("name")).toString() == name)
            return map;
    }
    // An unknown name gives an empty map. Reading a key from it yields an invalid QVariant, which
    // converts to an empty string or false, so a check for a label or an enabled button then fails
    // instead of crashing.
    return {};
}

// Walks one register through an empty sale, a direct sale with a line, a parked sale and a table
// order. The bar model is read again after each step with no refresh call in between, so the
// wiring itself must pick up the controller's changes.
TEST(PosFunctionWiringTest, TheBarFollowsTheSaleOnEveryChange) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    // The wiring gets a pointer to the page, and the page a reference to the session. Declared in
    // this order they are destroyed in reverse, so the wiring goes first and the register last.
    PosShellPageState page(*reg.session, false);
    PosFunctionWiring wiring;
    wiring.setPage(&page);
    wiring.barModel()->setBarWidth(1400);

    // An empty sale: cancel and checkout disabled, parked orders instead of park, no table saving.
    const PosFunctionVisibilityMap empty = wiring.barModel()->layout().visibility;
    // These checks read a copy of the visibility map, taken before the sale changes. Visible and
    // enabled are separate answers: cancelSale is shown but cannot be pressed, whereas parkSale is
    // not shown at all.
    EXPECT_TRUE(empty.value(PosFunctionAction::cancelSale).visible);
    EXPECT_FALSE(empty.value(PosFunctionAction::cancelSale).enabled);
    EXPECT_FALSE(empty.value(PosFunctionAction::checkout).enabled);
    EXPECT_TRUE(empty.value(PosFunctionAction::parkedSales).visible);
    EXPECT_FALSE(empty.value(PosFunctionAction::parkSale).visible);
    EXPECT_FALSE(empty.value(PosFunctionAction::suspendTable).visible);
    EXPECT_EQ(barButton(wiring, QStringLiteral("customer")).value(QStringLiteral("label")).toString(),
              QStringLiteral("Klant"));

    // Held by value because adding it changes the controller state it was read from; the same
    // product is added again later to the table order.
    const PosProductView product = reg.controller().state().products().first();
    QCoro::waitFor(reg.controller().addProduct(product));
    const PosFunctionVisibilityMap withLine = wiring.barModel()->layout().visibility;
    // The first line swaps the two buttons: parkedSales, visible on the empty sale, gives way to
    // parkSale.
    EXPECT_TRUE(withLine.value(PosFunctionAction::parkSale).enabled);
    EXPECT_FALSE(withLine.value(PosFunctionAction::parkedSales).visible);
    EXPECT_TRUE(barButton(wiring, QStringLiteral("checkout")).value(QStringLiteral("enabled")).toBool());

    // Parking through the bar empties the bill; the parked order shows in the button's text.
    page.onFunctionAction(QStringLiteral("parkSale"));
    // The press returns nothing to wait on, so the test waits for the effect in the controller
    // state. It is an ASSERT because the checks below depend on the order really being parked.
    ASSERT_TRUE(reg.waitUntil([&] { return reg.controller().state().parkedOrders().size() == 1; }));
    EXPECT_TRUE(reg.controller().state().receiptLines().isEmpty());
    ASSERT_TRUE(reg.waitUntil([&] { return !reg.controller().state().isBusy(); }));
    // One parked order puts "(1)" in the label. The button can be found again because the bill is
    // empty once more.
    EXPECT_EQ(barButton(wiring, QStringLiteral("parkedSales")).value(QStringLiteral("label")).toString(),
              QStringLiteral("Geparkeerde bonnen (1)"));

    // A table order with a line: park disabled for the table, saving the table enabled.
    ASSERT_FALSE(reg.controller().state().tables().isEmpty());
    QCoro::waitFor(reg.controller().openTable(reg.controller().state().tables().first().id));
    // Confirms that the table order is active before a line is added; otherwise the line would
    // land in another order and the checks below would describe the wrong sale.
    ASSERT_EQ(reg.controller().state().activeOrderType(), QStringLiteral("table"));
    QCoro::waitFor(reg.controller().addProduct(product));
    const PosFunctionVisibilityMap table = wiring.barModel()->layout().visibility;
    EXPECT_FALSE(table.value(PosFunctionAction::parkSale).enabled);
    // The code gives the reason for the disabled button, so this fails if parking were disabled
    // for another cause, such as an empty sale.
    EXPECT_EQ(table.value(PosFunctionAction::parkSale).debugCode, QStringLiteral("table_order_no_park"));
    EXPECT_TRUE(table.value(PosFunctionAction::suspendTable).enabled);
    const QList<PosActie> tiles = wiring.panelModel()->tegels(); // a copy: the tile points into it
    const PosActie* bewaren = tileByKey(tiles, QStringLiteral("pos-actions-tafel-bewaren"));
    ASSERT_TRUE(bewaren);
    EXPECT_TRUE(bewaren->enabled);

    // Saving the table from the bar leaves it.
    page.onFunctionAction(QStringLiteral("suspendTable"));
    // Either outcome counts as having left the table: no order type at all, or an order of another
    // type.
    ASSERT_TRUE(reg.waitUntil([&] {
        return !reg.controller().state().activeOrderType().has_value() ||
               reg.controller().state().activeOrderType() != QStringLiteral("table");
    }));
}

// The same function works as a toggle and is reached by two routes: the bar action opens the
// parked orders, and the panel tile closes them again.
TEST(PosFunctionWiringTest, ParkedOrdersOpenAndCloseAndCloseTheActionsPanel) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    page.setActionsPanelOpen(true);

    page.onFunctionAction(QStringLiteral("parkedSales"));
    // Opening is awaited before the actions panel is checked and before the tile is pressed; a
    // second press on a list that is not yet open would not test closing.
    ASSERT_TRUE(reg.waitUntil([&] { return page.parkedOrdersPanelOpen(); }));
    EXPECT_FALSE(page.actionsPanelOpen());

    page.onActionsPanelTile(QStringLiteral("pos-actions-geparkeerde-bonnen"));
    ASSERT_TRUE(reg.waitUntil([&] { return !page.parkedOrdersPanelOpen(); }));
}

// Replaces the dialogs with hooks that just record a word, so the test can tell which dialog a
// button or tile leads to without showing any screen.
TEST(PosFunctionWiringTest, TheSideDialogsOpenTheirOwnSteps) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    // The linked return tile is refused without the refund permission, so the test waits until the
    // signed-in user has it before pressing anything.
    ASSERT_TRUE(reg.waitUntil([&] { return reg.session->settings().canAccess(VenquilPermission::refund); }));
    PosShellPageState page(*reg.session, false);
    QCoro::waitFor(reg.controller().addProduct(reg.controller().state().products().first()));

    // The hooks all append to this one list through a reference, so it shows both which dialog was
    // asked for and whether more than one was.
    QStringList opened;
    PosSideDialogHooks hooks;
    // The hook must return a task, so it is a coroutine even though it awaits nothing. Reaching
    // co_return at once acts like a dialog that closes immediately, which lets the page continue.
    hooks.customerPicker = [&opened](PosCustomerPickerRequest) -> QCoro::Task<void> {
        opened << QStringLiteral("customer");
        co_return;
    };
    hooks.cashJournal = [&opened](PosCashJournalRequest) -> QCoro::Task<void> {
        opened << QStringLiteral("journal");
        co_return;
    };
    hooks.onlineOrders = [&opened](PosOnlineOrdersRequest) -> QCoro::Task<void> {
        opened << QStringLiteral("online");
        co_return;
    };
    hooks.linkedRetour = [&opened](PosLinkedRetourRequest) -> QCoro::Task<void> {
        opened << QStringLiteral("retour");
        co_return;
    };
    hooks.giftCardIssue = [&opened](PosGiftCardIssueRequest) -> QCoro::Task<void> {
        opened << QStringLiteral("giftcard");
        co_return;
    };
    page.setSideDialogHooks(hooks);

    // The tile flag selects the route: a panel tile key or a bar function name. The step is the
    // word the hook records, which can differ from the name: the bar's "webOrders" must lead to
    // "online", as must the tile "pos-actions-web-orders".
    struct Case {
        bool tile;
        const char* name;
        const char* step;
    };
    const std::vector<Case> cases = {
        {false, "customer", "customer"},
        {false, "journal", "journal"},
        {false, "webOrders", "online"},
        {true, "pos-actions-klant-koppelen", "customer"},
        {true, "pos-actions-retour-op-bon", "retour"},
        {true, "pos-actions-kadobon", "giftcard"},
        {true, "pos-actions-web-orders", "online"},
    };
    for (const Case& c : cases) {
        // Cleared for each case; otherwise the wait below would end at once on the previous case's
        // entry.
        opened.clear();
        if (c.tile)
            page.onActionsPanelTile(QString::fromLatin1(c.name));
        else
            page.onFunctionAction(QString::fromLatin1(c.name));
        ASSERT_TRUE(reg.waitUntil([&] { return !opened.isEmpty(); })) << c.name;
        // Compares the whole list, so a second dialog recorded by then fails the case as well as a
        // wrong one.
        EXPECT_EQ(opened, QStringList{QString::fromLatin1(c.step)}) << c.name;
    }
    // The saldo tile closed the panel before its dialog.
    page.setActionsPanelOpen(true);
    // No wait follows this press, so the panel has to be closed before the call returns.
    page.onActionsPanelTile(QStringLiteral("pos-actions-kadobon-saldo"));
    EXPECT_FALSE(page.actionsPanelOpen());
}

// Presses tiles that change a mode or a setting instead of opening a dialog. The panel is reopened
// before each press, so every closing is caused by the tile just pressed.
TEST(PosFunctionWiringTest, ReturnModeStockModeAndPriceListTilesCloseThePanel) {
    SalesRegister reg;
    reg.initialize();
    // An administrator holds every permission.
    reg.session->settings().setUserContext(venquil::pos_sales_test_users::administrator());
    PosShellPageState page(*reg.session, false);

    page.setActionsPanelOpen(true);
    page.onActionsPanelTile(QStringLiteral("pos-actions-retour"));
    // Return mode and the stock mode below are checked straight after the press, without waiting:
    // both the mode and the closed panel must be in place when the call returns.
    EXPECT_TRUE(reg.controller().state().pendingReturnSale());
    EXPECT_FALSE(page.actionsPanelOpen());

    page.setActionsPanelOpen(true);
    page.onActionsPanelTile(QStringLiteral("pos-actions-voorraad"));
    EXPECT_TRUE(page.voorraadMeldModus());
    EXPECT_FALSE(page.actionsPanelOpen());

    page.setActionsPanelOpen(true);
    page.onActionsPanelTile(QStringLiteral("pos-actions-prijslijst-member"));
    // Unlike the two modes above, choosing a price list may finish after the press returns, so the
    // closing is awaited.
    ASSERT_TRUE(reg.waitUntil([&] { return !page.actionsPanelOpen(); }));

    // The drawer opens and the panel stays.
    page.setActionsPanelOpen(true);
    page.onActionsPanelTile(QStringLiteral("pos-actions-lade-open"));
    ASSERT_TRUE(reg.waitUntil([&] { return !reg.controller().state().isBusy(); }));
    EXPECT_TRUE(page.actionsPanelOpen());
    // The state may also hold no feedback at all, which passes too; just an error message fails
    // the check.
    EXPECT_NE(reg.controller().state().feedbackKind(), QStringLiteral("error"));
}

// Calls the controller and the page directly, without going through the tile model. A tile being
// hidden is therefore not what stops the action: each layer has to refuse by itself.
TEST(PosFunctionWiringTest, PermissionsAreCheckedAgainBehindTheTiles) {
    SalesRegister reg;
    reg.initialize();
    VenquilSettingsProviders& settings = reg.session->settings();
    settings.setUserContext(salesOnlyCashier());
    // Waits until the cashier's rights are in effect; until then a refusal could not be put down
    // to the missing permission.
    ASSERT_TRUE(reg.waitUntil([&] { return !settings.canAccess(VenquilPermission::refund); }));
    PosShellPageState page(*reg.session, false);

    // The controller refuses a return and the drawer for a cashier without those permissions.
    reg.controller().setPendingReturnSale();
    // The refusal has to leave the state untouched as well as report an error; the message alone
    // would not show that return mode stayed off.
    EXPECT_FALSE(reg.controller().state().pendingReturnSale());
    EXPECT_EQ(reg.controller().state().feedbackMessage(),
              QStringLiteral("Geen toegang: je mag geen retour boeken."));
    EXPECT_EQ(reg.controller().state().feedbackKind(), QStringLiteral("error"));
    // Waiting for the task to finish ensures that the message read next is the drawer's and has
    // replaced the one about the return.
    QCoro::waitFor(reg.controller().openCashDrawer());
    EXPECT_EQ(reg.controller().state().feedbackMessage(),
              QStringLiteral("Geen toegang: je mag de kassalade niet openen."));

    // The page refuses the tiles behind a permission before any screen opens.
    for (const char* key : {"pos-actions-tafel-terughalen", "pos-actions-retour-op-bon", "pos-actions-retour",
                            "pos-actions-lade-open", "pos-actions-prijslijst-member"}) {
        page.setActionsPanelOpen(true);
        page.onActionsPanelTile(QString::fromLatin1(key));
        ASSERT_TRUE(page.lastNotice()) << key;
        EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Geen toegang")) << key;
        // A refused tile leaves the panel open, so the closing seen with permitted tiles must come
        // after the permission check.
        EXPECT_TRUE(page.actionsPanelOpen()) << key;
    }
    EXPECT_FALSE(reg.controller().state().pendingReturnSale());
    // The price-list choice itself refuses as well, whoever calls it.
    QCoro::waitFor(page._applyPriceList(QStringLiteral("member")));
    // Calling the choice directly skips the tile handler, and still no price list becomes active.
    EXPECT_EQ(reg.session->priceContext().activePriceListId(), std::nullopt);
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Geen toegang"));
}

// The register is initialised but nobody signs in, so the functions tried here must stop at the
// notice about the operator before doing their work.
TEST(PosFunctionWiringTest, WithoutAnOperatorOnlyTheOperatorNoticeShows) {
    SalesRegister reg;
    reg.initialize();
    PosShellPageState page(*reg.session, false);
    page.setActionsPanelOpen(true);
    for (const char* action : {"parkedSales", "tables", "customer", "journal"}) {
        page.onFunctionAction(QString::fromLatin1(action));
        ASSERT_TRUE(page.lastNotice()) << action;
        EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."))
            << action;
        // The bar actions leave the panel open when no one is signed in, in contrast to the tables
        // tile further down.
        EXPECT_TRUE(page.actionsPanelOpen()) << action;
    }
    EXPECT_FALSE(page.parkedOrdersPanelOpen());
    // A tile that closes the panel first leaves it closed.
    page.onActionsPanelTile(QStringLiteral("pos-actions-tafels"));
    // This tile closes the panel before the operator check, so the notice appears and the panel is
    // not reopened.
    EXPECT_EQ(page.lastNotice()->text, QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken."));
    EXPECT_FALSE(page.actionsPanelOpen());
}

// Follows a failed print from the bar button to the question put to the user. A fake printer
// refuses the job, and a replacement asker records the printer's label and answers at once.
TEST(PosFunctionWiringTest, APrintOfTheLastReceiptThatFailsAsksThePrinterErrorDialog) {
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    venquil::testing::FakeEscPosPrinter printer;
    printer.setMode(venquil::testing::FakeEscPosPrinter::Mode::refuse);
    // Host and port are read into locals so the database lambda, which captures by value, takes
    // plain values and not the printer object.
    const QString host = printer.host();
    const qint64 port = printer.port();
    const QDateTime at = pos_shell_controller_print_fixture::printTime(0);
    // Stores the two rows the print needs: a receipt target pointing at the fake printer, and a
    // document "doc-1" for "sale-1" with an empty but valid payload.
    reg.db.run([=](AppDatabase& d) {
        PrintTargetRepository(d).upsert(
            {QStringLiteral("bon"), QStringLiteral("receipt"), host, port, std::nullopt, at});
        const QString payload = QStringLiteral(R"({"lines":[],"totals":{}})");
        PrintDocumentRepository(d).create(
            {QStringLiteral("doc-1"), QStringLiteral("receipt"), QStringLiteral("sale-1"), payload, at});
    });
    // Comes after the rows are written, so that the controller's print management is refreshed
    // with the new target present.
    QCoro::waitFor(reg.controller().refreshPrintManagement());
    // Makes the stored document the last receipt without a real checkout. Both ids must match the
    // row created above, or the print would not reach that document.
    PosShellReceiptsTestAccess::rememberLastReceipt(reg.controller(), QStringLiteral("sale-1"),
                                                    QStringLiteral("doc-1"));
    PosShellPageState page(*reg.session, false);
    // The printer error dialog is answered "Sluiten" after the first failure.
    std::vector<QString> asked;
    page.setPrinterErrorAsker([&asked](ReceiptPrintOutcome outcome, bool) -> QCoro::Task<bool> {
        // The label is optional; a missing one is recorded as an empty string, so the question is
        // still counted and the comparison below shows the difference.
        asked.push_back(outcome.failedPrinterLabel.value_or(QString()));
        co_return false;
    });
    page.setActionsPanelOpen(true);

    // The bar does not wait for the print; the panel closes at once.
    page.onFunctionAction(QStringLiteral("printReceipt"));
    EXPECT_FALSE(page.actionsPanelOpen());
    ASSERT_TRUE(reg.waitUntil([&] { return !asked.empty(); }, 10000));
    // Comparing the whole vector checks that the user was asked once and with which label: the
    // target's name "bon" followed by its host in brackets.
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("bon (127.0.0.1)")});
    // Lets the controller become idle before the test ends, since the printer, the page and the
    // list of answers are destroyed when it returns.
    ASSERT_TRUE(reg.waitUntil([&] { return !reg.controller().state().isBusy(); }));
}

} // namespace pos_function_wiring_test
