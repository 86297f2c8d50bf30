/*
 * Keeps the function bar and the actions panel in step with one attached sales page and sends
 * their taps back to it. setPage() connects the page's session, whose signals lead to refresh() or
 * to a new quick-checkout lookup. refresh() reads page, session and settings afresh and pushes the
 * values into both models. The quick-checkout method arrives later, so lookUpQuickCheckout()
 * stores it and calls refresh() again. The page is held by a QPointer, because it may be destroyed
 * before this object.
 */
#include "app/sales/frame/pos_function_wiring.h"
#include "core/runtime/owner_guard.h"

#include "app/online/online_new_orders_provider.h"
#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"
#include "app/pos_shell/checkout/checkout_method_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_page_view_model.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/domain/catalogue/payment_method_entry.h"
#include "core/navigation/venquil_navigation_guard.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

namespace venquil {

namespace pos_function_wiring_detail {

// Compares field by field to let refresh() skip an unchanged input. A field added to
// PosActiesInvoer has to be added here too, or a change in that field alone would not reach the
// panel.
bool sameInput(const PosActiesInvoer& a, const PosActiesInvoer& b) {
    return a.busy == b.busy && a.hasLines == b.hasLines && a.isTableOrder == b.isTableOrder &&
           a.retourAllowed == b.retourAllowed && a.hasLastReceipt == b.hasLastReceipt &&
           a.priceLists == b.priceLists && a.activePriceListId == b.activePriceListId &&
           a.canSwitchPriceList == b.canSwitchPriceList && a.newWebOrderCount == b.newWebOrderCount &&
           a.klantModule == b.klantModule && a.parkeerModule == b.parkeerModule &&
           a.tafelModule == b.tafelModule && a.magBonCorrigeren == b.magBonCorrigeren &&
           a.magRetour == b.magRetour && a.magVoorraadMelden == b.magVoorraadMelden &&
           a.magLadeOpenen == b.magLadeOpenen && a.hoofdkassa == b.hoofdkassa;
}

} // namespace pos_function_wiring_detail

PosActiesInvoer posActiesInvoerVoorVerkoop(const PosShellState& state,
                                           const std::function<bool(VenquilPermission)>& mayUse,
                                           const QList<PosPriceLevelConfig>& priceLists,
                                           const std::optional<QString>& activePriceListId,
                                           int newWebOrderCount, bool hoofdkassa) {
    const PosFunctionBarFacts facts = posFunctionBarFactsFromState(state);
    PosActiesInvoer in;
    in.busy = facts.busy;
    in.hasLines = facts.hasLines;
    in.isTableOrder = facts.tableOrder;
    // Says whether this sale permits a return, which a table order does not; whether the operator
    // may do one is kept apart in magRetour.
    in.retourAllowed = !facts.tableOrder;
    in.hasLastReceipt = facts.lastReceiptPrintable;
    in.priceLists = priceLists;
    in.activePriceListId = activePriceListId;
    in.canSwitchPriceList = mayUse(VenquilPermission::switchPriceList);
    in.newWebOrderCount = newWebOrderCount;
    in.klantModule = true;
    in.parkeerModule = true;
    in.tafelModule = true;
    in.magBonCorrigeren = mayUse(VenquilPermission::correctReceipt);
    in.magRetour = mayUse(VenquilPermission::refund);
    in.magVoorraadMelden = mayUse(VenquilPermission::reportStock);
    in.magLadeOpenen = mayUse(VenquilPermission::openCashDrawer);
    in.hoofdkassa = hoofdkassa;
    return in;
}

// Shared by the button's state in refresh() and the check at the tap, so both follow one rule.
bool posQuickCheckoutEnabled(const PosShellState& state) {
    return !state.isBusy() && state.activeOrderId().has_value() && !state.receiptLines().isEmpty();
}

PosFunctionWiring::PosFunctionWiring(QObject* parent) : QObject(parent) {
    connect(&_bar, &PosFunctionBarModel::activated, this, [this](const QString& name) {
        if (!_page)
            return;
        // With a known method the tap ends here, even when the check below turns it down. Without
        // one the name goes to the page like any other function.
        if (name == QLatin1String("quickCheckout") && _quickCheckoutMethod) {
            // Checked again at the tap, because the sale may have changed since the bar was last
            // refreshed.
            if (_page->isAlive() && posQuickCheckoutEnabled(_page->shellState()))
                _page->_guardedQuickCheckout(*_quickCheckoutMethod);
            return;
        }
        _page->onFunctionAction(name);
    });
    connect(&_panel, &PosActionsPanelModel::actieGekozen, this, [this](const QString& key) {
        if (_page)
            _page->onActionsPanelTile(key);
    });
    connect(&_panel, &PosActionsPanelModel::prijslijstGekozen, this, [this](const QString& id) {
        // A price list travels as a tile key: id "a1" arrives at the page as
        // "pos-actions-prijslijst-a1".
        if (_page)
            _page->onActionsPanelTile(QStringLiteral("pos-actions-prijslijst-") + id);
    });
}

PosFunctionWiring::~PosFunctionWiring() {
    // Undoes the watch started in setPage(). If the page was destroyed first, _page is null and
    // nothing is called.
    if (_page && _watching)
        _page->_unwatchOnlineNewOrders();
}

QObject* PosFunctionWiring::pageObject() const {
    return _page;
}

void PosFunctionWiring::setPageObject(QObject* page) {
    setPage(qobject_cast<PosShellPageState*>(page));
}

void PosFunctionWiring::setPage(PosShellPageState* page) {
    // Kept before _page is handed over for attaching, because the cleanup below needs the old
    // page.
    QPointer<PosShellPageState> previous = _page;
    if (!posAttachViewModelPage(this, _page, _watch, page, [this] { refresh(); }))
        return;
    if (previous) {
        disconnect(&previous->session()->priceLevels(), nullptr, this, nullptr);
        disconnect(&previous->session()->priceContext(), nullptr, this, nullptr);
        // _watching marks a watch that has not been undone yet, so each _watchOnlineNewOrders() is
        // matched by one _unwatchOnlineNewOrders().
        if (_watching)
            previous->_unwatchOnlineNewOrders();
        _watching = false;
    }
    PosShellSession& session = *page->session();
    connect(&session.controller(), &PosShellController::stateChanged, this, [this] {
        if (!_page)
            return;
        // A finished (re)load may bring another quick-checkout method.
        const bool loading = _page->shellState().isLoading();
        // Reacts only to the step from loading to loaded: true then false starts a lookup, while
        // false then false does not, so ordinary sale changes cause no extra reads.
        if (_wasLoading && !loading) {
            [[maybe_unused]] auto lookup = lookUpQuickCheckout();
        }
        _wasLoading = loading;
    });
    connect(&session.priceLevels(), &PosPriceLevelsConfigNotifier::changed, this,
            &PosFunctionWiring::refresh);
    connect(&session.priceContext(), &PosPriceContextNotifier::changed, this, &PosFunctionWiring::refresh);
    page->_watchOnlineNewOrders();
    _watching = true;
    if (auto* source = qobject_cast<OnlineNewOrdersProvider*>(page->onlineNewOrdersSource()))
        connect(source, &OnlineNewOrdersProvider::countChanged, this, &PosFunctionWiring::refresh);
    // Takes the new page's own loading state as the starting point, so the handler above does not
    // compare with a value left by the previous page.
    _wasLoading = page->shellState().isLoading();
    // Fills both models right away instead of waiting for the lookup, which refreshes them once
    // more when it is done.
    refresh();
    [[maybe_unused]] auto lookup = lookUpQuickCheckout();
    Q_EMIT pageObjectChanged();
}

void PosFunctionWiring::refresh() {
    if (!_page || !_page->isAlive())
        return;
    PosShellSession& session = *_page->session();
    const PosShellState& state = _page->shellState();
    const int webOrders = _page->onlineNewOrdersCount();

    _bar.setLayout(session.controller().functionBarLayout());
    _bar.setState(state);
    _bar.setActionsPanelOpen(_page->actionsPanelOpen());
    _bar.setNewWebOrderCount(webOrders);
    _bar.setQuickCheckoutLabel(_quickCheckoutLabel.value_or(QString()));
    _bar.setQuickCheckoutAvailable(posQuickCheckoutEnabled(state));

    const VenquilSettingsProviders& settings = session.settings();
    // Holds settings by reference, which is enough because the lambda is used only within this
    // call.
    const auto mayUse = [&settings](VenquilPermission permission) { return settings.canAccess(permission); };
    PosActiesInvoer in =
        posActiesInvoerVoorVerkoop(state, mayUse, session.priceLevels().state().lists,
                                   session.priceContext().activePriceListId(), webOrders, _page->_runsHub());
    // The panel redraws its tiles only for a new input.
    if (!pos_function_wiring_detail::sameInput(in, _panel.invoer()))
        _panel.setInvoer(in);
}

QCoro::Task<void> PosFunctionWiring::lookUpQuickCheckout() {
    if (!_page || !_page->isAlive())
        co_return;
    const QPointer<PosFunctionWiring> self(this);
    PosShellDependencies& deps = _page->dependencies();
    auto lookup = asOutcome(quickCheckoutPaymentMethod(deps));
    const auto outcome = co_await guard(this, lookup);
    // This object or the page may be gone after the wait. self is tested first, since _page is a
    // member and cannot be read once this object is destroyed.
    if (!self || !_page || !_page->isAlive())
        co_return;
    // A store that cannot be read leaves the button out.
    std::optional<QString> label;
    std::optional<PaymentMethodEntry> method;
    // value() is read only after ok(). A successful lookup can still hold no method, and then both
    // locals stay empty.
    if (outcome.ok() && outcome.value()) {
        method = outcome.value();
        label = method->name;
    }
    // Label and method are replaced together, also by nothing, so the button does not keep a name
    // or method from an earlier lookup.
    _quickCheckoutLabel = label;
    _quickCheckoutMethod = method;
    // Also set when the read failed or found no method: it tells that a lookup finished, not that
    // the button has something to start.
    _quickCheckoutLookedUp = true;
    refresh();
}

} // namespace venquil
