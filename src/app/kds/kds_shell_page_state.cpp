/*
 * Holds the state behind the kitchen display page. Once a session is set and the first frame is
 * drawn it starts the kitchen service, loads its settings and listens to its order streams. Each
 * change ends in redraw(), which splits the orders, hands a frame to the grid model and emits
 * redrawn(); the maps and texts for QML are built from the same members. The settings sheet's
 * requests run as coroutines that store a change, reload the settings view and redraw. Since the
 * page, the service or the session can go while a coroutine waits, pointers are tested again after
 * a wait before members are used.
 */
#include "app/kds/kds_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/venquil_dialog_host.h"
#include "app/kds/kds_archive_model.h"
#include "app/kds/kds_bel.h"
#include "app/kds/kds_page_rules.h"
#include "app/kds/kds_service_provider.h"
#include "app/kds/kds_ticket_grid_model.h"
#include "app/kds/kds_ticket_grid_rules.h"
#include "app/kds/settings/kds_settings_sheet_model.h"
#include "app/kds/settings/kds_settings_sheet_rules.h"
#include "app/kds/settings/kds_volgorde_kleuren_dialog.h"
#include "app/kds/settings/kds_werkplekken_dialog.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/session/location_info.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_state_records.h"
#include "core/kitchen/kds_screen_controller.h"
#include "core/network/ui/network_ui_status.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "core/runtime/clock.h"
#include "platform/freed_memory.h"
#include "services/kds/kds_hub_inbound_source.h"
#include "services/kds/kds_service.h"
#include "services/kds/kds_tcp_inbound_source.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <nlohmann/json.hpp>

#include <QJSEngine>
#include <QUrl>

#include <algorithm>

#include <stdexcept>

