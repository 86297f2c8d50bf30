/*
 * Runs the online orders panel: it reads the queue at once and then on a timer, and turns the
 * orders into maps for the view. A tap enters through tapAction, which either starts a coroutine
 * or opens a dialog whose confirmation starts one. The flows that change an order mark it busy
 * during the service call, and most end in a silent reload. Every flow holds its own reference to
 * the service and checks after a wait that the panel still exists and is open. close and the
 * destructor share the _closed flag, so closed is emitted once.
 */
#include "app/sales/online/pos_online_orders_panel_model.h"
#include "core/runtime/owner_guard.h"

#include "app/sales/online/pos_online_orders_rules.h"
#include "app/sales/online/pos_quick_online_controls_model.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/online/online_order_ticket.h"
#include "core/runtime/clock.h"
#include "services/online/online_orders_service.h"
#include "services/online/online_snelbediening_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroSignal>
#include <QTimer>

namespace venquil {

namespace pos_online_orders_panel_model_detail {

// Builds the map for one card. The action keys placed here are the strings that tapAction
// compares, so a key changed on one side must change on the other. The caller passes the time in,
// which lets all cards of one pass measure their age from the same moment.
QVariantMap onlinePanelCard(const OnlineOrderSummary& order, bool mayRefund, bool busy,
                            const QDateTime& now) {
    QVariantList actions;
    for (const OnlineOrderAction& action : onlineOrderActions(order, mayRefund))
        actions.append(QVariantMap{{QStringLiteral("key"), action.key},
                                   {QStringLiteral("label"), action.label},
                                   {QStringLiteral("style"), action.style},
                                   {QStringLiteral("objectName"), action.objectName}});
    const bool delivery = onlineIsDelivery(order);
    const OnlinePayChip pay = onlinePayChip(order);
    return QVariantMap{
        {QStringLiteral("id"), order.id},
        {QStringLiteral("label"), onlineBonLabel(order)},
        {QStringLiteral("chipText"), onlineStatusChipText(order)},
        {QStringLiteral("isNew"), order.isNew()},
        {QStringLiteral("ago"), onlineAgo(order.createdAt, now)},
        {QStringLiteral("delivery"), delivery},
        {QStringLiteral("kindText"), delivery ? QStringLiteral("Bezorgen") : QStringLiteral("Afhalen")},
        {QStringLiteral("itemsLine"), onlineItemsLine(order)},
        {QStringLiteral("payText"), pay.text},
        {QStringLiteral("payTone"), pay.tone},
        {QStringLiteral("customerLine"), onlineCustomerLine(order)},
        {QStringLiteral("busy"), busy},
        {QStringLiteral("actions"), actions},
    };
}

// Flattens an order into display strings for the detail dialog. Missing optional values become
// empty strings, so the view can test for emptiness. A quantity of 2 becomes "2×  " with the
// trailing spaces as the gap before the name.
QVariantMap onlinePanelDetail(const OnlineOrderDetail& detail) {
    const OnlineOrderSummary& order = detail.summary;
    QString kindLine = onlineIsDelivery(order) ? QStringLiteral("Bezorgen") : QStringLiteral("Afhalen");
    const QString phone = order.customerPhone.value_or(QString());
    if (!phone.isEmpty())
        kindLine += QStringLiteral(" · ") + phone;
    QVariantList lines;
    for (const OnlineOrderLine& line : detail.lines)
        lines.append(
            QVariantMap{{QStringLiteral("quantity"), QString::number(line.quantity) + QStringLiteral("×  ")},
                        {QStringLiteral("name"), line.name},
                        {QStringLiteral("amount"), formatEuroNl(line.lineTotalCents)}});
    QVariantList totals;
    for (const OnlineTotalRow& row : onlineDetailTotals(detail))
        totals.append(QVariantMap{{QStringLiteral("label"), row.label},
                                  {QStringLiteral("amount"), row.amount},
                                  {QStringLiteral("bold"), row.bold}});
    const QString note = detail.customerNote.value_or(QString());
    return QVariantMap{
        {QStringLiteral("title"), onlineBonLabel(order) + QStringLiteral(" · ") + order.customerName},
        {QStringLiteral("kindLine"), kindLine},
        {QStringLiteral("address"), detail.deliveryAddress.value_or(QString())},
        {QStringLiteral("note"), note.isEmpty() ? QString() : QStringLiteral("Opmerking: ") + note},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("totals"), totals},
    };
}

} // namespace pos_online_orders_panel_model_detail

