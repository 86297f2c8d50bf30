#include "app/kds/kds_shell_page_state.h"

#include "app/kds/kds_archive_model.h"
#include "app/kds/kds_bel.h"
#include "app/kds/kds_page_rules.h"
#include "app/kds/kds_service_provider.h"
#include "app/kds/kds_ticket_grid_model.h"
#include "app/kds/kds_ticket_grid_rules.h"
#include "app/network/hub_network_runtime_notifier.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_dependencies.h"
#include "app/pos_shell/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_state_records.h"
#include "core/network/ui/network_ui_status.h"
#include "core/repositories/kitchen_repository.h"
#include "core/repositories/local_pos_presentation_prefs_repository.h"
#include "core/runtime/clock.h"
#include "core/services/kitchen/kds_screen_controller.h"
#include "services/kds/kds_hub_inbound_source.h"
#include "services/kds/kds_service.h"
#include "services/kds/kds_tcp_inbound_source.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <nlohmann/json.hpp>

#include <QUrl>

namespace venquil {

namespace kds_shell_page_detail {

QCoro::Task<void> settleKdsPageTask(QCoro::Task<void> taskArgument, QString labelArgument) {
    const QString label = labelArgument;
    auto waiting = asOutcome(std::move(taskArgument));
    const TaskOutcome<void> outcome = co_await waiting;
    if (!outcome)
        vlog(QStringLiteral("kds_shell_page: ") + label + QStringLiteral(" mislukt: ") +
             outcome.errorMessage());
}

void runKdsPageTask(QCoro::Task<void> task, const QString& label) {
    [[maybe_unused]] auto running = settleKdsPageTask(std::move(task), label);
}

// The controller of a started service, or null.
KdsScreenController* startedController(KdsService* service) {
    if (!service || !service->isStarted())
        return nullptr;
    try {
        return &service->controller();
    } catch (const KdsServiceNotStarted&) {
        return nullptr;
    }
}

const KdsRoutingConfig& emptyRoutingConfig() {
    static const KdsRoutingConfig config;
    return config;
}

} // namespace kds_shell_page_detail

using namespace kds_shell_page_detail;

KdsShellPageState::KdsShellPageState(QObject* parent)
    : QObject(parent), _grid(new KdsTicketGridModel(this)),
      _archive(new KdsArchiveModel([this] { return controller(); }, this)),
      _now(QDateTime::currentDateTime()) {
    _clockTimer.setInterval(1000);
    connect(&_clockTimer, &QTimer::timeout, this, &KdsShellPageState::redraw);
    _noticeTimer.setSingleShot(true);
    _noticeTimer.setInterval(3000);
    connect(&_noticeTimer, &QTimer::timeout, this, &KdsShellPageState::dismissNotice);
    connect(_grid, &KdsTicketGridModel::totalsModeChosen, this, &KdsShellPageState::setTotalsMode);
}

KdsShellPageState::~KdsShellPageState() {
    _clockTimer.stop();
    endSubscriptions();
    for (const QMetaObject::Connection& connection : _sessionConnections)
        disconnect(connection);
}

QObject* KdsShellPageState::sessionObject() const {
    return _session.data();
}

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

KdsService* KdsShellPageState::service() const {
    return _service.data();
}

KdsScreenController* KdsShellPageState::controller() const {
    return startedController(_service.data());
}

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

void KdsShellPageState::startIfPossible() {
    if (_bootstrapStarted || !_firstFrameSeen || !_session)
        return;
    _bootstrapStarted = true;
    runKdsPageTask(bootstrap(), QStringLiteral("start"));
}

void KdsShellPageState::fail(const QString& error) {
    _startError = error;
    redraw();
}

QCoro::Task<void> KdsShellPageState::bootstrap() {
    const QPointer<KdsShellPageState> self(this);
    PosShellSession* session = _session.data();
    if (!session)
        co_return;
    PosShellDependencies& deps = session->dependencies();
    KdsService* service = &kdsServiceProvider().service(deps);
    _service = service;
    const QString deviceId = deps.deviceId;

    auto starting = asOutcome(service->start(deviceId));
    const TaskOutcome<void> started = co_await starting;
    if (!self)
        co_return;
    if (!started) {
        fail(started.errorMessage());
        co_return;
    }
    if (!_service) {
        fail(QString::fromUtf8(KdsServiceNotStarted().what()));
        co_return;
    }

    auto loading = asOutcome(service->loadSettings());
    const TaskOutcome<KdsSettingsView> loaded = co_await loading;
    if (!self)
        co_return;
    if (!loaded || !_service) {
        fail(loaded ? QString::fromUtf8(KdsServiceNotStarted().what()) : loaded.errorMessage());
        co_return;
    }
    _settingsView = loaded.value();

    auto asking = asOutcome(service->runtimeInfo());
    const TaskOutcome<KdsRuntimeInfo> info = co_await asking;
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
    _subscribed = screen;
    _newOrderToken =
        screen->newOrderStream().listen([this](const KitchenOrder& order) { onNewOrder(order); });
    _ordersToken = screen->ordersStream().listen([this](const std::vector<KitchenOrder>& orders) {
        _streamOrders = orders;
        redraw();
    });

    auto linking = verbindMetHoofdkassa();
    co_await linking;
    if (!self)
        co_return;

    _clockTimer.start();
    _ready = true;
    redraw();
}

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
    const TaskOutcome<void> started = co_await starting;
    if (!started)
        vlog(QStringLiteral("kds_shell_page: hoofdkassa-verbinding mislukt: ") + started.errorMessage());
}

