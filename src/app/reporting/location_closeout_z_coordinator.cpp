/*
 * Closes all registers of a location from the main register: it makes its own Z, asks the others
 * for theirs, follows their answers and prints a joint report. start() and retry() build the
 * device list; answers, wake-ups and the timer then replace it, each matched to the run by its id.
 * Once no register is awaited the first report is queued, and a register that closes later gets a
 * supplement. Reports, counter restarts and X prints share one queue, so no two of them work on
 * the hub's receipts and counters at once. After an await the object may be gone or the run
 * replaced, hence the repeated tests.
 */
#include "app/reporting/location_closeout_z_coordinator.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/reporting/z_report_headless.h"
#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_store.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/pos_local_kv_repository.h"
#include "core/repositories/journals/fiscal_journal_repository.h"
#include "core/runtime/clock.h"
#include "core/settings/venquil_settings_resolver.h"
#include "core/use_cases/reports/locatie_journaal_aanvulling.h"
#include "core/use_cases/reports/locatie_rapport_print.h"
#include "core/use_cases/reports/locatie_z_payload.h"
#include "services/printing/print_event_publisher.h"
#include "services/runtime/signal_or_gone.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace venquil {

namespace location_closeout_z_detail {

// Holds the moment up to which the journal was covered by the last joint report.
// _bewaarJournaalTot writes it and _journaalAanvullingInto starts the next window from it.
constexpr const char* kJournaalTotKey = "locatie_z.journaal_tot";

// Reads a field leniently: no object, no key and null all give an empty text. A value that is not
// a string gives its JSON form, so the number 12 becomes "12".
QString czText(const Json& map, const char* key) {
    if (!map.is_object())
        return {};
    const auto found = map.find(key);
    if (found == map.end() || found->is_null())
        return {};
    return found->is_string() ? found->get<QString>() : QString::fromStdString(found->dump());
}

// The returned handle owns the timer: dropping the last reference stops it. It is deleted with
// deleteLater because the callback may drop the handle itself, while the timer is still delivering
// its signal; a direct delete would destroy the running function.
std::shared_ptr<void> czTimer(std::chrono::milliseconds delay, std::function<void()> fire) {
    auto* timer = new QTimer();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(fire));
    timer->start(delay);
    return std::shared_ptr<void>(timer, [](void* object) {
        auto* owned = static_cast<QTimer*>(object);
        owned->stop();
        owned->deleteLater();
    });
}

} // namespace location_closeout_z_detail

using namespace location_closeout_z_detail;

// The empty list is tested apart, because all_of over nothing is true and a run without registers
// would count as closed.
bool LocationCloseoutZSession::allClosed() const {
    return !devices.empty() &&
           std::all_of(devices.begin(), devices.end(), [](const LocationCloseoutZDevice& d) {
               return d.status == HubCloseoutZStatus::closed;
           });
}

int LocationCloseoutZSession::closedCount() const {
    return static_cast<int>(
        std::count_if(devices.begin(), devices.end(), [](const LocationCloseoutZDevice& d) {
            return d.status == HubCloseoutZStatus::closed;
        }));
}

// Takes everything that is not closed, so refused and failed registers as well as those still
// running, pending or offline.
std::vector<LocationCloseoutZDevice> LocationCloseoutZSession::outstanding() const {
    std::vector<LocationCloseoutZDevice> open;
    for (const LocationCloseoutZDevice& device : devices)
        if (device.status != HubCloseoutZStatus::closed)
            open.push_back(device);
    return open;
}

std::vector<QString> _saleIdsUit(const std::vector<Json>& receipts) {
    std::vector<QString> ids;
    for (const Json& receipt : receipts)
        if (receipt.is_object() && receipt.contains("saleId") && receipt.at("saleId").is_string())
            ids.push_back(receipt.at("saleId").get<QString>());
    return ids;
}

// Receipts with a missing or unreadable time are skipped: of 09:15, an unreadable one and 08:40
// the result is 08:40. Empty when no receipt has a usable time.
std::optional<QDateTime> _oudsteBon(const std::vector<Json>& receipts) {
    std::optional<QDateTime> oldest;
    for (const Json& receipt : receipts) {
        const QDateTime created = QDateTime::fromString(czText(receipt, "createdAt"), Qt::ISODateWithMs);
        if (created.isValid() && (!oldest || created < *oldest))
            oldest = created;
    }
    return oldest;
}

LocationCloseoutZCoordinator::LocationCloseoutZCoordinator(PosShellDependencies& dependencies,
                                                           Options options, QObject* parent)
    : QObject(parent), _deps(dependencies), _options(std::move(options)) {
    // Filled in here so that _armConfirmTimeout can call it untested. The clock and hub options
    // may stay empty and are tested where they are used.
    if (!_options.armTimer)
        _options.armTimer = czTimer;
}

LocationCloseoutZCoordinator::~LocationCloseoutZCoordinator() {
    dispose();
}