namespace popm = pos_online_orders_panel_model_detail;

PosOnlineOrdersPanelModel::PosOnlineOrdersPanelModel(PosOnlineOrdersPanelConfig config, QObject* parent)
    : QObject(parent), _config(std::move(config)) {
    if (!_config.service) {
        // Without a service no read will ever end the loading state, so it is ended here. No timer
        // is made either, which leaves isRefreshing false.
        _loading = false;
        return;
    }
    // The task object is dropped on purpose: a QCoro coroutine starts at once and runs on without
    // it. loadFlow therefore has to guard itself against the panel going away.
    [[maybe_unused]] auto loading = loadFlow(false);
    _timer = new QTimer(this);
    // An interval of 0 or less becomes 1 ms, since a QTimer at 0 fires on every pass of the event
    // loop.
    _timer->setInterval(std::max(1, _config.refreshIntervalMs));
    connect(_timer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto refreshing = loadFlow(true); });
    _timer->start();
}

PosOnlineOrdersPanelModel::~PosOnlineOrdersPanelModel() {
    const bool wasOpen = !_closed;
    // Set before anything is disposed or emitted, so code reached from here already finds the
    // panel closed. After an earlier close, wasOpen is false and neither the disposal nor the
    // signal is repeated.
    _closed = true;
    if (wasOpen && _config.service)
        _config.service->dispose();
    // The quick controls end with the panel; their flow disposes of their service.
    if (_quick)
        _quick->close();
    // Whoever waits for the panel hears that it went.
    if (wasOpen)
        Q_EMIT closed();
}

QDateTime PosOnlineOrdersPanelModel::now() const {
    // The cast gives both branches the same type; the configured clock wins over the system clock.
    return (_config.clock ? *_config.clock : static_cast<const Clock&>(SystemClock::instance())).nowUtc();
}

void PosOnlineOrdersPanelModel::notify(const QString& text, int durationMs) const {
    // Messages are dropped once the panel is closed, so a flow that finishes late cannot show one.
    if (_closed || !_config.notify)
        return;
    _config.notify(text, durationMs);
}

bool PosOnlineOrdersPanelModel::isRefreshing() const {
    return _timer && _timer->isActive();
}

// The order of the tests matters: a missing service wins over loading, and loading wins over the
// list. A first read with no orders yet thus shows "loading" and not "empty", and a reload with
// orders on screen also switches to "loading".
QString PosOnlineOrdersPanelModel::bodyState() const {
    if (!_config.service)
        return QStringLiteral("notConfigured");
    if (_loading)
        return QStringLiteral("loading");
    if (_orders.empty())
        return QStringLiteral("empty");
    return QStringLiteral("list");
}

QString PosOnlineOrdersPanelModel::emptyText() const {
    if (!_config.service)
        return QString::fromUtf8(kNotConfigured);
    // A read error is shown in place of the empty text. When earlier orders are still held,
    // bodyState gives "list" and those orders stay visible after a failed read.
    return _error.value_or(QStringLiteral("Nog geen bestellingen."));
}

QString PosOnlineOrdersPanelModel::newPillText() const {
    int count = 0;
    for (const OnlineOrderSummary& order : _orders)
        if (order.isNew())
            ++count;
    return onlineNewPillText(count);
}

QVariantList PosOnlineOrdersPanelModel::sections() const {
    // Taken once, so that all cards in this result use the same moment.
    const QDateTime at = now();
    QVariantList result;
    for (const OnlineOrderSection section :
         {OnlineOrderSection::nieuw, OnlineOrderSection::inBehandeling, OnlineOrderSection::recent}) {
        QVariantList cards;
        for (const OnlineOrderSummary& order : _orders)
            if (onlineOrderSectionOf(order.status) == section)
                cards.append(popm::onlinePanelCard(order, _config.mayRefund, _busy.contains(order.id), at));
        // A section without cards is left out together with its title. The orders keep the
        // sequence of _orders within their section.
        if (!cards.isEmpty())
            result.append(QVariantMap{{QStringLiteral("title"), onlineOrderSectionTitle(section)},
                                      {QStringLiteral("orders"), cards}});
    }
    return result;
}