void KdsShellPageState::onHubEvent(const HubEventEnvelope& envelope) {
    if (envelope.eventType != QLatin1String("kds.ticket"))
        return;
    KdsService* service = _service.data();
    KdsHubInboundSource* source = service ? service->hubInboundSource() : nullptr;
    if (!source)
        return;
    const Json payload = envelope.payload;
    try {
        source->neemAan(payload);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("kds_shell_page: relaybon niet leesbaar: ") + QString::fromUtf8(error.what()));
    }
}

void KdsShellPageState::onNewOrder(const KitchenOrder& order) {
    if (!_settingsView || _settingsView->soundEnabled) {
        const int volume = _settingsView ? static_cast<int>(_settingsView->soundVolume) : 70;
        runKdsPageTask(kdsBel().bijNieuweBon(volume), QStringLiteral("bel"));
    }
    const QString id = order.kitchenOrderId;
    _flashingOrders.insert(id);
    redraw();
    // A second arrival of the same order within the flash restarts it.
    const qint64 mark = ++_flashSerial;
    _flashTimes[id] = mark;
    QTimer::singleShot(_flashMilliseconds, this, [this, id, mark] {
        if (_flashTimes.value(id) != mark)
            return;
        _flashTimes.remove(id);
        _flashingOrders.remove(id);
        redraw();
    });
}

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

const Clock& KdsShellPageState::clock() const {
    return _session ? _session->clock() : static_cast<const Clock&>(SystemClock::instance());
}

// ---- redraw ----

std::vector<KitchenOrder> KdsShellPageState::currentOrders() const {
    if (_streamOrders)
        return *_streamOrders;
    KdsScreenController* screen = _ready ? controller() : nullptr;
    return screen ? screen->allOrders() : std::vector<KitchenOrder>{};
}

void KdsShellPageState::redraw() {
    _now = clock().nowUtc().toLocalTime();
    KdsOrderSplit split = kdsSplitOrders(currentOrders(), _settingsView, _now);
    _visibleOrders = std::move(split.visible);
    _finishedOrders = std::move(split.finished);
    kdsSortFinished(_finishedOrders);

    KdsGridFrame frame;
    frame.visible = _visibleOrders;
    frame.now = _now;
    frame.settings = _settingsView;
    frame.flashing = _flashingOrders;
    frame.totalsShown = _totalsShown;
    frame.totalsMode = _totalsMode;
    frame.controller = controller();
    frame.service = _service.data();
    _grid->setFrame(std::move(frame));
    Q_EMIT redrawn();
}

int KdsShellPageState::listenerPort() const {
    const KdsService* service = _service.data();
    if (service && service->listeningPort() != 0)
        return service->listeningPort();
    if (service && service->tcpSource() && _settingsView)
        return static_cast<int>(_settingsView->listenPort);
    return kKdsDefaultPort;
}

