/*
 * Runs the network setup dialog as a state machine: `_step` names the page and `_busy` turns away
 * new actions while a task runs. The coroutines that search, test, pair or make this register the
 * hub note `_generation` at their start and drop their result once `open` or `finish` has raised
 * it. Pairing is first tried without a code; if that is refused, `codeWanted` asks for one and
 * `codeAnswered` goes on with it. Both ways store the result through `join`. `finish` answers the
 * callers waiting in `show`.
 */
#include "app/backoffice/options/network_setup_wizard_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/options/devices_network_texts.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/satellite_pairing_adoption.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_pairing_guard.h"
#include "services/runtime/task_outcome.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

namespace venquil {

// Blank parts are left out: tenant "Bistro", no location and host "kassa-1" give "Bistro ·
// kassa-1". When nothing remains, the raw base URL is shown, so a row is not left without a
// description for want of names.
QString hoofdkassaOmschrijving(const HubDiscoverResult& found) {
    QStringList parts;
    const QString tenant = found.tenantDisplayName.value_or(QString()).trimmed();
    if (!tenant.isEmpty())
        parts << tenant;
    const QString location = found.locationDisplayName.trimmed();
    if (!location.isEmpty())
        parts << location;
    const QUrl url(found.baseUrl);
    if (url.isValid() && !url.host().isEmpty())
        parts << url.host();
    return parts.isEmpty() ? found.baseUrl : parts.join(QStringLiteral(" · "));
}

NetworkSetupWizardModel::NetworkSetupWizardModel(QObject* parent) : QObject(parent) {}

void NetworkSetupWizardModel::setSession(PosShellSession* session) {
    _session = session;
    Q_EMIT changed();
}

void NetworkSetupWizardModel::setPorts(NetworkSetupWizardPorts ports) {
    _ports = std::move(ports);
    Q_EMIT changed();
}

// A service from the ports goes before the one of the session. The result is null without a
// session or a network runtime, so each task checks it before use.
NetworkSetupService* NetworkSetupWizardModel::setup() const {
    if (_ports.setup)
        return _ports.setup();
    HubNetworkRuntimeNotifier* notifier =
        _session ? _session->dependencies().hubNetworkRuntime.get() : nullptr;
    return notifier ? notifier->networkSetupService() : nullptr;
}

QString NetworkSetupWizardModel::stepName() const {
    switch (_step) {
    case Step::currentStatus:
        return QStringLiteral("currentStatus");
    case Step::choosePath:
        return QStringLiteral("choosePath");
    case Step::discoverHub:
        return QStringLiteral("discoverHub");
    case Step::manualIp:
        return QStringLiteral("manualIp");
    case Step::done:
        break;
    }
    return QStringLiteral("done");
}

QString NetworkSetupWizardModel::busyText() const {
    // What counts is that the value is set, not its content: an empty text from the main register
    // still means that this register waits for the manager.
    if (_waitingForManager)
        return QStringLiteral("Koppelen aan de hoofdkassa…");
    return QStringLiteral("Zoeken naar hoofdkassa op het netwerk…");
}

QString NetworkSetupWizardModel::busySubText() const {
    if (_waitingForManager)
        return *_waitingForManager;
    return _step == Step::discoverHub ? QStringLiteral("Dit duurt enkele seconden.")
                                      : QStringLiteral("Bezig…");
}

bool NetworkSetupWizardModel::statusIsSatellite() const {
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    // Without a session, providers or stored settings the role falls back to hub, so such a
    // register is described as a main register.
    return devicesNetworkRole(providers ? providers->settings() : std::nullopt) ==
           VenquilDeviceRole::satellite;
}

QString NetworkSetupWizardModel::statusTitle() const {
    return statusIsSatellite() ? QStringLiteral("Deze kassa is verbonden als extra kassa")
                               : QStringLiteral("Deze kassa is ingesteld als hoofdkassa");
}

QString NetworkSetupWizardModel::statusEndpoint() const {
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    const std::optional<VenquilNetworkSettings> settings = providers ? providers->settings() : std::nullopt;
    const QString endpoint = settings && settings->hubEndpoint ? *settings->hubEndpoint : QString();
    if (endpoint.isEmpty())
        return QString();
    return statusIsSatellite() ? QStringLiteral("Verbonden met: ") + endpoint : endpoint;
}

QString NetworkSetupWizardModel::errorHint() const {
    // The hint needs both an error and the flag. Tasks therefore reset the two together at their
    // start, or an old flag would add the hint to an unrelated error.
    if (!_error || !_errorUnreachable)
        return QString();
    return QStringLiteral(
        "Controleer of de hoofdkassa is ingeschakeld en verbonden met hetzelfde wifi-netwerk. "
        "U kunt ook het IP-adres handmatig invoeren.");
}

QString NetworkSetupWizardModel::discoverHeading() const {
    return _found.empty() ? QStringLiteral("Zoeken klaar")
                          : QStringLiteral("Gevonden op het netwerk — kies een hoofdkassa:");
}

QVariantList NetworkSetupWizardModel::found() const {
    QVariantList list;
    // `index` is the position in `_found` that `chooseFound` expects back. It holds only until the
    // next search or opening empties the list.
    for (int i = 0; i < int(_found.size()); ++i)
        list.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("title"), _found[std::size_t(i)].deviceDisplayName},
            {QStringLiteral("subtitle"), hoofdkassaOmschrijving(_found[std::size_t(i)])},
        });
    return list;
}

