/*
 * Runs the kitchen screen in one of two modes chosen from the stored settings. As a main screen it
 * builds the engine, fills it from the database, and connects the ticket listener, the host for
 * extra screens and the portal; as an extra screen it only runs the link client and a remote
 * controller. Database work runs as jobs that are awaited, and members may have gone or changed by
 * the time they finish, so methods check the service again before going on. The routing
 * configuration in memory is shared by ticket mapping, snapshots, sorting and the portal report,
 * and a revision number rises when it or the base positions are replaced.
 */
#include "services/kds/kds_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/json/qt_json.h"
#include "core/kitchen/display/kds_portal_payloads.h"
#include "core/kitchen/display/kds_screen_action.h"
#include "core/kitchen/display/kds_screen_link.h"
#include "core/kitchen/intake/kitchen_station_resolver.h"
#include "core/kitchen/intake/kp_print_ticket.h"
#include "core/kitchen/intake/venquil_ticket_mapper.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/kitchen/local_kds_screen_controller.h"
#include "core/kitchen/remote_kds_screen_controller.h"
#include "core/repositories/orders/kitchen_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "platform/secure_key_store.h"
#include "services/kds/kds_hub_inbound_source.h"
#include "services/kds/kds_portal_link.h"
#include "services/kds/kds_tcp_inbound_source.h"
#include "services/kds/touch_point_socket_client.h"
#include "services/runtime/task_outcome.h"
#include "services/sync/sale_finalized_outbox_scheduler.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QMetaObject>
#include <QNetworkInterface>
#include <QStandardPaths>
#include <QThread>

#include <exception>