// From here on hub() gives none, so start, retry and queued reports that have yet to begin stop at
// their first step. Dropping the handle stops the default timer. A second call, such as the
// destructor's, changes nothing.
void LocationCloseoutZCoordinator::dispose() {
    _disposed = true;
    _confirmTimer.reset();
}

QDateTime LocationCloseoutZCoordinator::nowUtc() const {
    return (_options.clock ? *_options.clock : SystemClock::instance()).nowUtc();
}

// The single gate to the hub: none after dispose, without a provider, or when the database or the
// store is missing. Callers copy the result and keep using that copy for all steps of their work.
std::optional<LocationCloseoutZCoordinator::Hub> LocationCloseoutZCoordinator::hub() const {
    if (_disposed || !_options.hub)
        return std::nullopt;
    std::optional<Hub> found = _options.hub();
    if (!found || !found->database || !found->store)
        return std::nullopt;
    return found;
}

LocationCloseoutZCoordinator::StoreCallbacks LocationCloseoutZCoordinator::storeCallbacks() {
    // They run on the hub worker: they carry values to this object's thread, which checks it is still there.
    const OwnerPost<LocationCloseoutZCoordinator> post(this);
    StoreCallbacks callbacks;
    // Captured by value, because the reference belongs to the callback while the posted function
    // runs on the other thread.
    callbacks.onResult = [post](const HubCloseoutZDeviceResult& result) {
        post([result](LocationCloseoutZCoordinator& owner) { owner.ingestDeviceResult(result); });
    };
    callbacks.onWake = [post](const HubPendingCloseoutZ& pending) {
        post([pending](LocationCloseoutZCoordinator& owner) { owner.wakePending(pending); });
    };
    return callbacks;
}

QCoro::Task<LocationCloseoutZCoordinator::Settings> LocationCloseoutZCoordinator::settings() {
    const QString locationId = _deps.locationId;
    auto reading = asOutcome(_deps.database.run([locationId](AppDatabase& d) {
        const PresentationPrefsSnapshot prefs =
            LocalPosPresentationPrefsRepository(d).loadForLocation(locationId);
        // Preferences that were never stored give order numbers from 1 and a day that starts at
        // hour 0.
        return Settings{VenquilSettingsResolver::metKasbeheer(prefs.kasbeheerModus).cashManagementEnabled,
                        prefs.orderNumberStartValue.value_or(1),
                        static_cast<int>(prefs.dagStartUur.value_or(0))};
    }));
    const TaskOutcome<Settings> read = co_await guard(this, reading);
    if (!read)
        vlog(QStringLiteral("[locatie-z] instellingen niet te lezen: ") + read.errorMessage());
    // A failed read is logged and replaced by a default Settings, so callers cannot tell it from
    // stored values.
    co_return read ? read.value() : Settings{};
}

QCoro::Task<std::vector<HubRegisteredDevice>> LocationCloseoutZCoordinator::registeredDevices(Hub hub,
                                                                                              QDateTime at) {
    // The job captures its own shared_ptr, which keeps the store alive until the job has run, also
    // when the hub is dropped in the meantime.
    std::shared_ptr<HubStateStore> store = hub.store;
    auto listing = hub.database->run([store, at](HubDatabase&) { return store->listRegisteredDevices(at); });
    std::vector<HubRegisteredDevice> devices = co_await listing;
    co_return devices;
}

QCoro::Task<std::vector<Json>> LocationCloseoutZCoordinator::openReceipts(Hub hub) {
    std::shared_ptr<HubStateStore> store = hub.store;
    auto listing = hub.database->run([store](HubDatabase&) { return store->listOpenSaleReceipts(); });
    std::vector<Json> receipts = co_await listing;
    co_return receipts;
}

// Prefers the registered name, then the device's own label, then a fixed text; names of only
// spaces are passed over. A register called Bar becomes "Bar (hoofdkassa)".
QString LocationCloseoutZCoordinator::_hubLabel(const std::vector<HubRegisteredDevice>& registered) const {
    const QString suffix = QStringLiteral(" (hoofdkassa)");
    for (const HubRegisteredDevice& device : registered)
        if (device.deviceId == _deps.deviceId && !device.displayName.trimmed().isEmpty())
            return device.displayName + suffix;
    if (_deps.deviceLabel && !_deps.deviceLabel->trimmed().isEmpty())
        return *_deps.deviceLabel + suffix;
    return QStringLiteral("Deze kassa") + suffix;
}

// Replaces the session as a whole and then signals. Receivers connected directly run before this
// returns, so a session has to be complete when it is passed in.
void LocationCloseoutZCoordinator::setState(LocationCloseoutZSession session) {
    _state = std::move(session);
    Q_EMIT stateChanged();
}