void NetworkSetupWizardModel::setManualAddress(const QString& text) {
    if (_manualAddress == text)
        return;
    _manualAddress = text;
    Q_EMIT changed();
}

void NetworkSetupWizardModel::setBusy(bool busy) {
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT changed();
}

// Answers the callers still waiting in `show`, so that none of them is left hanging when the
// wizard goes away.
NetworkSetupWizardModel::~NetworkSetupWizardModel() {
    for (const std::shared_ptr<QPromise<bool>>& wait : _waits) {
        wait->addResult(false);
        wait->finish();
    }
}

QCoro::Task<bool> NetworkSetupWizardModel::show(bool autoDiscover) {
    auto wait = std::make_shared<QPromise<bool>>();
    wait->start();
    QFuture<bool> result = wait->future();
    // Stored before `open` emits its signal, so a close in reaction to that signal answers this
    // caller too. A second `show` during an open wizard adds its own promise, and one `finish`
    // answers both.
    _waits.push_back(wait);
    open(autoDiscover);
    const bool value = co_await result; // unguarded: the wizard answers false when it goes; untouched after
    co_return value;
}

void NetworkSetupWizardModel::open(bool autoDiscover) {
    // Raised first, so that tasks and timers of an earlier opening no longer match and drop their
    // results. The typed address is not cleared below and is still there at the next opening.
    ++_generation;
    _open = true;
    _busy = false;
    _errorUnreachable = false;
    _error.reset();
    _found.clear();
    _awaitingCode.reset();
    _waitingForManager.reset();
    _restartNeeded = false;
    _doneMessage = QStringLiteral("Verbonden met hoofdkassa.");
    _step = autoDiscover ? Step::discoverHub : Step::currentStatus;
    // With the search the page shows its busy view from the first frame; the search starts after it.
    _busy = autoDiscover;
    Q_EMIT changed();
    if (autoDiscover) {
        const QPointer<NetworkSetupWizardModel> self(this);
        const quint64 generation = _generation;
        // The zero timer fires once control is back in the event loop; by then the wizard may be
        // closed or opened again, hence the checks. The task is called directly because
        // `runDiscovery` would refuse while `_busy` is already true.
        QTimer::singleShot(0, this, [self, generation] {
            if (self && self->_open && self->_generation == generation)
                self->runDiscoveryTask();
        });
    }
}