// Returns a copy, so the caller can keep the order after a reload has replaced _orders.
std::optional<OnlineOrderSummary> PosOnlineOrdersPanelModel::orderById(const QString& id) const {
    for (const OnlineOrderSummary& order : _orders)
        if (order.id == id)
            return order;
    return std::nullopt;
}

// The ids form a set and not a count: one removal releases the order however often it was marked.
// Callers therefore refuse an order that is already busy before they start a flow. The signal
// makes the view rebuild the cards, which carry the busy flag.
void PosOnlineOrdersPanelModel::setBusy(const QString& id, bool busy) {
    if (busy)
        _busy.insert(id);
    else
        _busy.remove(id);
    Q_EMIT changed();
}

double PosOnlineOrdersPanelModel::panelWidth(double windowWidth, double windowHeight) const {
    return onlinePanelSize(windowWidth, windowHeight).width();
}

double PosOnlineOrdersPanelModel::panelHeight(double windowWidth, double windowHeight) const {
    return onlinePanelSize(windowWidth, windowHeight).height();
}

double PosOnlineOrdersPanelModel::dialogWidth(double preferred, double windowWidth) const {
    return onlineDialogWidth(preferred, windowWidth);
}

// ---- reading ----

void PosOnlineOrdersPanelModel::reload() {
    [[maybe_unused]] auto loading = loadFlow(false);
}

// Reads the queue and replaces the list. A silent read, used by the timer and after an action,
// shows no loading state and reports no failure; a read that is not silent does both. A failed
// read of either kind leaves the orders as they were.
QCoro::Task<void> PosOnlineOrdersPanelModel::loadFlow(bool silent) {
    const QPointer<PosOnlineOrdersPanelModel> self(this);
    const std::shared_ptr<OnlineOrdersService> service = _config.service;
    if (!service || _closed)
        co_return;
    if (!silent) {
        _loading = true;
        Q_EMIT changed();
    }
    auto reading = asOutcome(service->fetchWachtrij());
    const TaskOutcome<std::optional<OnlineWachtrij>> read = co_await guard(this, reading);
    // self is tested first, because _closed is a member and may not be read once the panel is
    // destroyed. The same test follows the other waits in these flows.
    if (!self || _closed)
        co_return;
    const std::optional<OnlineWachtrij> queue = read ? read.value() : std::nullopt;
    // An outcome without a value and a value without a queue are treated alike: both count as a
    // failed read. Only a successful read clears an earlier error.
    if (queue) {
        _orders = queue->orders;
        _autoAccept = queue->autoAcceptEnabled;
        _error.reset();
    } else if (!silent) {
        _error = QString::fromUtf8(kReadFailed);
    }
    // A silent read never ends a read the operator waits for.
    if (!silent || queue)
        _loading = false;
    Q_EMIT changed();
}

// ---- the card's buttons ----

void PosOnlineOrdersPanelModel::tapAction(const QString& orderId, const QString& actionKey) {
    if (_closed || _busy.contains(orderId))
        return;
    const std::optional<OnlineOrderSummary> order = orderById(orderId);
    if (!order)
        return;
    // Nothing is accepted, changed or cancelled at the shop that the register could not handle itself.
    if (actionKey != QLatin1String("details") && _config.requireOperator && !_config.requireOperator())
        return;
    if (actionKey == QLatin1String("ready")) {
        [[maybe_unused]] auto running = runFlow(orderId, QStringLiteral("ready"));
    } else if (actionKey == QLatin1String("collected")) {
        // The button key and the status sent differ here: "collected" is sent as "completed".
        [[maybe_unused]] auto running = runFlow(orderId, QStringLiteral("completed"));
    } else if (actionKey == QLatin1String("accept") || actionKey == QLatin1String("adjust")) {
        _acceptOrder = order;
        _acceptProposed = static_cast<int>(order->prepMinutes.value_or(20));
        Q_EMIT dialogsChanged();
    } else if (actionKey == QLatin1String("settle")) {
        [[maybe_unused]] auto settling = settleFlow(orderId);
    } else if (actionKey == QLatin1String("reject") || actionKey == QLatin1String("cancel")) {
        const bool reject = actionKey == QLatin1String("reject");
        // A rejection with no money to return needs no choices and goes out directly with the
        // fixed reason. A rejection that needs a refund, and every cancellation, opens the dialog.
        if (reject && !order->moetTerugstorten()) {
            [[maybe_unused]] auto cancelling =
                cancelFlow(*order, true, QString::fromUtf8(kRejectReason), OnlineTerugstorten::multisafepay);
            return;
        }
        _cancelOrder = order;
        _cancelReject = reject;
        // The dialog state is shared by successive orders, so the reason and the refund choice are
        // reset for each opening.
        _cancelReasonIndex = 0;
        _cancelRefund = OnlineTerugstorten::multisafepay;
        Q_EMIT dialogsChanged();
    } else if (actionKey == QLatin1String("details")) {
        [[maybe_unused]] auto showing = detailFlow(orderId);
    }
}