namespace venquil {

// What loadSettings and the layout operations read in one job.
struct KdsService::SettingsInputs {
    schema::KdsLocalSetting row;
    std::optional<QString> laatsteBronSysteem;
    QStringList printCategorieen;
    KdsSettingsView view;
    QStringList basisGroepen;
};

KdsService::KdsService(AppDatabase& database, CustomerApiClient* customerApi, QString deviceId,
                       QString locationId, SaleFinalizedOutboxBackgroundScheduler* outboxScheduler,
                       QString tenantId, KdsServiceOptions options, QObject* parent)
    : QObject(parent), _database(database), _customerApi(customerApi), _deviceId(std::move(deviceId)),
      _locationId(std::move(locationId)), _outboxScheduler(outboxScheduler), _tenantId(std::move(tenantId)),
      _options(std::move(options)) {
    // The link is shared with running pulls and reports and can outlive this object, so its log
    // function checks that the service still exists.
    _portal = std::make_shared<KdsPortalLink>(_database, _customerApi, _locationId,
                                              [self = QPointer<KdsService>(this)](const QString& line) {
                                                  if (self)
                                                      self->log(line);
                                              });
    _cleanupTimer.setInterval(_options.cleanupInterval);
    connect(&_cleanupTimer, &QTimer::timeout, this, [this] { runCleanup(true); });
    _portalTimer.setInterval(_options.portalInterval);
    // The task is not awaited. A QCoro task starts at once and runs on after its handle is gone.
    connect(&_portalTimer, &QTimer::timeout, this, [this] { [[maybe_unused]] auto run = portalSync(); });
    _listenerRetryTimer.setInterval(_options.listenerRetryInterval);
    connect(&_listenerRetryTimer, &QTimer::timeout, this, [this] { retryListener(); });
}

KdsService::~KdsService() {
    // A destructor can't await stop(), so this ends the timers and connections directly. Screens
    // are closed before the listener, and the engine stops last.
    _cleanupTimer.stop();
    _portalTimer.stop();
    _listenerRetryTimer.stop();
    if (_screenLinkHost)
        _screenLinkHost->dispose();
    if (_screenClient)
        _screenClient->dispose();
    if (_tcpSource)
        _tcpSource->disconnect();
    if (_engine)
        _engine->stop();
}

const Clock& KdsService::clock() const {
    return _options.clock ? *_options.clock : SystemClock::instance();
}

IdSource& KdsService::ids() const {
    return _options.ids ? *_options.ids : UuidIdSource::instance();
}

platform::SecureKeyStore& KdsService::linkKeyStore() {
    // A store given in the options wins; otherwise a file store is made at first use and kept for
    // later calls.
    if (_options.linkKeyStore)
        return *_options.linkKeyStore;
    if (!_ownKeyStore)
        _ownKeyStore =
            std::make_unique<platform::FileSecureKeyStore>(platform::FileSecureKeyStore::defaultFolder());
    return *_ownKeyStore;
}

// ---- log ----------------------------------------------------------------------------------------------

void KdsService::log(const QString& text) {
    // The log belongs to this object's thread; other threads reach it through an OwnerPost (a line from
    // elsewhere goes to the program's log only).
    if (QThread::currentThread() != thread()) {
        vlog(text);
        return;
    }
    const QString line = _logLines.append(text, clock().nowUtc().toLocalTime().time());
    Q_EMIT logAdded(line);
}

// ---- controller and engine ----------------------------------------------------------------------------

KdsScreenController& KdsService::controller() const {
    // Without a controller, before start has got that far or after stop, this throws instead of
    // returning a null reference.
    if (!_controller)
        throw KdsServiceNotStarted();
    return *_controller;
}

KitchenEngine& KdsService::engine() const {
    // An extra screen has no engine, so this throws in that mode even after a successful start.
    if (!_engine)
        throw KdsServiceNotStarted();
    return *_engine;
}

// ---- start and stop -----------------------------------------------------------------------------------

QCoro::Task<void> KdsService::start(QString deviceIdArgument) {
    const QString deviceId = deviceIdArgument;
    if (_isStarted)
        co_return;
    // Set before the first await, so a second call during loading returns at once and builds
    // nothing twice.
    _isStarted = true;
    QPointer<KdsService> self(this);

    auto loadingSettings =
        _database.run([](AppDatabase& db) { return KitchenRepository(db).loadSettings(); });
    const schema::KdsLocalSetting settings = co_await guard(this, loadingSettings);
    // The service can be deleted while the job runs, so self is checked before a member is
    // touched. The same check follows the later awaits.
    if (!self)
        co_return;
    const QString host = settings.screenHost ? settings.screenHost->trimmed() : QString();
    // The client role without a host falls through and starts as a main screen.
    if (settings.screenRole == QLatin1String("client") && !host.isEmpty()) {
        startAsClientScreen(deviceId, host, static_cast<quint16>(settings.screenHostPort));
        co_return;
    }

    // The engine logs a failed write from the database worker: the line is carried to this object's thread,
    // which checks the service is still there.
    _engine = std::make_unique<KitchenEngine>(
        [post = OwnerPost<KdsService>(this)](const QString& line) {
            post([line](KdsService& service) { service.log(line); });
        },
        clock(), ids());
    _engine->setActor(deviceId);
    _controller = std::make_unique<LocalKdsScreenController>(*_engine);

    auto loadingOrders = _database.run([](AppDatabase& db) {
        // Both reads share one job, so no other step of this method comes between the orders and
        // the ids of the events already processed.
        KitchenRepository repository(db);
        return std::make_pair(repository.loadRecentOrders(), repository.loadProcessedEventIds());
    });
    const auto stored = co_await guard(this, loadingOrders);
    // An empty engine means stop ran during the await; going on would rebuild parts of a service
    // that has ended.
    if (!self || !_engine)
        co_return;
    // The stored orders and event ids go in before the persistence callbacks are connected, so
    // seeding can't write them back, and before a source is registered that could bring new
    // tickets.
    _engine->seedOrders(stored.first);
    _engine->seedProcessedEventIds(stored.second);
    connectPersistence();

    // Loaded before the listener opens, so the first ticket is mapped with the stored routing and
    // not with an empty configuration.
    auto reloading = reloadRoutingConfig();
    co_await guard(this, reloading);
    if (!self || !_engine)
        co_return;

    _tcpSource = buildSource(settings);
    _engine->registerSource(*_tcpSource);
    _hubInboundSource = std::make_unique<KdsHubInboundSource>(
        [this](const QString& line) { this->log(line); },
        VenquilTicketMapper(routingStationResolver([this] { return &_routingConfig; }), clock(), ids()),
        settings.kdsScreenKey);
    _engine->registerSource(*_hubInboundSource);

    // A key store that fails does not stop the start. The key stays empty, which refuses extra
    // screens, while the till's tickets still come in.
    const auto key = outcomeOf([this] { return screenLinkKey(); });
    if (key) {
        _linkKey = key.value();
    } else {
        _linkKey.clear();
        this->log(
            QStringLiteral("[KdsService] Koppelsleutel niet beschikbaar, extra schermen worden geweigerd: ") +
            key.errorMessage());
    }
    // Before the listener opens, so a screen that connects first already finds its handlers.
    attachScreenHost();

    openListener(QStringLiteral("[KdsService] Listener kon niet starten: "));

    _engine->start();
    _cleanupTimer.start();
    // Only the store is cleaned at start; the timer's runs clear the engine's memory as well.
    runCleanup(false);
    if (_outboxScheduler)
        _outboxScheduler->ensureStarted();
    // Not awaited, so start doesn't wait for the network. Without a customer API both the pull and
    // the report return at once, and the timer below isn't needed.
    [[maybe_unused]] auto sync = portalSync();
    if (_customerApi)
        _portalTimer.start();
}

void KdsService::startAsClientScreen(const QString& name, const QString& host, quint16 port) {
    // Reads the key but never makes one: a key generated here would not match the main screen's. A
    // failed read and a missing key get their own log lines, and the client starts in both cases.
    const auto key = outcomeOf([this] { return readStoredLinkKey(); });
    QString linkKey;
    if (key && key.value())
        linkKey = *key.value();
    else if (!key)
        this->log(QStringLiteral("[KdsService] Koppelsleutel niet leesbaar: ") + key.errorMessage());
    if (linkKey.isEmpty())
        this->log(
            QStringLiteral("[KdsService] Geen koppelsleutel ingesteld: het hoofdscherm weigert dit scherm"));

    _screenClient = std::make_unique<KdsScreenLinkClient>(
        name, host, [this](const QString& line) { this->log(line); }, port, linkKey, _options.clientOptions);
    _controller = std::make_unique<RemoteKdsScreenController>(_screenClient->screenClient());
    // Subscribed before the client starts, so the first snapshot's routing is not missed. This
    // configuration comes from the main screen and is not written to the local database.
    _configSubscription = _screenClient->configStream().listen([this](const KdsRoutingConfig& config) {
        _routingConfig = config;
        ++_routingRevision;
    });
    _screenClient->start();
    this->log(QStringLiteral("[KdsService] Extra-scherm-modus: verbinden met %1:%2").arg(host).arg(port));
}

QCoro::Task<void> KdsService::stop() {
    if (!_isStarted)
        co_return;
    // Cleared first, so a repeated stop does nothing and a later start is allowed.
    _isStarted = false;
    _cleanupTimer.stop();
    _portalTimer.stop();
    _listenerRetryTimer.stop();
    // Subscriptions are cancelled while the stream's owner still exists. Zero stands for no
    // subscription, and attachScreenHost relies on that to subscribe again after a restart.
    if (_engine && _ordersSubscription)
        _engine->ordersStream().cancel(_ordersSubscription);
    _ordersSubscription = 0;
    if (_screenLinkHost)
        _screenLinkHost->dispose();
    _screenLinkHost.reset();
    if (_screenClient && _configSubscription)
        _screenClient->configStream().cancel(_configSubscription);
    _configSubscription = 0;
    if (_screenClient)
        _screenClient->dispose();
    _screenClient.reset();
    _controller.reset();
    if (_tcpSource) {
        _tcpSource->disconnect();
        _tcpSource->dispose();
    }
    if (_engine) {
        _engine->stop();
        _engine->dispose();
    }
    _tcpSource.reset();
    // Sources replaced by changePort are kept until here.
    _retiredSources.clear();
    _engine.reset();
}

// ---- sources, host and persistence --------------------------------------------------------------------

std::unique_ptr<KdsTcpInboundSource> KdsService::buildSource(const schema::KdsLocalSetting& settings) {
    KdsTcpInboundOptions options;
    // The port in the options goes before the stored one.
    options.listenPort = _options.listenPortOverride ? *_options.listenPortOverride
                                                     : static_cast<quint16>(settings.listenPort);
    options.listenAddress = _options.listenAddress;
    options.sourceVenquilEnabled = settings.sourceVenquilEnabled;
    options.sourcePrinterEnabled = settings.sourcePrinterEnabled;
    options.idleTimeout = _options.listenerIdleTimeout;
    // The resolver gets a function that returns the address of _routingConfig, so a reloaded
    // configuration applies to the next ticket without building the source again.
    const auto resolver = routingStationResolver([this] { return &_routingConfig; });
    // The last two functions keep payloads on disk: one under the kind "raw" and one for payloads
    // that were not recognised.
    auto source = std::make_unique<KdsTcpInboundSource>(
        options, VenquilTicketMapper(resolver, clock(), ids()), KpPrintMapper(resolver, clock(), ids()),
        [this](const QString& line) { this->log(line); },
        [this](const QByteArray& bytes, const QString&) { dumpPayload(bytes, QStringLiteral("raw")); },
        [this](const QByteArray& bytes, const QString&) { dumpPayload(bytes, QStringLiteral("onherkend")); });
    source->setRecognisedHandler([this](KitchenPayloadKind kind, bool dropped, const QString& peer) {
        noteTicket(kind, dropped, peer);
    });
    return source;
}

void KdsService::noteTicket(KitchenPayloadKind kind, bool dropped, const QString& peer) {
    // "address:port": the port is the till's own for this one connection.
    const qsizetype colon = peer.lastIndexOf(QLatin1Char(':'));
    // Cuts at the last colon, so "till:50412" is counted as "till" and new connections of one till
    // add up under one sender. A peer without a colon, or with its only colon in front, is kept
    // whole.
    const QString address = colon > 0 ? peer.left(colon) : peer;
    // Dropped tickets are counted too; only they also raise the signal.
    _senders.record(address, kind, dropped, clock().nowUtc());
    if (dropped)
        Q_EMIT ticketDropped(address, isPrinterPayload(kind));
}

std::vector<KitchenSenderCount> KdsService::sendersLastDay() const {
    return _senders.lastDay(clock().nowUtc());
}

void KdsService::attachScreenHost() {
    // Called at start and again after a port change. The host and the order subscription are made
    // once, while the handlers are set on each new source.
    if (!_screenLinkHost) {
        _screenLinkHost = std::make_unique<KdsScreenHost>(
            [this] {
                // The engine is looked up at each snapshot, and without one the screens get an
                // empty list. The orders are narrowed for the current local time before they are
                // sent.
                return _engine
                           ? ordersVoorGekoppeldScherm(_engine->allOrders(), clock().nowUtc().toLocalTime())
                           : std::vector<KitchenOrder>();
            },
            [this] { return _routingConfig; },
            [this](const Json& message, const QString& actor) { applyScreenAction(message, actor); },
            [this](const QString& line) { this->log(line); }, [this] { return _linkKey; },
            _options.hostOptions);
    }
    if (_tcpSource) {
        KdsScreenHost* host = _screenLinkHost.get();
        _tcpSource->setScreenHandlers(
            [host](QTcpSocket* socket, const QString& hello, const QByteArray& rest, const QString& peer) {
                host->attach(socket, hello, rest, peer);
            },
            [host](QTcpSocket* socket, const QByteArray& bytes) { host->onData(socket, bytes); },
            [host](QTcpSocket* socket) { host->onDone(socket); });
    }
    if (_engine && !_ordersSubscription) {
        // A change in the orders only arms the host's timer; the snapshot reads the orders when
        // the delay has passed.
        _ordersSubscription = _engine->ordersStream().listen([this](const KitchenOrderList&) {
            if (_screenLinkHost)
                _screenLinkHost->notifyChanged();
        });
    }
}

void KdsService::applyScreenAction(const Json& message, const QString& actor) {
    if (!_engine)
        return;
    // Only an unknown action is logged here. An exception goes up to the host, which logs it with
    // the actor's name and still schedules a snapshot.
    if (applyKdsScreenAction(*_engine, message, actor) == KdsScreenActionResult::unknownAction)
        this->log(QStringLiteral("[KdsService] Onbekende schermactie: ") +
                  kitchen_json::optString(message, "action").value_or(QString()));
}

void KdsService::connectPersistence() {
    AppDatabase& database = _database;
    _engine->setPersistOrderCallback([&database](const KitchenOrder& order, KitchenEngine::PersistDone done) {
        database.run([order, done](AppDatabase& db) {
            // The job passes the outcome of the write to done, the engine's own callback.
            replyWith(done, [&] {
                KitchenRepository(db).persistOrder(order);
                return true;
            });
        });
    });
    // Copied once here, so the database jobs don't read members of the service from another
    // thread.
    const KdsOutboxIdentity identity{_tenantId, _locationId, _deviceId};
    _engine->setPersistEventCallback([this, &database, identity](const KitchenEvent& event,
                                                                 KitchenEngine::PersistDone done) {
        // The order as it is in memory now, right after the engine recorded the event.
        std::vector<KdsCloudEvent> cloud;
        // Turned into an outcome, so a failure here costs only the cloud event; the local event
        // below is still stored.
        const auto made = outcomeOf([&] {
            const auto order = event.kitchenOrderId ? _engine->order(*event.kitchenOrderId) : std::nullopt;
            return kdsCloudEvents(order, event, clock().nowUtc().toLocalTime());
        });
        if (made)
            cloud = made.value();
        else
            this->log(QStringLiteral("[KdsService] Cloud-event overslaan: ") + made.errorMessage());
        // Fetched here because ids() reads the service. The job keeps only the pointer, so an id
        // source given in the options has to outlive the queued jobs.
        IdSource* idSource = &ids();
        QPointer<KdsService> self(this);
        database.run([event, cloud, identity, idSource, self, done](AppDatabase& db) {
            const bool persisted = replyWith(done, [&] {
                KitchenRepository(db).persistEvent(event);
                return true;
            });
            // Cloud events are queued only once the local event is stored. The engine has had its
            // answer by then, so a failure while queueing does not count as a failed write of the
            // event.
            if (!persisted || cloud.empty())
                return;
            try {
                enqueueKdsCloudEvents(db, cloud, identity, *idSource);
            } catch (const std::exception& error) {
                const QString text =
                    QStringLiteral("[KdsService] Cloud-event overslaan: ") + QString::fromUtf8(error.what());
                // The job runs on the database worker. The line is posted to the application's
                // thread, and self is looked at only there.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [self, text] {
                        if (self)
                            self->log(text);
                    },
                    Qt::QueuedConnection);
            }
        });
    });
}