void NetworkSetupWizardModel::finish(bool result) {
    // A second close does nothing, so `closed` is emitted once for an opening.
    if (!_open)
        return;
    // Makes the results of running tasks void and ends a wait for the manager, since its retry
    // timer compares this number.
    ++_generation;
    _open = false;
    _busy = false;
    _awaitingCode.reset();
    _waitingForManager.reset();
    // The promises move to a local list before anyone is told. A slot of `closed` or a resumed
    // caller may call `show` again, and that new promise must not get this answer.
    const std::vector<std::shared_ptr<QPromise<bool>>> waits = std::move(_waits);
    _waits.clear();
    Q_EMIT changed();
    Q_EMIT closed(result);
    for (const std::shared_ptr<QPromise<bool>>& wait : waits) {
        wait->addResult(result);
        wait->finish();
    }
}

void NetworkSetupWizardModel::close() {
    // Answers false even on the last page; only `closeDone` can report success.
    finish(false);
}

void NetworkSetupWizardModel::closeDone() {
    // True only if the wizard reached its last page, so leaving on another page counts as not set
    // up.
    finish(_step == Step::done);
}

void NetworkSetupWizardModel::toChoosePath() {
    if (!_open || _busy)
        return;
    _step = Step::choosePath;
    Q_EMIT changed();
}

void NetworkSetupWizardModel::connectExisting() {
    if (!_open || _busy)
        return;
    vlog(QStringLiteral("[POS-NET] Verbinden knop gedrukt, step → discoverHub"));
    _step = Step::discoverHub;
    Q_EMIT changed();
    runDiscoveryTask();
}

// Searches again on the current page, where `connectExisting` first moves to the search page.
void NetworkSetupWizardModel::runDiscovery() {
    if (_open && !_busy)
        runDiscoveryTask();
}

// The part up to the first `co_await` runs inside the caller. `_busy` is therefore set before the
// call returns, and a second press is turned away.
QCoro::Task<void> NetworkSetupWizardModel::runDiscoveryTask() {
    const QPointer<NetworkSetupWizardModel> self(this);
    NetworkSetupService* service = setup();
    const quint64 generation = _generation;
    vlog(QStringLiteral("[POS-NET] _runDiscovery gestart"));
    _busy = true;
    _errorUnreachable = false;
    _error.reset();
    _found.clear();
    Q_EMIT changed();
    if (!service) {
        _busy = false;
        _error = QStringLiteral("Zoekfout: geen netwerk op deze kassa");
        _errorUnreachable = true;
        Q_EMIT changed();
        co_return;
    }
    auto searching = asOutcome<std::exception>(service->discoverHubsOnLan());
    const TaskOutcome<std::vector<HubDiscoverResult>> result = co_await guard(this, searching);
    // `self` is tested first, because `_generation` may not be read once the wizard is gone. With
    // another generation `_busy` is left as it is: it then belongs to the new opening.
    if (!self || generation != _generation)
        co_return;
    if (result) {
        vlog(QStringLiteral("[POS-NET] discovery klaar: ") + QString::number(result->size()) +
             QStringLiteral(" gevonden"));
        // A search that worked but found nothing is also shown as an error, with the hint about
        // the network.
        if (result->empty()) {
            _error =
                QStringLiteral("Geen hoofdkassa gevonden. Controleer of beide kassa’s op hetzelfde netwerk "
                               "zitten.");
            _errorUnreachable = true;
        } else {
            _found = result.value();
        }
    } else {
        vlog(QStringLiteral("[POS-NET] discovery fout: ") + result.errorMessage());
        _error = QStringLiteral("Zoekfout: ") + result.errorMessage();
        _errorUnreachable = true;
    }
    _busy = false;
    Q_EMIT changed();
}

void NetworkSetupWizardModel::chooseFound(int index) {
    // The index comes from the page and may be older than the list, so its range is checked here.
    if (!_open || _busy || index < 0 || index >= int(_found.size()))
        return;
    connectToHubTask(_found[std::size_t(index)]);
}

void NetworkSetupWizardModel::toManualIp() {
    if (!_open || _busy)
        return;
    // The address step starts without an error: the search's outcome would read as a verdict on an address
    // nobody typed yet. "Terug naar zoeken" clears it as well.
    _step = Step::manualIp;
    _errorUnreachable = false;
    _error.reset();
    Q_EMIT changed();
}