// Sends one status change. The order is released before the reload, so the fresh cards are not
// drawn as busy, and a failure leaves the list as it was with a message for 4000 ms.
QCoro::Task<void> PosOnlineOrdersPanelModel::runFlow(QString orderIdArgument, QString statusArgument) {
    const QString orderId = orderIdArgument;
    const QString status = statusArgument;
    const QPointer<PosOnlineOrdersPanelModel> self(this);
    const std::shared_ptr<OnlineOrdersService> service = _config.service;
    if (!service || _closed)
        co_return;
    setBusy(orderId, true);
    auto sending = asOutcome(service->setStatus(orderId, status));
    const TaskOutcome<bool> sent = co_await guard(this, sending);
    if (!self || _closed)
        co_return;
    setBusy(orderId, false);
    if (sent && sent.value()) {
        auto refreshing = loadFlow(true);
        co_await guard(this, refreshing);
    } else {
        notify(QString::fromUtf8(kUpdateFailed), 4000);
    }
}

// ---- accepting and the preparation time ----

QVariantList PosOnlineOrdersPanelModel::acceptChoices() const {
    QVariantList choices;
    for (const int minutes : onlineAcceptMinuteChoices())
        choices.append(minutes);
    return choices;
}

void PosOnlineOrdersPanelModel::chooseAcceptMinutes(int minutes) {
    if (!_acceptOrder)
        return;
    // Copied before the reset, since the flow needs the order after the dialog has let go of it.
    const OnlineOrderSummary order = *_acceptOrder;
    _acceptOrder.reset();
    Q_EMIT dialogsChanged();
    // The order may have become busy while the dialog was open. The dialog closes all the same,
    // but no second flow starts.
    if (_closed || _busy.contains(order.id))
        return;
    [[maybe_unused]] auto accepting = acceptFlow(order, minutes);
}

void PosOnlineOrdersPanelModel::dismissAcceptDialog() {
    if (!_acceptOrder)
        return;
    _acceptOrder.reset();
    Q_EMIT dialogsChanged();
}

// Accepts a new order or changes the preparation time of one accepted before. After success it
// fetches the full order and hands it to the accepted callback, then reloads and shows the
// resulting message last. The order stays busy until the callback is done, so its buttons do not
// work in between.
QCoro::Task<void> PosOnlineOrdersPanelModel::acceptFlow(OnlineOrderSummary orderArgument, int minutes) {
    const OnlineOrderSummary order = orderArgument;
    const QPointer<PosOnlineOrdersPanelModel> self(this);
    const std::shared_ptr<OnlineOrdersService> service = _config.service;
    const auto acceptedCallback = _config.accepted;
    const QString deviceId = _config.deviceId;
    if (!service || _closed)
        co_return;
    // Fixed before the first wait: it chooses the service call here and later tells the callback
    // whether this was the first acceptance.
    const bool isNew = order.isNew();
    std::optional<QString> message;
    setBusy(order.id, true);
    bool accepted = false;
    bool succeeded = false;
    if (isNew) {
        auto accepting = asOutcome(service->acceptEerste(order.id, minutes, deviceId));
        const TaskOutcome<OnlineAcceptUitkomst> outcome = co_await guard(this, accepting);
        if (!self || _closed)
            co_return;
        const OnlineAcceptUitkomst uitkomst = outcome ? outcome.value() : OnlineAcceptUitkomst::mislukt;
        // Already accepted counts as success, so the list reloads and no failure is shown.
        // accepted stays false, however, which skips the fetch and the callback, and the register
        // does not handle the order a second time from here.
        if (uitkomst == OnlineAcceptUitkomst::alGeaccepteerd) {
            message = QString::fromUtf8(kAlreadyAccepted);
            succeeded = true;
        } else {
            accepted = uitkomst == OnlineAcceptUitkomst::geaccepteerd;
        }
    } else {
        auto adjusting = asOutcome(service->accept(order.id, minutes));
        const TaskOutcome<bool> adjusted = co_await guard(this, adjusting);
        if (!self || _closed)
            co_return;
        accepted = adjusted && adjusted.value();
    }
    if (accepted) {
        succeeded = true;
        auto fetching = asOutcome(service->fetchDetail(order.id));
        const TaskOutcome<std::optional<OnlineOrderDetail>> fetched = co_await guard(this, fetching);
        if (!self || _closed)
            co_return;
        // If the detail cannot be fetched, the callback is skipped but succeeded stays true,
        // because the service has already taken the acceptance.
        if (fetched && fetched.value() && acceptedCallback) {
            const OnlineOrderDetail detail = *fetched.value();
            // Whatever goes wrong in the register's own handling, the acceptance stands.
            auto handling = asOutcome([&] { return acceptedCallback(detail, isNew); });
            const TaskOutcome<std::optional<QString>> handled = co_await guard(this, handling);
            if (!self || _closed)
                co_return;
            if (handled && handled.value())
                message = handled.value();
        }
    }
    setBusy(order.id, false);
    if (succeeded) {
        auto refreshing = loadFlow(true);
        co_await guard(this, refreshing);
        if (!self || _closed)
            co_return;
    } else {
        notify(QString::fromUtf8(kUpdateFailed), 4000);
    }
    // Shown after the reload, so the operator reads it beside the updated list.
    if (message)
        notify(*message);
}