std::optional<QString> KdsService::connectListener() {
    // No value means either that there is no source or that connect reported no error.
    if (!_tcpSource)
        return std::nullopt;
    return _tcpSource->connect();
}

void KdsService::openListener(const QString& failurePrefix) {
    // Clears what an earlier attempt left, so the error and the retry timer describe this attempt
    // alone.
    _listenerRetryTimer.stop();
    _listenerError.reset();
    if (const auto error = connectListener()) {
        _listenerError = error;
        this->log(failurePrefix + *error);
        // The timer repeats until retryListener succeeds or finds nothing left to open.
        _listenerRetryTimer.start();
    }
}

void KdsService::retryListener() {
    // Ends the retries when there is no source, as during a port change or after stop, or when the
    // listener is already open.
    if (!_tcpSource || _tcpSource->isListening()) {
        _listenerRetryTimer.stop();
        return;
    }
    // Quiet while the port stays taken: the first failure was logged and the screen shows it.
    if (const auto error = connectListener()) {
        _listenerError = error;
        return;
    }
    _listenerError.reset();
    _listenerRetryTimer.stop();
    this->log(QStringLiteral("[KdsService] Listener gestart op poort %1 na een nieuwe poging")
                  .arg(_tcpSource->serverPort()));
}

void KdsService::runCleanup(bool memoryToo) {
    // Memory is cleared directly, while the database part runs as a job that nobody waits for.
    if (memoryToo && _engine)
        _engine->ruimGeheugenOp();
    [[maybe_unused]] auto cleaning = cleanStore();
}