// `_found` is kept, so the earlier results are on the page again without a new search.
void NetworkSetupWizardModel::backToSearch() {
    if (!_open || _busy)
        return;
    _step = Step::discoverHub;
    _errorUnreachable = false;
    _error.reset();
    Q_EMIT changed();
}

void NetworkSetupWizardModel::testManualIp() {
    if (_open && !_busy)
        testManualIpTask();
}

QCoro::Task<void> NetworkSetupWizardModel::testManualIpTask() {
    const QPointer<NetworkSetupWizardModel> self(this);
    NetworkSetupService* service = setup();
    if (!service)
        co_return;
    const quint64 generation = _generation;
    const QString baseUrl = NetworkSetupService::normalizeManualHubBaseUrl(_manualAddress);
    _busy = true;
    _errorUnreachable = false;
    _error.reset();
    Q_EMIT changed();
    // Input that yields no usable address ends here, before a request is sent.
    if (baseUrl.isEmpty()) {
        _busy = false;
        _error = QStringLiteral("Hoofdkassa niet bereikbaar");
        Q_EMIT changed();
        co_return;
    }
    auto testing = asOutcome<std::exception>(service->testHubEndpoint(baseUrl));
    const TaskOutcome<HubEndpointTestResult> tested = co_await guard(this, testing);
    if (!self || generation != _generation)
        co_return;
    // Covers both a test that failed to run and one that ran with a negative result; only the
    // second can bring a text of its own. `_errorUnreachable` stays false, so no hint is added.
    if (!tested || !tested->ok) {
        _busy = false;
        _error = tested ? tested->error.value_or(QStringLiteral("Hoofdkassa niet bereikbaar"))
                        : QStringLiteral("Hoofdkassa niet bereikbaar");
        Q_EMIT changed();
        co_return;
    }
    // A typed address has no search result behind it, so one is made up for the pairing: the
    // address, the tenant and location of this register's session, and a general name.
    HubDiscoverResult found;
    found.baseUrl = baseUrl;
    if (_session) {
        found.tenantId = _session->dependencies().tenantId;
        found.locationId = _session->dependencies().locationId;
    }
    found.deviceDisplayName = QStringLiteral("Hoofdkassa");
    // Must be false before the next call, since `connectToHubTask` returns at once while `_busy`
    // is set. No signal is emitted in between, so no other action can slip in.
    _busy = false;
    auto connecting = connectToHubTask(found);
    co_await connecting;
}