// ---- settling at the register ----

QCoro::Task<void> PosOnlineOrdersPanelModel::settleFlow(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    const QPointer<PosOnlineOrdersPanelModel> self(this);
    const std::shared_ptr<OnlineOrdersService> service = _config.service;
    const auto settle = _config.settleAtRegister;
    if (!service || _closed)
        co_return;
    setBusy(orderId, true);
    auto fetching = asOutcome(service->fetchDetail(orderId));
    const TaskOutcome<std::optional<OnlineOrderDetail>> fetched = co_await guard(this, fetching);
    if (!self || _closed)
        co_return;
    if (!fetched || !fetched.value()) {
        setBusy(orderId, false);
        notify(QString::fromUtf8(kDetailFailed), 4000);
        co_return;
    }
    const OnlineOrderDetail detail = *fetched.value();
    // Without a callback this stays false and ends in the same failure message as a refused order.
    bool loaded = false;
    if (settle) {
        auto loading = asOutcome([&] { return settle(detail); });
        const TaskOutcome<bool> result = co_await guard(this, loading);
        if (!self || _closed)
            co_return;
        loaded = result && result.value();
    }
    if (!loaded) {
        setBusy(orderId, false);
        notify(QString::fromUtf8(kSettleFailed), 4000);
        co_return;
    }
    // The order is marked completed at the shop once its sale is paid (the register follows the sale), so
    // a sale that is voided leaves the online order open.
    close();
}

// ---- rejecting and cancelling ----

QString PosOnlineOrdersPanelModel::cancelTitle() const {
    return _cancelOrder ? onlineCancelDialogTitle(onlineBonLabel(*_cancelOrder), _cancelReject) : QString();
}

QString PosOnlineOrdersPanelModel::cancelInfoLine() const {
    return _cancelOrder ? onlineCancelInfoLine(*_cancelOrder) : QString();
}

// The list depends on whether the dialog rejects or cancels, so an index into it is only
// meaningful for the current _cancelReject.
QStringList PosOnlineOrdersPanelModel::cancelReasons() const {
    return onlineCancelReasons(_cancelReject);
}

bool PosOnlineOrdersPanelModel::cancelNeedsRefund() const {
    return _cancelOrder && _cancelOrder->moetTerugstorten();
}

QString PosOnlineOrdersPanelModel::cancelRefundLine() const {
    return _cancelOrder
               ? formatEuroNl(_cancelOrder->totalCents) + QStringLiteral(" gaat terug naar de klant.")
               : QString();
}

QString PosOnlineOrdersPanelModel::cancelRefund() const {
    return _cancelRefund == OnlineTerugstorten::zelf ? QStringLiteral("zelf")
                                                     : QStringLiteral("multisafepay");
}

QString PosOnlineOrdersPanelModel::cancelConfirmLabel() const {
    return _cancelReject ? QStringLiteral("Weiger bestelling") : QStringLiteral("Annuleer bestelling");
}