QCoro::Task<void> LocationCloseoutZCoordinator::start() {
    const std::optional<Hub> found = hub();
    if (!found)
        co_return;
    const Hub current = *found;
    QPointer<LocationCloseoutZCoordinator> self(this);
    // A report of the previous run still being built reads its receipts first.
    auto step1 = reportsSettled();
    co_await guard(this, step1);
    if (!self)
        co_return;
    // One id serves as session id, as id of the own Z and as id of the broadcast. Answers carry it
    // back, which is how late answers to an earlier run are recognised and ignored.
    const QString runId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QDateTime now = nowUtc();
    // These belong to one run: which registers a report has covered, whether the first report was
    // queued and whether the counters were restarted. retry() leaves them as they are, since it
    // continues the same run.
    _coveredDeviceIds.clear();
    _firstPassDone = false;
    _countersRestarted = false;
    _confirmTimer.reset();
    auto step2 = registeredDevices(current, now);
    const std::vector<HubRegisteredDevice> registered = co_await guard(this, step2);
    if (!self)
        co_return;
    std::vector<LocationCloseoutZDevice> devices;
    devices.push_back({_deps.deviceId, _hubLabel(registered), true, HubCloseoutZStatus::running, QString()});
    for (const HubRegisteredDevice& device : registered) {
        // The main register is already first in the list; it may be registered with its own hub as
        // well and would otherwise appear twice.
        if (device.deviceId == _deps.deviceId)
            continue;
        const QString label = device.displayName.isEmpty() ? device.deviceId : device.displayName;
        // A register that is not online starts as offline and does not hold up the run. With the
        // main register, A online and B unreachable, the list starts as running, running, offline,
        // and B can still join through wakePending.
        const bool online = device.connectionStatus == HubDeviceConnectionStatus::online;
        devices.push_back({device.deviceId, label, false,
                           online ? HubCloseoutZStatus::running : HubCloseoutZStatus::offline,
                           online ? QString() : QStringLiteral("Niet bereikbaar")});
    }
    setState(LocationCloseoutZSession{runId, std::move(devices), LocationCloseoutZPhase::running});
    auto running = runOwnThenAskOthers(runId, current, true);
    co_await running;
}

// The main register's own Z (when `ownZ`), then, while the run is still this one, the request to the others.
QCoro::Task<void> LocationCloseoutZCoordinator::runOwnThenAskOthers(QString runId, Hub hub, bool ownZ) {
    QPointer<LocationCloseoutZCoordinator> self(this);
    if (ownZ) {
        auto own = _runHubOwnZ(runId, hub);
        co_await guard(this, own);
    }
    // A newer start() during the own Z installs another session id, and the old run then ends here
    // without a broadcast. The outcome of the own Z is not looked at: the others are asked even
    // after it was refused or failed.
    if (!self || !_state || _state->sessionId != runId)
        co_return;
    auto asking = askOthers(runId, hub);
    co_await asking;
}

// Sends "location.closeout.z" for the run and arms the confirmation timer.
QCoro::Task<void> LocationCloseoutZCoordinator::askOthers(QString runId, Hub hub) {
    QPointer<LocationCloseoutZCoordinator> self(this);
    std::shared_ptr<HubStateStore> store = hub.store;
    const QString source = _deps.deviceId;
    auto sending = hub.database->run([store, runId, source](HubDatabase&) {
        store->broadcastLocationCloseoutZ(std::nullopt, runId, source);
    });
    co_await guard(this, sending);
    // Armed after the broadcast job has ended, so time spent waiting for the hub database does not
    // shorten the time registers have to answer.
    if (self)
        _armConfirmTimeout(runId);
}

// Continues the same run under the same id. Closed registers keep their state, the others go back
// to running when they are online now and to offline when they are not. The own Z is repeated only
// if the main register has not closed yet.
QCoro::Task<void> LocationCloseoutZCoordinator::retry() {
    const std::optional<Hub> found = hub();
    if (!found || !_state)
        co_return;
    const Hub current = *found;
    QPointer<LocationCloseoutZCoordinator> self(this);
    const QString runId = _state->sessionId;
    auto step4 = registeredDevices(current, nowUtc());
    const std::vector<HubRegisteredDevice> registered = co_await guard(this, step4);
    // The list is built from the state as it is after the await, so answers that came in during
    // the read are kept.
    if (!self || !_state || _state->sessionId != runId)
        co_return;
    std::vector<LocationCloseoutZDevice> devices;
    bool hubClosed = false;
    for (const LocationCloseoutZDevice& device : _state->devices) {
        if (device.status == HubCloseoutZStatus::closed) {
            hubClosed = hubClosed || device.isHub;
            devices.push_back(device);
            continue;
        }
        if (device.isHub) {
            devices.push_back(device.copyWith(QString(), HubCloseoutZStatus::running));
            continue;
        }
        const auto listed =
            std::find_if(registered.begin(), registered.end(),
                         [&device](const HubRegisteredDevice& r) { return r.deviceId == device.deviceId; });
        // A register that has disappeared from the registration list is treated as unreachable.
        const bool online =
            listed != registered.end() && listed->connectionStatus == HubDeviceConnectionStatus::online;
        devices.push_back(
            online ? device.copyWith(QString(), HubCloseoutZStatus::running)
                   : device.copyWith(QStringLiteral("Niet bereikbaar"), HubCloseoutZStatus::offline));
    }
    setState(_state->copyWith(std::move(devices), LocationCloseoutZPhase::running));
    auto running = runOwnThenAskOthers(runId, current, !hubClosed);
    co_await running;
}