// The hub is taken by value: a reference into `_found` would dangle when a new opening empties the
// list during a wait.
QCoro::Task<void> NetworkSetupWizardModel::connectToHubTask(HubDiscoverResult foundArgument) {
    const QPointer<NetworkSetupWizardModel> self(this);
    const HubDiscoverResult found = foundArgument;
    NetworkSetupService* service = setup();
    if (!service || _busy)
        co_return;
    const quint64 generation = _generation;
    _busy = true;
    _errorUnreachable = false;
    _error.reset();
    Q_EMIT changed();
    // Without a code only while the main register keeps its pairing window open.
    auto pairing = asOutcome<std::exception>(service->connectSatelliteAuto(found));
    const TaskOutcome<SatellitePairResult> paired = co_await guard(this, pairing);
    if (!self || generation != _generation)
        co_return;
    // Cleared after each answer and set again below if the manager has still not decided, so the
    // other outcomes leave no waiting text behind.
    _waitingForManager.reset();
    // The window pairs this register once the manager allowed it on the main register: it asks again
    // shortly, so it pairs soon after "Toestaan".
    if (paired && paired->refusalCode == QLatin1String(hub_pairing_refusals::kAwaitingApproval)) {
        _waitingForManager = paired->error.value_or(QString());
        Q_EMIT changed();
        // `_busy` stays true during the whole wait, which keeps other actions out. It is lowered
        // only just before the retry, as the task would refuse otherwise. Closing the wizard
        // raises the generation and so ends the retries.
        QTimer::singleShot(kApprovalRetry, this, [self, found, generation] {
            if (!self || generation != self->_generation || !self->_open)
                return;
            self->_busy = false;
            self->connectToHubTask(found);
        });
        co_return;
    }
    // A closed window, or an address whose tries without a code wait (a count apart from the code's): the
    // code pairs.
    if (paired && (paired->refusalCode == QLatin1String(hub_pairing_refusals::kWindowClosed) ||
                   paired->refusalCode == QLatin1String(hub_pairing_refusals::kThrottled))) {
        // Both must be in place before `codeWanted`: a slot may answer at once, `codeAnswered`
        // needs the stored hub, and `pairWithCodeTask` refuses while busy.
        _busy = false;
        _awaitingCode = found;
        Q_EMIT changed();
        Q_EMIT codeWanted();
        co_return;
    }
    if (!paired || !paired->settings) {
        _busy = false;
        _error = paired ? paired->error.value_or(QStringLiteral("Hoofdkassa niet bereikbaar."))
                        : paired.errorMessage();
        // The network hint only where the main register gave no answer of its own.
        _errorUnreachable = !paired || !paired->refusalCode || paired->refusalCode->isEmpty();
        Q_EMIT changed();
        co_return;
    }
    // Only a result with settings gets here. `join` returns an error text, or nothing when the
    // settings were taken over.
    auto joining = join(paired.value());
    const std::optional<QString> failure = co_await guard(this, joining);
    if (!self || generation != _generation)
        co_return;
    _busy = false;
    // On failure the step stays the same, so the user can try again from the page they were on.
    if (failure) {
        _error = failure;
    } else {
        _doneMessage = QStringLiteral("Verbonden met hoofdkassa.");
        _step = Step::done;
    }
    Q_EMIT changed();
}

void NetworkSetupWizardModel::codeAnswered(const QVariant& code) {
    if (!_awaitingCode)
        return;
    const HubDiscoverResult found = *_awaitingCode;
    // Cleared before pairing, so one question takes one answer; a repeated or late answer finds
    // nothing and is ignored.
    _awaitingCode.reset();
    // An invalid or null value from the page, or a blank text, counts as cancelled: the wizard
    // stays on its page without an error.
    const QString text = code.isValid() && !code.isNull() ? code.toString().trimmed() : QString();
    if (text.isEmpty())
        return;
    pairWithCodeTask(found, text);
}

