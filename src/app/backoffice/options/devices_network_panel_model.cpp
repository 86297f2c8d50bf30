/*
 * Backs the back-office panel on which a register shows its network role, addresses, registered
 * devices and pairing state, with two sheets for freeing held tables and bills. The panel takes
 * its services from the session handed to setSession, reads them in coroutines and announces new
 * state through the changed signal. Risky acts run in two steps: an ask method stores the
 * question, and the answer method clears it and starts the task. After waiting, tasks check that
 * their model still exists, and the device listing and both sheets also compare a generation
 * counter so that a late result is dropped. The locked resources sheet derives its rows from the
 * panel's list, while the recovery sheet works on its own copy of one device.
 */
#include "app/backoffice/options/devices_network_panel_model.h"
#include "core/runtime/owner_guard.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/options/devices_network_texts.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_lan_address.h"
#include "core/hub/hub_state_store.h"
#include "core/hub/network_operator_messages.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "platform/program_restart.h"
#include "services/hub/venquil_hub_server.h"
#include "services/network/hub_recovery/hub_manager_recovery_service.h"
#include "services/network/hub_runtime/hub_network_runtime.h"
#include "services/network/lan_interfaces.h"
#include "services/network/setup/network_setup_service.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QCoroFuture>
#include <QUuid>
#include <QVariantMap>

#include <algorithm>
#include <chrono>
#include <memory>

