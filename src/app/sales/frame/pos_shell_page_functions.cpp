/*
 * Turns taps on the function bar and the actions panel into page or controller operations, and
 * keeps the shared watch on the count of new online orders. Both entry points take a text key,
 * drop it when the present state does not enable that button or tile, and pass the rest on to one
 * operation. Tasks started from a tap are not awaited by the handler; those that use the page
 * after a wait test first that it still exists. The online count comes from one provider, made at
 * the first watch, and each watch needs its own unwatch.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/network/hub_network_runtime_notifier.h"
#include "app/online/online_new_orders_provider.h"
#include "app/pos_shell/cash_journal/pos_shell_sale_views.h"
#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/frame/pos_function_wiring.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "services/settings/venquil_settings_providers.h"

#include <QPointer>

// The handlers of the function bar and of the actions panel's tiles. Each one is a page operation or one
// controller operation; the screens of later issues are reached through their page operations.

namespace venquil {

namespace pos_shell_page_functions_detail {

// A page without a session has no permissions at all.
bool pageMayUse(const PosShellPageState& page, VenquilPermission permission) {
    return page.session() && page.session()->settings().canAccess(permission);
}

void showNoAccess(PosShellPageState& page) {
    page._toonMelding(PosPageNotice{QStringLiteral("Geen toegang"), 1400, QStringLiteral("default"), 112,
                                    QString(), false});
}

// The permission a tile needs besides being shown; none for the others.
std::optional<VenquilPermission> tilePermission(const QString& key) {
    // Keys are compared whole, prefix included, so "pos-actions-retour" does not cover
    // "pos-actions-retour-op-bon" and both are named below.
    if (key == QLatin1String("pos-actions-tafel-terughalen"))
        return VenquilPermission::correctReceipt;
    if (key == QLatin1String("pos-actions-retour") || key == QLatin1String("pos-actions-retour-op-bon"))
        return VenquilPermission::refund;
    if (key == QLatin1String("pos-actions-voorraad"))
        return VenquilPermission::reportStock;
    if (key == QLatin1String("pos-actions-lade-open"))
        return VenquilPermission::openCashDrawer;
    // Price list tiles differ in what follows this prefix, so one test covers them all.
    if (key.startsWith(QLatin1String("pos-actions-prijslijst-")))
        return VenquilPermission::switchPriceList;
    return std::nullopt;
}

// The id is taken by value because the coroutine can outlive the tile list it came from. The page
// must exist at the call, as it is used before the first wait; after the wait it is tested, and
// the panel closes only once the applying has ended.
QCoro::Task<void> applyPriceListThenClosePanel(QPointer<PosShellPageState> page, QString priceListId) {
    auto applying = page->_applyPriceList(priceListId);
    co_await applying;
    if (page && page->isAlive())
        page->setActionsPanelOpen(false);
}

} // namespace pos_shell_page_functions_detail

// The quick checkout is taken out before the parse because it has its own enable test, not the one
// of the function bar layout. Text that names no known action ends without effect.
void PosShellPageState::onFunctionAction(const QString& action) {
    if (!isAlive())
        return;
    if (action == QLatin1String("quickCheckout")) {
        // The function bar hands its looked-up method to _guardedQuickCheckout itself; here it is read.
        if (posQuickCheckoutEnabled(shellState()))
            _guardedQuickCheckoutFromStore();
        return;
    }
    const std::optional<PosFunctionAction> parsed = parseEnum<PosFunctionAction>(action);
    // A disabled button has no handler.
    if (!parsed || !controller().functionBarLayout().isEnabled(*parsed))
        return;
    using A = PosFunctionAction;
    // There is no default case, so a compiler with switch warnings on can point at an action added
    // to the enum but not handled here.
    switch (*parsed) {
    case A::cancelSale:
        _confirmAndVoidSaleOrder();
        return;
    case A::parkSale:
        _guardedParkOrder();
        return;
    case A::parkedSales:
        _guardedOpenParkedOrders();
        return;
    case A::tables:
        _guardedOpenTables();
        return;
    // The braces are required: without them the later case labels would jump past an initialised
    // variable, which C++ does not allow.
    case A::suspendTable: {
        if (!_requirePosOperatorSession())
            return;
        [[maybe_unused]] auto saving = _suspendTableWithPager();
        return;
    }
    case A::customer:
        _openCustomerPicker();
        return;
    case A::actions:
        _toggleActionsPanel();
        return;
    case A::checkout:
        _guardedOpenCheckout();
        return;
    case A::printReceipt: {
        // The task runs up to its first suspension inside this call, so the page is tested again
        // before the panel closes. The panel does not wait for the printing to finish.
        [[maybe_unused]] auto printing = _printReceiptAndHandleFailure();
        if (isAlive())
            setActionsPanelOpen(false);
        return;
    }
    case A::journal:
        _openJournalThenClosePanel();
        return;
    case A::webOrders:
        _openOnlineOrders();
        return;
    case A::inventory:
        return;
    }
}

// A tap passes three gates: the permission of its key, its presence in the tile list as built from
// the present state, and its enabled flag. Building the list again means that a tap on a tile
// which the state has meanwhile removed or disabled does nothing.
void PosShellPageState::onActionsPanelTile(const QString& key) {
    using namespace pos_shell_page_functions_detail;
    if (!isAlive())
        return;
    // The tiles behind a permission are hidden without it; a tap that still arrives is refused here.
    if (const std::optional<VenquilPermission> needed = tilePermission(key);
        needed && !pageMayUse(*this, *needed)) {
        showNoAccess(*this);
        return;
    }
    const PosShellSession& current = *session();
    const auto mayUse = [this](VenquilPermission permission) { return pageMayUse(*this, permission); };
    const QList<PosActie> tiles = posActiesTegels(posActiesInvoerVoorVerkoop(
        shellState(), mayUse, current.priceLevels().state().lists, current.priceContext().activePriceListId(),
        onlineNewOrdersCount(), _runsHub()));
    const auto found = std::find_if(tiles.cbegin(), tiles.cend(),
                                    [&key](const PosActie& tile) { return tile.sleutel == key; });
    // An absent or disabled tile ends without a word, unlike a missing permission, which shows a
    // notice.
    if (found == tiles.cend() || !found->enabled)
        return;
    // A price list tile is recognised by the id it carries and must leave here, as no branch below
    // handles its key.
    if (found->prijslijstId) {
        [[maybe_unused]] auto applying =
            applyPriceListThenClosePanel(QPointer<PosShellPageState>(this), *found->prijslijstId);
        return;
    }
    // The 12 characters of the prefix are cut off: "pos-actions-park-sale" becomes "park-sale".
    // The key was found in the list above, so only keys of existing tiles get this far.
    const QString tile = key.mid(QStringLiteral("pos-actions-").size());
    if (tile == QLatin1String("naam-invoeren")) {
        _promptNaamInvoeren();
    } else if (tile == QLatin1String("klant-koppelen")) {
        _openCustomerPicker();
    } else if (tile == QLatin1String("park-sale")) {
        // Here the panel closes before the operation starts, so a question or screen that follows
        // does not meet an open panel. Branches that do not close it themselves either leave that
        // to the operation, as with the journal, or keep it open.
        setActionsPanelOpen(false);
        _guardedParkOrder();
    } else if (tile == QLatin1String("annuleer-verkoop")) {
        setActionsPanelOpen(false);
        _confirmAndVoidSaleOrder();
    } else if (tile == QLatin1String("tafels")) {
        setActionsPanelOpen(false);
        _guardedOpenTables();
    } else if (tile == QLatin1String("tafel-bewaren")) {
        setActionsPanelOpen(false);
        [[maybe_unused]] auto saving = _suspendTableWithPager();
    } else if (tile == QLatin1String("tafel-terughalen")) {
        _openTafelTerughalenModal();
    } else if (tile == QLatin1String("retour")) {
        _armRetourAndClosePanel();
    } else if (tile == QLatin1String("retour-op-bon")) {
        _openLinkedRetourModal();
    } else if (tile == QLatin1String("journaal")) {
        _openJournalThenClosePanel();
    } else if (tile == QLatin1String("print-bon")) {
        [[maybe_unused]] auto printing = _printReceiptAndHandleFailure();
        if (isAlive())
            setActionsPanelOpen(false);
    } else if (tile == QLatin1String("email-bon")) {
        _promptEmailLastReceipt();
    } else if (tile == QLatin1String("geparkeerde-bonnen")) {
        // The flow behind this call closes the actions panel itself, and only when the parked
        // orders really open.
        _guardedOpenParkedOrders();
    } else if (tile == QLatin1String("web-orders")) {
        _openOnlineOrders();
    } else if (tile == QLatin1String("kadobon")) {
        _openGiftCardIssueDialog();
    } else if (tile == QLatin1String("kadobon-saldo")) {
        setActionsPanelOpen(false);
        _showGiftCardBalanceDialog();
    } else if (tile == QLatin1String("voorraad")) {
        setActionsPanelOpen(false);
        setVoorraadMeldModus(true);
    } else if (tile == QLatin1String("kassa-koppelen")) {
        setActionsPanelOpen(false);
        _openKassaKoppelen();
    } else if (tile == QLatin1String("lade-open")) {
        // The panel stays open.
        [[maybe_unused]] auto opening = controller().openCashDrawer();
    }
}

// The operator check stands before the coroutine, so a refusal starts no refresh.
void PosShellPageState::_guardedOpenParkedOrders() {
    if (!_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto opening = _guardedOpenParkedOrdersFlow();
}

QCoro::Task<void> PosShellPageState::_guardedOpenParkedOrdersFlow() {
    const QPointer<PosShellPageState> self(this);
    // The panel opens with a fresh list.
    auto refreshing = controller().refreshParkedOrders();
    co_await guard(this, refreshing);
    if (!self || !isAlive())
        co_return;
    // The flag is read after the wait, so the toggle follows the panel as it is now and not as it
    // was at the tap. The refresh also runs when the tap ends up closing the panel.
    const bool open = !_parkedOrdersPanelOpen;
    setParkedOrdersPanelOpen(open);
    // Closing the parked orders leaves the actions panel as it was; only opening them pushes it
    // aside.
    if (open)
        setActionsPanelOpen(false);
}

void PosShellPageState::_guardedParkOrder() {
    if (!_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto parking = _guardedParkOrderFlow();
}

// Nothing of the page is used after the wait, so this flow needs no weak pointer, unlike the one
// for the parked orders panel.
QCoro::Task<void> PosShellPageState::_guardedParkOrderFlow() {
    auto parking = controller().parkCurrentOrder();
    co_await parking;
}

// The pager question comes first because its answer goes along with the saving. No answer does not
// stop the flow: the empty value is passed on and the table order is still suspended.
QCoro::Task<void> PosShellPageState::_suspendTableWithPager() {
    const QPointer<PosShellPageState> self(this);
    auto asking = _vraagPagernummerIndienNodig();
    const std::optional<QString> pager = co_await guard(this, asking);
    // The page may have gone while the question was open, and controller() below needs a live one.
    if (!self || !isAlive())
        co_return;
    auto saving = controller().suspendActiveTableOrder(pager);
    co_await saving;
}

// A refused operator check leaves both the sale and the panel unchanged.
void PosShellPageState::_armRetourAndClosePanel() {
    if (!_requirePosOperatorSession())
        return;
    controller().setPendingReturnSale();
    if (isAlive())
        setActionsPanelOpen(false);
}

// Before the first watch there is no provider; the cast then gives null and the count reads 0.
int PosShellPageState::onlineNewOrdersCount() const {
    const auto* provider = qobject_cast<const OnlineNewOrdersProvider*>(_onlineNewOrders);
    return provider ? provider->count() : 0;
}

// The provider is made once and stays after the last unwatch, so the route chosen at its creation
// also holds for later watches. It is a child of the page and goes with it.
void PosShellPageState::_watchOnlineNewOrders() {
    if (!isAlive())
        return;
    if (!_onlineNewOrders) {
        // Whether this register works through a main register is taken when the count is first watched.
        std::function<std::shared_ptr<VenquilHubHttpClient>()> viaHoofdkassa;
        // Without a LAN runtime, or when that gives no route, the function stays empty and is
        // handed over as such.
        if (dependencies().hubNetworkRuntime) {
            if (ViaHoofdkassa via = dependencies().hubNetworkRuntime->viaHoofdkassa())
                viaHoofdkassa = via;
        }
        // The callback asks for the user context at each call, so it sees a user who signed in
        // later. It uses the session pointer untested, so the session must exist for as long as
        // the provider may call it.
        PosShellSession* owner = session();
        _onlineNewOrders = new OnlineNewOrdersProvider(
            onlineNewOrdersConfig(dependencies(), controller(), std::move(viaHoofdkassa),
                                  [owner] { return owner->settings().userContext(); }),
            this);
    }
    // Every watcher is counted here and also passed on to the provider, so two watches need two
    // unwatches.
    ++_onlineNewOrdersWatchers;
    if (auto* provider = qobject_cast<OnlineNewOrdersProvider*>(_onlineNewOrders))
        provider->watch();
}

// A surplus call stops at zero: one watch followed by two unwatches reaches the provider's unwatch
// once. There is no isAlive test, so a watcher can still sign off when the page is no longer
// alive.
void PosShellPageState::_unwatchOnlineNewOrders() {
    if (_onlineNewOrdersWatchers == 0)
        return;
    --_onlineNewOrdersWatchers;
    if (auto* provider = qobject_cast<OnlineNewOrdersProvider*>(_onlineNewOrders))
        provider->unwatch();
}

} // namespace venquil
