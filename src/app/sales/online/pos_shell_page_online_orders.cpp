/*
 * Shows the online orders panel on the sales page and ties it to the shop and the register's sale.
 * The installed hook leads to _showOnlineOrdersPanel, which builds a route from the request, gives
 * the panel its service and callbacks, and waits until the panel closes. Settling at the register
 * runs through onlineSettleAndFollow, which leaves a follower behind that can outlive both panel
 * and page. The callbacks therefore carry the route by value and reach the page only through a
 * QPointer.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "services/runtime/signal_or_gone.h"

// The online orders panel and the quick online controls.

#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/sales/online/pos_online_orders_panel_model.h"
#include "app/sales/online/pos_online_settle_follower.h"
#include "app/sales/page/pos_side_dialog_hooks.h"
#include "core/database/app_database.h"
#include "core/repositories/orders/order_repository.h"
#include "services/customer_api/customer_api_client.h"
#include "services/network/hub_client/venquil_hub_http_client.h"
#include "services/online/online_orders_service.h"
#include "services/online/online_snelbediening_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroSignal>

namespace venquil {

namespace pos_shell_page_online_orders_detail {

// Where the panel's clients talk: through the main register when the page gives its client, else straight
// to the cloud customer API when one is configured.
struct OnlineOrdersRoute {
    QString deviceId;
    QString locationId;
    QString tenantId;
    std::function<std::shared_ptr<HubHttpClient>()> viaHoofdkassa;
    std::optional<QString> customerApiBaseUrl;

    OnlineHubClientGetter hubGetter() const {
        // An empty getter, not one that returns null, stands for having no way through the main
        // register.
        if (!viaHoofdkassa)
            return {};
        const auto via = viaHoofdkassa;
        return [via]() -> VenquilHubHttpClient* {
            // The client is asked for at each call and not stored, so the services work with the
            // one the page has at that moment. The cast gives null when there is no client or it
            // is of another kind.
            const std::shared_ptr<HubHttpClient> client = via();
            return dynamic_cast<VenquilHubHttpClient*>(client.get());
        };
    }
    std::shared_ptr<OnlineOrdersService> orders() const {
        return OnlineOrdersService::tryCreate(deviceId, locationId, tenantId, hubGetter(),
                                              customerApiBaseUrl);
    }
    std::shared_ptr<OnlineSnelbedieningService> quickControls() const {
        return OnlineSnelbedieningService::tryCreate(deviceId, locationId, tenantId, hubGetter(),
                                                     customerApiBaseUrl);
    }
};

QCoro::Task<std::optional<QString>> onlineLocalOrderStatus(AppDatabase* database, QString orderId) {
    const QString id = orderId;
    // The job captures its own copy of the id and returns plain text, so nothing of the database
    // object leaves the job.
    auto reading = database->run([id](AppDatabase& d) -> std::optional<QString> {
        const std::optional<OrderFoundationEntry> order = OrderFoundationRepository(d).findById(id);
        // A deleted order counts as absent: both give none, which the follower can tell apart from
        // a status such as "open".
        if (!order || order->deletedAt)
            return std::nullopt;
        return order->status;
    });
    const std::optional<QString> status = co_await reading;
    co_return status;
}

QCoro::Task<bool> onlineMarkCompleted(OnlineOrdersRoute route, QString onlineOrderId) {
    const OnlineOrdersRoute via = route;
    const QString id = onlineOrderId;
    // A service of its own for this one call, because the panel and its service may be long gone
    // when the sale is paid.
    const std::shared_ptr<OnlineOrdersService> service = via.orders();
    if (!service)
        co_return false;
    auto marking = asOutcome(service->setStatus(id, QStringLiteral("completed")));
    const TaskOutcome<bool> marked = co_await marking;
    // asOutcome hands a failure over as a value, so the service is disposed of after a failed call
    // too.
    service->dispose();
    // True only when the call succeeded and the shop answered true.
    co_return marked&& marked.value();
}

// "Afrekenen op kassa": the page's callback loads the lines; when it did, the sale it loaded them into is
// followed so the shop hears "completed" only once that sale is paid.
QCoro::Task<bool> onlineSettleAndFollow(QPointer<PosShellPageState> page,
                                        std::function<QCoro::Task<bool>(OnlineOrderDetail)> settle,
                                        OnlineOrdersRoute route, OnlineOrderDetail detail) {
    const auto load = settle;
    const OnlineOrdersRoute via = route;
    const OnlineOrderDetail order = detail;
    if (!load)
        co_return false;
    auto loading = load(order);
    const bool loaded = co_await loading;
    // The answer tells whether the lines were loaded. It stays true when the page has gone
    // meanwhile and no follower can be started.
    if (!loaded || !page || !page->isAlive())
        co_return loaded;
    PosShellController& controller = page->controller();
    // Read straight after loading with no wait in between, so the active order is still the sale
    // that received the lines.
    const std::optional<QString> localOrderId = controller.state().activeOrderId();
    if (!localOrderId)
        co_return loaded;
    AppDatabase* database = &page->dependencies().database;
    // No pointer is kept: the controller is the parent and the follower deletes itself when done.
    // Its callbacks capture the database and the route, not the page, so they keep working after
    // the page went; the database has to outlive them.
    new PosOnlineSettleFollower(
        controller, *localOrderId, order.summary.id,
        [database](QString id) { return onlineLocalOrderStatus(database, std::move(id)); },
        [via](QString id) { return onlineMarkCompleted(via, std::move(id)); });
    co_return loaded;
}

QCoro::Task<void> onlineOrdersStep(QPointer<PosShellPageState> page, PosOnlineOrdersRequest request) {
    PosOnlineOrdersRequest asked = request;
    if (!page || !page->isAlive())
        co_return;
    auto showing = page->_showOnlineOrdersPanel(std::move(asked));
    co_await showing;
}

} // namespace pos_shell_page_online_orders_detail

void PosShellPageState::_installOnlineOrdersStep(PosSideDialogHooks& hooks) {
    // The hook can be called after the page went; onlineOrdersStep then returns without doing
    // anything.
    const QPointer<PosShellPageState> self(this);
    hooks.onlineOrders = [self](PosOnlineOrdersRequest request) {
        return pos_shell_page_online_orders_detail::onlineOrdersStep(self, std::move(request));
    };
}

QObject* PosShellPageState::onlineOrdersPanelObject() const {
    return _onlineOrdersPanel.data();
}

PosOnlineOrdersPanelModel* PosShellPageState::onlineOrdersPanel() const {
    return qobject_cast<PosOnlineOrdersPanelModel*>(_onlineOrdersPanel.data());
}

QCoro::Task<void> PosShellPageState::_showOnlineOrdersPanel(PosOnlineOrdersRequest requestArgument) {
    using namespace pos_shell_page_online_orders_detail;
    const PosOnlineOrdersRequest request = requestArgument;
    const QPointer<PosShellPageState> self(this);
    // One panel at a time: a request while a panel is open returns at once and does not wait for
    // that panel.
    if (!isAlive() || _onlineOrdersPanel)
        co_return;
    PosShellDependencies& deps = dependencies();
    OnlineOrdersRoute route;
    route.deviceId = request.deviceId;
    route.locationId = request.locationId;
    route.tenantId = request.tenantId;
    route.viaHoofdkassa = request.viaHoofdkassa;
    // Without a customer API client the base URL stays empty, which leaves only the way through
    // the main register.
    if (deps.customerApi)
        route.customerApiBaseUrl = deps.customerApi->baseUrl();

    PosOnlineOrdersPanelConfig config;
    config.service = route.orders();
    // Makes a new service at each call, from a copy of the route that does not depend on this
    // coroutine.
    config.makeQuickControls = [route] { return route.quickControls(); };
    config.deviceId = request.deviceId;
    config.actorName = request.userDisplayName;
    config.mayRefund = request.refundAllowed;
    config.accepted = request.accepted;
    config.cancelled = request.cancelled;
    const auto settle = request.settleAtRegister;
    config.settleAtRegister = [self, settle, route](OnlineOrderDetail detail) {
        return onlineSettleAndFollow(self, settle, route, std::move(detail));
    };
    // Evaluated when the panel asks, not when it opens; a page that has gone counts as no
    // operator.
    config.requireOperator = [self] { return self && self->isAlive() && self->_requirePosOperatorSession(); };
    config.notify = [self](QString text, int durationMs) {
        if (self)
            self->_toonMelding(
                PosPageNotice{text, durationMs, QStringLiteral("default"), 16, QString(), false});
    };
    config.clock = _onlineOrdersClock;
    config.refreshIntervalMs = _onlineOrdersRefreshMs;

    auto* panel = new PosOnlineOrdersPanelModel(std::move(config), this);
    // Stored before the signal, so whoever reacts to it already finds the panel.
    _onlineOrdersPanel = panel;
    Q_EMIT onlineOrdersPanelChanged();
    auto closing = signalOrGone(panel, &PosOnlineOrdersPanelModel::closed);
    const bool closed = co_await guard(this, closing);
    // When the page is gone or the wait ended without the closed signal, neither members nor panel
    // are touched.
    if (!self || !closed)
        co_return;
    // Clears the pointer only while it still refers to this panel, and tells listeners before the
    // panel is deleted, so that they can let go of it.
    if (_onlineOrdersPanel == panel) {
        _onlineOrdersPanel = nullptr;
        Q_EMIT onlineOrdersPanelChanged();
    }
    // Not deleted directly: this coroutine may be resumed from within the panel's own `closed`
    // signal, and the panel has to survive until that emission returns.
    panel->deleteLater();
}

} // namespace venquil