namespace venquil {

namespace {

// Used twice in openPairingWindowTask: as the length given to the store and to work out the shown
// end. The message there says "5 minuten" in fixed text (300 / 60 = 5), so a change here needs a
// change there.
constexpr std::chrono::seconds kPairingWindow{300};

// A fresh random id for one recovery command. releaseTask and runTask call this once per confirmed
// action, so a repeat after a failure goes out as a new command.
QString newCommandId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString quoted(const QString& text) {
    return QStringLiteral("\"") + text + QStringLiteral("\"");
}

// The session's hub runtime, null without one.
HubNetworkRuntime* devicesPanelRuntime(PosShellSession* session) {
    // A missing session, a missing notifier and a notifier without a runtime all end in null, so
    // callers need one test. The pointer is borrowed: callers look it up again for each act
    // instead of keeping it.
    HubNetworkRuntimeNotifier* notifier = session ? session->dependencies().hubNetworkRuntime.get() : nullptr;
    return notifier ? notifier->runtime() : nullptr;
}

// The main register's own hub store and database, both null when the register runs no hub.
struct DevicesPanelHub {
    std::shared_ptr<HubStateStore> store;
    std::shared_ptr<HubDatabase> database;
    // The tasks run store calls inside database->run, so one half without the other is of no use
    // and counts as no hub.
    explicit operator bool() const { return store && database; }
};

// Hands out shared pointers. A task that keeps the result in its frame therefore holds the store
// and the database alive across a wait, even when the runtime lets go of them meanwhile.
DevicesPanelHub devicesPanelHub(HubNetworkRuntime* runtime) {
    if (!runtime)
        return {};
    return {runtime->hubStore(), runtime->hubDatabase()};
}

} // namespace

// ---- the panel ----

DevicesNetworkPanelModel::DevicesNetworkPanelModel(QObject* parent)
    : QObject(parent), _lanInterfaces(systemLanInterfaces()),
      _lockedSheet(std::make_unique<HubLockedResourcesSheetModel>(*this)),
      _recoverySheet(std::make_unique<DevicesNetworkRecoverySheetModel>(*this)),
      _wizard(std::make_unique<NetworkSetupWizardModel>()),
      _restart([](QString* error) { return platform::herstartKassaApp(error); }) {
    // A new code is drawn when the shown one expires while the panel is open.
    _pairingTimer.setInterval(5000);
    // Passing false keeps a code that is still valid. With true the code would change every 5
    // seconds under the person typing it on the other register.
    connect(&_pairingTimer, &QTimer::timeout, this, [this] { refreshPairingTask(false); });
    // Who is signed in where and which tables and bills are held change on other registers: the list
    // follows while the panel is open.
    _devicesTimer.setInterval(5000);
    // The quiet form leaves the loading flag alone, so the panel does not switch to its loading
    // state at each tick.
    connect(&_devicesTimer, &QTimer::timeout, this, [this] { reloadDevicesTask(true); });
}

DevicesNetworkPanelModel::~DevicesNetworkPanelModel() = default;

// Setting the same context again does nothing, which spares a reconnect and a reload. A null
// context passes on a null session, and that stops both timers.
void DevicesNetworkPanelModel::setContext(VenquilBackofficeContext* context) {
    if (_context == context)
        return;
    _context = context;
    setSession(context ? context->session() : nullptr);
}

PosShellSession* DevicesNetworkPanelModel::session() const {
    return _session;
}

void DevicesNetworkPanelModel::setSession(PosShellSession* session) {
    // The old connections must go first. Otherwise signals of the previous session would still
    // reach this panel, and setting the same session twice would deliver each signal twice.
    for (const QMetaObject::Connection& connection : _connections)
        disconnect(connection);
    _connections.clear();
    _session = session;
    // The wizard works for the same session as the panel, so it is switched here too, also when
    // the session becomes null.
    _wizard->setSession(session);
    if (_session) {
        PosShellDependencies& deps = _session->dependencies();
        _connections << connect(&_session->settings(), &VenquilSettingsProviders::changed, this,
                                &DevicesNetworkPanelModel::changed);
        if (deps.networkProviders) {
            _connections << connect(deps.networkProviders.get(), &VenquilNetworkProviders::settingsChanged,
                                    this, &DevicesNetworkPanelModel::changed);
            _connections << connect(deps.networkProviders.get(), &VenquilNetworkProviders::uiStatusChanged,
                                    this, [this] { Q_EMIT changed(); });
        }
        if (deps.hubNetworkRuntime) {
            _connections << connect(deps.hubNetworkRuntime.get(), &HubNetworkRuntimeNotifier::runtimeChanged,
                                    this, [this] {
                                        // Another runtime can bring another hub store and
                                        // database, so both the device list and the pairing state
                                        // are read again instead of waiting for the next tick.
                                        reloadDevices();
                                        refreshPairingTask(false);
                                    });
            // The hub starting or stopping to listen changes the status line.
            _connections << connect(deps.hubNetworkRuntime.get(), &HubNetworkRuntimeNotifier::derivedChanged,
                                    this, [this] { Q_EMIT changed(); });
        }
    }
    // These steps also run without a session: reloadDevices then empties the list, and
    // refreshPairingTask clears the shown code. The timers run just as long as there is a session
    // to read from.
    Q_EMIT changed();
    detectAddress();
    reloadDevices();
    refreshPairingTask(false);
    if (_session) {
        _pairingTimer.start();
        _devicesTimer.start();
    } else {
        _pairingTimer.stop();
        _devicesTimer.stop();
    }
}

// Sets the pace of the background device reload alone; the pairing timer keeps its own 5 seconds.
// The interval is narrowed to int, the unit QTimer takes in milliseconds.
void DevicesNetworkPanelModel::setDevicesRefreshInterval(std::chrono::milliseconds interval) {
    _devicesTimer.setInterval(int(interval.count()));
}

void DevicesNetworkPanelModel::setLanInterfaces(LanInterfaceSource source) {
    _lanInterfaces = std::move(source);
    detectAddress();
}

// Takes the preferred address and the full list from the same source. An empty source gives no
// address and an empty list. The signal goes out even when nothing differs, because callers rely
// on it as their refresh.
void DevicesNetworkPanelModel::detectAddress() {
    _lanAddress = _lanInterfaces ? detectPrimaryLanIPv4(_lanInterfaces) : std::nullopt;
    _lanAddresses = _lanInterfaces ? lanAdressenOpVoorkeur(_lanInterfaces) : QStringList();
    Q_EMIT changed();
}

// Without providers or settings the role is still asked, with no settings as input, so what an
// unconfigured register counts as is decided in devicesNetworkRole and not here.
bool DevicesNetworkPanelModel::isSatellite() const {
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    return devicesNetworkRole(providers ? providers->settings() : std::nullopt) ==
           VenquilDeviceRole::satellite;
}

// The permission alone is not enough: the acts behind this check pass a user id along as the one
// who acts, so somebody must be signed in as well.
bool DevicesNetworkPanelModel::canManage() const {
    return _session && _session->settings().settings().permissions.canChangeSettings &&
           signedInUserId().has_value();
}

std::optional<QString> DevicesNetworkPanelModel::signedInUserId() const {
    if (!_session)
        return std::nullopt;
    const std::optional<QString>& id = _session->settings().userContext().userId;
    // An id of nothing but spaces counts as nobody signed in. The trimming is for the test alone;
    // a usable id is returned as stored.
    if (!id || id->trimmed().isEmpty())
        return std::nullopt;
    return id;
}

// Locks, codes and the pairing window are judged by the session's clock, so their expiry follows
// one time source. The system clock steps in when there is no session.
QDateTime DevicesNetworkPanelModel::now() const {
    return _session ? _session->clock().nowUtc() : QDateTime::currentDateTimeUtc();
}

std::shared_ptr<HubManagerRecoveryService> DevicesNetworkPanelModel::recoveryService() const {
    HubNetworkRuntimeNotifier* notifier =
        _session ? _session->dependencies().hubNetworkRuntime.get() : nullptr;
    return notifier ? notifier->hubManagerRecoveryService() : nullptr;
}

QString DevicesNetworkPanelModel::roleText() const {
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    return devicesNetworkRoleText(devicesNetworkRole(providers ? providers->settings() : std::nullopt));
}

QString DevicesNetworkPanelModel::statusText() const {
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    // Without providers the label is that of a main register with its network switched off and not
    // listening, so the status line still has a text.
    if (!providers)
        return devicesNetworkStatusLabel(VenquilDeviceRole::hub, NetworkUiStatus::disabled, false);
    return devicesNetworkStatusLabel(devicesNetworkRole(providers->settings()), providers->uiStatus(),
                                     hubListening());
}

bool DevicesNetworkPanelModel::hubListening() const {
    const HubNetworkRuntimeNotifier* notifier =
        _session ? _session->dependencies().hubNetworkRuntime.get() : nullptr;
    return notifier && notifier->servesAsMainRegister();
}

QString DevicesNetworkPanelModel::nameText() const {
    if (!_session)
        return QString();
    // The register's own name ("Kassa 2" from its number) when it has one; the id's tail only without.
    const PosShellDependencies& deps = _session->dependencies();
    return NetworkOperatorMessages::deviceLabelForId(deps.deviceId, deps.deviceLabel);
}

QString DevicesNetworkPanelModel::ipText() const {
    const QString addresses = lanAddressesText(_lanAddress, _lanAddresses);
    // The ellipsis stands in while no address is known, so the field does not look empty.
    return addresses.isEmpty() ? QStringLiteral("…") : addresses;
}

QString DevicesNetworkPanelModel::ipLabel() const {
    return lanAddressesLabel(_lanAddresses);
}

QString DevicesNetworkPanelModel::pairingAddressText() const {
    return pairingAddressLine(_lanAddress, _lanAddresses);
}

bool DevicesNetworkPanelModel::showReconnect() const {
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    if (!providers)
        return false;
    const NetworkUiStatus status = providers->uiStatus();
    // The button follows the connection status alone. The right to manage is tested in
    // reconnectTask.
    return status == NetworkUiStatus::emergencyMode || status == NetworkUiStatus::hubDisconnected;
}

bool DevicesNetworkPanelModel::showPromote() const {
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    // Besides showing the button this is the guard of the act: askPromote tests it before asking
    // and promoteTask tests it again after the answer, since the role or the sign-in can change
    // while the question is open.
    return canManage() &&
           devicesNetworkRole(providers ? providers->settings() : std::nullopt) != VenquilDeviceRole::hub;
}

QString DevicesNetworkPanelModel::lockSummaryText() const {
    // Before the first good load, and after a failed one, the count given is 0.
    return lockedResourcesSummaryText(_devicesLoaded ? unexpiredLockCount(_devices, now()) : 0);
}

QVariantList DevicesNetworkPanelModel::devices() const {
    QVariantList list;
    const VenquilNetworkProviders* providers =
        _session ? _session->dependencies().networkProviders.get() : nullptr;
    const QString own = providers && providers->settings() ? providers->settings()->deviceId : QString();
    for (const HubRegisteredDevice& device : _devices) {
        // The buttons are decided per card from the device, the right to manage and this
        // register's own id, so a card can differ for the register the operator is sitting at.
        const HubDeviceCardButtons buttons = hubDeviceCardButtons(device, canManage(), own);
        list.append(QVariantMap{
            {QStringLiteral("id"), device.deviceId},
            {QStringLiteral("title"), device.displayName},
            {QStringLiteral("subtitle"), hubDeviceCardSubtitle(device)},
            {QStringLiteral("isHub"), device.isHub},
            {QStringLiteral("recover"), buttons.recover},
            {QStringLiteral("disconnect"), buttons.disconnect},
            {QStringLiteral("remove"), buttons.remove},
        });
    }
    return list;
}

std::optional<QString> DevicesNetworkPanelModel::tableName(const QString& tableId) const {
    // The names come from the latest good listing. No entry means that the name could not be read
    // or that the table was not in that listing; the sheets then show the id instead.
    const auto found = _tableNames.constFind(tableId);
    return found == _tableNames.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

// Returns a copy on purpose. The timer can replace the list while a question or a task is under
// way, and a pointer into the old list would then dangle.
std::optional<HubRegisteredDevice> DevicesNetworkPanelModel::deviceById(const QString& deviceId) const {
    for (const HubRegisteredDevice& device : _devices)
        if (device.deviceId == deviceId)
            return device;
    return std::nullopt;
}

void DevicesNetworkPanelModel::showSnack(const QString& text, int durationMs) {
    Q_EMIT snack(text, durationMs);
    if (_context)
        _context->showSnack(text, durationMs);
}

void DevicesNetworkPanelModel::reloadDevices() {
    reloadDevicesTask(false);
}

QCoro::Task<void> DevicesNetworkPanelModel::reloadDevicesTask(bool quiet) {
    // Becomes null when the panel is destroyed during a wait. It has to be tested after each
    // co_await and before the first use of a member, because this coroutine can resume when the
    // panel is gone.
    const QPointer<DevicesNetworkPanelModel> self(this);
    HubNetworkRuntimeNotifier* notifier =
        _session ? _session->dependencies().hubNetworkRuntime.get() : nullptr;
    AppDatabase* database = _session ? &_session->dependencies().database : nullptr;
    if (!notifier) {
        // Without a notifier there is nothing to ask, so the empty list counts as loaded. The
        // locked resources sheet then says that nothing was found instead of showing an error.
        _devices.clear();
        _devicesLoaded = true;
        Q_EMIT changed();
        co_return;
    }
    // A refresh in the background keeps the shown list until the new one is there.
    if (quiet && _devicesLoading)
        co_return;
    // Marks this load as the newest. Say load 4 is waiting when load 5 starts: when 4 resumes it
    // reads 5 here and stops, so an older answer cannot overwrite a newer one. This is also why a
    // quiet refresh gives way above: by raising the number it would discard the load the operator
    // is watching.
    const quint64 generation = ++_devicesGeneration;
    if (!quiet) {
        _devicesLoading = true;
        Q_EMIT changed();
    }
    auto listing = asOutcome(notifier->hubRegisteredDevices());
    const TaskOutcome<std::vector<HubRegisteredDevice>> outcome = co_await guard(this, listing);
    if (!self || generation != _devicesGeneration)
        co_return;
    _devicesLoading = false;
    if (outcome) {
        QStringList tableIds;
        // Collects the table ids without repeats, so a table listed under two devices is looked up
        // once. Locks of another type are left out, since the names are read from the table
        // repository.
        for (const HubRegisteredDevice& device : outcome.value())
            for (const HubDeviceOpenLockSummary& lock : device.openLocks)
                if (lock.resourceType == QLatin1String("table") && !tableIds.contains(lock.resourceId))
                    tableIds.append(lock.resourceId);
        // The operator knows a table by its name; an unreadable name leaves the id.
        auto naming = asOutcome(database->run([tableIds](AppDatabase& d) {
            QHash<QString, QString> names;
            TableRepository tables(d);
            for (const QString& id : tableIds)
                if (const std::optional<TableFoundationEntry> table = tables.findById(id))
                    names.insert(id, table->name);
            return names;
        }));
        const TaskOutcome<QHash<QString, QString>> names = co_await guard(this, naming);
        // The second wait needs the same test again. The members are filled after it in one go, so
        // the new list and its table names appear together.
        if (!self || generation != _devicesGeneration)
            co_return;
        // A failed name lookup does not fail the load: the devices are still shown, with ids in
        // place of the table names.
        _tableNames = names ? names.value() : QHash<QString, QString>();
        _devices = outcome.value();
        _devicesError.clear();
        _devicesLoaded = true;
    } else {
        // After a failure the old list is dropped, so locks that may have been freed meanwhile are
        // not shown as held. The error text takes the place of the rows in the locked resources
        // sheet.
        _devices.clear();
        _devicesLoaded = false;
        _devicesError = outcome.errorMessage();
    }
    Q_EMIT changed();
}

void DevicesNetworkPanelModel::testConnection() {
    testConnectionTask();
}

QCoro::Task<void> DevicesNetworkPanelModel::testConnectionTask() {
    const QPointer<DevicesNetworkPanelModel> self(this);
    // The busy flag is shared with reconnectTask, askPromote and openWizard, so a connection test
    // and a reconnect cannot overlap. A press while it is set is dropped without a message.
    if (!_session || _busy || !canManage())
        co_return;
    PosShellDependencies& deps = _session->dependencies();
    const std::optional<VenquilNetworkSettings> settings =
        deps.networkProviders ? deps.networkProviders->settings() : std::nullopt;
    // An endpoint of nothing but spaces ends up empty here and is handled as no main register
    // configured.
    const QString endpoint = settings && settings->hubEndpoint ? settings->hubEndpoint->trimmed() : QString();
    NetworkSetupService* setup =
        deps.hubNetworkRuntime ? deps.hubNetworkRuntime->networkSetupService() : nullptr;
    if (endpoint.isEmpty() || !setup) {
        showSnack(QStringLiteral("Geen hoofdkassa geconfigureerd."));
        co_return;
    }
    _busy = true;
    Q_EMIT changed();
    auto testing = asOutcome(setup->testHubEndpoint(endpoint));
    const TaskOutcome<HubEndpointTestResult> result = co_await guard(this, testing);
    if (!self)
        co_return;
    _busy = false;
    Q_EMIT changed();
    // There are two levels of failure. No result means that the call itself failed; a result that
    // is not ok means that the test ran and reports its own reason, which is shown when there is
    // one.
    if (!result) {
        showSnack(QStringLiteral("Mislukt"));
        co_return;
    }
    showSnack(result->ok ? QStringLiteral("Verbonden met hoofdkassa")
                         : result->error.value_or(QStringLiteral("Mislukt")));
}

void DevicesNetworkPanelModel::reconnect() {
    reconnectTask();
}

QCoro::Task<void> DevicesNetworkPanelModel::reconnectTask() {
    const QPointer<DevicesNetworkPanelModel> self(this);
    HubNetworkRuntimeNotifier* notifier =
        _session ? _session->dependencies().hubNetworkRuntime.get() : nullptr;
    if (!notifier || _busy || !canManage())
        co_return;
    _busy = true;
    Q_EMIT changed();
    auto reconnecting = asOutcome(notifier->reconnect());
    const TaskOutcome<void> done = co_await guard(this, reconnecting);
    if (!self)
        co_return;
    // Cleared before the outcome is looked at, so a failed attempt does not leave the buttons
    // blocked. The connection state itself arrives through the uiStatusChanged connection made in
    // setSession.
    _busy = false;
    Q_EMIT changed();
    if (done)
        showSnack(QStringLiteral("Opnieuw verbinden met hoofdkassa…"));
    else
        showSnack(QStringLiteral("Mislukt"));
}

void DevicesNetworkPanelModel::askPromote() {
    if (!showPromote() || _busy)
        return;
    // There is room for one open question, so a later ask replaces an earlier one. The PIN is
    // emptied with it, otherwise a PIN typed for one question would go along with the next.
    _confirm = Pending{Confirm::promote, QString(), QString()};
    _pin.clear();
    Q_EMIT changed();
}

void DevicesNetworkPanelModel::askDisconnect(const QString& deviceId) {
    const std::optional<HubRegisteredDevice> device = deviceById(deviceId);
    if (!device || device->isHub || !canManage())
        return;
    // Id and name are copied into the question. The text stays right and the answer still aims at
    // the same device when the list is reloaded meanwhile.
    _confirm = Pending{Confirm::disconnect, device->deviceId, device->displayName};
    _pin.clear();
    Q_EMIT changed();
}

void DevicesNetworkPanelModel::askRemove(const QString& deviceId) {
    const std::optional<HubRegisteredDevice> device = deviceById(deviceId);
    if (!device || !canManage())
        return;
    _confirm = Pending{Confirm::remove, device->deviceId, device->displayName};
    _pin.clear();
    Q_EMIT changed();
}

QString DevicesNetworkPanelModel::confirmTitle() const {
    if (!_confirm)
        return QString();
    // There is no default case, so compilers that warn about unhandled enum values point here when
    // a kind is added. The last kind breaks out to the return below, which gives every path a
    // text.
    switch (_confirm->kind) {
    case Confirm::promote:
        return QStringLiteral("Deze kassa hoofdkassa maken");
    case Confirm::disconnect:
        return QStringLiteral("Extra kassa ontkoppelen");
    case Confirm::remove:
        break;
    }
    return QStringLiteral("Apparaat verwijderen");
}

QString DevicesNetworkPanelModel::confirmText() const {
    if (!_confirm)
        return QString();
    switch (_confirm->kind) {
    case Confirm::promote:
        return QStringLiteral(
            "Waarschuwing: er mag maar één hoofdkassa per vestiging actief zijn. Doorgaan kan "
            "bestaande verbindingen verstoren.\n\nAutomatisch omzetten naar hoofdkassa is in "
            "deze versie nog niet beschikbaar. Er is een auditregistratie voorbereid. Neem "
            "contact op met support voordat u handmatig wisselt — anders ontstaat risico op "
            "dubbele hoofdkassa’s (split-brain).");
    case Confirm::disconnect:
        return QStringLiteral("Weet je zeker dat je ") + quoted(_confirm->displayName) +
               QStringLiteral(
                   " wilt ontkoppelen? Deze kassa moet daarna opnieuw koppelen met de koppelcode.");
    case Confirm::remove:
        break;
    }
    return QStringLiteral("Weet je zeker dat je ") + quoted(_confirm->displayName) +
           QStringLiteral(
               " wilt verwijderen uit het overzicht?\n\nWat deze kassa heeft verkocht blijft gewoon "
               "in de rapportage staan.");
}

QString DevicesNetworkPanelModel::confirmButton() const {
    if (!_confirm)
        return QString();
    switch (_confirm->kind) {
    case Confirm::promote:
        return QStringLiteral("Audit vastleggen");
    case Confirm::disconnect:
        return QStringLiteral("Ontkoppelen");
    case Confirm::remove:
        break;
    }
    return QStringLiteral("Verwijderen");
}

bool DevicesNetworkPanelModel::confirmNeedsPin() const {
    // Only the main register's manager routes take a PIN; acts on this register's own hub do not.
    return _confirm && _confirm->kind == Confirm::disconnect && isSatellite();
}

void DevicesNetworkPanelModel::setConfirmPin(const QString& pin) {
    // An unchanged text is ignored, so an input field that is bound to this value and writes it
    // back does not set off another changed signal.
    if (!_confirm || _pin == pin)
        return;
    _pin = pin;
    Q_EMIT changed();
}

void DevicesNetworkPanelModel::answerConfirm(bool confirmed) {
    if (!_confirm)
        return;
    // Question and PIN are copied before the members are cleared, and the members are cleared
    // before a task starts. A second press then finds no open question and cannot start the act
    // twice, and the PIN does not linger in the model.
    const Pending pending = *_confirm;
    const QString pin = _pin;
    _confirm.reset();
    _pin.clear();
    Q_EMIT changed();
    if (!confirmed)
        return;
    switch (pending.kind) {
    case Confirm::promote:
        promoteTask();
        break;
    case Confirm::disconnect:
        disconnectTask(pending.deviceId, pin);
        break;
    case Confirm::remove:
        removeTask(pending.deviceId);
        break;
    }
}

QCoro::Task<void> DevicesNetworkPanelModel::promoteTask() {
    const QPointer<DevicesNetworkPanelModel> self(this);
    const std::optional<QString> user = signedInUserId();
    PosShellDependencies* deps = _session ? &_session->dependencies() : nullptr;
    NetworkSetupService* setup =
        deps && deps->hubNetworkRuntime ? deps->hubNetworkRuntime->networkSetupService() : nullptr;
    // Tested again because the question may have been open for a while. The register's role is not
    // changed in this task: it has the request recorded and reports whether that worked.
    if (!user || !setup || !showPromote())
        co_return;
    const QDateTime at = now();
    CommandMetadata metadata;
    // The id is built from the same clock reading as createdAt, so both name the same millisecond:
    // a reading of 1500 ms since the epoch gives "promote-prep-1500".
    metadata.commandId = QStringLiteral("promote-prep-") + QString::number(at.toMSecsSinceEpoch());
    metadata.sourceDeviceId = deps->deviceId;
    metadata.createdAt = at.toUTC();
    metadata.actorUserId = user;
    auto recording = asOutcome(setup->recordPromoteToHubRequested(user, metadata));
    const TaskOutcome<void> done = co_await guard(this, recording);
    if (!self)
        co_return;
    showSnack(done ? QStringLiteral("Verzoek geregistreerd. Automatische promotie volgt in een latere fase.")
                   : QStringLiteral("Actie mislukt."));
}

// The arguments are taken by value because the coroutine goes on after answerConfirm has returned.
// References to that method's local copies would dangle after the first wait.
QCoro::Task<void> DevicesNetworkPanelModel::disconnectTask(QString deviceId, QString pin) {
    const QPointer<DevicesNetworkPanelModel> self(this);
    const std::optional<QString> user = signedInUserId();
    HubNetworkRuntime* runtime = devicesPanelRuntime(_session);
    if (!user || !canManage() || !runtime) {
        showSnack(QStringLiteral("Actie mislukt."));
        co_return;
    }
    if (!isSatellite()) {
        // The main register acts on its own registry.
        const DevicesPanelHub hub = devicesPanelHub(runtime);
        if (!hub) {
            showSnack(QStringLiteral("Actie mislukt."));
            co_return;
        }
        // The store is captured by value, so the work on the database keeps it alive by itself. A
        // task that failed and a store that answers false lead to the same message further down.
        auto dropping = asOutcome(hub.database->run(
            [store = hub.store, deviceId](HubDatabase&) { return store->disconnectDevice(deviceId); }));
        const TaskOutcome<bool> dropped = co_await guard(this, dropping);
        if (!self)
            co_return;
        reloadDevices();
        showSnack(dropped && dropped.value() ? QStringLiteral("Extra kassa ontkoppeld.")
                                             : QStringLiteral("Actie mislukt."));
        co_return;
    }
    // Held in this frame for the whole call, because the request below gets the client as a plain
    // reference and would lose it if the runtime dropped its own copy.
    const std::shared_ptr<VenquilHubHttpClient> client = runtime->httpClient();
    if (!client) {
        showSnack(QStringLiteral("Hoofdkassa niet bereikbaar."));
        co_return;
    }
    auto disconnecting =
        asOutcome(NetworkSetupService::disconnectRegisteredDevice(*client, deviceId, *user, pin));
    const TaskOutcome<HubDeviceDisconnectOutcome> outcome = co_await guard(this, disconnecting);
    if (!self)
        co_return;
    // The list is reloaded whatever the outcome, so the cards follow the registry even when the
    // answer was a refusal.
    reloadDevices();
    // The missing outcome must be tested first, since a failed task has no value to compare. An
    // outcome other than unreachable or refused counts as disconnected, which matters when a value
    // is added to the enum.
    if (!outcome || outcome.value() == HubDeviceDisconnectOutcome::unreachable)
        showSnack(QStringLiteral("Hoofdkassa niet bereikbaar."));
    else if (outcome.value() == HubDeviceDisconnectOutcome::refused)
        showSnack(QStringLiteral("Actie mislukt."));
    else
        showSnack(QStringLiteral("Extra kassa ontkoppeld."));
}

QCoro::Task<void> DevicesNetworkPanelModel::removeTask(QString deviceId) {
    const QPointer<DevicesNetworkPanelModel> self(this);
    const std::optional<QString> user = signedInUserId();
    HubNetworkRuntime* runtime = devicesPanelRuntime(_session);
    const std::optional<HubRegisteredDevice> device = deviceById(deviceId);
    // Read before the wait, because after a removal the reloaded list need not hold the device any
    // more. The id stands in when the device is already gone from the list.
    const QString name = device ? device->displayName : deviceId;
    if (!user || !runtime || !canManage()) {
        showSnack(QStringLiteral("Verwijderen is nu niet beschikbaar."));
        co_return;
    }
    auto removing = asOutcome(runtime->removeOfflineDevice(deviceId, user));
    const TaskOutcome<bool> removed = co_await guard(this, removing);
    if (!self)
        co_return;
    reloadDevices();
    if (removed && removed.value())
        showSnack(quoted(name) + QStringLiteral(" is verwijderd."));
    else
        showSnack(QStringLiteral("Verwijderen geweigerd: kassa is nog actief of niet bekend."));
}

void DevicesNetworkPanelModel::openRecovery(const QString& deviceId) {
    const std::optional<HubRegisteredDevice> device = deviceById(deviceId);
    const std::shared_ptr<HubManagerRecoveryService> service = recoveryService();
    const std::optional<QString> user = signedInUserId();
    if (!device || !canManage())
        return;
    // An unknown device or a missing right ends without a word above, while a missing service is
    // told to the operator. The user test also covers the dereference in the call below.
    if (!service || !user) {
        showSnack(QStringLiteral("Herstel is nu niet beschikbaar."));
        return;
    }
    _recoverySheet->show(*device, service, *user);
}

void DevicesNetworkPanelModel::openWizard() {
    if (!canManage() || _busy)
        return;
    // On the sales page the page holds the wizard: a join reloads the session, which rebuilds the
    // back-office page and this panel with it, and the join must still end with its message and restart.
    if (_context && _context->opensNetworkSetup()) {
        _context->openNetworkSetup();
        return;
    }
    // A wizard that is already open is left as it is: a second task would wait on the same wizard
    // and run the restart step a second time.
    if (!_wizard->isOpen())
        wizardTask();
}

QCoro::Task<void> DevicesNetworkPanelModel::wizardTask() {
    const QPointer<DevicesNetworkPanelModel> self(this);
    auto showing = _wizard->show(false);
    co_await guard(this, showing);
    if (!self)
        co_return;
    // Joined under the main register's business: the sign-in, the sales and the back office started for
    // the register's own business, so the program starts again with the main register's.
    if (_wizard->restartNeeded()) {
        QString error;
        // An empty restart function counts as a failed restart. After a successful call nothing
        // else is done here, as the program is about to start anew; otherwise the operator gets
        // the reason, or a general text when the reason is blank, and the panel goes on.
        if (_restart && _restart(&error))
            co_return;
        showSnack(
            QStringLiteral("Herstarten is niet gelukt: ") +
            (error.trimmed().isEmpty() ? QStringLiteral("het programma kon niet opnieuw starten.") : error));
    }
    reloadDevices();
}

void DevicesNetworkPanelModel::openLockedResources() {
    if (canManage())
        _lockedSheet->show();
}

bool DevicesNetworkPanelModel::showPairing() const {
    HubNetworkRuntime* runtime = devicesPanelRuntime(_session);
    // Pairing needs more than the role: the runtime must have both its server, which other
    // registers reach, and its store, which holds the codes.
    return !isSatellite() && runtime && runtime->hubServer() && runtime->hubStore();
}

bool DevicesNetworkPanelModel::canPair() const {
    // The order matters: showPairing is false without a session, so the session can be
    // dereferenced after it. The permission is canManageDevices, another one than canManage asks
    // for.
    return showPairing() && signedInUserId() && _session->settings().settings().permissions.canManageDevices;
}

QString DevicesNetworkPanelModel::pairingCodeText() const {
    return _pairingCode.isEmpty() ? QString() : pairingCodeLine(_pairingCode, _pairingExpiresAt);
}

QString DevicesNetworkPanelModel::pairingWindowText() const {
    // The end itself no longer counts as open. With an end of 12:05:00 the line is there at
    // 12:04:59 and gone at 12:05:00, even before the next refresh clears the stored end.
    return _windowUntil && now() < *_windowUntil ? pairingWindowLine(*_windowUntil) : QString();
}

QString DevicesNetworkPanelModel::pairingAttemptsText() const {
    return _pairingNotes;
}

QString DevicesNetworkPanelModel::windowPairedText() const {
    QStringList lines;
    for (const HubWindowPairing& paired : _windowPaired)
        lines << windowPairedLine(paired);
    return lines.join(QLatin1Char('\n'));
}

QVariantList DevicesNetworkPanelModel::approvals() const {
    QVariantList list;
    for (const HubPairingApproval& approval : _approvals) {
        // Waiting means neither allowed nor paired. The text below tests paired first, because a
        // request that was allowed and then used can carry both marks. The rows keep the order of
        // the stored list, which answerApproval relies on when it gets an index back.
        const bool waiting = !approval.allowed && !approval.paired;
        const QString line =
            approval.paired    ? NetworkOperatorMessages::pairingApprovalPaired(approval.address)
            : approval.allowed ? NetworkOperatorMessages::pairingApprovalAllowed(approval.address)
                               : NetworkOperatorMessages::pairingApprovalQuestion(approval.address);
        list.push_back(QVariantMap{{QStringLiteral("vraag"), line},
                                   {QStringLiteral("naam"), NetworkOperatorMessages::pairingApprovalName(
                                                                approval.displayName, approval.deviceId)},
                                   {QStringLiteral("wacht"), waiting}});
    }
    return list;
}

QString DevicesNetworkPanelModel::turnedAwayText() const {
    return NetworkOperatorMessages::pairingTurnedAway(_turnedAway, HubStateStore::kMaxApprovals);
}

bool DevicesNetworkPanelModel::canRefuseAll() const {
    // Both conditions must hold: requests were turned away and at least one listed request still
    // waits. With 2 turned away and every listed request already allowed there is nothing to
    // refuse, so the answer is false.
    return canPair() && _turnedAway > 0 &&
           std::any_of(_approvals.begin(), _approvals.end(), [](const HubPairingApproval& approval) {
               return !approval.allowed && !approval.paired;
           });
}

void DevicesNetworkPanelModel::refuseAllApprovals() {
    if (!canRefuseAll())
        return;
    // The waiting requests leave the screen before the store has answered, and allowed or paired
    // ones stay. The task below reads the pairing state again afterwards, so requests that the
    // store still holds come back into the list.
    std::erase_if(_approvals,
                  [](const HubPairingApproval& approval) { return !approval.allowed && !approval.paired; });
    Q_EMIT changed();
    refuseAllApprovalsTask();
}

QCoro::Task<void> DevicesNetworkPanelModel::refuseAllApprovalsTask() {
    const QPointer<DevicesNetworkPanelModel> self(this);
    const DevicesPanelHub hub = devicesPanelHub(devicesPanelRuntime(_session));
    if (!hub)
        co_return;
    auto refusing = asOutcome(
        hub.database->run([store = hub.store](HubDatabase&) { return store->refuseAllPairingApprovals(); }));
    const TaskOutcome<int> refused = co_await guard(this, refusing);
    if (!self)
        co_return;
    if (refused)
        showSnack(NetworkOperatorMessages::pairingRefusedAll(refused.value()));
    auto refreshing = refreshPairingTask(false);
    co_await guard(this, refreshing);
}

void DevicesNetworkPanelModel::closePairingWindow() {
    if (canPair())
        closePairingWindowTask();
}

QCoro::Task<void> DevicesNetworkPanelModel::closePairingWindowTask() {
    const QPointer<DevicesNetworkPanelModel> self(this);
    const DevicesPanelHub hub = devicesPanelHub(devicesPanelRuntime(_session));
    if (!hub)
        co_return;
    auto closing =
        asOutcome(hub.database->run([store = hub.store](HubDatabase&) { store->closePairingWindow(); }));
    const TaskOutcome<void> closed = co_await guard(this, closing);
    // When closing fails the shown window stays as it is and no message follows, so the screen
    // does not claim a closed window. On success the end is cleared at once instead of at the next
    // tick.
    if (!self || !closed)
        co_return;
    _windowUntil.reset();
    Q_EMIT changed();
    showSnack(QStringLiteral("Koppelvenster gesloten."));
}

void DevicesNetworkPanelModel::answerApproval(int index, bool allow) {
    // The index comes from the screen and can be out of date when a refresh has shortened the
    // list, so it is checked against the present size.
    if (!canPair() || index < 0 || index >= static_cast<int>(_approvals.size()))
        return;
    HubPairingApproval& shown = _approvals[static_cast<std::size_t>(index)];
    if (shown.allowed || shown.paired)
        return;
    // The copy is needed because shown refers into the list: after the erase below it would no
    // longer refer to this request, while address and device id are still passed on. Refusing
    // index 1 of three moves the old index 2 to 1.
    const HubPairingApproval approval = shown;
    // An allowed request keeps its place; a refused one goes.
    if (allow)
        shown.allowed = true;
    else
        _approvals.erase(_approvals.begin() + index);
    Q_EMIT changed();
    answerApprovalTask(approval.address, approval.deviceId, allow);
}

QCoro::Task<void> DevicesNetworkPanelModel::answerApprovalTask(QString addressArgument,
                                                               QString deviceIdArgument, bool allow) {
    const QString address = addressArgument;
    const QString deviceId = deviceIdArgument;
    const QPointer<DevicesNetworkPanelModel> self(this);
    const DevicesPanelHub hub = devicesPanelHub(devicesPanelRuntime(_session));
    if (!hub)
        co_return;
    auto answering = asOutcome(hub.database->run([store = hub.store, address, deviceId, allow](HubDatabase&) {
        return store->answerPairingApproval(address, deviceId, allow);
    }));
    const TaskOutcome<bool> answered = co_await guard(this, answering);
    if (!self)
        co_return;
    // A failed call and an answer that the store did not take give no message. The refresh below
    // then puts the list back to what the store holds and so undoes the early change made in
    // answerApproval.
    if (answered && answered.value())
        showSnack(allow ? QStringLiteral("Toegestaan: de kassa koppelt bij de volgende poging.")
                        : QStringLiteral("Koppelverzoek geweigerd."));
    auto refreshing = refreshPairingTask(false);
    co_await guard(this, refreshing);
}

void DevicesNetworkPanelModel::newPairingCode() {
    if (canPair())
        refreshPairingTask(true);
}

QCoro::Task<void> DevicesNetworkPanelModel::refreshPairingTask(bool drawNew) {
    const QPointer<DevicesNetworkPanelModel> self(this);
    if (!showPairing()) {
        // A register that can no longer pair must not go on showing a code. The signal is sent
        // when there was a code to remove, so the 5-second tick stays silent afterwards.
        if (!_pairingCode.isEmpty()) {
            _pairingCode.clear();
            Q_EMIT changed();
        }
        co_return;
    }
    const DevicesPanelHub hub = devicesPanelHub(devicesPanelRuntime(_session));
    if (!hub)
        co_return;
    // Device id and time are read before the wait and copied into the work below, because the
    // session may be another one, or none, when this coroutine resumes.
    const QString hubDeviceId = _session->dependencies().deviceId;
    const QDateTime at = now();
    // Read in-process from the main register's store; the code never travels the network.
    // "Nieuwe code" on this screen starts a fresh count of the location's wrong codes; a code drawn because
    // none is valid does not.
    struct Read {
        // Carries the whole pairing state out of a single run on the database, so code, window and
        // requests are taken together instead of in separate waits.
        HubPairingOffer offer;
        std::optional<QDateTime> windowUntil;
        std::vector<HubWindowPairing> windowPaired;
        std::vector<HubPairingApproval> approvals;
        int turnedAway = 0;
    };
    auto reading = asOutcome(hub.database->run([store = hub.store, hubDeviceId, at, drawNew](HubDatabase&) {
        Read read;
        if (drawNew) {
            read.offer = store->renewPairingCodeOnScreen(hubDeviceId, at);
        } else {
            // A code that is still valid is kept and a new one is drawn when there is none. A tick
            // shortly before the expiry thus returns the shown code again, and the first tick that
            // finds no valid code replaces it.
            std::optional<HubPairingOffer> offer = store->currentPairingOffer(at);
            read.offer = offer ? *offer : store->refreshPairingCode(hubDeviceId, at);
        }
        // The end is read when the store itself calls the window open, so a window that has run
        // out leaves no end behind.
        if (store->isPairingWindowOpen(at))
            read.windowUntil = store->pairingWindowUntil();
        read.windowPaired = store->pairedInWindow();
        read.approvals = store->pairingApprovals();
        read.turnedAway = store->windowRequestsTurnedAway();
        return read;
    }));
    const TaskOutcome<Read> read = co_await guard(this, reading);
    // A failed read leaves the last shown state in place; the next tick tries again.
    if (!self || !read)
        co_return;
    const HubPairingOffer& offer = read->offer;
    const QString notes = NetworkOperatorMessages::pairingCodeNotes(offer);
    // The state is replaced and announced when at least one part differs, so the tick does not
    // redraw an unchanged screen every 5 seconds. A field added to the read has to be compared
    // here too, or its change stays unseen until another field changes.
    if (offer.code != _pairingCode || offer.expiresAt != _pairingExpiresAt || notes != _pairingNotes ||
        read->windowUntil != _windowUntil || read->windowPaired != _windowPaired ||
        read->approvals != _approvals || read->turnedAway != _turnedAway) {
        _pairingCode = offer.code;
        _pairingExpiresAt = offer.expiresAt;
        _pairingNotes = notes;
        _windowUntil = read->windowUntil;
        _windowPaired = read->windowPaired;
        _approvals = read->approvals;
        _turnedAway = read->turnedAway;
        Q_EMIT changed();
    }
}

void DevicesNetworkPanelModel::openPairingWindow() {
    if (canPair())
        openPairingWindowTask();
}

QCoro::Task<void> DevicesNetworkPanelModel::openPairingWindowTask() {
    const QPointer<DevicesNetworkPanelModel> self(this);
    const DevicesPanelHub hub = devicesPanelHub(devicesPanelRuntime(_session));
    if (!hub)
        co_return;
    auto opening = asOutcome(
        hub.database->run([store = hub.store](HubDatabase&) { store->openPairingWindow(kPairingWindow); }));
    const TaskOutcome<void> opened = co_await guard(this, opening);
    if (!self || !opened)
        co_return;
    // Worked out from the panel's own clock so that the line appears at once: opened at 14:00:00
    // it shows an end of 14:05:00 (300 seconds). The next refresh puts the store's own end in its
    // place.
    _windowUntil = now().addSecs(kPairingWindow.count());
    Q_EMIT changed();
    showSnack(QStringLiteral("Koppelvenster open voor 5 minuten."));
}

// ---- locked resources sheet ----

HubLockedResourcesSheetModel::HubLockedResourcesSheetModel(DevicesNetworkPanelModel& panel) : _panel(panel) {
    // The sheet keeps no rows of its own but derives them from the panel's list, so a change of
    // the panel is a change of the sheet.
    connect(&_panel, &DevicesNetworkPanelModel::changed, this, &HubLockedResourcesSheetModel::changed);
}

bool HubLockedResourcesSheetModel::loading() const {
    // A reload while a list is already there does not count as loading, so the rows stay visible
    // during it.
    return _panel.devicesLoading() && !_panel.devicesLoaded();
}

QString HubLockedResourcesSheetModel::message() const {
    // The error comes first, because after a failed load the list is empty too and would otherwise
    // look like nothing being held. During a first load both tests fail and there is no text.
    if (!_panel.devicesError().isEmpty())
        return QStringLiteral("Kon apparaten niet laden: ") + _panel.devicesError();
    if (_panel.devicesLoaded() && currentRows().empty())
        return QStringLiteral("Geen bezette tafels of bonnen gevonden.");
    return QString();
}

std::vector<HubLockedResourcesSheetModel::Row> HubLockedResourcesSheetModel::currentRows() const {
    std::vector<Row> rows;
    const QDateTime now = _panel.now();
    // A lock counts until its expiry lies in the past: one that expires at 10:00:00 is still
    // listed at exactly 10:00:00 and gone after it. Nothing is removed from the panel's data. The
    // key joins type and id, so table 12 becomes "table:12".
    for (const HubRegisteredDevice& device : _panel.deviceRecords())
        for (const HubDeviceOpenLockSummary& lock : device.openLocks)
            if (!(lock.expiresAt < now))
                rows.push_back(Row{device, lock, lock.resourceType + QLatin1Char(':') + lock.resourceId});
    return rows;
}

std::optional<HubLockedResourcesSheetModel::Row>
HubLockedResourcesSheetModel::rowFor(const QString& key) const {
    // The rows are built anew at each call, so a lock that has expired or was freed since the
    // screen was drawn is not found, and callers must handle that. When two devices list the same
    // resource the first one is returned.
    for (const Row& row : currentRows())
        if (row.key == key)
            return row;
    return std::nullopt;
}

QVariantList HubLockedResourcesSheetModel::rows() const {
    QVariantList list;
    const QDateTime now = _panel.now();
    const bool canRelease = _panel.recoveryService() && _panel.signedInUserId();
    for (const Row& row : currentRows()) {
        const HubLockRowTexts texts =
            hubLockRowTexts(row.device, row.lock, now, _panel.tableName(row.lock.resourceId));
        // The running mark is looked up by the key from the row texts, while askRelease and
        // releaseTask work with the key built in currentRows. Both must have the same form, or a
        // row would not show as busy and could not be found when pressed.
        list.append(QVariantMap{
            {QStringLiteral("key"), texts.key},
            {QStringLiteral("title"), texts.title},
            {QStringLiteral("subtitle"), texts.subtitle},
            {QStringLiteral("isTable"), texts.isTable},
            {QStringLiteral("running"), _running.contains(texts.key)},
            {QStringLiteral("canRelease"), canRelease},
        });
    }
    return list;
}

QString HubLockedResourcesSheetModel::confirmText() const {
    if (!_confirmKey)
        return QString();
    const std::optional<Row> row = rowFor(*_confirmKey);
    // The lock can expire or be freed while the question is open; the text is then empty.
    if (!row)
        return QString();
    const QString label =
        row->lock.resourceType == QLatin1String("table")
            ? QStringLiteral("tafel ") + _panel.tableName(row->lock.resourceId).value_or(row->lock.resourceId)
            : QStringLiteral("bon");
    return QStringLiteral("Weet u zeker dat u ") + label +
           QStringLiteral(" wilt vrijgeven?\n\nLet op: als de kassa ") + quoted(row->device.displayName) +
           QStringLiteral(" nog in gebruik is kan dit problemen geven.");
}

void HubLockedResourcesSheetModel::setConfirmPin(const QString& pin) {
    if (!_confirmKey || _pin == pin)
        return;
    _pin = pin;
    Q_EMIT changed();
}

void HubLockedResourcesSheetModel::show() {
    // A new opening gets a new number, so a release still under way from an earlier opening ends
    // without touching the marks of this one.
    ++_generation;
    _open = true;
    _running.clear();
    Q_EMIT changed();
    _panel.reloadDevices();
}

void HubLockedResourcesSheetModel::close() {
    // Raising the number cuts off releases that are still waiting: they stop when they resume and
    // show no message. Their work at the recovery service is not called back by this.
    ++_generation;
    _open = false;
    _running.clear();
    _confirmKey.reset();
    _pin.clear();
    Q_EMIT changed();
}

void HubLockedResourcesSheetModel::reload() {
    _panel.reloadDevices();
}

void HubLockedResourcesSheetModel::askRelease(const QString& key) {
    // Tested here and again in releaseTask, because the lock, the service or the sign-in can be
    // gone by the time the question is answered.
    if (!_open || _running.contains(key) || !rowFor(key) || !_panel.recoveryService() ||
        !_panel.signedInUserId())
        return;
    _confirmKey = key;
    _pin.clear();
    Q_EMIT changed();
}

void HubLockedResourcesSheetModel::answerRelease(bool confirmed) {
    if (!_confirmKey)
        return;
    // As in answerConfirm, the copies come first and the clearing before the task, so one question
    // leads to one release at most.
    const QString key = *_confirmKey;
    const QString pin = _pin;
    _confirmKey.reset();
    _pin.clear();
    Q_EMIT changed();
    if (confirmed)
        releaseTask(key, pin);
}

QCoro::Task<void> HubLockedResourcesSheetModel::releaseTask(QString key, QString pin) {
    const QPointer<HubLockedResourcesSheetModel> self(this);
    const std::optional<Row> row = rowFor(key);
    const std::shared_ptr<HubManagerRecoveryService> service = _panel.recoveryService();
    const std::optional<QString> user = _panel.signedInUserId();
    if (!_open || !row || !service || !user || _running.contains(key))
        co_return;
    const quint64 generation = _generation;
    // Marked per key, so a second press on the same row is ignored while releases of other rows
    // can run beside it.
    _running << key;
    Q_EMIT changed();
    const bool table = row->lock.resourceType == QLatin1String("table");
    // A lock type other than "table" takes the route of a parked order, so a new type would need
    // its own branch here. The PIN goes to the service as typed; nothing here judges it.
    auto releasing =
        asOutcome(table ? service->releaseTable(newCommandId(), *user, pin, row->lock.resourceId)
                        : service->releaseParkedOrder(newCommandId(), *user, pin, row->lock.resourceId));
    const TaskOutcome<HubManagerRecoveryResult> result = co_await guard(this, releasing);
    if (!self || generation != _generation)
        co_return;
    _running.removeAll(key);
    Q_EMIT changed();
    if (result && result->ok) {
        _panel.reloadDevices();
        _panel.showSnack(QStringLiteral("Vrijgegeven."), 4000);
    } else {
        // The service's own reason is shown when it gives one. A failed call and a refusal without
        // a reason share the general text.
        const std::optional<QString> message = result ? result->failureMessage : std::nullopt;
        _panel.showSnack(message.value_or(QStringLiteral("Vrijgeven mislukt.")));
    }
}

// ---- recovery sheet ----

DevicesNetworkRecoverySheetModel::DevicesNetworkRecoverySheetModel(DevicesNetworkPanelModel& panel)
    : _panel(panel) {}

void DevicesNetworkRecoverySheetModel::show(HubRegisteredDevice device,
                                            std::shared_ptr<HubManagerRecoveryService> service,
                                            QString managerUserId) {
    // Each showing starts with a new number and a clean state, so an action begun for the device
    // shown before cannot clear the busy mark or close the sheet of this one. The device is a copy
    // taken at this moment, and later reloads of the panel do not alter it.
    ++_generation;
    _device = std::move(device);
    _service = std::move(service);
    _managerUserId = std::move(managerUserId);
    _busy = false;
    _confirm.reset();
    _pin.clear();
    Q_EMIT changed();
}

void DevicesNetworkRecoverySheetModel::close() {
    ++_generation;
    _device.reset();
    _service.reset();
    _busy = false;
    _confirm.reset();
    _pin.clear();
    Q_EMIT changed();
}

QString DevicesNetworkRecoverySheetModel::title() const {
    return _device ? NetworkOperatorMessages::deviceLabelForId(_device->deviceId, _device->displayName)
                   : QString();
}

QString DevicesNetworkRecoverySheetModel::statusText() const {
    return _device ? QStringLiteral("Status: ") + hubDeviceStatusText(_device->connectionStatus) : QString();
}

QString DevicesNetworkRecoverySheetModel::userText() const {
    // An empty name is handled like no name, so the label is not shown without anything after it.
    if (!_device || !_device->activeUserDisplayName || _device->activeUserDisplayName->isEmpty())
        return QString();
    return QStringLiteral("Actieve gebruiker: ") + *_device->activeUserDisplayName;
}

QVariantList DevicesNetworkRecoverySheetModel::locks() const {
    QVariantList list;
    if (!_device)
        return list;
    // Worked out once from the moment the device was last seen, so the warnings in the sheet all
    // name the same number of minutes.
    const int minutes = staleMinutes(_device->lastSeenAt, _panel.now());
    // The index given to the screen is the position in the sheet's own copy of the locks. It comes
    // back through ask as lockIndex and stays right as long as the same device is shown.
    for (int i = 0; i < int(_device->openLocks.size()); ++i) {
        const HubDeviceOpenLockSummary& lock = _device->openLocks[std::size_t(i)];
        const bool table = lock.resourceType == QLatin1String("table");
        list.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("title"),
             table ? QStringLiteral("tafel ") + _panel.tableName(lock.resourceId).value_or(lock.resourceId)
                   : QStringLiteral("geparkeerde bon ") + lock.resourceId},
            {QStringLiteral("subtitle"),
             NetworkOperatorMessages::staleDeviceLockWarning(
                 title(), minutes, table ? QStringLiteral("tafel") : QStringLiteral("bon"))},
        });
    }
    return list;
}