QString KdsShellPageState::body() const {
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

QVariantMap KdsShellPageState::header() const {
    const KdsStrings t = strings();
    const KdsService* service = _service.data();
    QVariantMap map;
    map.insert(QStringLiteral("title"),
               kdsSchermTitel(_settingsView, service ? service->routingConfig() : emptyRoutingConfig(), t));
    map.insert(QStringLiteral("openCount"), t.openCount(static_cast<int>(_visibleOrders.size())));
    const std::optional<QString> average = kdsAverageWait(_visibleOrders, _now);
    map.insert(QStringLiteral("avgText"), average ? t.avgLabel(*average) : QString());
    map.insert(QStringLiteral("totalsShown"), _totalsShown);
    map.insert(QStringLiteral("totalsTooltip"), t.tooltipTotals());
    map.insert(QStringLiteral("archiveEnabled"), !_finishedOrders.empty());
    map.insert(QStringLiteral("archiveCount"), static_cast<int>(_finishedOrders.size()));
    map.insert(QStringLiteral("archiveTooltip"), t.tooltipArchive());
    map.insert(QStringLiteral("languageLabel"), t.isEnglish() ? QStringLiteral("EN") : QStringLiteral("NL"));
    map.insert(QStringLiteral("languageTooltip"), t.tooltipLanguage());
    map.insert(QStringLiteral("themeTooltip"), darkTheme() ? t.tooltipLightTheme() : t.tooltipDarkTheme());
    map.insert(QStringLiteral("settingsTooltip"), t.tooltipSettings());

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
    if (const KdsScreenLinkClient* link = service ? service->screenClient() : nullptr) {
        facts.extraScreen = true;
        facts.linkConnected = link->state() == KdsScreenLinkState::connected;
        facts.linkAddress = link->host() + QLatin1Char(':') + QString::number(link->port());
    }
    facts.listenerError = service ? service->listenerError() : std::nullopt;
    facts.listening = facts.started && service->isListening();
    facts.addresses = _runtimeAddresses;
    facts.port = listenerPort();
    const KdsPill connection = kdsConnectionPill(facts, t);
    map.insert(QStringLiteral("connectionText"), connection.text);
    map.insert(QStringLiteral("connectionOk"), connection.ok);
    return map;
}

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
    const std::optional<QString> listenerError = service ? service->listenerError() : std::nullopt;
    KdsEmptyStateFacts facts;
    facts.extraScreen = service && service->screenClient();
    facts.listenerFailed = listenerError.has_value();
    facts.hadActivity =
        kdsHadActivity(static_cast<int>(_finishedOrders.size()),
                       service && service->tcpSource() ? service->tcpSource()->receivedPayloadCount() : 0);
    facts.pictureShown = !picture.isEmpty();
    const KdsEmptyStateChoice choice = kdsEmptyState(facts);
    const KdsConnectInstructions instructions = kdsConnectInstructions(
        _settingsView, _runtimeAddresses.value_or(QStringList{}), listenerError, listenerPort(), t);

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
    const bool toDark = !darkTheme();
    // The whole program follows at once; storing it may fail without a word.
    _session->settings().setThemeMode(toDark ? VenquilThemeMode::dark : VenquilThemeMode::light);
    redraw();
    PosShellDependencies& deps = _session->dependencies();
    LocalPosPresentationPrefsRepository* prefs = deps.presentationPrefs.get();
    if (!prefs)
        return;
    const QString locationId = deps.locationId;
    const QString text = toDark ? QStringLiteral("dark") : QStringLiteral("light");
    [[maybe_unused]] QFuture<void> storing = deps.database.run(
        [prefs, locationId, text](AppDatabase&) { prefs->upsertThemeMode(locationId, text); });
}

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
    update.uiLanguage = strings().isEnglish() ? QStringLiteral("nl") : QStringLiteral("en");
    auto storing = asOutcome(_session->dependencies().database.run(
        [update](AppDatabase& d) { KitchenRepository(d).saveSettings(update); }));
    const TaskOutcome<void> stored = co_await storing;
    if (!self)
        co_return;
    if (!stored)
        vlog(QStringLiteral("kds_shell_page: taal opslaan mislukt: ") + stored.errorMessage());
    KdsService* service = _service.data();
    if (stored && service) {
        auto loading = asOutcome(service->loadSettings());
        const TaskOutcome<KdsSettingsView> loaded = co_await loading;
        if (!self)
            co_return;
        if (loaded)
            _settingsView = loaded.value();
        else
            vlog(QStringLiteral("kds_shell_page: instellingen laden mislukt: ") + loaded.errorMessage());
    }
    _switching = false;
    redraw();
}

void KdsShellPageState::openArchive() {
    if (_finishedOrders.empty())
        return;
    _archive->show(_settingsView, strings());
}

void KdsShellPageState::openSettings() {
    // The settings sheet comes later; until then a short notice.
    _notice = strings().t(QStringLiteral("Nog niet beschikbaar."), QStringLiteral("Not available yet."));
    _noticeTimer.start();
    redraw();
}

void KdsShellPageState::dismissNotice() {
    _noticeTimer.stop();
    if (_notice.isEmpty())
        return;
    _notice.clear();
    redraw();
}

} // namespace venquil