QCoro::Task<void> LocationCloseoutZCoordinator::_runHubOwnZ(QString runId, Hub hub) {
    QPointer<LocationCloseoutZCoordinator> self(this);
    auto step6 = this->settings();
    const Settings settings = co_await guard(this, step6);
    if (!self)
        co_return;
    const QString own = _deps.deviceId;
    // With cash management on, no Z is attempted: the main register is marked refused, which
    // counts as settled but keeps the location from being fully closed.
    if (settings.cashManagement) {
        _applyDeviceStatus(own, QString::fromUtf8(kCashManagementRefusal), HubCloseoutZStatus::refused);
        co_return;
    }
    // The hub's counters restart only once every register closed (below), not with this Z.
    auto running = asOutcome(runZReportHeadless(runId, _deps, settings.orderNumberStartValue,
                                                ZReportHubCounters{hub.database, hub.store}, {}));
    const TaskOutcome<ZReportHeadlessResult> ran = co_await guard(this, running);
    if (!self || !_state || _state->sessionId != runId)
        co_return;
    // There are two ways to fail: an exception from the run is handled here, an error inside the
    // command's result further down.
    if (!ran) {
        _applyDeviceStatus(own, QStringLiteral("Afsluiten mislukt: ") + ran.errorMessage(),
                           HubCloseoutZStatus::failed);
        co_return;
    }
    const std::optional<CommandError> error = ran.value().result.errorOrNull();
    // retry() repeats the Z under the same run id, so a command that was already executed means
    // the Z exists; the register counts as closed and not as failed.
    if (error && error->code != QLatin1String(RuntimeCommandHandler::kAlreadyExecutedCode)) {
        _applyDeviceStatus(own,
                           error->message.isEmpty() ? QStringLiteral("Afsluiten mislukt") : error->message,
                           HubCloseoutZStatus::failed);
        co_return;
    }
    _applyDeviceStatus(own, QString(), HubCloseoutZStatus::closed);
}

// The path for own results, answers and wake-ups alike. It changes a copy of the list, derives the
// phase from it and then queues the work that follows from the new state.
void LocationCloseoutZCoordinator::_applyDeviceStatus(const QString& deviceId, const QString& message,
                                                      HubCloseoutZStatus status) {
    if (!_state)
        return;
    std::vector<LocationCloseoutZDevice> devices = _state->devices;
    for (LocationCloseoutZDevice& device : devices)
        if (device.deviceId == deviceId)
            device = device.copyWith(message, status);
    // A register waiting for its answer keeps the run going.
    const bool settled = std::none_of(devices.begin(), devices.end(), [](const LocationCloseoutZDevice& d) {
        return d.status == HubCloseoutZStatus::running || d.status == HubCloseoutZStatus::pending;
    });
    setState(_state->copyWith(std::move(devices),
                              settled ? LocationCloseoutZPhase::done : LocationCloseoutZPhase::running));
    if (settled) {
        _confirmTimer.reset();
        // Holds the first report to one per run. A register that wakes later makes the run
        // unsettled and settled again, but that does not queue a second joint report.
        if (!_firstPassDone) {
            _firstPassDone = true;
            enqueue([this] { return _finishRound1(); });
        }
    }
    // With the main register and A closed and B offline the run is settled, yet the counters stay;
    // they restart once B has closed too. When the same answer also settles the first pass, the
    // report was queued just above and so goes before the restart.
    if (_state->allClosed() && !_countersRestarted) {
        _countersRestarted = true;
        if (const std::optional<Hub> current = hub())
            enqueue([this, hub = *current] { return restartHubCountersOnce(hub); });
    }
}

// Assigning the new handle drops the previous one, so with the default timer at most one
// confirmation timer runs.
void LocationCloseoutZCoordinator::_armConfirmTimeout(const QString& runId) {
    QPointer<LocationCloseoutZCoordinator> self(this);
    _confirmTimer = _options.armTimer(kConfirmTimeout, [self, runId] {
        if (!self || !self->_state || self->_state->sessionId != runId)
            return;
        // Cleared first, so that a late running or pending answer finds no timer and arms a new
        // one.
        self->_confirmTimer.reset();
        std::vector<LocationCloseoutZDevice> devices = self->_state->devices;
        // Registers that never answered become offline. _finishRound1 reads that status and marks
        // them as pending at the hub, next to those that were offline from the start.
        for (LocationCloseoutZDevice& device : devices)
            if (device.status == HubCloseoutZStatus::running || device.status == HubCloseoutZStatus::pending)
                device = device.copyWith(QStringLiteral("Geen bevestiging ontvangen"),
                                         HubCloseoutZStatus::offline);
        self->setState(self->_state->copyWith(std::move(devices), LocationCloseoutZPhase::done));
        if (!self->_firstPassDone) {
            self->_firstPassDone = true;
            // The raw pointer holds, because the job is kept in this object's own queue and is
            // called only from its runNextJob.
            self->enqueue([raw = self.data()] { return raw->_finishRound1(); });
        }
    });
}