bool DevicesNetworkRecoverySheetModel::showMarkDefective() const {
    return _device && !_device->isHub &&
           _device->connectionStatus != HubDeviceConnectionStatus::markedDefective;
}

QString DevicesNetworkRecoverySheetModel::confirmTitle() const {
    if (!_confirm)
        return QString();
    switch (_confirm->action) {
    case Action::release:
        return QStringLiteral("Vrijgeven bevestigen");
    case Action::takeover:
        return QStringLiteral("Overnemen bevestigen");
    case Action::forceLogout:
        return QStringLiteral("Verkoper afmelden");
    case Action::markDefective:
        break;
    }
    return QStringLiteral("Apparaat als defect markeren");
}

QString DevicesNetworkRecoverySheetModel::confirmText() const {
    if (!_confirm || !_device)
        return QString();
    switch (_confirm->action) {
    case Action::release:
        return QStringLiteral("Weet u zeker dat u deze blokkade wilt vrijgeven?");
    case Action::takeover: {
        // The range is checked before the lock is read, and outside it the text speaks of a bill.
        const bool table =
            _confirm->lockIndex >= 0 && _confirm->lockIndex < int(_device->openLocks.size()) &&
            _device->openLocks[std::size_t(_confirm->lockIndex)].resourceType == QLatin1String("table");
        return NetworkOperatorMessages::takeoverConfirmBody(title(), table ? QStringLiteral("deze tafel")
                                                                           : QStringLiteral("deze bon"));
    }
    case Action::forceLogout:
        return NetworkOperatorMessages::forceLogoutConfirmBody(
            _device->activeUserDisplayName && !_device->activeUserDisplayName->isEmpty()
                ? *_device->activeUserDisplayName
                : QStringLiteral("deze verkoper"));
    case Action::markDefective:
        break;
    }
    return QStringLiteral(
        "Dit apparaat wordt als defect gemarkeerd. Gekoppelde blokkades kunnen alleen via een "
        "manageractie worden opgeheven.");
}

