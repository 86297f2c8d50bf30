/*
 * Tests the logic behind the sales layout by calling the page's handlers directly, with no view
 * involved. A handler checks for an operator where one is needed and passes the work to the
 * controller; the tests then read the controller's state, the page's notices and flags, or the
 * PosSalesLayoutModel that derives names and visibility from them. Many handlers return before the
 * controller is done, so a test waits for the expected state or for idle before its next step. The
 * fixture signs in and loads products before it builds the page, and tests of the refusals sign
 * out afterwards.
 */
#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/frame/pos_sales_layout.h"
#include "app/sales/page/pos_page_dialogs.h"
#include "core/network/lan_addresses.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/money/gift_card_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"

#include <QSignalSpy>

using namespace venquil;

namespace pos_sales_layout_test {

using venquil::sales_page_fixture::SalesRegister;

// The exact text the page shows when a handler is refused for lack of an operator. Three tests
// compare against it.
const QString kOperatorNotice = QStringLiteral("Meld een gebruiker aan om Venquil te gebruiken.");

// A signed-in register with its products loaded and a page over it that has not run its start-up.
struct SignedInPage {
    SignedInPage() {
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
    }
    // Asks the controller anew on every call. A test that needs a line as it was before a change
    // therefore copies it first.
    const PosShellState& state() { return reg.controller().state(); }
    const PosProductView& product(int index) { return state().products().at(index); }
    // Taps a product and waits for the controller to finish.
    void tap(const PosProductView& product, std::optional<PosProductGridCellView> cell = std::nullopt) {
        // Without a cell the tap counts as one from outside the product grid. The wait covers the
        // whole coroutine, so a tap that opens a dialog must not go through this helper: nothing
        // could close the dialog meanwhile.
        QCoro::waitFor(page->_handleProductTap(product, cell));
    }
    // Needed after the bill handlers, which return nothing to wait on. The result is false when
    // the controller is still busy at the end of the waiting time, so tests assert it.
    bool waitIdle() {
        return reg.waitUntil([this] { return !state().isBusy(); });
    }

    // Declared before the page so that the session the page uses is destroyed after it.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST(PosSalesLayoutPage, TheLayoutModeReachesTheControllerOnceAfterTheEvent) {
    SignedInPage s;
    ASSERT_EQ(s.state().layoutMode(), PosLayoutMode::standard);
    QSignalSpy states(&s.reg.controller(), &PosShellController::stateChanged);

    // Several layouts in one event: only the last mode resolved reaches the controller, after the event.
    s.page->_syncLayoutMode(QStringLiteral("compact"));
    s.page->_syncLayoutMode(QStringLiteral("wide"));
    // Still the old mode, because the calls above only note the request; the change is carried out
    // once the event loop runs.
    EXPECT_EQ(s.state().layoutMode(), PosLayoutMode::standard);
    EXPECT_TRUE(s.reg.waitUntil([&] { return s.state().layoutMode() == PosLayoutMode::wide; }));
    ASSERT_TRUE(s.waitIdle());

    // Within one mode (and for a name that is no mode) nothing is asked of the controller.
    s.reg.waitUntil([] { return false; }, 100);
    // The pause before this lets signals left over from the mode change arrive, so that the count
    // below covers only the two calls that follow.
    states.clear();
    s.page->_syncLayoutMode(QStringLiteral("wide"));
    // This is not the name of a mode, so it has to be dropped and must not fall back to some
    // default mode.
    s.page->_syncLayoutMode(QStringLiteral("breed"));
    s.reg.waitUntil([] { return false; }, 100);
    EXPECT_EQ(states.count(), 0);