QCoro::Task<void> KdsService::cleanStore() {
    QPointer<KdsService> self(this);
    auto cleaning = asOutcome(_database.run([](AppDatabase& db) { KitchenRepository(db).cleanup(); }));
    const TaskOutcome<void> cleaned = co_await guard(this, cleaning);
    // Failures end here as a log line, because the caller has dropped the task and would not see
    // an exception.
    if (self && !cleaned)
        this->log(QStringLiteral("[KdsService] Opschoning mislukt: ") + cleaned.errorMessage());
}

void KdsService::dumpPayload(const QByteArray& bytes, const QString& kind) {
    // Without a folder in the options, captures go to kds_captures under the application's data
    // folder.
    const QString folder = _options.captureFolder.isEmpty()
                               ? QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                     .filePath(QStringLiteral("kds_captures"))
                               : _options.captureFolder;
    // Saving is a side matter, so an exception is caught and the ticket's own handling goes on.
    const auto saved =
        outcomeOf([&] { return saveKdsCapture(folder, bytes, kind, clock().nowUtc().toMSecsSinceEpoch()); });
    if (!saved) {
        this->log(QStringLiteral("[KdsService] Payload bewaren mislukt: ") + saved.errorMessage());
        return;
    }
    // Raw payloads are saved quietly, as a line for each would fill the log; a payload of another
    // kind is logged with the value the save returned.
    if (kind != QLatin1String("raw"))
        this->log(QStringLiteral("[KdsService] Onherkende payload bewaard: ") + saved.value());
}