void PosOnlineOrdersPanelModel::selectCancelReason(int index) {
    // Refusing indexes outside the current list keeps _cancelReasonIndex valid for confirmCancel.
    // With three reasons, 0 to 2 are accepted and 3 is ignored.
    if (!_cancelOrder || index < 0 || index >= cancelReasons().size())
        return;
    _cancelReasonIndex = index;
    Q_EMIT dialogsChanged();
}

void PosOnlineOrdersPanelModel::selectRefund(const QString& choice) {
    if (!_cancelOrder)
        return;
    // Any text other than "zelf" selects the default.
    _cancelRefund =
        choice == QLatin1String("zelf") ? OnlineTerugstorten::zelf : OnlineTerugstorten::multisafepay;
    Q_EMIT dialogsChanged();
}

// Collects the dialog's choices, closes it and starts the flow. Everything is read before the
// reset, since cancelNeedsRefund answers false as soon as _cancelOrder is empty and the refund
// choice would then be lost.
void PosOnlineOrdersPanelModel::confirmCancel() {
    if (!_cancelOrder)
        return;
    const OnlineOrderSummary order = *_cancelOrder;
    const bool reject = _cancelReject;
    // value returns an empty string for an index outside the list, where direct indexing would not
    // be allowed.
    const QString reason = cancelReasons().value(_cancelReasonIndex);
    // Without money to send back the choice is not asked and the default goes along.
    const OnlineTerugstorten refund = cancelNeedsRefund() ? _cancelRefund : OnlineTerugstorten::multisafepay;
    _cancelOrder.reset();
    Q_EMIT dialogsChanged();
    if (_closed || _busy.contains(order.id))
        return;
    [[maybe_unused]] auto cancelling = cancelFlow(order, reject, reason, refund);
}

void PosOnlineOrdersPanelModel::dismissCancelDialog() {
    if (!_cancelOrder)
        return;
    _cancelOrder.reset();
    Q_EMIT dialogsChanged();
}

// Sends the rejection or cancellation and reports the result. Success shows a passing message, and
// the cancelled callback may replace its text; failure opens an alert that stays until it is
// closed. Both ways end in a silent reload. Unlike acceptFlow, this releases the order before the
// detail is fetched.
QCoro::Task<void> PosOnlineOrdersPanelModel::cancelFlow(OnlineOrderSummary orderArgument, bool reject,
                                                        QString reasonArgument, OnlineTerugstorten refund) {
    const OnlineOrderSummary order = orderArgument;
    const QString reason = reasonArgument;
    const QPointer<PosOnlineOrdersPanelModel> self(this);
    const std::shared_ptr<OnlineOrdersService> service = _config.service;
    const auto cancelledCallback = _config.cancelled;
    const QString actor = _config.actorName;
    const QString deviceId = _config.deviceId;
    if (!service || _closed)
        co_return;
    const QString label = onlineBonLabel(order);
    setBusy(order.id, true);
    auto cancelling = asOutcome(service->annuleer(order.id, reject, actor, deviceId, reason, refund));
    const TaskOutcome<OnlineAnnuleerUitkomst> answered = co_await guard(this, cancelling);
    if (!self || _closed)
        co_return;
    setBusy(order.id, false);
    OnlineAnnuleerUitkomst outcome;
    if (answered)
        outcome = answered.value();
    if (outcome.ok) {
        QString message = onlineCancelDoneMessage(label, reject, outcome);
        auto fetching = asOutcome(service->fetchDetail(order.id));
        const TaskOutcome<std::optional<OnlineOrderDetail>> fetched = co_await guard(this, fetching);
        if (!self || _closed)
            co_return;
        if (fetched && fetched.value() && cancelledCallback) {
            const OnlineOrderDetail detail = *fetched.value();
            auto handling = asOutcome([&] { return cancelledCallback(detail); });
            const TaskOutcome<std::optional<QString>> handled = co_await guard(this, handling);
            if (!self || _closed)
                co_return;
            // A text from the callback replaces the standard message and is not added to it, so
            // the operator sees one message.
            if (handled && handled.value())
                message = *handled.value();
        }
        notify(message);
    } else {
        _alertTitle = onlineCancelFailedTitle(label, reject);
        const QString text = outcome.message.value_or(QString());
        // A missing message and an empty one are treated alike, so the alert always has a text
        // under its title.
        _alertText = text.isEmpty() ? QStringLiteral("Probeer het opnieuw.") : text;
        Q_EMIT dialogsChanged();
    }
    auto refreshing = loadFlow(true);
    // Nothing of the panel is used after this wait, so no check follows it.
    co_await refreshing;
}