    // Back and forth within one event ends where it began.
    s.page->_syncLayoutMode(QStringLiteral("standard"));
    s.page->_syncLayoutMode(QStringLiteral("wide"));
    s.reg.waitUntil([] { return false; }, 100);
    // The controller was on wide already, so the passing request for standard must leave no trace,
    // not even a signal.
    EXPECT_EQ(states.count(), 0);
    EXPECT_EQ(s.state().layoutMode(), PosLayoutMode::wide);
}

TEST(PosSalesLayoutPage, ThePortalSyncSendsTheLayoutModeItWasGiven) {
    SignedInPage s;
    venquil::testing::FakeCustomerApi api;
    // The portal knows tenants by their UUID.
    const QString tenant = QStringLiteral("3f2b8c1e-5a4d-4e7f-9b6a-1c2d3e4f5a6b");
    // The service talks to the fake API, so its requests can be read back. The last argument
    // returns a filled optional holding an empty list, which keeps the test independent of the
    // network addresses of the machine it runs on.
    s.reg.deps->portalSync = std::make_unique<PortalSyncService>(
        std::make_unique<CustomerApiClient>(api.baseUrl(), QStringLiteral("device-1"), tenant),
        s.reg.db.database(), std::make_unique<GiftCardRepository>(s.reg.db.database()),
        venquil::testing::kSalesLocation, tenant, std::chrono::hours(1),
        [] { return std::optional<std::vector<LanAdresKandidaat>>(std::vector<LanAdresKandidaat>{}); });

    // The service is already in place when the mode is synced, and the cycle is then run by hand.
    // The header shows that the mode had reached the service by the time it sent its request.
    s.page->_syncLayoutMode(QStringLiteral("portrait"));
    QCoro::waitFor(s.reg.deps->portalSync->runCycle());
    // Stays empty when no request went to the expected path, so a missing request fails the
    // comparison too. With several matching requests the last one counts.
    QString sent;
    for (const auto& request : api.requests())
        if (request.path == QLatin1String(PortalSyncService::kPendingImportsPath))
            sent = request.header(QStringLiteral("x-layout-mode"));
    EXPECT_EQ(sent, QStringLiteral("portrait"));
    // The fake API is declared after the fixture and is therefore destroyed before it. Dropping
    // the service here keeps it from outliving the server it talks to.
    s.reg.deps->portalSync.reset();
}

TEST(PosSalesLayoutPage, PanelsToggleCloseEachOtherAndTheDismissLayerClosesBoth) {
    // Uses a bare register because the test has to begin with nobody signed in. The model is
    // declared after the page it looks at, so it is destroyed first.
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    PosSalesLayoutModel model;
    model.setPage(&page);

    // Nobody signed in: opening asks for an operator and stays closed.
    page._toggleActionsPanel();
    EXPECT_FALSE(page.actionsPanelOpen());
    ASSERT_TRUE(page.lastNotice());
    EXPECT_EQ(page.lastNotice()->text, kOperatorNotice);

    reg.signIn();
    // The setter opens the panel directly, without the operator check that the toggle makes. The
    // toggle below then has to close this panel while opening its own.
    page.setParkedOrdersPanelOpen(true);
    EXPECT_EQ(model.slidePanelName(), QStringLiteral("parkedOrders"));
    page._toggleActionsPanel();
    EXPECT_TRUE(page.actionsPanelOpen());
    EXPECT_FALSE(page.parkedOrdersPanelOpen());
    EXPECT_EQ(model.slidePanelName(), QStringLiteral("actions"));
    EXPECT_TRUE(model.showDismissLayer());

    // Closing never asks, also when nobody is signed in any more.
    reg.signOut();
    // The version goes up with every notice, so an unchanged number proves that closing showed
    // none. Comparing texts would not, since the earlier notice is still the last one.
    const int notices = page.noticeVersion();
    page._toggleActionsPanel();
    EXPECT_FALSE(page.actionsPanelOpen());
    EXPECT_EQ(page.noticeVersion(), notices);
    EXPECT_EQ(model.slidePanelName(), QStringLiteral("none"));
    // The panel that slid shut is still drawn while it closes.
    EXPECT_EQ(model.shownSlidePanelName(), QStringLiteral("actions"));

    // Both flags on: the parked orders are shown; the dismiss layer closes both.
    page.setActionsPanelOpen(true);
    page.setParkedOrdersPanelOpen(true);
    EXPECT_EQ(model.slidePanelName(), QStringLiteral("parkedOrders"));
    page._dismissSlidePanels();
    EXPECT_FALSE(page.actionsPanelOpen());
    EXPECT_FALSE(page.parkedOrdersPanelOpen());
    EXPECT_FALSE(model.showDismissLayer());
}

TEST(PosSalesLayoutPage, TheBillScrollsToItsEndOnlyWhenItGrew) {
    SalesRegister reg;
    PosShellPageState page(*reg.session, false);
    QSignalSpy scrolls(&page, &PosShellPageState::receiptScrollToEndRequested);
    struct Step {
        int count;
        bool scrolls;
    };
    // The first build never scrolls, whatever the count.
    const Step steps[] = {{2, false}, {3, true}, {3, false}, {1, false}, {2, true}};
    // The comparison is with the previous count, not with the highest so far. After 2, 3, 3 the
    // count drops to 1, and going from 1 to 2 scrolls again although 3 was reached before. Two of
    // the five steps scroll.
    int expected = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.count);
        // The return value tells at once whether a scroll is coming; the signal itself follows
        // later, which is why the spy still has the old count on the next check.
        EXPECT_EQ(page.noteReceiptLineCount(step.count), step.scrolls);
        // After the current event, not during the build.
        EXPECT_EQ(scrolls.count(), expected);
        // Raised before the wait, so a step that scrolls gets up to 200 ms for its signal to
        // arrive.
        expected += step.scrolls ? 1 : 0;
        reg.waitUntil([&] { return scrolls.count() == expected; }, 200);
        EXPECT_EQ(scrolls.count(), expected);
    }
}