// ---- routing configuration and settings ----------------------------------------------------------------

QCoro::Task<void> KdsService::reloadRoutingConfig() {
    QPointer<KdsService> self(this);
    auto loading = _database.run([](AppDatabase& db) { return KitchenRepository(db).loadRoutingConfig(); });
    const KdsRoutingConfig config = co_await guard(this, loading);
    if (self) {
        // Replaced only after a complete load, so a failed load keeps the routing in use. The
        // higher revision tells readers that anything they derived from the old one is out of
        // date.
        _routingConfig = config;
        ++_routingRevision;
    }
}

KdsService::SettingsInputs KdsService::readSettingsInputs(AppDatabase& database, const QString& locationId) {
    // Runs inside a database job and takes the location as an argument, so it needs no member of
    // the service. Doing every read in one job spares the callers a series of awaits.
    KitchenRepository repository(database);
    SettingsInputs inputs;
    inputs.row = repository.loadSettings();
    inputs.laatsteBronSysteem = repository.laatsteBronSysteem();
    inputs.printCategorieen = repository.venquilPrintCategorieen(locationId);
    // The steps build on each other: the till system follows from the settings and the last source
    // system, the view needs that system, and the base groups need both.
    const QString posSystem = kdsPosSystem(inputs.row, inputs.laatsteBronSysteem);
    inputs.view = kdsSettingsView(inputs.row, posSystem);
    inputs.basisGroepen = kdsBasisGroepen(inputs.view, posSystem, inputs.printCategorieen);
    return inputs;
}

void KdsService::applySettingsInputs(const SettingsInputs& inputs) {
    // groepVolgorde sorts by these positions, so the revision rises here too although the routing
    // itself did not change.
    _baseGroupPositions = kdsBasisGroepPosities(inputs.basisGroepen);
    ++_routingRevision;
}

QCoro::Task<KdsSettingsView> KdsService::loadSettings() {
    QPointer<KdsService> self(this);
    auto reading =
        _database.run([location = _locationId](AppDatabase& db) { return readSettingsInputs(db, location); });
    const SettingsInputs inputs = co_await guard(this, reading);
    // Even a plain read of the settings refreshes the positions. When the service has gone, the
    // caller still gets the view, which needs no member.
    if (self)
        applySettingsInputs(inputs);
    co_return inputs.view;
}