void DevicesNetworkRecoverySheetModel::setConfirmPin(const QString& pin) {
    if (!_confirm || _pin == pin)
        return;
    _pin = pin;
    Q_EMIT changed();
}

void DevicesNetworkRecoverySheetModel::ask(const QString& action, int lockIndex) {
    if (!_device || _busy)
        return;
    // The action arrives as text from the screen. An unknown word stays unparsed and ends below,
    // and so do a forced sign-off and a defect mark when the condition for offering them no longer
    // holds.
    std::optional<Action> parsed;
    if (action == QLatin1String("release"))
        parsed = Action::release;
    else if (action == QLatin1String("takeover"))
        parsed = Action::takeover;
    else if (action == QLatin1String("forceLogout") && showForceLogout())
        parsed = Action::forceLogout;
    else if (action == QLatin1String("markDefective") && showMarkDefective())
        parsed = Action::markDefective;
    if (!parsed)
        return;
    // Release and takeover act on one lock, so they need a valid index: with two locks 0 and 1
    // pass, -1 and 2 are refused. The other two actions concern the whole device and ignore the
    // index.
    if ((*parsed == Action::release || *parsed == Action::takeover) &&
        (lockIndex < 0 || lockIndex >= int(_device->openLocks.size())))
        return;
    _confirm = Pending{*parsed, lockIndex};
    _pin.clear();
    Q_EMIT changed();
}