TEST(PosSalesLayoutPage, BillCallbacksNeedAnOperator) {
    SignedInPage s;
    s.tap(s.product(0));
    ASSERT_EQ(s.state().receiptLines().size(), 1);
    // A copy, taken while the operator is still signed in, since ringing up the product needs one.
    // It serves as the reference for the unchanged bill below.
    const PosReceiptLineView line = s.state().receiptLines().first();
    s.reg.signOut();

    // Select works with the mutation line id, while the other line handlers take the id of the
    // bill line. The names only label failures.
    const std::vector<std::pair<const char*, std::function<void()>>> callbacks = {
        {"select", [&] { s.page->onSelectLine(line.mutationLineId()); }},
        {"increment", [&] { s.page->onIncrement(line.id); }},
        {"decrement", [&] { s.page->onDecrement(line.id); }},
        {"remove", [&] { s.page->onRemove(line.id); }},
        {"multiplier", [&] { s.page->onMultiplierKey(QStringLiteral("3")); }},
        {"line actions", [&] { s.page->onToggleLineActions(line.id); }},
        {"quick action", [&] { s.page->onQuickAction(QStringLiteral("note"), line.id); }},
    };
    for (const auto& [name, callback] : callbacks) {
        SCOPED_TRACE(name);
        const int notices = s.page->noticeVersion();
        callback();
        // Exactly one more notice per call, even though the text is the same every time. A handler
        // that refused silently or twice would fail here.
        EXPECT_EQ(s.page->noticeVersion(), notices + 1);
        EXPECT_EQ(s.page->lastNotice()->text, kOperatorNotice);
        ASSERT_TRUE(s.waitIdle());
        // Comparing the whole line also catches a changed quantity, not just a removed line. The
        // pending quantity is checked separately because the multiplier key would leave its trace
        // there and not on the bill.
        EXPECT_EQ(s.state().receiptLines(), QList<PosReceiptLineView>{line});
        EXPECT_TRUE(s.state().pendingQuantity().isEmpty());
    }
}