namespace venquil {

namespace kds_shell_page_detail {

// Waits for the task as an outcome, so a thrown error ends as one log line under the label. The
// tasks started here have no caller left that could catch it.
QCoro::Task<void> settleKdsPageTask(QCoro::Task<void> taskArgument, QString labelArgument) {
    const QString label = labelArgument;
    auto waiting = asOutcome(std::move(taskArgument));
    const TaskOutcome<void> outcome = co_await waiting;
    if (!outcome)
        vlog(QStringLiteral("kds_shell_page: ") + label + QStringLiteral(" mislukt: ") +
             outcome.errorMessage());
}

// A QCoro task begins running when it is called and runs on after its handle is dropped, so
// letting go of the task here does not cancel it.
void runKdsPageTask(QCoro::Task<void> task, const QString& label) {
    [[maybe_unused]] auto running = settleKdsPageTask(std::move(task), label);
}

// The controller of a started service, or null.
KdsScreenController* startedController(KdsService* service) {
    // A stopped service is the usual case and is answered without an exception; the catch below
    // covers a controller() that still throws, so callers have just null to test for.
    if (!service || !service->isStarted())
        return nullptr;
    try {
        return &service->controller();
    } catch (const KdsServiceNotStarted&) {
        return nullptr;
    }
}

// Static, so the reference stays good after the call; header() builds the screen title from it
// while there is no service.
const KdsRoutingConfig& emptyRoutingConfig() {
    static const KdsRoutingConfig config;
    return config;
}

} // namespace kds_shell_page_detail

using namespace kds_shell_page_detail;

// The archive and the sheet get functions instead of pointers: the service and its controller
// appear after this page is made and can change with a restart, and each call asks for the one of
// that moment.
KdsShellPageState::KdsShellPageState(QObject* parent)
    : QObject(parent), _grid(new KdsTicketGridModel(this)),
      _archive(new KdsArchiveModel([this] { return controller(); }, this)),
      _sheet(
          new KdsSettingsSheetModel([this] { return strings(); }, [this] { return _service.data(); }, this)),
      _photoPicker(kdsPickPhotoFile), _now(QDateTime::currentDateTime()) {
    // Once a second, for the waiting times and the clock; bootstrap() starts it as one of its last
    // steps.
    _clockTimer.setInterval(1000);
    connect(&_clockTimer, &QTimer::timeout, this, &KdsShellPageState::tick);
    // The pause after a drawn request. Changes within it set _redrawPending, and the timeout draws
    // them together and starts a new pause. With a draw at 0 ms and requests at 30 and 60 ms, the
    // next draw comes at about 100 ms; a pause without requests ends the series.
    _redrawThrottle.setSingleShot(true);
    _redrawThrottle.setInterval(100);
    connect(&_redrawThrottle, &QTimer::timeout, this, [this] {
        if (!_redrawPending)
            return;
        _redrawPending = false;
        redraw();
        _redrawThrottle.start();
    });
    _trimTimer.setSingleShot(true);
    _trimTimer.setInterval(2000);
    connect(&_trimTimer, &QTimer::timeout, this, [this] {
        // The present counts become the new base, so the wave just handled no longer counts and a
        // later rise or fall is measured from here.
        _openPeak = static_cast<int>(_visibleOrders.size());
        _openAtTrim = _openPeak;
        _finishedPeak = static_cast<int>(_finishedOrders.size());
        // The screen's script objects of the cards that went (their views) are collected first.
        if (QJSEngine* engine = qjsEngine(this))
            engine->collectGarbage();
        platform::giveBackFreedMemory();
        ++_memoryGivenBack;
    });
    _noticeTimer.setSingleShot(true);
    _noticeTimer.setInterval(3000);
    connect(&_noticeTimer, &QTimer::timeout, this, &KdsShellPageState::dismissNotice);
    connect(_grid, &KdsTicketGridModel::totalsModeChosen, this, &KdsShellPageState::setTotalsMode);

    connect(_sheet, &KdsSettingsSheetModel::bellRequested, this,
            [](int volume) { runKdsPageTask(kdsBel().speel(volume), QStringLiteral("bel testen")); });
    // The flows started from the sheet go through runSheetFlow(), which counts them in _sheetFlows
    // while they run; the bell test above is a plain page task and is not counted.
    connect(_sheet, &KdsSettingsSheetModel::saveRequested, this,
            [this] { runSheetFlow(saveSheet(), QStringLiteral("instellingen opslaan")); });
    connect(_sheet, &KdsSettingsSheetModel::fetchRequested, this,
            [this] { runSheetFlow(fetchIcr(), QStringLiteral("TouchPoint ophalen")); });
    connect(_sheet, &KdsSettingsSheetModel::orderColoursRequested, this,
            [this] { runSheetFlow(openOrderColours(), QStringLiteral("volgorde en kleuren")); });
    connect(_sheet, &KdsSettingsSheetModel::stationsRequested, this,
            [this] { runSheetFlow(openStations(), QStringLiteral("werkplekken")); });
    connect(_sheet, &KdsSettingsSheetModel::pickPhotoRequested, this,
            [this] { runSheetFlow(pickIdlePhoto(), QStringLiteral("achtergrondfoto kiezen")); });
    connect(_sheet, &KdsSettingsSheetModel::removePhotoRequested, this, [this] {
        // No path means remove: storeIdlePhoto() then clears the stored photo instead of writing
        // one.
        runSheetFlow(storeIdlePhoto(std::nullopt), QStringLiteral("achtergrondfoto verwijderen"));
    });
    connect(_sheet, &KdsSettingsSheetModel::backToPosRequested, this, [this] {
        _sheet->close();
        runSheetFlow(confirmExitKds(), QStringLiteral("terug naar kassamodus"));
    });
}

// The stream listeners hold a bare this and the service can outlive the page, so they are
// cancelled here; otherwise the next order would call into a destroyed object.
KdsShellPageState::~KdsShellPageState() {
    _clockTimer.stop();
    _trimTimer.stop();
    endSubscriptions();
    for (const QMetaObject::Connection& connection : _sessionConnections)
        disconnect(connection);
}

QObject* KdsShellPageState::sessionObject() const {
    return _session.data();
}

// An object of another type casts to null and counts as no session. The new session is watched
// before sessionChanged is emitted, and the start is tried last. That start happens once per page,
// so a later session gets new connections but no second bootstrap().
void KdsShellPageState::setSessionObject(QObject* session) {
    auto* typed = qobject_cast<PosShellSession*>(session);
    if (typed == _session.data())
        return;
    _session = typed;
    watchSession();
    Q_EMIT sessionChanged();
    redraw();
    startIfPossible();
}

QObject* KdsShellPageState::gridObject() const {
    return _grid;
}

KdsTicketGridModel& KdsShellPageState::grid() const {
    return *_grid;
}

QObject* KdsShellPageState::archiveObject() const {
    return _archive;
}

KdsArchiveModel& KdsShellPageState::archive() const {
    return *_archive;
}

QObject* KdsShellPageState::settingsSheetObject() const {
    return _sheet;
}

KdsSettingsSheetModel& KdsShellPageState::settingsSheet() const {
    return *_sheet;
}

void KdsShellPageState::setDialogHost(QQuickItem* host) {
    if (host == _dialogHost.data())
        return;
    _dialogHost = host;
    Q_EMIT dialogHostChanged();
}

KdsService* KdsShellPageState::service() const {
    return _service.data();
}

// Asked anew at each use and null while the service is absent or not started, for example in the
// middle of a restart; do not keep the pointer across a wait.
KdsScreenController* KdsShellPageState::controller() const {
    return startedController(_service.data());
}

// Dutch until the settings are loaded, so a failure early in the start already has a language to
// be shown in.
KdsStrings KdsShellPageState::strings() const {
    return KdsStrings(_settingsView ? _settingsView->uiLanguage : QStringLiteral("nl"));
}

void KdsShellPageState::setTotalsMode(const QString& mode) {
    _totalsMode = mode;
    redraw();
}

// ---- start-up ----

void KdsShellPageState::onFirstFrame() {
    _firstFrameSeen = true;
    startIfPossible();
}

// Called when the first frame is seen and when the session changes, as either can come last. With
// a session but no frame, or a frame but no session, nothing happens yet.
void KdsShellPageState::startIfPossible() {
    if (_bootstrapStarted || !_firstFrameSeen || !_session)
        return;
    // Set before the task is made, because bootstrap() runs inside this call up to its first wait.
    _bootstrapStarted = true;
    runKdsPageTask(bootstrap(), QStringLiteral("start"));
}

// Leaves _ready as it is. The raw text is kept, and startErrorText() words it in the language of
// the moment the screen asks.
void KdsShellPageState::fail(const QString& error) {
    _startError = error;
    redraw();
}

// The steps build on each other: start the service, load the settings, ask for the addresses,
// subscribe to the streams, link to the hub, then start the clock and become ready. A failure in
// one of the steps before the hub link ends in fail() and the rest is skipped.
QCoro::Task<void> KdsShellPageState::bootstrap() {
    const QPointer<KdsShellPageState> self(this);
    PosShellSession* session = _session.data();
    if (!session)
        co_return;
    PosShellDependencies& deps = session->dependencies();
    KdsService* service = &kdsServiceProvider().service(deps);
    // Watched before the start, so a ticket dropped during the start is already reported.
    watchService(service);
    const QString deviceId = deps.deviceId;

    auto starting = asOutcome(service->start(deviceId));
    const TaskOutcome<void> started = co_await guard(this, starting);
    if (!self)
        co_return;
    if (!started) {
        fail(started.errorMessage());
        co_return;
    }
    // The start can succeed and the service still be released during the wait. _service is then
    // null while the local pointer is not, so this test has to come before the local one is used
    // again.
    if (!_service) {
        fail(QString::fromUtf8(KdsServiceNotStarted().what()));
        co_return;
    }

    auto loading = asOutcome(service->loadSettings());
    const TaskOutcome<KdsSettingsView> loaded = co_await guard(this, loading);
    if (!self)
        co_return;
    if (!loaded || !_service) {
        // Two causes share this branch: loading failed and has its own error, or it worked but the
        // service went meanwhile, which is told as not started.
        fail(loaded ? QString::fromUtf8(KdsServiceNotStarted().what()) : loaded.errorMessage());
        co_return;
    }
    _settingsView = loaded.value();
    // Raised with each view that is taken over; the number travels in the grid frame beside the
    // view itself.
    ++_settingsRevision;

    auto asking = asOutcome(service->runtimeInfo());
    const TaskOutcome<KdsRuntimeInfo> info = co_await guard(this, asking);
    if (!self)
        co_return;
    if (!info || !_service) {
        fail(info ? QString::fromUtf8(KdsServiceNotStarted().what()) : info.errorMessage());
        co_return;
    }
    _runtimeAddresses = info->addresses;

    KdsScreenController* screen = startedController(service);
    if (!screen) {
        fail(QString::fromUtf8(KdsServiceNotStarted().what()));
        co_return;
    }
    // Before the hub link is made, so a ticket that comes in over that link while it is being set
    // up already reaches the listeners.
    subscribe(screen);

    // A failed link is logged inside that call and does not stop the page: the kitchen screen
    // becomes ready without the hub too.
    auto linking = verbindMetHoofdkassa();
    co_await guard(this, linking);
    if (!self)
        co_return;

    _clockTimer.start();
    // Before the redraw, since currentOrders() asks the controller for its list only when _ready
    // is set; the other way round, the first picture would have no orders unless the stream had
    // already sent some.
    _ready = true;
    redraw();
}

// Does nothing on a session without a LAN runtime. Nothing of the page is touched after the wait,
// so there is no test of self there.
QCoro::Task<void> KdsShellPageState::verbindMetHoofdkassa() {
    const QPointer<KdsShellPageState> self(this);
    if (!_session || !_session->dependencies().hubNetworkRuntime)
        co_return;
    HubNetworkRuntimeNotifier* notifier = _session->dependencies().hubNetworkRuntime.get();
    HubNetworkRuntimeCallbacks callbacks;
    // The LAN runtime keeps the handler for its later starts; once the page is gone it does nothing.
    callbacks.onRealtimeEvent = [self](const HubEventEnvelope& envelope) {
        if (self)
            self->onHubEvent(envelope);
    };
    auto starting = asOutcome(notifier->startFromCurrentSettings(std::move(callbacks)));
    const TaskOutcome<void> started = co_await guard(this, starting);
    if (!started)
        vlog(QStringLiteral("kds_shell_page: hoofdkassa-verbinding mislukt: ") + started.errorMessage());
}

void KdsShellPageState::onHubEvent(const HubEventEnvelope& envelope) {
    // The handler gets the events of the LAN runtime; the page acts on kitchen tickets and leaves
    // other types alone.
    if (envelope.eventType != QLatin1String("kds.ticket"))
        return;
    KdsService* service = _service.data();
    KdsHubInboundSource* source = service ? service->hubInboundSource() : nullptr;
    if (!source)
        return;
    const Json payload = envelope.payload;
    // The ticket comes from another device. One that cannot be taken in costs a log line and must
    // not throw into the runtime that called the handler.
    try {
        source->neemAan(payload);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("kds_shell_page: relaybon niet leesbaar: ") + QString::fromUtf8(error.what()));
    }
}