void DevicesNetworkRecoverySheetModel::answer(bool confirmed) {
    if (!_confirm)
        return;
    const Pending pending = *_confirm;
    const QString pin = _pin;
    _confirm.reset();
    _pin.clear();
    Q_EMIT changed();
    if (confirmed)
        runTask(pending.action, pending.lockIndex, pin);
}

QCoro::Task<void> DevicesNetworkRecoverySheetModel::runTask(Action action, int lockIndex, QString pin) {
    const QPointer<DevicesNetworkRecoverySheetModel> self(this);
    if (!_device || !_service || _busy)
        co_return;
    // Service, device and user are copied because close or show can replace the members during the
    // wait. The copies live in this coroutine's frame and keep the service alive until its call is
    // finished.
    const std::shared_ptr<HubManagerRecoveryService> service = _service;
    const HubRegisteredDevice device = *_device;
    const QString manager = _managerUserId;
    const quint64 generation = _generation;
    const QString id = newCommandId();
    std::optional<HubDeviceOpenLockSummary> lock;
    if (lockIndex >= 0 && lockIndex < int(device.openLocks.size()))
        lock = device.openLocks[std::size_t(lockIndex)];
    const bool table = lock && lock->resourceType == QLatin1String("table");
    // These tests come before the busy mark is set, so leaving here does not block the sheet. They
    // also cover the dereferences of the lock and the active user id in the calls below.
    if ((action == Action::release || action == Action::takeover) && !lock)
        co_return;
    if (action == Action::forceLogout && !device.activeUserId)
        co_return;
    _busy = true;
    Q_EMIT changed();
    // Picks the service call and hands back its task. The lambda does not wait itself, so it has
    // no frame that would outlive it, and what it refers to lives in the surrounding coroutine
    // until the result is in.
    auto running = asOutcome([&]() -> QCoro::Task<HubManagerRecoveryResult> {
        switch (action) {
        case Action::release:
            return table ? service->releaseTable(id, manager, pin, lock->resourceId)
                         : service->releaseParkedOrder(id, manager, pin, lock->resourceId);
        case Action::takeover:
            return table ? service->takeoverTable(id, manager, pin, lock->resourceId)
                         : service->takeoverParkedOrder(id, manager, pin, lock->resourceId);
        case Action::forceLogout:
            return service->forceLogoutUser(id, manager, pin, *device.activeUserId);
        case Action::markDefective:
            break;
        }
        return service->markDeviceDefective(id, manager, pin, device.deviceId);
    }());
    const TaskOutcome<HubManagerRecoveryResult> result = co_await guard(this, running);
    // The sheet was closed or shows another device by now. Its busy mark then belongs to that
    // newer state and must be left alone, so the result is dropped without a message.
    if (!self || generation != _generation)
        co_return;
    _busy = false;
    Q_EMIT changed();
    // Closing comes last on success, since it drops the device and raises the number. After a
    // failure the sheet stays open with its device, so the action can be asked again with a newly
    // typed PIN.
    if (result && result->ok) {
        _panel.showSnack(QStringLiteral("Actie uitgevoerd."));
        _panel.reloadDevices();
        close();
        co_return;
    }
    const std::optional<QString> message = result ? result->failureMessage : std::nullopt;
    _panel.showSnack(message.value_or(QStringLiteral("Actie mislukt.")));
}

} // namespace venquil