TEST(PosSalesLayoutPage, BillCallbacksChangeTheLineBehindTheBillLine) {
    SignedInPage s;
    s.tap(s.product(0));
    s.tap(s.product(1));
    ASSERT_EQ(s.state().receiptLines().size(), 2);
    const PosReceiptLineView first = s.state().receiptLines().at(0);

    // Opens the line's actions first, so that the check below can show that selecting a line
    // closes them.
    s.page->setLineActionsLineId(first.id);
    s.page->onSelectLine(first.mutationLineId());
    EXPECT_EQ(s.state().selectedLineId(), first.mutationLineId());
    EXPECT_TRUE(s.page->lineActionsLineIdText().isEmpty());

    s.page->onIncrement(first.id);
    EXPECT_TRUE(s.reg.waitUntil([&] { return s.state().receiptLines().at(0).quantity == 2.0; }));
    ASSERT_TRUE(s.waitIdle());
    // The id is read from the bill again instead of reusing the copy, so this step does not depend
    // on the id staying the same when the quantity changes.
    s.page->onDecrement(s.state().receiptLines().at(0).id);
    EXPECT_TRUE(s.reg.waitUntil([&] { return s.state().receiptLines().at(0).quantity == 1.0; }));
    ASSERT_TRUE(s.waitIdle());

    // An unknown key changes nothing.
    s.page->onIncrement(QStringLiteral("no-such-line"));
    s.page->onRemove(QStringLiteral("no-such-line"));
    ASSERT_TRUE(s.waitIdle());
    ASSERT_EQ(s.state().receiptLines().size(), 2);

    // Removing the first line must leave the second, so the name checked below is that of the
    // other product. A count of one alone would not show which line went.
    s.page->onRemove(s.state().receiptLines().at(0).id);
    EXPECT_TRUE(s.reg.waitUntil([&] { return s.state().receiptLines().size() == 1; }));
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(s.state().receiptLines().first().name, s.product(1).name);

    // A digit on its own is only held as pending text until a product is tapped; the next test
    // follows it through to the bill.
    s.page->onMultiplierKey(QStringLiteral("4"));
    EXPECT_EQ(s.state().pendingQuantity(), QStringLiteral("4"));
}

TEST(PosSalesLayoutPage, AProductTapRingsUpTheProductWithTheTypedMultiplier) {
    SignedInPage s;
    s.tap(s.product(0));
    ASSERT_EQ(s.state().receiptLines().size(), 1);
    EXPECT_EQ(s.state().receiptLines().first().name, s.product(0).name);
    EXPECT_EQ(s.state().receiptLines().first().quantity, 1.0);

    // Typing 3 and then X puts the multiplier on hold for the next product, so the tap below adds
    // a line with quantity 3. The first line keeps its own quantity.
    s.page->onMultiplierKey(QStringLiteral("3"));
    s.page->onMultiplierKey(QStringLiteral("X"));
    s.tap(s.product(1));
    ASSERT_EQ(s.state().receiptLines().size(), 2);
    EXPECT_EQ(s.state().receiptLines().at(1).quantity, 3.0);
    // The multiplier is used up by one tap. If it lingered, the next product would also be rung up
    // three times.
    EXPECT_TRUE(s.state().pendingQuantity().isEmpty());
    EXPECT_FALSE(s.state().isMultiplyMode());
}

TEST(PosSalesLayoutPage, AProductTapAddsNothingWithoutOperatorOrInStockReportMode) {
    SignedInPage s;
    // In stock-report mode the tap opens the product's stock report; nothing is sold.
    s.page->setVoorraadMeldModus(true);
    // The task is kept instead of awaited, because it does not finish until the report dialog is
    // answered. Waiting for it here would block before the dialog could be cancelled. Afterwards
    // it is moved into the wait, since a task cannot be copied.
    auto tapping = s.page->_handleProductTap(s.product(0));
    ASSERT_TRUE(s.reg.waitUntil([&] { return s.page->pageDialogs().meldOpen(); }));
    s.page->pageDialogs().cancelMeld();
    QCoro::waitFor(std::move(tapping));
    EXPECT_TRUE(s.state().receiptLines().isEmpty());

    // Stock-report mode is switched off first, so that the refusals below can come only from the
    // missing operator.
    s.page->setVoorraadMeldModus(false);
    s.reg.signOut();
    // The second round shows that a repeated refusal is announced again, although its text is the
    // same as the one before.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int notices = s.page->noticeVersion();
        s.tap(s.product(0));
        EXPECT_EQ(s.page->noticeVersion(), notices + 1);
        EXPECT_EQ(s.page->lastNotice()->text, kOperatorNotice);
        EXPECT_EQ(s.page->lastNotice()->durationMs, 1800);
    }
    EXPECT_TRUE(s.state().receiptLines().isEmpty());
}