void LocationCloseoutZCoordinator::ingestDeviceResult(const HubCloseoutZDeviceResult& result) {
    if (!_state || result.commandId != _state->sessionId)
        return;
    const bool inRun =
        std::any_of(_state->devices.begin(), _state->devices.end(),
                    [&result](const LocationCloseoutZDevice& d) { return d.deviceId == result.deviceId; });
    if (!inRun)
        return;
    _applyDeviceStatus(result.deviceId, result.message.value_or(QString()), result.status);
    // The timer is gone after a timeout or a settled run. A register that reports it is still busy
    // then needs a new one, or the run could stay open without end.
    if ((result.status == HubCloseoutZStatus::running || result.status == HubCloseoutZStatus::pending) &&
        !_confirmTimer)
        _armConfirmTimeout(_state->sessionId);
    // If this answer itself settled the first pass and the queue was idle, _finishRound1 has
    // already begun inside _applyDeviceStatus and recorded this register as covered, so no
    // supplement follows. If the queue was busy, a supplement is queued behind the joint report;
    // it prints nothing when that report has closed the register's receipts.
    if (_firstPassDone && result.status == HubCloseoutZStatus::closed &&
        !_coveredDeviceIds.contains(result.deviceId)) {
        _coveredDeviceIds.insert(result.deviceId);
        const QString deviceId = result.deviceId;
        enqueue([this, deviceId] { return _printStraggler(deviceId); });
    }
}

void LocationCloseoutZCoordinator::wakePending(const HubPendingCloseoutZ& pending) {
    if (!_state || _state->sessionId != pending.commandId)
        return;
    const bool inRun =
        std::any_of(_state->devices.begin(), _state->devices.end(),
                    [&pending](const LocationCloseoutZDevice& d) { return d.deviceId == pending.deviceId; });
    if (!inRun)
        return;
    // Brings an offline register back to running, and the run with it. If the first report was
    // already queued, its closing is printed as a supplement by ingestDeviceResult.
    _applyDeviceStatus(pending.deviceId, QStringLiteral("Kwam online — bezig met afsluiten…"),
                       HubCloseoutZStatus::running);
    if (!_confirmTimer)
        _armConfirmTimeout(_state->sessionId);
}

// ---- the report queue ----

void LocationCloseoutZCoordinator::enqueue(std::function<QCoro::Task<void>()> job) {
    _jobs.push_back(std::move(job));
    // An idle queue starts the job within this call, up to its first suspension. While another job
    // runs, the new one only waits its turn.
    if (!_draining) {
        _draining = true;
        runNextJob();
    }
}

// One job at a time; the next starts from the event loop once the previous has ended. The running job's
// function is kept in `_currentJob` for as long as its task runs.
void LocationCloseoutZCoordinator::runNextJob() {
    if (_jobs.empty()) {
        // Cleared before the signal, because reportsSettled tests this flag again when reportsIdle
        // wakes it.
        _draining = false;
        _currentJob = nullptr;
        Q_EMIT reportsIdle();
        return;
    }
    _currentJob = std::move(_jobs.front());
    _jobs.pop_front();
    QCoro::Task<void> task = _currentJob();
    // The lambda captures nothing and gets everything as parameters. Parameters are moved into the
    // coroutine's frame, while captures would vanish with the temporary lambda at the end of this
    // statement, long before the awaited job ends.
    [](QPointer<LocationCloseoutZCoordinator> self, QCoro::Task<void> running) -> QCoro::Task<void> {
        auto outcome = asOutcome(std::move(running));
        const TaskOutcome<void> ran = co_await outcome;
        // A failed job is logged and does not stop the queue.
        if (!ran)
            vlog(QStringLiteral("[locatie-z] locatierapport mislukt: ") + ran.errorMessage());
        // The queued call returns to the event loop first, so a row of short jobs does not nest
        // ever deeper. Qt drops the call when its context object is destroyed before delivery.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self)
                        self->runNextJob();
                },
                Qt::QueuedConnection);
    }(this, std::move(task));
}

QCoro::Task<void> LocationCloseoutZCoordinator::reportsSettled() {
    QPointer<LocationCloseoutZCoordinator> self(this);
    // Tested again after each signal, since another job may have been queued before this coroutine
    // resumes. A false answer from the wait ends it.
    while (self && _draining)
        if (!co_await signalOrGone(this, &LocationCloseoutZCoordinator::reportsIdle))
            co_return;
}

// The limit of once per run is kept by _countersRestarted in _applyDeviceStatus, not here: each
// call resets. Order numbers restart at the configured value, and both sequences are reset within
// one hub job.
QCoro::Task<void> LocationCloseoutZCoordinator::restartHubCountersOnce(Hub hub) {
    auto step8 = this->settings();
    const Settings settings = co_await guard(this, step8);
    std::shared_ptr<HubStateStore> store = hub.store;
    const QString locationId = _deps.locationId;
    const qint64 startValue = settings.orderNumberStartValue;
    auto resetting = hub.database->run([store, locationId, startValue](HubDatabase&) {
        store->resetOrderSequence(locationId, startValue);
        store->resetReceiptSequence(locationId);
    });
    co_await resetting;
}