// Rings the bell and lets the card flash. Before the settings are loaded the bell is on at volume
// 70.
void KdsShellPageState::onNewOrder(const KitchenOrder& order) {
    if (!_settingsView || _settingsView->soundEnabled) {
        const int volume = _settingsView ? static_cast<int>(_settingsView->soundVolume) : 70;
        runKdsPageTask(kdsBel().bijNieuweBon(volume), QStringLiteral("bel"));
    }
    const QString id = order.kitchenOrderId;
    _flashingOrders.insert(id);
    requestRedraw();
    // A second arrival of the same order within the flash restarts it.
    const qint64 mark = ++_flashSerial;
    // The newest arrival owns the flash. If an order arrives with mark 5 and again with mark 6,
    // the first timer finds 6 and leaves the flash alone; the second finds its own mark and ends
    // it.
    _flashTimes[id] = mark;
    QTimer::singleShot(_flashMilliseconds, this, [this, id, mark] {
        if (_flashTimes.value(id) != mark)
            return;
        _flashTimes.remove(id);
        _flashingOrders.remove(id);
        requestRedraw();
    });
}

// Keeps the controller beside the tokens, because a token means something just to the streams that
// gave it out. End an earlier subscription first: the tokens are overwritten here and the old
// listeners could not be cancelled any more.
void KdsShellPageState::subscribe(KdsScreenController* screen) {
    _subscribed = screen;
    _newOrderToken =
        screen->newOrderStream().listen([this](const KitchenOrder& order) { onNewOrder(order); });
    _ordersToken = screen->ordersStream().listen([this](const KitchenOrderList& orders) {
        _streamOrders = orders;
        requestRedraw();
    });
}

// Call this before the service is stopped or restarted: the streams are reached through the
// running controller, and without one there is nothing to cancel on. A controller other than the
// one subscribed to is left alone, as the tokens are not from its streams. Calling it twice does
// no harm, since the first call clears _subscribed.
void KdsShellPageState::endSubscriptions() {
    KdsScreenController* screen = controller();
    if (_subscribed && screen == _subscribed) {
        screen->newOrderStream().cancel(_newOrderToken);
        screen->ordersStream().cancel(_ordersToken);
    }
    _subscribed = nullptr;
    _newOrderToken = 0;
    _ordersToken = 0;
}

// The connections to the earlier session go first, otherwise its settings and network changes
// would keep redrawing this page. A null session ends there, with nothing watched.
void KdsShellPageState::watchSession() {
    for (const QMetaObject::Connection& connection : _sessionConnections)
        disconnect(connection);
    _sessionConnections.clear();
    if (!_session)
        return;
    _sessionConnections.push_back(
        connect(&_session->settings(), &VenquilSettingsProviders::changed, this, &KdsShellPageState::redraw));
    if (VenquilNetworkProviders* lan = _session->dependencies().networkProviders.get())
        _sessionConnections.push_back(
            connect(lan, &VenquilNetworkProviders::uiStatusChanged, this, &KdsShellPageState::redraw));
}

// Times come from the session's clock, so the page follows the same time as the rest of the
// session; without a session it falls back to the system clock.
const Clock& KdsShellPageState::clock() const {
    return _session ? _session->clock() : static_cast<const Clock&>(SystemClock::instance());
}

// ---- redraw ----

KitchenOrderList KdsShellPageState::currentOrders() const {
    // The last list from the stream wins, even an empty one. The flows that restart or stop the
    // service reset it, so the list of the old controller is not shown as the current one; until
    // the stream speaks again the controller is asked directly.
    if (_streamOrders)
        return *_streamOrders;
    KdsScreenController* screen = _ready ? controller() : nullptr;
    return screen ? screen->allOrders() : KitchenOrderList();
}

// For changes that can come in bursts. During the pause after a draw the request is just noted;
// otherwise one draw is queued for the next turn of the event loop. User actions call redraw()
// directly and do not wait.
void KdsShellPageState::requestRedraw() {
    if (_redrawThrottle.isActive()) {
        _redrawPending = true;
        return;
    }
    // The changes of one turn of the event loop (every line of a bump, a ticket and its bell) are drawn
    // together once that turn is done.
    if (_redrawQueued)
        return;
    _redrawQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // A direct redraw() clears the flag, so a draw that was queued before it has nothing
            // left to do. If another request follows that redraw, two calls are queued: the first
            // draws for both and the second stops here.
            if (!_redrawQueued)
                return;
            redraw();
            _redrawThrottle.start();
        },
        Qt::QueuedConnection);
}

// A full redraw is made when the passing of time can change which orders are shown, or when a
// change is still waiting. Otherwise the grid just gets the new time, which spares splitting and
// sorting the orders each second. Both ways emit redrawn(), so the average wait and the clock text
// move on.
void KdsShellPageState::tick() {
    if (_zichtbaarNaarTijd || _redrawPending) {
        redraw();
        return;
    }
    _now = clock().nowUtc().toLocalTime();
    _grid->setNow(_now);
    Q_EMIT redrawn();
}