QVariantMap PosOnlineOrdersPanelModel::alert() const {
    // The title alone decides whether an alert is shown; an empty map means there is none. That is
    // why close can clear the title and leave the text.
    if (_alertTitle.isEmpty())
        return {};
    return QVariantMap{{QStringLiteral("title"), _alertTitle}, {QStringLiteral("text"), _alertText}};
}

void PosOnlineOrdersPanelModel::closeAlert() {
    if (_alertTitle.isEmpty())
        return;
    _alertTitle.clear();
    _alertText.clear();
    Q_EMIT dialogsChanged();
}

// ---- detail ----

QCoro::Task<void> PosOnlineOrdersPanelModel::detailFlow(QString orderIdArgument) {
    const QString orderId = orderIdArgument;
    const QPointer<PosOnlineOrdersPanelModel> self(this);
    const std::shared_ptr<OnlineOrdersService> service = _config.service;
    if (!service || _closed)
        co_return;
    auto fetching = asOutcome(service->fetchDetail(orderId));
    const TaskOutcome<std::optional<OnlineOrderDetail>> fetched = co_await guard(this, fetching);
    if (!self || _closed || !fetched || !fetched.value())
        co_return;
    _detail = popm::onlinePanelDetail(*fetched.value());
    Q_EMIT dialogsChanged();
}

void PosOnlineOrdersPanelModel::closeDetail() {
    // An empty map stands for a closed dialog, so a repeated close emits nothing.
    if (_detail.isEmpty())
        return;
    _detail.clear();
    Q_EMIT dialogsChanged();
}

// ---- settings ----

QObject* PosOnlineOrdersPanelModel::quickControlsObject() const {
    return _quick.data();
}

PosQuickOnlineControlsModel* PosOnlineOrdersPanelModel::quickControls() const {
    return _quick.data();
}

void PosOnlineOrdersPanelModel::openSettings() {
    [[maybe_unused]] auto showing = settingsFlow();
}

// Opens the quick controls and waits until they close. This coroutine owns their service: its
// local pointer keeps the service alive during the wait, even if the panel is destroyed meanwhile.
QCoro::Task<void> PosOnlineOrdersPanelModel::settingsFlow() {
    const QPointer<PosOnlineOrdersPanelModel> self(this);
    // One set of controls at a time: while _quick is set, another tap on the settings does
    // nothing.
    if (_closed || _quick || !_config.makeQuickControls)
        co_return;
    if (_config.requireOperator && !_config.requireOperator())
        co_return;
    const std::shared_ptr<OnlineSnelbedieningService> service = _config.makeQuickControls();
    if (!service)
        co_return;
    auto* quick = new PosQuickOnlineControlsModel(service, _config.clock, this);
    _quick = quick;
    Q_EMIT dialogsChanged();
    auto closing = qCoro(quick, &PosQuickOnlineControlsModel::closed);
    co_await guard(this, closing);
    // Comes before the self check on purpose, so the service is disposed of even when the panel
    // has gone.
    service->dispose();
    // The controls are a child of the panel and are deleted with it, so in that case quick must
    // not be touched any more.
    if (!self)
        co_return;
    // Cleared only if it still points to these controls, so a newer set would be left alone.
    if (_quick == quick) {
        _quick = nullptr;
        if (!_closed)
            Q_EMIT dialogsChanged();
    }
    // Deletion waits for the event loop, because this code may still be running inside the closed
    // signal of that same object.
    quick->deleteLater();
}

// ---- closing ----

void PosOnlineOrdersPanelModel::close() {
    if (_closed)
        return;
    if (_quick)
        _quick->close();
    // Set before the service is disposed of, so a flow that resumes from here on stops at its own
    // check and does not refill the state cleared below.
    _closed = true;
    if (_timer)
        _timer->stop();
    if (_config.service)
        _config.service->dispose();
    _acceptOrder.reset();
    _cancelOrder.reset();
    _detail.clear();
    _alertTitle.clear();
    Q_EMIT dialogsChanged();
    Q_EMIT changed();
    // Emitted last: a listener finds the dialogs already cleared, and no member is touched
    // afterwards if it lets the panel go.
    Q_EMIT closed();
}

} // namespace venquil