QCoro::Task<Json> LocationCloseoutZCoordinator::basePayload() {
    auto step9 = this->settings();
    const Settings settings = co_await guard(this, step9);
    // No location name is kept with the registration here; the receipts' header names the business.
    co_return Json{{"locationName", nullptr}, {"dagStartUur", settings.dagStartUur}};
}

// Takes the groups of this location and those of the tenant without a location. A failed read
// gives an empty map, so the report is still made.
QCoro::Task<QMap<QString, QString>> LocationCloseoutZCoordinator::_omzetgroepNamen() {
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    auto reading = asOutcome(_deps.database.run([tenantId, locationId](AppDatabase& d) {
        QMap<QString, QString> names;
        auto statement = d.connection().prepare("SELECT id, name FROM revenue_groups WHERE tenant_id = ?1 "
                                                "AND (location_id IS NULL OR location_id = ?2)");
        statement.bindAll(tenantId, locationId);
        while (statement.step())
            names.insert(statement.readText(0), statement.readText(1));
        return names;
    }));
    const TaskOutcome<QMap<QString, QString>> read = co_await guard(this, reading);
    co_return read ? read.value() : QMap<QString, QString>();
}

// Adds the journal supplement to the caller's payload and returns the start of the window it read.
// None means that something could not be read: the payload is unchanged and the boundary must not
// move. The payload is held by reference across awaits, so the caller has to keep it alive until
// this task ends, as both callers do with a local of their awaiting frame.
QCoro::Task<std::optional<QDateTime>>
LocationCloseoutZCoordinator::_journaalAanvullingInto(Json& payload, QDateTime reportTime,
                                                      std::vector<Json> receipts, Hub hub) {
    const QString tenantId = _deps.tenantId;
    const QString locationId = _deps.locationId;
    struct Read {
        QDateTime windowStart;
        std::vector<FiscalJournalPosition> entries;
    };
    auto reading = asOutcome(_deps.database.run([tenantId, locationId, reportTime, receipts](AppDatabase& d) {
        // The window starts at the stored boundary, else at the oldest open receipt, else at local
        // midnight of the report day. At UTC+2 a report at 21:00 UTC falls at 23:00 local time, so
        // the last case gives 22:00 UTC of the day before.
        const std::optional<QString> stored =
            PosLocalKvRepository(d).getString(QString::fromLatin1(kJournaalTotKey));
        QDateTime start = stored ? QDateTime::fromString(*stored, Qt::ISODateWithMs) : QDateTime();
        if (!start.isValid())
            start = _oudsteBon(receipts).value_or(QDateTime());
        if (!start.isValid())
            start = QDateTime(reportTime.toLocalTime().date(), QTime(0, 0), Qt::LocalTime).toUTC();
        return Read{start, FiscalJournalRepository(d).listPositiesVoorLocatie(
                               locationId, tenantId, reportTime, start, locatieJournaalPayloadTypes())};
    }));
    const TaskOutcome<Read> read = co_await guard(this, reading);
    if (!read) {
        vlog(QStringLiteral("[locatie-z] journaalaanvulling niet te lezen: ") + read.errorMessage());
        co_return std::nullopt;
    }
    auto listing = asOutcome(registeredDevices(hub, reportTime));
    const TaskOutcome<std::vector<HubRegisteredDevice>> registered = co_await guard(this, listing);
    if (!registered)
        co_return std::nullopt;
    QMap<QString, QString> labels;
    QMap<QString, QDateTime> unreachable;
    // Starts with the main register, so its own receipts never put it among the sources known from
    // receipts only.
    QSet<QString> known{_deps.deviceId};
    std::vector<QString> active;
    for (const HubRegisteredDevice& device : registered.value()) {
        if (!device.displayName.trimmed().isEmpty())
            labels.insert(device.deviceId, device.displayName.trimmed());
        // An offline register with a known last contact lands in both lists, unreachable and
        // active. One marked defective lands in neither, but stays known, so its receipts do not
        // make it look like an unregistered source.
        if (device.connectionStatus != HubDeviceConnectionStatus::online &&
            device.connectionStatus != HubDeviceConnectionStatus::markedDefective &&
            device.lastSeenAt.isValid())
            unreachable.insert(device.deviceId, device.lastSeenAt);
        known.insert(device.deviceId);
        if (device.connectionStatus != HubDeviceConnectionStatus::markedDefective)
            active.push_back(device.deviceId);
    }
    std::vector<QString> fromReceipts;
    for (const Json& receipt : receipts) {
        const QString label = czText(receipt, "deviceLabel").trimmed();
        const QString source = czText(receipt, "sourceDeviceId");
        // A label on a receipt replaces the registered name, and the last labelled receipt of a
        // source decides.
        if (!label.isEmpty())
            labels.insert(source, label);
        // Each unknown source is added once, in order of first appearance: receipts from A, X and
        // X with A registered give only X.
        if (!source.isEmpty() && !known.contains(source) &&
            std::find(fromReceipts.begin(), fromReceipts.end(), source) == fromReceipts.end())
            fromReceipts.push_back(source);
    }
    payload["journaalAanvulling"] =
        buildLocatieJournaalAanvulling(fromReceipts, labels, active, unreachable, read.value().entries);
    co_return read.value().windowStart;
}