QStringList KdsService::localIpAddresses() {
    QStringList addresses;
    for (const QNetworkInterface& networkInterface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry& entry : networkInterface.addressEntries()) {
            const QHostAddress address = entry.ip();
            // Keeps IPv4 addresses that another device on the network could use; loopback and
            // link-local ones are skipped. Without a network the list is empty.
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback() ||
                address.isLinkLocal())
                continue;
            addresses.push_back(address.toString());
        }
    }
    return addresses;
}

QCoro::Task<KdsRuntimeInfo> KdsService::runtimeInfo() {
    co_return KdsRuntimeInfo{localIpAddresses()};
}

bool KdsService::isListening() const {
    return _tcpSource && _tcpSource->isListening();
}

quint16 KdsService::listeningPort() const {
    // Zero when there is no source.
    return _tcpSource ? _tcpSource->serverPort() : 0;
}

QCoro::Task<void> KdsService::changePort(int port) {
    QPointer<KdsService> self(this);
    KdsSettingsUpdate update;
    update.listenPort = port;
    auto saving = _database.run([update](AppDatabase& db) { KitchenRepository(db).saveSettings(update); });
    co_await guard(this, saving);
    // Without an engine, as on an extra screen, the port is only stored.
    if (!self || !_engine)
        co_return;
    if (_tcpSource) {
        _tcpSource->disconnect();
        _tcpSource->dispose();
        // Moved aside and not destroyed, because the engine was given a reference to this source
        // when it was registered. From here until the new source is built _tcpSource is empty, so
        // isListening is false.
        _retiredSources.push_back(std::move(_tcpSource));
    }
    auto reading = _database.run([](AppDatabase& db) { return KitchenRepository(db).loadSettings(); });
    const schema::KdsLocalSetting settings = co_await guard(this, reading);
    // Checked again, since stop may have run during the second await.
    if (!self || !_engine)
        co_return;
    _tcpSource = buildSource(settings);
    _engine->registerSource(*_tcpSource);
    // The new source has no screen handlers yet, so the existing host is attached to it before the
    // port opens.
    attachScreenHost();
    openListener(QStringLiteral("[KdsService] Listener kon niet starten op poort %1: ").arg(port));
}

void KdsService::applySourceToggles(bool venquilEnabled, bool printerEnabled) {
    if (!_tcpSource)
        return;
    // Applies to the running source, so the port stays open and connections are not ended by the
    // change.
    _tcpSource->setSourceVenquilEnabled(venquilEnabled);
    _tcpSource->setSourcePrinterEnabled(printerEnabled);
}

QCoro::Task<KdsSettingsChangeResult> KdsService::applySettings(KdsSettingsChange changeArgument) {
    const KdsSettingsChange change = changeArgument;
    KdsSettingsChangeResult result;
    const KdsSettingsUpdate update = change.update;
    const std::optional<QString> stationFilter = change.stationFilter;
    auto storing = asOutcome(_database.run([update, stationFilter](AppDatabase& d) {
        // One transaction, so the settings and the station filter are stored together or not at
        // all.
        d.connection().transaction([&] {
            KitchenRepository repository(d);
            repository.saveSettings(update);
            repository.saveStationFilter(stationFilter);
        });
    }));
    const TaskOutcome<void> stored = co_await guard(this, storing);
    if (!stored) {
        vlog(QStringLiteral("kds_shell_page: instellingen opslaan mislukt: ") + stored.errorMessage());
        // A failed save returns before anything that is running has been touched.
        co_return result;
    }
    result.stored = true;
    if (_hubInboundSource)
        _hubInboundSource->setKdsScreenKey(change.screenKey);
    // A restart reads the settings just stored, including the port and the source switches, so the
    // separate steps in the other branch are not needed then.
    if (change.restart) {
        auto stopping = asOutcome(stop());
        // A failed stop is logged and the start is still tried.
        const TaskOutcome<void> stopped = co_await guard(this, stopping);
        if (!stopped)
            vlog(QStringLiteral("kds_shell_page: stoppen mislukt: ") + stopped.errorMessage());
        auto starting = asOutcome(start(change.deviceId));
        const TaskOutcome<void> started = co_await guard(this, starting);
        if (!started)
            vlog(QStringLiteral("kds_shell_page: herstart mislukt: ") + started.errorMessage());
    } else if (change.applySourceToggles) {
        applySourceToggles(change.sourceVenquilEnabled, change.sourcePrinterEnabled);
        // A port change is looked at only in this branch, after the switches, and changePort
        // builds its source from the stored settings.
        if (change.changePort) {
            auto changing = asOutcome(changePort(*change.changePort));
            const TaskOutcome<void> changed = co_await guard(this, changing);
            if (!changed) {
                vlog(QStringLiteral("kds_shell_page: poort wijzigen mislukt: ") + changed.errorMessage());
                // The settings stay stored and the switches stay applied; the result reports only
                // the port as failed.
                result.portChanged = false;
            }
        }
    }
    co_return result;
}