TEST(PosSalesLayoutPage, OptionCellsAndOptionProductsGoUnderTheSelectedLine) {
    struct Case {
        const char* name;
        // No value means that the tap carries no cell at all. An empty string means a cell whose
        // price mode is left unset. The two take different routes in the loop below.
        std::optional<QString> cellPriceMode; // none: no cell (an option product tapped elsewhere)
        std::optional<qint64> cellPrice;
        QString role;
        std::optional<qint64> expectedDelta; // none: the option product's own price
    };
    // The first case expects a delta of 50 from the cell, and the spaces around its price mode
    // must not prevent it from being recognised. The other two have no override and expect the
    // option's own price.
    const Case cases[] = {
        {"override cell", QStringLiteral(" override_price "), 50, QStringLiteral("normal"), 50},
        {"cell without price mode", QString(), std::nullopt, QStringLiteral("normal"), std::nullopt},
        {"condiment without cell", std::nullopt, std::nullopt, QStringLiteral("condiment"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedInPage s;
        s.tap(s.product(0));
        ASSERT_EQ(s.state().lines().size(), 1);
        // Kept while the bill holds a single line, as this is the line the option must end up
        // under.
        const QString parentId = s.state().lines().first().id;

        // The controller takes options only from products stored as one.
        PosProductView option = s.product(1);
        // Only the view handed to the tap gets the role of the case; the stored product becomes a
        // condiment in all three. In the first two cases the view says normal, so it is the cell's
        // tile kind that marks the tap as an option.
        option.productRole = c.role;
        s.reg.db.run([&](AppDatabase& d) {
            ProductRepository products(d);
            ProductEntry stored = *products.findById(option.id);
            stored.productRole = QStringLiteral("condiment");
            products.update(stored);
        });
        std::optional<PosProductGridCellView> cell;
        if (c.cellPriceMode) {
            cell = PosProductGridCellView{};
            cell->isEmpty = false;
            cell->product = option;
            cell->tileKind = QStringLiteral("modifier_product");
            if (!c.cellPriceMode->isEmpty())
                cell->modifierPriceMode = *c.cellPriceMode;
            cell->modifierOverridePriceCents = c.cellPrice;
        }
        s.tap(option, cell);
        // On failure the controller's own feedback is printed, which tells why the option was
        // refused.
        ASSERT_EQ(s.state().lines().size(), 2)
            << s.state().feedbackMessage().value_or(QString()).toStdString();
        const PosOrderLineView added = s.state().lines().at(1);
        EXPECT_EQ(added.parentOrderLineId, parentId);
        EXPECT_EQ(added.productId, option.id);
        // A missing delta becomes -1 and so cannot pass for the 50 of the first case.
        EXPECT_EQ(added.priceDeltaCents.value_or(-1), c.expectedDelta.value_or(option.priceCents));
        // The order now has two lines but the bill still shows one, because the option is part of
        // its parent's bill line.
        EXPECT_EQ(s.state().receiptLines().size(), 1);
    }
}

TEST(PosSalesLayoutPage, ParkedOrdersPanelResumesTheChosenOrder) {
    SignedInPage s;
    s.tap(s.product(0));
    QCoro::waitFor(s.reg.controller().parkCurrentOrder());
    ASSERT_EQ(s.state().parkedOrders().size(), 1);
    ASSERT_TRUE(s.state().receiptLines().isEmpty());
    const QString orderId = s.state().parkedOrders().first().orderId;

    PosSalesLayoutModel model;
    // The model hands parked orders out as a list of maps, so the id is looked up by key, as a QML
    // delegate would do.
    model.setPage(s.page.get());
    ASSERT_EQ(model.parkedOrders().size(), 1);
    EXPECT_EQ(model.parkedOrders().first().toMap().value(QStringLiteral("orderId")).toString(), orderId);

    s.page->setParkedOrdersPanelOpen(true);
    s.page->_resumeParkedOrderFromPanel(orderId);
    // The panel closes within the call, before the order has been loaded; the bill line is awaited
    // after that.
    EXPECT_FALSE(s.page->parkedOrdersPanelOpen());
    EXPECT_TRUE(s.reg.waitUntil([&] { return s.state().receiptLines().size() == 1 && !s.state().isBusy(); }));
    EXPECT_EQ(s.state().activeOrderId(), orderId);

    s.page->setParkedOrdersPanelOpen(true);
    s.page->_closeParkedOrdersPanel();
    EXPECT_FALSE(s.page->parkedOrdersPanelOpen());
}

TEST(PosSalesLayoutModel, TextsOfTheStockBarAndTheParkedOrderTiles) {
    // Zero, one and several deviating articles each have their own wording; zero gives the hint
    // about the list instead of a count.
    EXPECT_EQ(voorraadMeldBalkOndertitel(0),
              QStringLiteral("Tik een artikel aan · sauzen en keuzes onder Lijst"));
    EXPECT_EQ(voorraadMeldBalkOndertitel(1), QStringLiteral("Tik een artikel aan · 1 artikel wijkt af"));
    EXPECT_EQ(voorraadMeldBalkOndertitel(4), QStringLiteral("Tik een artikel aan · 4 artikelen wijken af"));

    // With no customer name and no time set, the tile falls back to a general title and leaves the
    // time out. A whole number of units has no decimals, and 1250 cents becomes 12,50.
    PosParkedOrderView order;
    order.orderId = QStringLiteral("o-1");
    order.articleUnits = 1;
    order.totalCents = 1250;
    EXPECT_EQ(posParkedOrderTile(order),
              (PosParkedOrderTile{QStringLiteral("o-1"), QStringLiteral("Geparkeerde bon"),
                                  QStringLiteral("1 artikel"), QStringLiteral("€ 12,50")}));
    order.customerName = QStringLiteral("  Jansen ");
    order.articleUnits = 2.5;
    // 12:05 in UTC appears as 14:05, so the tile shows the clock of a zone two hours ahead on that
    // June date. The name loses its surrounding spaces, and 2.5 units are written with a decimal
    // comma and two decimals.
    order.updatedAt = QDateTime(QDate(2026, 6, 1), QTime(12, 5), Qt::UTC);
    EXPECT_EQ(posParkedOrderTile(order),
              (PosParkedOrderTile{QStringLiteral("o-1"), QStringLiteral("Jansen"),
                                  QStringLiteral("2,50 artikelen · 14:05"), QStringLiteral("€ 12,50")}));
}

TEST(PosSalesLayoutModel, TheTableBarShowsOnlyForATableOrderInCompact) {
    SignedInPage s;
    PosSalesLayoutModel model;
    model.setPage(s.page.get());
    QSignalSpy changes(&model, &PosSalesLayoutModel::changed);
    EXPECT_FALSE(model.compact());

    // Set on the controller directly and not through the page, so the new mode is there at once
    // and needs no wait.
    s.reg.controller().setLayoutMode(PosLayoutMode::compact);
    EXPECT_TRUE(model.compact());
    EXPECT_EQ(model.layoutMode(), QStringLiteral("compact"));
    // At least one signal is enough; how many the controller's change causes is left open.
    EXPECT_GE(changes.count(), 1);
    EXPECT_FALSE(model.showTableBar());

    // Compact alone did not show the bar, so opening a table supplies the second condition. Going
    // to wide afterwards hides it again while the table order is still active.
    QCoro::waitFor(s.reg.controller().openTable(QStringLiteral("table-01")));
    ASSERT_EQ(s.state().activeOrderType(), QStringLiteral("table"));
    EXPECT_TRUE(model.showTableBar());
    s.reg.controller().setLayoutMode(PosLayoutMode::wide);
    EXPECT_FALSE(model.showTableBar());

    // The stock bar follows the page's stock-report mode; "Klaar" ends it.
    EXPECT_FALSE(model.showStockBar());
    s.page->setVoorraadMeldModus(true);
    EXPECT_TRUE(model.showStockBar());
    s.page->_closeVoorraadMeldModus();
    EXPECT_FALSE(model.showStockBar());
}

} // namespace pos_sales_layout_test