// A failed write is only logged. The old boundary then stays, and the next report starts its
// window there again.
QCoro::Task<void> LocationCloseoutZCoordinator::_bewaarJournaalTot(QDateTime time) {
    const QString text = locatieUtcText(time);
    auto storing = asOutcome(_deps.database.run([text](AppDatabase& d) {
        PosLocalKvRepository(d).setString(QString::fromLatin1(kJournaalTotKey), text);
    }));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!stored)
        vlog(QStringLiteral("[locatie-z] journaalgrens niet bewaard: ") + stored.errorMessage());
}

// Makes the joint report in a fixed order: read, queue the print document, close the receipts,
// move the journal boundary, mark the offline registers. An exception ends the job at that step
// and is logged by runNextJob.
QCoro::Task<void> LocationCloseoutZCoordinator::_finishRound1() {
    const std::optional<Hub> found = hub();
    if (!_state || !found)
        co_return;
    const Hub current = *found;
    QPointer<LocationCloseoutZCoordinator> self(this);
    // A copy, because answers go on changing _state during the awaits below. The report and the
    // pending marks both go by this one moment.
    const LocationCloseoutZSession run = *_state;
    const QDateTime reportTime = nowUtc();
    // Only registers that did close read "afgesloten"; a set that matches no register when none did.
    QSet<QString> closedIds{QStringLiteral("\u0000")};
    for (const LocationCloseoutZDevice& device : run.devices)
        if (device.status == HubCloseoutZStatus::closed) {
            // Has to happen before the first co_await: ingestDeviceResult reads this set right
            // after the job was started, to decide whether the register needs a supplement.
            _coveredDeviceIds.insert(device.deviceId);
            closedIds.insert(device.deviceId);
        }
    auto step10 = openReceipts(current);
    const std::vector<Json> receipts = co_await guard(this, step10);
    auto step11 = basePayload();
    const Json base = co_await guard(this, step11);
    auto step12 = _omzetgroepNamen();
    const QMap<QString, QString> names = co_await guard(this, step12);
    if (!self)
        co_return;
    Json payload = buildLocatieZPayloadUitBonnen(base, reportTime, names, receipts, closedIds);
    auto step13 = _journaalAanvullingInto(payload, reportTime, receipts, current);
    const std::optional<QDateTime> windowStart = co_await guard(this, step13);
    if (!self)
        co_return;
    // Goes before the closing of the receipts. If making the document fails, they stay open and a
    // later report can still take them up.
    auto queuing = _deps.database.run([reportTime, payload](AppDatabase& d) {
        return drukLocatieZRapportAf(d, UuidIdSource::instance(), reportTime, payload);
    });
    const QString documentId = co_await guard(this, queuing);
    _deps.printEvents.emitPrintRequested(documentId, false);
    std::shared_ptr<HubStateStore> store = current.store;
    const std::vector<QString> saleIds = _saleIdsUit(receipts);
    // Closes exactly the sales read for this report. A receipt that reached the hub in the
    // meantime is not in the list and stays open.
    auto closing = current.database->run(
        [store, saleIds, reportTime](HubDatabase&) { store->markSaleReceiptsClosed(saleIds, reportTime); });
    co_await guard(this, closing);
    if (!self)
        co_return;
    // The boundary moves only when the journal was read for this report. Otherwise the next one
    // covers the same window again.
    if (windowStart) {
        auto step14 = _bewaarJournaalTot(reportTime);
        co_await guard(this, step14);
    }
    std::vector<QString> offline;
    for (const LocationCloseoutZDevice& device : run.devices)
        if (device.status == HubCloseoutZStatus::offline)
            offline.push_back(device.deviceId);
    // Recorded under this run's id, the id wakePending compares before it lets a register back
    // into the run.
    if (!offline.empty()) {
        const QString runId = run.sessionId;
        auto marking = current.database->run(
            [store, runId, offline](HubDatabase&) { store->markPendingCloseoutZ(runId, offline); });
        co_await guard(this, marking);
    }
}