void KdsShellPageState::redraw() {
    // Cleared at the start, so a change that comes in while this draw is busy asks for a new one
    // instead of being lost.
    _redrawPending = false;
    _redrawQueued = false;
    // Taken once and used for the split, the frame and the header, so one picture does not mix two
    // times.
    _now = clock().nowUtc().toLocalTime();
    const KitchenOrderList orders = currentOrders();
    _zichtbaarNaarTijd = kdsZichtbaarheidVolgtDeTijd(orders, _now);
    KdsOrderSplit split = kdsSplitOrders(orders, _settingsView, _now);
    _visibleOrders = std::move(split.visible);
    _finishedOrders = std::move(split.finished);
    const int open = static_cast<int>(_visibleOrders.size());
    const int finished = static_cast<int>(_finishedOrders.size());
    // The highest counts since the last trim. Were kTrimDrop 10, then a peak of 30 with 20 open is
    // a wave (20 + 10 <= 30) and 21 open is not; with 5 open at the last trim, 15 open is one
    // again, this time for growth.
    _openPeak = std::max(_openPeak, open);
    _finishedPeak = std::max(_finishedPeak, finished);
    // Restarted while the counts move: the memory goes back once the wave is over.
    const bool wave = open + kTrimDrop <= _openPeak || open >= _openAtTrim + kTrimDrop ||
                      finished + kTrimDrop <= _finishedPeak;
    // Moving counts push the trim ahead, equal counts do not. The clock can redraw each second,
    // and restarting a 2000 ms timer at each of those would keep it from ever firing.
    if (wave && (open != _openBefore || finished != _finishedBefore || !_trimTimer.isActive()))
        _trimTimer.start();
    _openBefore = open;
    _finishedBefore = finished;
    kdsSortFinished(_finishedOrders);

    KdsGridFrame frame;
    // Assigned and not moved, since body(), header() and emptyState() read _visibleOrders after
    // this.
    frame.visible = _visibleOrders;
    frame.now = _now;
    frame.settings = _settingsView;
    frame.settingsRevision = _settingsRevision;
    frame.flashing = _flashingOrders;
    frame.totalsShown = _totalsShown;
    frame.totalsMode = _totalsMode;
    // Null while the service is not started, so a frame can carry orders without a controller to
    // act on them.
    frame.controller = controller();
    frame.service = _service.data();
    _grid->setFrame(std::move(frame));
    Q_EMIT redrawn();
}

// The port shown to staff, best source first: the one really listened on, then the one in the
// settings if there is a TCP source, then the default. A port of 0 means not listening and is not
// shown.
int KdsShellPageState::listenerPort() const {
    const KdsService* service = _service.data();
    if (service && service->listeningPort() != 0)
        return service->listeningPort();
    if (service && service->tcpSource() && _settingsView)
        return static_cast<int>(_settingsView->listenPort);
    return kKdsDefaultPort;
}

QString KdsShellPageState::body() const {
    // Turns the state into the names the QML page knows. The switch has no default branch, so a
    // compiler that checks enum switches can point out a new value not handled here.
    switch (kdsPageBody(_startError.has_value(), _ready, !_visibleOrders.empty())) {
    case KdsPageBody::startError:
        return QStringLiteral("startError");
    case KdsPageBody::grid:
        return QStringLiteral("grid");
    case KdsPageBody::empty:
        return QStringLiteral("empty");
    case KdsPageBody::starting:
        break;
    }
    return QStringLiteral("starting");
}

QVariantMap KdsShellPageState::headerIndeling(double breedte, double icoon, double titel, double chips,
                                              double chipsCompact, double info, double infoCompact,
                                              double knop) const {
    // The widths are measured in QML and passed by position. All eight are doubles, so two in the
    // wrong order would still compile and just give a wrong layout.
    const KdsHeaderIndeling indeling =
        kdsHeaderIndeling({breedte, icoon, titel, chips, chipsCompact, info, infoCompact, knop});
    return {
        {QStringLiteral("rijen"), indeling.rijen},
        {QStringLiteral("icoon"), indeling.icoon},
        {QStringLiteral("chipsCompact"), indeling.chipsCompact},
        {QStringLiteral("pillenCompact"), indeling.pillenCompact},
        {QStringLiteral("knoppenInMenu"), indeling.knoppenInMenu},
        {QStringLiteral("titelBreedte"), indeling.titelBreedte},
        {QStringLiteral("hoogte"), kdsHeaderHoogte(indeling)},
    };
}

// One map for the whole header, built anew at each call from the orders and the time of the last
// redraw. Keys are present even when there is nothing to show, with an empty text or false, so QML
// does not meet undefined values.
QVariantMap KdsShellPageState::header() const {
    const KdsStrings t = strings();
    const KdsService* service = _service.data();
    QVariantMap map;
    map.insert(QStringLiteral("title"),
               kdsSchermTitel(_settingsView, service ? service->routingConfig() : emptyRoutingConfig(), t));
    const LocationInfo& zaak = locationInfoProvider().value();
    map.insert(QStringLiteral("zaak"), kdsZaakRegel(zaak.companyName, zaak.locationName));
    map.insert(QStringLiteral("openCount"), t.openCount(static_cast<int>(_visibleOrders.size())));
    const std::optional<QString> average = kdsAverageWait(_visibleOrders, _now);
    map.insert(QStringLiteral("avgText"), average ? t.avgLabel(*average) : QString());
    // The chips' numbers alone, for a narrow header.
    map.insert(QStringLiteral("openCountShort"), QString::number(_visibleOrders.size()));
    map.insert(QStringLiteral("avgShort"), average.value_or(QString()));
    map.insert(QStringLiteral("moreTooltip"), t.tooltipMore());
    map.insert(QStringLiteral("totalsShown"), _totalsShown);
    map.insert(QStringLiteral("totalsTooltip"), t.tooltipTotals());
    map.insert(QStringLiteral("archiveEnabled"), !_finishedOrders.empty());
    map.insert(QStringLiteral("archiveCount"), static_cast<int>(_finishedOrders.size()));
    map.insert(QStringLiteral("archiveTooltip"), t.tooltipArchive());
    map.insert(QStringLiteral("languageLabel"), t.isEnglish() ? QStringLiteral("EN") : QStringLiteral("NL"));
    map.insert(QStringLiteral("languageTooltip"), t.tooltipLanguage());
    map.insert(QStringLiteral("themeTooltip"), darkTheme() ? t.tooltipLightTheme() : t.tooltipDarkTheme());
    map.insert(QStringLiteral("settingsTooltip"), t.tooltipSettings());

    // Without a session or network providers the status counts as disabled, and the pill is chosen
    // from that like from any other status.
    const NetworkUiStatus status = _session && _session->dependencies().networkProviders
                                       ? _session->dependencies().networkProviders->uiStatus()
                                       : NetworkUiStatus::disabled;
    const std::optional<KdsPill> hub = kdsHoofdkassaPil(status, t);
    map.insert(QStringLiteral("hubPillShown"), hub.has_value());
    map.insert(QStringLiteral("hubPillText"), hub ? hub->text : QString());
    map.insert(QStringLiteral("hubPillOk"), hub && hub->ok);
    map.insert(QStringLiteral("hubPillTooltip"), hub ? hub->tooltip : QString());

    KdsConnectionFacts facts;
    facts.started = service && service->isStarted();
    // A link client is there on an extra screen, which gets its orders from another one; the pill
    // then needs the state and address of that link besides the listener facts.
    if (const KdsScreenLinkClient* link = service ? service->screenClient() : nullptr) {
        facts.extraScreen = true;
        facts.linkConnected = link->state() == KdsScreenLinkState::connected;
        facts.linkAddress = link->host() + QLatin1Char(':') + QString::number(link->port());
    }
    facts.listenerError = service ? service->listenerError() : std::nullopt;
    // Tied to started, so a stopped service is not shown as listening.
    facts.listening = facts.started && service->isListening();
    facts.addresses = _runtimeAddresses;
    facts.port = listenerPort();
    const KdsPill connection = kdsConnectionPill(facts, t);
    map.insert(QStringLiteral("connectionText"), connection.text);
    map.insert(QStringLiteral("connectionOk"), connection.ok);
    return map;
}