QCoro::Task<TouchPointGegevens> KdsService::haalIcrOp(QString hostArgument, int port, QString codeArgument) {
    const QString host = hostArgument;
    const QString code = codeArgument;
    QPointer<KdsService> self(this);
    const TouchPointSocketClient client(TouchPointSocketClient::kTimeout);
    auto fetching = client.haalOp(host, port, code);
    const TouchPointGegevens gegevens = co_await guard(this, fetching);
    // The fetched data is still handed to the caller, but without the service it is neither stored
    // nor reported.
    if (!self)
        co_return gegevens;
    // Written to text on this side, so the job carries two strings and the time of fetching.
    const QString groups = schrijfIcrGroepen(gegevens.productgroepen);
    const QString categories = schrijfIcrGroepen(gegevens.kpCategorieen);
    const QDateTime fetchedAt = clock().nowUtc();
    auto saving = _database.run([fetchedAt, groups, categories](AppDatabase& db) {
        KitchenRepository(db).saveIcrGegevens(fetchedAt, groups, categories);
    });
    co_await guard(this, saving);
    if (self) {
        this->log(QStringLiteral("[KdsService] %1 groepen en %2 KP-categorieën opgehaald uit %3:%4")
                      .arg(gegevens.productgroepen.size())
                      .arg(gegevens.kpCategorieen.size())
                      .arg(host)
                      .arg(port));
        // Not awaited, so the caller gets the data without waiting for the portal. The report
        // reads the groups saved just above.
        [[maybe_unused]] auto report = meldCatalogus();
    }
    co_return gegevens;
}

QCoro::Task<QStringList> KdsService::categorySuggestions() {
    auto reading = _database.run([](AppDatabase& db) {
        KitchenRepository repository(db);
        // The categories seen on stored lines and the fetched groups are read in one job and
        // joined afterwards, outside the database.
        return std::make_pair(repository.distinctLineCategories(),
                              leesIcrGroepen(repository.loadSettings().icrGroupsJson));
    });
    const auto read = co_await guard(this, reading);
    co_return kdsCategorySuggestions(read.first, read.second);
}

QCoro::Task<std::vector<KdsIndelingItem>> KdsService::indelingItems(QString posSystemArgument,
                                                                    QString scopeArgument) {
    const QString posSystem = posSystemArgument;
    const QString scope = scopeArgument;
    QPointer<KdsService> self(this);
    auto reading = _database.run([location = _locationId, posSystem](AppDatabase& db) {
        KitchenRepository repository(db);
        KdsIndelingBronnen bronnen;
        const SettingsInputs inputs = readSettingsInputs(db, location);
        bronnen.kpCategories = inputs.view.icrKpCategories;
        bronnen.storedCourseNumbers = repository.distinctCourseNumbers();
        // Worked out again for the till system the caller passed. The ready list in the inputs
        // belongs to the stored system, which may be a different one.
        bronnen.basisGroepen = kdsBasisGroepen(inputs.view, posSystem, inputs.printCategorieen);
        bronnen.storedCategories = repository.distinctLineCategories();
        return bronnen;
    });
    KdsIndelingBronnen bronnen = co_await guard(this, reading);
    if (!self)
        co_return std::vector<KdsIndelingItem>();
    // The engine's orders are added after the await, on the service's side, because the database
    // job must not touch the engine.
    if (_engine)
        bronnen.orders = _engine->allOrders();
    co_return kdsIndelingItems(_routingConfig, scope, bronnen);
}

QCoro::Task<std::vector<KdsIndelingItem>>
KdsService::bewaarIndeling(std::vector<KdsIndelingItem> itemsArgument, QString posSystemArgument,
                           QString scopeArgument) {
    const std::vector<KdsIndelingItem> items = itemsArgument;
    const QString posSystem = posSystemArgument;
    const QString scope = scopeArgument;
    QPointer<KdsService> self(this);
    IdSource& idSource = ids();
    // The rules get their ids here, before the job starts, so the job only writes a finished list.
    const auto rules = kdsIndelingRegels(items, scope, [&idSource] { return idSource.newId(); });
    auto saving =
        _database.run([rules, scope](AppDatabase& db) { KitchenRepository(db).saveRuleOrder(rules, scope); });
    co_await guard(this, saving);
    if (!self)
        co_return std::vector<KdsIndelingItem>();
    // Reloaded from the database, so that memory holds what was stored before the screens, the
    // portal and the returned list use it.
    auto reloading = reloadRoutingConfig();
    co_await guard(this, reloading);
    if (!self)
        co_return std::vector<KdsIndelingItem>();
    // The orders did not change, so their stream stays silent and the host has to be told
    // directly.
    if (_screenLinkHost)
        _screenLinkHost->notifyChanged();
    [[maybe_unused]] auto report = meldCatalogus();
    auto listing = indelingItems(posSystem, scope);
    co_return co_await listing;
}