// Prints a supplement for one register that closed after the first pass. It carries no journal
// supplement and leaves the journal boundary alone, unlike the joint report.
QCoro::Task<void> LocationCloseoutZCoordinator::_printStraggler(QString deviceId) {
    const std::optional<Hub> found = hub();
    if (!found)
        co_return;
    const Hub current = *found;
    QPointer<LocationCloseoutZCoordinator> self(this);
    const QDateTime reportTime = nowUtc();
    auto step15 = openReceipts(current);
    const std::vector<Json> all = co_await guard(this, step15);
    std::vector<Json> kept;
    for (const Json& receipt : all)
        if (czText(receipt, "sourceDeviceId") == deviceId)
            kept.push_back(receipt);
    // Nothing open from this register, for instance because the joint report already took its
    // receipts, means no print at all.
    if (kept.empty() || !self)
        co_return;
    // The label comes from the session, else from the first receipt, and this text remains when
    // neither gives one.
    QString label = QStringLiteral("Kassa");
    if (_state) {
        const auto device =
            std::find_if(_state->devices.begin(), _state->devices.end(),
                         [&deviceId](const LocationCloseoutZDevice& d) { return d.deviceId == deviceId; });
        if (device != _state->devices.end())
            label = device->label;
        else if (!czText(kept.front(), "deviceLabel").isEmpty())
            label = czText(kept.front(), "deviceLabel");
    }
    auto step16 = basePayload();
    const Json base = co_await guard(this, step16);
    auto step17 = _omzetgroepNamen();
    const QMap<QString, QString> names = co_await guard(this, step17);
    if (!self)
        co_return;
    const Json payload = buildLocatieZPayloadUitBonnen(base, reportTime, names, kept, {deviceId});
    auto queuing = _deps.database.run([label, reportTime, payload](AppDatabase& d) {
        return drukLocatieZAanvullingAf(d, UuidIdSource::instance(), label, reportTime, payload);
    });
    const QString documentId = co_await guard(this, queuing);
    _deps.printEvents.emitPrintRequested(documentId, false);
    std::shared_ptr<HubStateStore> store = current.store;
    // Only this register's sales are closed; open receipts of others wait for their own report.
    const std::vector<QString> saleIds = _saleIdsUit(kept);
    auto closing = current.database->run(
        [store, saleIds, reportTime](HubDatabase&) { store->markSaleReceiptsClosed(saleIds, reportTime); });
    co_await closing;
}

// Builds the same payload as the joint Z, but without a set of closed registers. It closes no
// receipts and ignores the returned window start, so the next Z still covers the whole period.
// When the journal cannot be read, the payload comes back without that supplement.
QCoro::Task<Json> LocationCloseoutZCoordinator::bouwLocatieXPayload(QDateTime reportTime, Hub hub) {
    auto step18 = openReceipts(hub);
    const std::vector<Json> receipts = co_await guard(this, step18);
    auto step19 = basePayload();
    const Json base = co_await guard(this, step19);
    auto step20 = _omzetgroepNamen();
    const QMap<QString, QString> names = co_await guard(this, step20);
    Json payload = buildLocatieZPayloadUitBonnen(base, reportTime, names, receipts);
    auto step21 = _journaalAanvullingInto(payload, reportTime, receipts, hub);
    co_await step21;
    co_return payload;
}

// Runs as a job in the queue and hands its outcome to the waiting caller through `done`. An empty
// optional means still busy, a null exception_ptr means finished without error, and any other
// pointer is the failure. Errors are caught here, so the queue itself sees a job that ended
// normally.
QCoro::Task<void>
LocationCloseoutZCoordinator::printLocationX(Hub hub,
                                             std::shared_ptr<std::optional<std::exception_ptr>> done) {
    const QDateTime reportTime = nowUtc();
    auto building = asOutcome(bouwLocatieXPayload(reportTime, hub));
    const TaskOutcome<Json> payload = co_await guard(this, building);
    if (!payload) {
        *done = payload.error();
        co_return;
    }
    const Json built = payload.value();
    auto queuing = asOutcome(_deps.database.run([reportTime, built](AppDatabase& d) {
        return drukLocatieXUitBonnenAf(d, UuidIdSource::instance(), reportTime, built);
    }));
    const TaskOutcome<QString> queued = co_await guard(this, queuing);
    if (queued)
        _deps.printEvents.emitPrintRequested(queued.value(), false);
    *done = queued.error();
}

// False means there is no usable hub and nothing was queued. A failure of the print job is thrown
// again here, in the caller's own coroutine.
QCoro::Task<bool> LocationCloseoutZCoordinator::drukLocatieXTussenstand() {
    const std::optional<Hub> found = hub();
    if (!found)
        co_return false;
    const Hub current = *found;
    auto done = std::make_shared<std::optional<std::exception_ptr>>();
    QPointer<LocationCloseoutZCoordinator> self(this);
    // Both sides share ownership of `done`, so the job can write its outcome even when the waiting
    // coroutine has ended.
    enqueue([this, current, done] { return printLocationX(current, done); });
    // reportsIdle comes when the whole queue is empty, so the answer also waits for jobs queued
    // behind this one. The flag is tested first, as the job may have finished within enqueue.
    while (self && !done->has_value())
        if (!co_await signalOrGone(this, &LocationCloseoutZCoordinator::reportsIdle))
            break;
    if (done->has_value() && **done)
        std::rethrow_exception(**done);
    co_return true;
}

} // namespace venquil