// An empty text means no band. Before the page is ready a link that is not up yet is normal, so
// the warning waits until the start is done.
QString KdsShellPageState::bandText() const {
    const KdsService* service = _service.data();
    const KdsScreenLinkClient* link = service ? service->screenClient() : nullptr;
    if (!_ready || !link || link->state() == KdsScreenLinkState::connected)
        return {};
    return strings().clientBannerDisconnected();
}

QVariantMap KdsShellPageState::emptyState() const {
    const KdsStrings t = strings();
    const KdsService* service = _service.data();
    const QString picture = kdsIdlePicture(_settingsView);
    // Read through the service, so an error here also means that service is not null; the wording
    // further down relies on that.
    const std::optional<QString> listenerError = service ? service->listenerError() : std::nullopt;
    KdsEmptyStateFacts facts;
    facts.extraScreen = service && service->screenClient();
    facts.listenerFailed = listenerError.has_value();
    // Finished orders or payloads received over TCP count as signs of earlier work; without a TCP
    // source the payload count is taken as 0.
    facts.hadActivity =
        kdsHadActivity(static_cast<int>(_finishedOrders.size()),
                       service && service->tcpSource() ? service->tcpSource()->receivedPayloadCount() : 0);
    facts.pictureShown = !picture.isEmpty();
    const KdsEmptyStateChoice choice = kdsEmptyState(facts);
    // The service logs the system's text; the screen says it in words for staff.
    const std::optional<QString> shownError =
        listenerError ? std::optional<QString>(t.listenErrorDetail(service->tcpSource()
                                                                       ? service->tcpSource()->listenError()
                                                                       : QAbstractSocket::UnknownSocketError))
                      : std::nullopt;
    // Until the service has told its addresses an empty list goes in, while the port already has a
    // value from listenerPort().
    const KdsConnectInstructions instructions = kdsConnectInstructions(
        _settingsView, _runtimeAddresses.value_or(QStringList{}), shownError, listenerPort(), t);

    QVariantMap map;
    map.insert(QStringLiteral("connectionHelp"), choice.connectionHelp);
    map.insert(QStringLiteral("dimPicture"), choice.dimPicture);
    map.insert(QStringLiteral("picture"),
               picture.isEmpty() ? QString() : QUrl::fromLocalFile(picture).toString());
    map.insert(QStringLiteral("clockText"), kdsTimeLabel(_now));
    map.insert(QStringLiteral("waitingText"), t.waitingForOrders());
    map.insert(QStringLiteral("showBox"), instructions.showBox);
    map.insert(QStringLiteral("boxTitle"), instructions.title);
    map.insert(QStringLiteral("venquilHelp"), instructions.venquilHelp);
    map.insert(QStringLiteral("printerHelp"), instructions.printerHelp);
    map.insert(QStringLiteral("addressLines"), instructions.addressLines);
    map.insert(QStringLiteral("errorText"), instructions.error);
    return map;
}

QString KdsShellPageState::startErrorText() const {
    return _startError ? strings().startError(*_startError) : QString();
}

bool KdsShellPageState::darkTheme() const {
    return _session && _session->settings().isDarkTheme();
}

// ---- the header's switches ----

void KdsShellPageState::toggleTotals() {
    _totalsShown = !_totalsShown;
    redraw();
}

void KdsShellPageState::toggleTheme() {
    if (!_session)
        return;
    // Worked out before the mode is set, because darkTheme() reads that same setting and would
    // give the new value afterwards.
    const bool toDark = !darkTheme();
    // The whole program follows at once; storing it may fail without a word.
    _session->settings().setThemeMode(toDark ? VenquilThemeMode::dark : VenquilThemeMode::light);
    redraw();
    PosShellDependencies& deps = _session->dependencies();
    LocalPosPresentationPrefsRepository* prefs = deps.presentationPrefs.get();
    if (!prefs)
        return;
    // Copied into the database job, which runs later and must not depend on this page still being
    // there.
    const QString locationId = deps.locationId;
    const QString text = toDark ? QStringLiteral("dark") : QStringLiteral("light");
    [[maybe_unused]] QFuture<void> storing = deps.database.run(
        [prefs, locationId, text](AppDatabase&) { prefs->upsertThemeMode(locationId, text); });
}

// A second press while the first is still being stored is ignored; otherwise both would start from
// the same language and choose the same new one.
void KdsShellPageState::toggleLanguage() {
    if (!_session || _switching)
        return;
    _switching = true;
    runKdsPageTask(switchLanguage(), QStringLiteral("taal wisselen"));
}

QCoro::Task<void> KdsShellPageState::switchLanguage() {
    const QPointer<KdsShellPageState> self(this);
    if (!_session) {
        _switching = false;
        co_return;
    }
    KdsSettingsUpdate update;
    // Follows the language on screen. Before the settings are loaded that is Dutch, so the first
    // switch asks for English.
    update.uiLanguage = strings().isEnglish() ? QStringLiteral("nl") : QStringLiteral("en");
    auto storing = asOutcome(storeSettings(update));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!self)
        co_return;
    _switching = false;
    // The view is not touched before the store has worked, so a failure leaves the screen in the
    // old language.
    if (!stored) {
        vlog(QStringLiteral("kds_shell_page: taal opslaan mislukt: ") + stored.errorMessage());
        redraw();
        co_return;
    }
    auto reloading = reloadSettingsView();
    co_await reloading;
}

void KdsShellPageState::openArchive() {
    // The same condition as archiveEnabled in header(), so a press that comes just as the last
    // finished order went opens nothing.
    if (_finishedOrders.empty())
        return;
    _archive->show(_settingsView, strings());
}

void KdsShellPageState::openSettings() {
    runSheetFlow(showSettingsSheet(), QStringLiteral("instellingen openen"));
}

void KdsShellPageState::showNotice(const QString& text, int milliseconds) {
    _notice = text;
    // Starting a running timer restarts it, so a notice that replaces another is shown for its
    // full time.
    _noticeTimer.start(milliseconds);
    redraw();
}

void KdsShellPageState::dismissNotice() {
    // Stopped first, as a notice can also be dismissed before its time is over; without a text
    // there is nothing to redraw.
    _noticeTimer.stop();
    if (_notice.isEmpty())
        return;
    _notice.clear();
    redraw();
}

// ---- the settings sheet ----