int KdsService::groepVolgorde(const std::optional<QString>& category) const {
    // Depends on the routing and also on the base positions, which loadSettings and meldCatalogus
    // fill.
    return kdsGroepVolgorde(_routingConfig, _baseGroupPositions, category);
}

int KdsService::gangVolgorde(int courseNumber) const {
    return kdsGangVolgorde(_routingConfig, courseNumber);
}

// ---- screen link key ----------------------------------------------------------------------------------

std::optional<QString> KdsService::readStoredLinkKey() {
    const auto stored = linkKeyStore().read(kLinkKeyName());
    if (!stored)
        return std::nullopt;
    const QString key = normaliseKdsScreenLinkKey(*stored);
    // A stored key with nothing left after normalising counts as no key.
    return key.isEmpty() ? std::nullopt : std::optional<QString>(key);
}

QString KdsService::screenLinkKey() {
    // Returns the stored key if there is one; otherwise makes a key and writes it before returning
    // it, so later calls give the same one. An exception from the store goes to the caller.
    if (const auto stored = readStoredLinkKey())
        return *stored;
    const QString key = newKdsScreenLinkKey();
    linkKeyStore().write(kLinkKeyName(), key);
    return key;
}

void KdsService::setScreenLinkKey(const QString& key) {
    const QString normal = normaliseKdsScreenLinkKey(key);
    // Refused before the write, so an empty entry can't replace the key in use.
    if (normal.isEmpty())
        throw std::invalid_argument("Vul de koppelsleutel van het hoofdscherm in.");
    // Stored in the normalised form. The running host or client keeps the key it was given until
    // the next start reads the store.
    linkKeyStore().write(kLinkKeyName(), normal);
}

// ---- portal -------------------------------------------------------------------------------------------

bool KdsService::portalConfigured() const {
    return _portal->portalConfigured();
}

std::optional<QString> KdsService::lastCatalogueReport() const {
    return _portal->lastCatalogueReport();
}

QCoro::Task<void> KdsService::portalSync() {
    QPointer<KdsService> self(this);
    // The pull comes first because the report asks the link whether the portal manages the
    // routing. A failed pull is logged inside the link and the report still follows.
    auto pulling = KdsPortalLink::pullRoutingConfig(_portal, [this, self]() -> QCoro::Task<void> {
        // The link can run on after the service has gone, so the reload checks self before it uses
        // a member.
        if (!self)
            co_return;
        auto reloading = reloadRoutingConfig();
        co_await guard(this, reloading);
    });
    co_await guard(this, pulling);
    if (!self)
        co_return;
    auto reporting = meldCatalogus();
    co_await reporting;
}

QCoro::Task<void> KdsService::meldCatalogus() {
    // An extra screen doesn't report. The running client is checked here without a database read,
    // and the stored role is checked again below.
    if (!_customerApi || _screenClient)
        co_return;
    QPointer<KdsService> self(this);
    auto reading = asOutcome(_database.run(
        [location = _locationId](AppDatabase& db) { return readSettingsInputs(db, location); }));
    const TaskOutcome<SettingsInputs> inputs = co_await guard(this, reading);
    if (!self)
        co_return;
    if (!inputs) {
        this->log(QStringLiteral("[KdsService] Catalogus melden mislukt: ") + inputs.errorMessage());
        co_return;
    }
    // Each report also refreshes the base positions, so the regular portal sync keeps the sorting
    // up to date.
    applySettingsInputs(inputs.value());
    const KdsSettingsView& view = inputs->view;
    if (view.isClientRole())
        co_return;
    std::vector<TouchPointGroep> groups;
    std::vector<TouchPointGroep> kpCategories;
    if (view.posSystem == QLatin1String("icrtouch")) {
        groups = view.icrGroups;
        kpCategories = view.icrKpCategories;
    } else {
        int number = 0;
        // Print categories carry no number of their own, so they are numbered from 1 in list
        // order: "Bar" and "Grill" become 1 and 2. The second list stays empty for these systems.
        for (const auto& name : inputs->printCategorieen)
            groups.push_back(TouchPointGroep{++number, name});
    }
    // When the portal manages the routing, the report leaves the configuration out; otherwise the
    // local one goes along.
    const std::optional<KdsRoutingConfig> config =
        _portal->portalConfigured() ? std::nullopt : std::optional<KdsRoutingConfig>(_routingConfig);
    // A regular sync costs no request while nothing has changed, because sendCatalogue skips a
    // report equal to the last accepted one.
    auto sending = KdsPortalLink::sendCatalogue(
        _portal, kdsCatalogusMelding(config, groups, view.posSystem, kpCategories));
    co_await sending;
}

} // namespace venquil