QCoro::Task<void> NetworkSetupWizardModel::pairWithCodeTask(HubDiscoverResult foundArgument,
                                                            QString codeArgument) {
    const QPointer<NetworkSetupWizardModel> self(this);
    const HubDiscoverResult found = foundArgument;
    const QString code = codeArgument;
    NetworkSetupService* service = setup();
    if (!service || _busy || !_open)
        co_return;
    const quint64 generation = _generation;
    _busy = true;
    _errorUnreachable = false;
    _error.reset();
    Q_EMIT changed();
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    // Only exactly six digits are sent on. "12345" gets the error here, without a request that
    // would cost a try at the main register.
    if (!sixDigits.match(code).hasMatch()) {
        _busy = false;
        _error = QStringLiteral("Onjuiste koppelcode.");
        Q_EMIT changed();
        co_return;
    }
    auto pairing = asOutcome<std::exception>(service->connectSatelliteWithCode(found, code));
    const TaskOutcome<SatellitePairResult> paired = co_await guard(this, pairing);
    if (!self || generation != _generation)
        co_return;
    // Read before the reset in the next statement; it tells whether the previous try was already
    // waiting for the manager.
    const bool wasWaiting = _waitingForManager.has_value();
    _waitingForManager.reset();
    const bool awaiting =
        paired && paired->refusalCode == QLatin1String(hub_pairing_refusals::kAwaitingApproval);
    // While it waits, a try that did not reach the main register (no answer of its own) is tried again: the
    // wait ends on the manager's answer, not on one lost request.
    const bool unanswered =
        !paired || (!paired->settings && (!paired->refusalCode || paired->refusalCode->isEmpty()));
    // Any sign that the main register still waits restarts the count, so only misses in a row add
    // up.
    if (awaiting)
        _unansweredWhileWaiting = 0;
    // The right code, and the main register asks its manager first: a step, not an error. This register
    // asks again with the same code until the manager answered.
    if (awaiting || (wasWaiting && unanswered && ++_unansweredWhileWaiting < kMaxUnansweredWhileWaiting)) {
        _waitingForManager = QStringLiteral("Wacht op toestemming: laat de manager op de hoofdkassa "
                                            "\"Toestaan\" kiezen. Deze kassa koppelt daarna vanzelf.");
        Q_EMIT changed();
        // Hub and code are copied into the timer, so the retry does not need the code from the
        // user again.
        QTimer::singleShot(kApprovalRetry, this, [self, found, code, generation] {
            if (!self || generation != self->_generation || !self->_open)
                return;
            self->_busy = false;
            self->pairWithCodeTask(found, code);
        });
        co_return;
    }
    if (!paired || !paired->settings) {
        _busy = false;
        _error =
            paired ? paired->error.value_or(QStringLiteral("Onjuiste koppelcode.")) : paired.errorMessage();
        // The network hint appears only if no answer came; a refusal with a code of its own shows
        // just its text.
        _errorUnreachable = unanswered;
        Q_EMIT changed();
        co_return;
    }
    auto joining = join(paired.value());
    const std::optional<QString> failure = co_await guard(this, joining);
    if (!self || generation != _generation)
        co_return;
    _busy = false;
    if (failure) {
        _error = failure;
    } else {
        _doneMessage = QStringLiteral("Verbonden met hoofdkassa.");
        _step = Step::done;
    }
    Q_EMIT changed();
}

QCoro::Task<std::optional<QString>> NetworkSetupWizardModel::join(SatellitePairResult paired) {
    // A join function from the ports replaces the whole adoption, so `_restartNeeded` is not
    // touched on that path.
    if (_ports.join) {
        auto joining = _ports.join(std::move(paired));
        co_return co_await joining;
    }
    if (!_session)
        co_return QStringLiteral("Netwerkinstellingen opslaan mislukt.");
    auto adopting = adoptSatellitePairing(_session->dependencies(), std::move(paired));
    const SatellitePairingAdoption adoption = co_await guard(this, adopting);
    // Once true it stays true until the next `open`, also when a later try reports no change. It
    // is set even if the adoption returns an error as well.
    _restartNeeded = _restartNeeded || adoption.businessChanged;
    co_return adoption.error;
}

void NetworkSetupWizardModel::makeThisHub() {
    if (_open && !_busy)
        makeThisHubTask();
}

QCoro::Task<void> NetworkSetupWizardModel::makeThisHubTask() {
    const QPointer<NetworkSetupWizardModel> self(this);
    NetworkSetupService* service = setup();
    // The notifier is needed besides the service: the service makes the new settings, the notifier
    // applies them. A service from the ports alone is therefore not enough here.
    HubNetworkRuntimeNotifier* notifier =
        _session ? _session->dependencies().hubNetworkRuntime.get() : nullptr;
    if (!service || !notifier)
        co_return;
    const quint64 generation = _generation;
    _busy = true;
    _errorUnreachable = false;
    _error.reset();
    Q_EMIT changed();
    auto applying = asOutcome<std::exception>(notifier->applySettings(service->settingsForNewHub()));
    const TaskOutcome<void> applied = co_await guard(this, applying);
    if (!self || generation != _generation)
        co_return;
    _busy = false;
    if (applied) {
        _doneMessage = QStringLiteral("Deze kassa is nu de hoofdkassa. Extra kassa’s kunnen nu verbinden.");
        _step = Step::done;
    } else {
        // A failure without words gets a general text, so the page does not show a blank error.
        const QString text = applied.errorMessage().trimmed();
        _error = text.isEmpty() ? QStringLiteral("Netwerkinstellingen opslaan mislukt.") : text;
    }
    Q_EMIT changed();
}

} // namespace venquil
