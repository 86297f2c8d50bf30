/*
 * Holds the online shop's last read status for a dialog and turns each tap into one service call
 * followed by a fresh read. The setters, pause and reopen wrap their change in a lambda for
 * applyFlow, which sends it and then awaits loadFlow, so the switches show what the service
 * reports and not what was tapped. The switch getters derive from that one stored status, and
 * `changed` announces all of them together. After waiting on the service, both flows look again
 * whether the model still exists and is open.
 */
#include "app/sales/online/pos_quick_online_controls_model.h"
#include "core/runtime/owner_guard.h"

#include "app/sales/online/pos_online_orders_rules.h"
#include "core/runtime/clock.h"
#include "services/online/online_snelbediening_service.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <utility>

namespace venquil {

PosQuickOnlineControlsModel::PosQuickOnlineControlsModel(std::shared_ptr<OnlineSnelbedieningService> service,
                                                         const Clock* clock, QObject* parent)
    : QObject(parent), _service(std::move(service)), _clock(clock) {
    reload();
}

PosQuickOnlineControlsModel::~PosQuickOnlineControlsModel() = default;

QDateTime PosQuickOnlineControlsModel::now() const {
    return (_clock ? *_clock : static_cast<const Clock&>(SystemClock::instance())).nowUtc();
}

bool PosQuickOnlineControlsModel::hasStatus() const {
    return _status != nullptr;
}

QString PosQuickOnlineControlsModel::failureText() const {
    return _error ? *_error : QStringLiteral("Geen status beschikbaar.");
}

bool PosQuickOnlineControlsModel::paused() const {
    // Judged against the clock at each read: the same status goes from paused to open once its end
    // passes, without a new fetch.
    return _status && _status->isPaused(now());
}

QString PosQuickOnlineControlsModel::bannerText() const {
    return onlineQuickBannerText(_status ? _status->pauseUntil : std::nullopt, now());
}

bool PosQuickOnlineControlsModel::pickupEnabled() const {
    // Without a status pickup reads as on, while the other switches read as off.
    return _status ? _status->pickupEnabled : true;
}
bool PosQuickOnlineControlsModel::deliveryEnabled() const {
    return _status && _status->deliveryEnabled;
}
bool PosQuickOnlineControlsModel::eatInEnabled() const {
    return _status && _status->eatInEnabled;
}
bool PosQuickOnlineControlsModel::busyActive() const {
    return _status && _status->busyActive;
}
bool PosQuickOnlineControlsModel::autoAcceptEnabled() const {
    return _status && _status->autoAcceptEnabled;
}

double PosQuickOnlineControlsModel::dialogWidth(double windowWidth) const {
    // The content's 380 plus the dialog's padding of 24 on each side.
    return onlineDialogWidth(380 + 48, windowWidth);
}

void PosQuickOnlineControlsModel::reload() {
    // Dropping the task handle does not cancel a QCoro coroutine. The flow runs on by itself,
    // which is why it holds a QPointer to the model.
    [[maybe_unused]] auto loading = loadFlow();
}

QCoro::Task<void> PosQuickOnlineControlsModel::loadFlow() {
    const QPointer<PosQuickOnlineControlsModel> self(this);
    // Own reference: the service stays alive while the call is under way, even when the model goes
    // first.
    const std::shared_ptr<OnlineSnelbedieningService> service = _service;
    if (_closed || !service)
        co_return;
    _loading = true;
    _error.reset();
    Q_EMIT changed();
    auto reading = asOutcome(service->fetchStatus());
    const TaskOutcome<std::optional<OnlineSnelbedieningStatus>> read = co_await guard(this, reading);
    // `self` comes first, because `_closed` is a member and may be read only while the model
    // exists.
    if (!self || _closed)
        co_return;
    _loading = false;
    // A failed call and an answer without a status end the same way: the old status is dropped and
    // the failure text takes its place.
    const std::optional<OnlineSnelbedieningStatus> status = read ? read.value() : std::nullopt;
    _status = status ? std::make_unique<OnlineSnelbedieningStatus>(*status) : nullptr;
    if (!status)
        _error = QString::fromUtf8(kReadFailed);
    Q_EMIT changed();
}

void PosQuickOnlineControlsModel::apply(
    std::function<QCoro::Task<bool>(OnlineSnelbedieningService&)> action) {
    [[maybe_unused]] auto applying = applyFlow(std::move(action));
}

QCoro::Task<void>
PosQuickOnlineControlsModel::applyFlow(std::function<QCoro::Task<bool>(OnlineSnelbedieningService&)> action) {
    const std::function<QCoro::Task<bool>(OnlineSnelbedieningService&)> change = action;
    const QPointer<PosQuickOnlineControlsModel> self(this);
    const std::shared_ptr<OnlineSnelbedieningService> service = _service;
    // One change at a time: a tap while one is being sent does nothing.
    if (_busy || _closed || !service)
        co_return;
    // Set before the first wait, so a second tap handled by the event loop meanwhile already finds
    // it.
    _busy = true;
    _error.reset();
    _info.clear();
    Q_EMIT changed();
    // The lambda refers to `change` and `service` by reference; both live in the coroutine's frame
    // and so outlast the wait.
    auto sending = asOutcome([&] { return change(*service); });
    const TaskOutcome<bool> sent = co_await guard(this, sending);
    if (!self || _closed)
        co_return;
    if (sent && sent.value()) {
        // `_busy` stays set during this read, so the controls take no taps until the switches show
        // the new state.
        auto reading = loadFlow();
        co_await guard(this, reading);
        if (!self)
            co_return;
    } else {
        // A call that failed and an answer of false are treated alike. `_status` is left alone, so
        // the switch falls back to the last read value.
        _error = QString::fromUtf8(kSaveFailed);
    }
    _busy = false;
    Q_EMIT changed();
}

void PosQuickOnlineControlsModel::setPickup(bool on) {
    apply([on](OnlineSnelbedieningService& s) { return s.setPickup(on); });
}
void PosQuickOnlineControlsModel::setDelivery(bool on) {
    apply([on](OnlineSnelbedieningService& s) { return s.setDelivery(on); });
}
void PosQuickOnlineControlsModel::setEatIn(bool on) {
    apply([on](OnlineSnelbedieningService& s) { return s.setEatIn(on); });
}
void PosQuickOnlineControlsModel::setBusyMode(bool on) {
    apply([on](OnlineSnelbedieningService& s) { return s.setBusy(on); });
}
void PosQuickOnlineControlsModel::setAutoAccept(bool on) {
    apply([on](OnlineSnelbedieningService& s) { return s.setAutoAccept(on); });
}

void PosQuickOnlineControlsModel::pause(const QString& choice) {
    // applyFlow would drop the tap too, but the branch for a day already over writes the texts
    // without going through it.
    if (_busy || _closed)
        return;
    // This start value serves "30min"; the last branch turns away unknown texts, so they never
    // become a pause of 30 minutes.
    OnlinePauzeKeuze keuze = OnlinePauzeKeuze::minuten30;
    if (choice == QLatin1String("1uur"))
        keuze = OnlinePauzeKeuze::uur1;
    else if (choice == QLatin1String("2uur"))
        keuze = OnlinePauzeKeuze::uur2;
    else if (choice == QLatin1String("rest"))
        keuze = OnlinePauzeKeuze::restVanDeDag;
    else if (choice != QLatin1String("30min"))
        return;
    const std::optional<QDateTime> until = onlinePauzeTot(keuze, now());
    if (!until) {
        // The rest of the day is already over: nothing is sent, and the shop stays as it is.
        _error.reset();
        _info = QString::fromUtf8(kNothingPaused);
        Q_EMIT changed();
        return;
    }
    const QDateTime end = *until;
    apply([end](OnlineSnelbedieningService& s) { return s.setPauseUntil(end); });
}

void PosQuickOnlineControlsModel::reopen() {
    // Opening again is sent as a pause without an end time.
    apply([](OnlineSnelbedieningService& s) { return s.setPauseUntil(std::nullopt); });
}

void PosQuickOnlineControlsModel::close() {
    // Work still under way drops its answer from here on.
    if (std::exchange(_closed, true))
        return;
    Q_EMIT changed();
    // Emitted last and once per model, since a listener may dispose of the model in answer.
    Q_EMIT closed();
}

} // namespace venquil