namespace kds_shell_page_detail {

// The kind of a TouchPoint failure, or none for any other failure.
std::optional<TouchPointFout> touchPointFoutOf(const std::exception_ptr& error) {
    // An exception_ptr does not tell its type, so it is thrown again here to let the catch clauses
    // sort it.
    if (!error)
        return std::nullopt;
    try {
        std::rethrow_exception(error);
    } catch (const TouchPointSocketException& failure) {
        return failure.fout();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace kds_shell_page_detail

// Counts the flow while it runs and passes its failure on to the page task. The flow has already
// run to its first wait when it arrives here, as the caller made it; code before that wait does
// not see itself counted.
void KdsShellPageState::runSheetFlow(QCoro::Task<void> task, const QString& label) {
    ++_sheetFlows;
    const QPointer<KdsShellPageState> self(this);
    // The lambda captures nothing on purpose. Its closure is gone after this statement while the
    // coroutine runs on, so captured values would dangle; parameters are kept in the coroutine's
    // own frame.
    runKdsPageTask(
        [](QCoro::Task<void> flow, QPointer<KdsShellPageState> page) -> QCoro::Task<void> {
            auto running = asOutcome(std::move(flow));
            const TaskOutcome<void> done = co_await running;
            // Tested, as the flow can end after the page; the count went with it then.
            if (page)
                --page->_sheetFlows;
            // Hands the error to settleKdsPageTask(), which logs it under the label.
            done.rethrow();
        }(std::move(task), self),
        label);
}

// Gets or makes the service but does not start it. The sheet needs this before bootstrap() has run
// or when there was no service yet; without a session the result is null.
KdsService* KdsShellPageState::ensureService() {
    if (!_service && _session)
        watchService(&kdsServiceProvider().service(_session->dependencies()));
    return _service.data();
}

void KdsShellPageState::watchService(KdsService* service) {
    _service = service;
    // Runs more than once for the same service, from bootstrap() and from ensureService(); the
    // unique connection keeps one dropped ticket from being told twice. That check works for
    // member functions and not for lambdas.
    connect(service, &KdsService::ticketDropped, this, &KdsShellPageState::onTicketDropped,
            Qt::UniqueConnection);
}

void KdsShellPageState::onTicketDropped(const QString& address, bool printerTicket) {
    const QDateTime now = clock().nowUtc();
    if (!kdsDroppedNoticeDue(_droppedToldAt, now))
        return;
    // Set just when a notice is shown, so drops that are passed over in silence do not push the
    // next notice further away.
    _droppedToldAt = now;
    const KdsStrings t = strings();
    showNotice(printerTicket ? t.droppedPrinterTicket(address) : t.droppedVenquilTicket(address),
               kKdsDroppedNoticeMilliseconds);
}

// Opens with the view at hand, or reads the settings when there is none, so the sheet can also be
// reached after a failed start, for instance to correct the setting that caused it.
QCoro::Task<void> KdsShellPageState::showSettingsSheet() {
    const QPointer<KdsShellPageState> self(this);
    if (_sheet->isOpen())
        co_return;
    std::optional<KdsSettingsView> view = _settingsView;
    if (!view) {
        KdsService* service = ensureService();
        if (!service)
            co_return;
        auto loading = asOutcome(service->loadSettings());
        const TaskOutcome<KdsSettingsView> loaded = co_await guard(this, loading);
        if (!self)
            co_return;
        if (!loaded) {
            vlog(QStringLiteral("kds_shell_page: instellingen lezen mislukt: ") + loaded.errorMessage());
            showNotice(strings().t(QStringLiteral("De instellingen zijn niet te lezen. Probeer het opnieuw."),
                                   QStringLiteral("The settings cannot be read. Please try again.")),
                       6000);
            co_return;
        }
        view = loaded.value();
    }
    // The sheet asks the page for the service, and a view that was already at hand says nothing
    // about the service still being there.
    ensureService();
    _sheet->show(*view);
}

// Needs a session; the callers test for it first. The update is copied into the job, since the
// caller's coroutine may end before the job runs.
QFuture<void> KdsShellPageState::storeSettings(const KdsSettingsUpdate& update) {
    return _session->dependencies().database.run(
        [update](AppDatabase& d) { KitchenRepository(d).saveSettings(update); });
}

// Brings the page to what is stored. If reading fails the view at hand stays in use, and the
// redraw comes either way, so callers need none of their own.
QCoro::Task<void> KdsShellPageState::reloadSettingsView() {
    const QPointer<KdsShellPageState> self(this);
    KdsService* service = _service.data();
    if (!service)
        co_return;
    auto loading = asOutcome(service->loadSettings());
    const TaskOutcome<KdsSettingsView> loaded = co_await guard(this, loading);
    if (!self)
        co_return;
    if (loaded) {
        _settingsView = loaded.value();
        ++_settingsRevision;
    } else
        vlog(QStringLiteral("kds_shell_page: instellingen laden mislukt: ") + loaded.errorMessage());
    redraw();
}

QCoro::Task<void> KdsShellPageState::saveSheet() {
    const QPointer<KdsShellPageState> self(this);
    // The number of this opening of the sheet. The user can close and reopen it during the waits
    // below, and this flow may then not close the new one or change its saving state.
    const int opening = _sheet->opening();
    const KdsSettingsSavePlan plan = kdsSettingsSavePlan(_sheet->copy(), _sheet->openedView());
    const KdsStrings t = strings();
    // An extra screen without a host address has nothing to connect to: nothing is stored, and the
    // sheet stays open to fill it in.
    if (plan.needsHost) {
        showNotice(t.roleNeedsHost());
        co_return;
    }
    KdsService* service = _service.data();
    if (!service || !_session) {
        showNotice(QString::fromUtf8(KdsServiceNotStarted().what()), 6000);
        co_return;
    }
    // After the tests that return early, so those do not leave the sheet in its saving state.
    _sheet->setSaving(true);

    // The service stores the settings and the station filter in one transaction (a failure stores neither)
    // and brings itself to them: that part ends whole when this page closes meanwhile.
    KdsSettingsChange change;
    change.update = plan.update;
    change.stationFilter = plan.stationFilter;
    change.screenKey = plan.screenKey;
    change.restart = plan.restart;
    change.deviceId = _session->dependencies().deviceId;
    change.applySourceToggles = plan.applySourceToggles;
    change.sourceVenquilEnabled = plan.sourceVenquilEnabled;
    change.sourcePrinterEnabled = plan.sourcePrinterEnabled;
    // Set just when the plan asks for another port; otherwise the field stays as the change was
    // made.
    if (plan.changePort)
        change.changePort = static_cast<int>(*plan.changePort);
    if (plan.restart) {
        // While the old controller is still there to cancel on. The restart happens inside
        // applySettings(), and afterwards it would be too late.
        endSubscriptions();
        _streamOrders.reset();
    }
    auto applying = asOutcome(service->applySettings(change));
    const TaskOutcome<KdsSettingsChangeResult> applied = co_await guard(this, applying);
    if (!self)
        co_return;
    // Covers a thrown error, which is logged, and a result that reports nothing stored. In both
    // the sheet stays open with what was typed, ready for another try.
    if (!applied || !applied->stored) {
        if (!applied)
            vlog(QStringLiteral("kds_shell_page: instellingen opslaan mislukt: ") + applied.errorMessage());
        if (_sheet->isOpening(opening))
            _sheet->setSaving(false);
        showNotice(t.t(QStringLiteral("De instellingen zijn niet opgeslagen. Probeer het opnieuw."),
                       QStringLiteral("The settings were not saved. Please try again.")),
                   6000);
        // The subscriptions were ended just for a restart, so just then are they made again. In
        // the other case they still stand, and a second subscribe() would lose their tokens.
        if (plan.restart)
            if (KdsScreenController* screen = startedController(_service.data()))
                subscribe(screen);
        co_return;
    }
    if (plan.restart) {
        KdsScreenController* screen = startedController(_service.data());
        // The settings are stored at this point but the service did not come up with them; the
        // sheet stays open so they can be changed.
        if (!screen) {
            redraw();
            if (_sheet->isOpening(opening))
                _sheet->setSaving(false);
            showNotice(QString::fromUtf8(KdsServiceNotStarted().what()), 6000);
            co_return;
        }
        subscribe(screen);
    } else if (!applied->portChanged) {
        // Just the move to the other port failed; the rest is stored. The flow therefore goes on
        // to reload the settings and close the sheet.
        showNotice(t.t(QStringLiteral("De ontvangstpoort is niet gewijzigd. Probeer het opnieuw."),
                       QStringLiteral("The listening port was not changed. Please try again.")),
                   6000);
    }

    auto reloading = reloadSettingsView();
    co_await guard(this, reloading);
    if (!self)
        co_return;
    // Asked again after the waits, as the service can have gone. The addresses may differ after
    // the change; if they cannot be read, the earlier ones stay.
    if (KdsService* current = _service.data()) {
        auto asking = asOutcome(current->runtimeInfo());
        const TaskOutcome<KdsRuntimeInfo> info = co_await guard(this, asking);
        if (!self)
            co_return;
        if (info)
            _runtimeAddresses = info->addresses;
    }
    redraw();
    if (_sheet->isOpening(opening))
        _sheet->close();
}

// Stops and starts the service on the settings now stored. Gives nullopt when a controller is
// there again and subscribed to, otherwise the text of what is wrong.
QCoro::Task<std::optional<QString>> KdsShellPageState::restartService() {
    const QPointer<KdsShellPageState> self(this);
    KdsService* service = _service.data();
    const QString notStarted = QString::fromUtf8(KdsServiceNotStarted().what());
    if (!service || !_session)
        co_return notStarted;
    const QString deviceId = _session->dependencies().deviceId;
    endSubscriptions();
    _streamOrders.reset();

    // A failed stop is logged and the start is tried all the same; whether there is a controller
    // at the end decides the result, not these two outcomes.
    auto stopping = asOutcome(service->stop());
    const TaskOutcome<void> stopped = co_await guard(this, stopping);
    if (!self)
        co_return notStarted;
    if (!stopped)
        vlog(QStringLiteral("kds_shell_page: stoppen mislukt: ") + stopped.errorMessage());
    auto starting = asOutcome(service->start(deviceId));
    const TaskOutcome<void> started = co_await guard(this, starting);
    if (!self)
        co_return notStarted;
    if (!started)
        vlog(QStringLiteral("kds_shell_page: herstart mislukt: ") + started.errorMessage());
    KdsScreenController* screen = startedController(_service.data());
    if (!screen) {
        redraw();
        co_return notStarted;
    }
    subscribe(screen);
    redraw();
    co_return std::nullopt;
}

QCoro::Task<void> KdsShellPageState::fetchIcr() {
    const QPointer<KdsShellPageState> self(this);
    const int opening = _sheet->opening();
    // A copy of its own, since the user can go on typing in the sheet while the details are stored
    // and fetched.
    const KdsSettingsWorkingCopy copy = _sheet->copy();
    const QString host = copy.icrHost.trimmed();
    if (host.isEmpty()) {
        _sheet->setFetchStatus(strings().icrNeedsHost(), true);
        co_return;
    }
    const int port = static_cast<int>(kdsReadPort(copy.icrSocketPort, 5559, 1, 65535));
    const QString code = copy.icrSocketCode.trimmed();
    KdsService* service = _service.data();
    if (!service || !_session)
        co_return;
    // From here the sheet shows a fetch in progress, so each later way out with the same opening
    // has to end it with finishFetch(); the returns above come before it for that reason.
    _sheet->beginFetch();

    // The connection fields are kept whatever the fetch gives.
    KdsSettingsUpdate update;
    update.icrHost = host;
    update.icrSocketPort = port;
    update.icrSocketCode = code;
    auto storing = asOutcome(storeSettings(update));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!self)
        co_return;
    if (!stored) {
        vlog(QStringLiteral("kds_shell_page: TouchPoint-gegevens opslaan mislukt: ") + stored.errorMessage());
        if (_sheet->isOpening(opening))
            _sheet->finishFetch(
                strings().t(
                    QStringLiteral("De TouchPoint-gegevens zijn niet opgeslagen; er is niets opgehaald. "
                                   "Probeer het opnieuw."),
                    QStringLiteral("The TouchPoint details were not saved; nothing was fetched. "
                                   "Please try again.")),
                true);
        co_return;
    }

    auto fetching = asOutcome(service->haalIcrOp(host, port, code));
    const TaskOutcome<TouchPointGegevens> fetched = co_await guard(this, fetching);
    if (!self)
        co_return;
    QString status;
    // An error until the fetch has worked. There are three endings: the counts of what came in, a
    // known TouchPoint failure with its own words, and any other failure, which is logged in full
    // and told in general terms.
    bool isError = true;
    if (fetched) {
        status = kdsIcrMelding(fetched->productgroepen, fetched->kpCategorieen,
                               clock().nowUtc().toLocalTime(), strings());
        isError = false;
        // Reloaded before the sheet hears that the fetch is done, so the page already shows the
        // fetched data by then.
        auto reloading = reloadSettingsView();
        co_await guard(this, reloading);
        if (!self)
            co_return;
    } else if (const std::optional<TouchPointFout> fout = touchPointFoutOf(fetched.error())) {
        status = kdsIcrFoutMelding(*fout, host, port, strings());
    } else {
        vlog(QStringLiteral("kds_shell_page: TouchPoint ophalen mislukt: ") + fetched.errorMessage());
        status = strings().t(QStringLiteral("Ophalen uit TouchPoint is mislukt. Probeer het opnieuw."),
                             QStringLiteral("Fetching from TouchPoint failed. Please try again."));
    }
    if (_sheet->isOpening(opening))
        _sheet->finishFetch(status, isError);
}

QCoro::Task<void> KdsShellPageState::pickIdlePhoto() {
    const QPointer<KdsShellPageState> self(this);
    // The picker is a function held by the page, kdsPickPhotoFile unless replaced; without one
    // there is nothing to choose with.
    if (!_photoPicker)
        co_return;
    auto picking = asOutcome(_photoPicker(_dialogHost, strings()));
    const TaskOutcome<std::optional<QString>> picked = co_await guard(this, picking);
    if (!self)
        co_return;
    if (!picked) {
        vlog(QStringLiteral("kds_shell_page: foto kiezen mislukt: ") + picked.errorMessage());
        showNotice(strings().t(QStringLiteral("Er kon geen foto worden gekozen."),
                               QStringLiteral("No photo could be chosen.")),
                   6000);
        co_return;
    }
    // Closing the dialog without a choice is no failure: the stored photo stays and no notice is
    // shown.
    if (!picked.value() || picked.value()->isEmpty())
        co_return;
    auto storing = storeIdlePhoto(picked.value());
    co_await storing;
}

// Stores the photo at once, apart from the sheet's own save. A path sets it and nullopt removes
// it.
QCoro::Task<void> KdsShellPageState::storeIdlePhoto(std::optional<QString> pathArgument) {
    const std::optional<QString> path = pathArgument;
    const QPointer<KdsShellPageState> self(this);
    const int opening = _sheet->opening();
    if (!_session)
        co_return;
    KdsSettingsUpdate update;
    // Removal has a flag of its own, because other updates, such as the language switch, also
    // leave the path unset and must not wipe the photo.
    if (path)
        update.idleBackgroundPath = *path;
    else
        update.clearIdleBackground = true;
    auto storing = asOutcome(storeSettings(update));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!self)
        co_return;
    if (!stored) {
        vlog(QStringLiteral("kds_shell_page: foto opslaan mislukt: ") + stored.errorMessage());
        showNotice(strings().t(QStringLiteral("De achtergrondfoto is niet opgeslagen. Probeer het opnieuw."),
                               QStringLiteral("The idle photo was not saved. Please try again.")),
                   6000);
        co_return;
    }
    auto reloading = reloadSettingsView();
    co_await guard(this, reloading);
    if (!self)
        co_return;
    // The open sheet was filled from the view before this change, so it is closed; the next
    // opening starts from the new one.
    if (_sheet->isOpening(opening))
        _sheet->close();
}

QCoro::Task<void> KdsShellPageState::openOrderColours() {
    const QPointer<KdsShellPageState> self(this);
    KdsService* service = _service.data();
    if (!service)
        co_return;
    // A reference into the sheet, used just to make the dialog and not after the wait. It holds
    // the choices as they are in the sheet, saved or not.
    const KdsSettingsWorkingCopy& copy = _sheet->copy();
    auto showing = showKdsVolgordeKleurenDialog(_dialogHost, *service, strings(), copy.posSystem,
                                                kdsOrderColoursScope(copy.lineGrouping));
    co_await guard(this, showing);
    // The dialog works on the service itself, so the cards are drawn again once it closes, with
    // the sheet still open.
    if (self)
        redraw();
}

QCoro::Task<void> KdsShellPageState::openStations() {
    const QPointer<KdsShellPageState> self(this);
    KdsService* service = _service.data();
    if (!service)
        co_return;
    // Closed before the dialog opens; the settings are read again after it, so the next opening of
    // the sheet starts from the stored state.
    _sheet->close();
    auto showing = showKdsWerkplekkenDialog(_dialogHost, *service, strings());
    co_await guard(this, showing);
    if (!self)
        co_return;
    auto reloading = reloadSettingsView();
    co_await reloading;
}

QCoro::Task<void> KdsShellPageState::confirmExitKds() {
    const QPointer<KdsShellPageState> self(this);
    const KdsStrings t = strings();
    QPointer<QObject> dialog = venquilOpenDialog(_dialogHost.data(), QString::fromLatin1(kKdsDialogModule),
                                                 QStringLiteral("KdsExitDialog.qml"),
                                                 {{QStringLiteral("title"), t.backToPosConfirmTitle()},
                                                  {QStringLiteral("body"), t.backToPosConfirmBody()},
                                                  {QStringLiteral("cancelLabel"), t.cancel()},
                                                  {QStringLiteral("yesLabel"), t.backToPosConfirmYes()}});
    if (!dialog)
        co_return;
    auto closing = venquilDialogClosed(dialog);
    const QVariant answer = co_await guard(this, closing);
    // A dialog closed without an answer gives an empty QVariant, which reads as false, so just a
    // clear yes leaves the kitchen mode.
    if (!self || !answer.toBool())
        co_return;
    auto leaving = leaveKitchenMode();
    co_await leaving;
}

// Stops the service, stores the new device type and then switches the running program. When
// storing fails the service is started again and the device stays a kitchen screen.
QCoro::Task<void> KdsShellPageState::leaveKitchenMode() {
    const QPointer<KdsShellPageState> self(this);
    // Watched apart from the page, because the work below needs the session itself and either of
    // the two can go during a wait.
    const QPointer<PosShellSession> session = _session;
    KdsService* service = _service.data();
    if (!session)
        co_return;
    const KdsStrings t = strings();
    // Before the stop, while the controller can still be reached to cancel the listeners.
    endSubscriptions();
    _streamOrders.reset();
    if (service) {
        auto stopping = asOutcome(service->stop());
        const TaskOutcome<void> stopped = co_await guard(this, stopping);
        if (!stopped)
            vlog(QStringLiteral("kds_shell_page: stoppen mislukt: ") + stopped.errorMessage());
    }
    if (!self || !session)
        co_return;

    // Stored first: a device that cannot keep the till mode stays a kitchen screen and says so.
    PosShellDependencies& deps = session->dependencies();
    LocalPosPresentationPrefsRepository* prefs = deps.presentationPrefs.get();
    const QString locationId = deps.locationId;
    auto storing = asOutcome(deps.database.run([prefs, locationId](AppDatabase&) {
        // Thrown inside the job, so a device without this storage takes the same way back as one
        // whose write failed.
        if (!prefs)
            throw std::runtime_error("geen opslag voor de apparaatinstellingen");
        prefs->upsertDeviceType(locationId, QStringLiteral("pos"));
    }));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!self || !session)
        co_return;
    if (!stored) {
        vlog(QStringLiteral("kds_shell_page: apparaattype opslaan mislukt: ") + stored.errorMessage());
        // Its result is not used: if the restart fails too, it is in the log, and the notice below
        // is shown either way.
        auto restarting = restartService();
        co_await guard(this, restarting);
        if (!self)
            co_return;
        showNotice(
            t.t(QStringLiteral("Terug naar kassamodus is mislukt: de keuze kon niet worden opgeslagen. "
                               "Dit apparaat blijft keukenscherm; probeer het opnieuw."),
                QStringLiteral("Back to till mode failed: the choice could not be saved. "
                               "This device stays a kitchen display; please try again.")),
            10000);
        co_return;
    }
    // The home page follows the device type: the sales screen takes the place of this page.
    VenquilSettingsProviders& settings = session->settings();
    // The last step on purpose: this change can take the page off the screen, so no member may be
    // used after it.
    settings.setLocalDeviceSettings(settings.localDeviceSettings().copyWith(QStringLiteral("pos")));
}

} // namespace venquil
