#include "services/hub/venquil_hub_server.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/hub/hub_shared_pins.h"
#include "core/runtime/clock.h"
#include "services/hub/hub_manager_check.h"
#include "services/hub/hub_register_database.h"
#include "services/hub/hub_request_verifier.h"
#include "services/hub/hub_route_groups.h"
#include "services/hub/hub_shared_pin_deriver.h"
#include "services/hub/hub_sse_frame.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

namespace venquil_hub_server_detail {

HubServerIdentity withInstanceId(HubServerIdentity identity) {
    if (identity.hubInstanceId.isEmpty())
        identity.hubInstanceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return identity;
}

// The routes that take whole records; every other route is a command with a small body.
qsizetype hubRouteBodyCap(const QString& method, const QString& pattern) {
    static const QStringList records{
        QStringLiteral("POST /hub/v1/orders/snapshot"),  QStringLiteral("POST /hub/v1/parked-orders"),
        QStringLiteral("POST /hub/v1/sales/receipt"),    QStringLiteral("POST /hub/v1/sync/events"),
        QStringLiteral("POST /hub/v1/kds/ticket"),       QStringLiteral("POST /hub/v1/print"),
        QStringLiteral("POST /hub/v1/closeout/z/result")};
    return records.contains(method + QLatin1Char(' ') + pattern) ? VenquilHubServer::kMaxBodyBytes
                                                                 : VenquilHubServer::kCommandBodyBytes;
}

// A text field of an event's payload; empty when the payload has none.
QString payloadText(const HubEventEnvelope& envelope, const char* key) {
    if (!envelope.payload.is_object())
        return QString();
    const auto found = envelope.payload.find(key);
    return found != envelope.payload.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
}

// Ends a relayed kitchen ticket's watch with whether a kitchen screen of its key had the ticket.
void finishWatch(QPromise<bool>& watch, bool had) {
    watch.addResult(had);
    watch.finish();
}

} // namespace venquil_hub_server_detail

using namespace venquil_hub_server_detail;

VenquilHubServer::VenquilHubServer(HubDatabase& hubDatabase, HubStateStore& store,
                                   AppDatabase& registerDatabase, HubServerIdentity identity, Options options,
                                   QObject* parent)
    : VenquilHubServer(hubDatabase, store, std::make_shared<HubRegisterDatabase>(registerDatabase),
                       std::move(identity), std::move(options), parent) {}

VenquilHubServer::VenquilHubServer(HubDatabase& hubDatabase, HubStateStore& store,
                                   std::shared_ptr<HubRegisterDatabase> registerDatabase,
                                   HubServerIdentity identity, Options options, QObject* parent)
    : QObject(parent), _context(hubDatabase, store, registerDatabase, withInstanceId(std::move(identity))),
      _options(std::move(options)), _clock(_options.clock ? *_options.clock : SystemClock::instance()),
      _ownerLog(std::make_shared<std::function<void(const QString&)>>(_options.log)),
      _nonces(std::make_shared<HubNonceCache>(_options.maxNonces, _options.maxNoncesPerDevice)),
      _verifier(std::make_shared<const HubRequestVerifier>(
          hubDatabase, store, _context.identity().hubDeviceId, _options.signatureClock, _nonces,
          // Lines of checks on other threads go to the log while the server lives.
          [post = OwnerPost<VenquilHubServer>(this)](const QString& line) {
              post([line](VenquilHubServer& server) { server.writeLog(line); });
          })) {
    _context.setClock(&_clock);
    _pinDeriver = std::make_unique<HubSharedPinDeriver>(*registerDatabase,
                                                        [this](const QString& line) { writeLog(line); });
    _pingTimer.setInterval(_options.pingInterval);
    connect(&_pingTimer, &QTimer::timeout, this, [this] { ping(); });
}

VenquilHubServer::~VenquilHubServer() {
    stop();
    // The store may outlive the server: its hooks must not reach a server that is gone.
    _context
        .withStore([](HubStateStore& store) {
            store.onEventBroadcast = {};
            store.onDeviceStreamClosed = {};
        })
        .waitForFinished();
}

bool VenquilHubServer::isListening() const {
    return _http && _http->isListening();
}

quint16 VenquilHubServer::port() const {
    return _http ? _http->port() : 0;
}

int VenquilHubServer::openStreamCount() const {
    int count = 0;
    for (const auto& [deviceId, stream] : _streams)
        if (stream && !stream->isClosed())
            ++count;
    return count;
}

int VenquilHubServer::sharedPinsDerivedAhead() const {
    return _pinDeriver->derivedAhead();
}

QDateTime VenquilHubServer::now() const {
    return _clock.nowUtc();
}

QDateTime VenquilHubServer::signatureNow() const {
    return _verifier->now();
}

void VenquilHubServer::writeLog(const QString& line) const {
    if (*_ownerLog)
        (*_ownerLog)(line);
    else
        vlog(line);
}

void VenquilHubServer::cutOwnerLog() {
    *_ownerLog = nullptr;
}

LanHttpRouter VenquilHubServer::buildRouter() {
    LanHttpRouter router;
    registerServerRoutesHead(router); // health, events, session login and logout
    registerHubLockRoutes(router, _context);
    registerHubPinChallengeRoute(router, _context);
    registerServerRoutesTail(router); // discover, location, pairing, devices, master-data changes
    registerHubOrderRoutes(router, _context);
    registerHubOperationRoutes(router, _context);
    if (_options.extraRoutes)
        _options.extraRoutes(router);
    router.capBodies(
        [](const LanHttpRouter::Route& route) { return hubRouteBodyCap(route.method, route.pattern); });
    // The signage players' requests wait in a strangers' line of their own: health, discovery and pairing
    // never wait behind bundles.
    router.assignLines([](const LanHttpRouter::Route& route) {
        return route.pattern.startsWith(QLatin1String("/signage")) ? LanHttpLine::screens
                                                                   : LanHttpLine::devices;
    });
    return router;
}

QCoro::Task<std::optional<QString>> VenquilHubServer::start() {
    if (isListening())
        co_return std::nullopt;
    // The nonces of the last minute from before a restart, before the first request is read.
    {
        const QPointer<VenquilHubServer> self(this);
        const qint64 nowMs = signatureNow().toMSecsSinceEpoch();
        const std::size_t maxRows = _options.maxNonces;
        const std::shared_ptr<HubNonceCache> nonces = _nonces;
        auto loading = asOutcome(_context.withStore([nowMs, maxRows, nonces](HubStateStore& store) {
            std::vector<HubNonceKey> dropped;
            for (const schema::HubSeenNonceRow& row : store.seenNonces(nowMs, maxRows))
                nonces->restore(row.deviceId, row.nonce.toLatin1(), row.forgetAtMs, nowMs, &dropped);
            return dropped;
        }));
        const TaskOutcome<std::vector<HubNonceKey>> kept = co_await guard(this, loading);
        if (!self)
            co_return QStringLiteral("server is gone");
        if (!kept) {
            writeLog(QStringLiteral("[hub] bewaarde nonces niet te lezen: %1").arg(kept.errorMessage()));
            co_return kept.errorMessage();
        }
        const std::vector<HubNonceKey> dropped = kept.value();
        // Rows the cache did not take again (over lowered bounds) go too.
        if (!dropped.empty()) {
            auto forgetting = asOutcome(
                _context.withStore([dropped](HubStateStore& store) { store.forgetSeenNonces(dropped); }));
            const TaskOutcome<void> forgotten = co_await guard(this, forgetting);
            if (!self)
                co_return QStringLiteral("server is gone");
            if (!forgotten)
                writeLog(
                    QStringLiteral("[hub] overtollige nonces niet gewist: %1").arg(forgotten.errorMessage()));
        }
    }
    // The addresses where paired devices proved themselves before, so after a restart their connections
    // are not counted with the strangers'.
    std::vector<QString> provenAddresses;
    {
        const QPointer<VenquilHubServer> self(this);
        auto reading =
            asOutcome(_context.withStore([](HubStateStore& store) { return store.provenDeviceAddresses(); }));
        const TaskOutcome<std::vector<QString>> known = co_await guard(this, reading);
        if (!self)
            co_return QStringLiteral("server is gone");
        if (known)
            provenAddresses = known.value();
        else
            writeLog(QStringLiteral("[hub] bekende adressen niet te lezen: %1").arg(known.errorMessage()));
    }
    LanHttpServer::Options httpOptions;
    // Each address a device proves itself from is kept with its record (on the hub worker; nothing waits).
    httpOptions.proven = [self = QPointer<VenquilHubServer>(this)](const QString& address,
                                                                   const QString& caller) {
        if (self)
            self->_context.withStore(
                [address, caller](HubStateStore& store) { store.noteProvenAddress(caller, address); });
    };
    httpOptions.limits.bodyBytes = kMaxBodyBytes;
    httpOptions.maxBodyBytesInFlight = kBodyBytesInFlight;
    httpOptions.headTimeout = _options.headTimeout;
    httpOptions.jsonBodies = true;
    httpOptions.log = [sink = _ownerLog](const QString& line) {
        if (*sink)
            (*sink)(line);
        else
            vlog(line);
    };
    auto http = std::make_unique<LanHttpServer>(buildRouter(), httpOptions);
    http->rememberProven(provenAddresses);
    http->setIoGuard(HubRequestVerifier::ioGuard(_verifier));
    // Only a request signed by a paired device sends a body larger than the open routes take.
    http->setBodyAdmission([verifier = _verifier](LanHttpRequest head) -> QCoro::Task<bool> {
        const QFuture<HubRequestVerifier::Check> checking = verifier->check(head, false);
        const HubRequestVerifier::Check check = co_await checking;
        co_return check.device.has_value();
    });
    if (std::optional<QString> error = http->listen(_options.bindAddress, _options.port)) {
        writeLog(QStringLiteral("[hub] server kon poort %1 niet openen: %2").arg(_options.port).arg(*error));
        co_return error;
    }
    _http = std::move(http);
    // Relayed kitchen tickets count as delivered only when a kitchen screen of their key had them here.
    _context.hooks().kdsTicketWatch = [this](const QString& documentId) {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        std::shared_ptr<QPromise<bool>>& watch = _kdsTicketWatches[documentId];
        // The same ticket relayed again before the first hand-out: the earlier relay counts it as not
        // delivered, so the register sends it once more.
        if (watch)
            finishWatch(*watch, false);
        watch = promise;
        return promise->future();
    };
    _context.hooks().withholdsPinHashes = [this](const LanHttpRequest& request) {
        return withholdsPinHashes(request);
    };
    _context.hooks().sharedPinsSettled = [this] { return _pinDeriver->settled(); };
    _context.hooks().sharedPinsDerivedOnRequest = [this](int count) {
        noteSharedPinsDerivedOnRequest(count);
    };
    // The users' PIN verifiers are derived now and after every change, not when a device first asks.
    _pinDeriver->start();

    const QPointer<VenquilHubServer> self(this);
    const HubServerIdentity identity = _context.identity();
    const std::shared_ptr<HubRegisterDatabase> registerDatabase = _context.registerDatabaseLink();
    // The events to the streams are the LAN's work: they wait behind the register's own.
    const OwnerPost<VenquilHubServer> toStreams(this, WorkRank::lan);
    const OwnerPost<VenquilHubServer> toServer(this);
    auto presenting =
        asOutcome(_context.withStore([toStreams, toServer, identity, registerDatabase](HubStateStore& store) {
            // Both hooks run on the hub worker; the work moves to the event loop.
            store.onEventBroadcast = [toStreams](const HubEventEnvelope& envelope) {
                toStreams([envelope](VenquilHubServer& server) { server.distribute(envelope); });
            };
            store.onDeviceStreamClosed = [toServer](const QString& deviceId) {
                toServer([deviceId](VenquilHubServer& server) { server.closeStreamOf(deviceId); });
            };
            if (!store.isManagerAllowed)
                store.isManagerAllowed = [registerDatabase](const QString& userId,
                                                            const QString& permission) {
                    return hubUserHoldsPermission(*registerDatabase, userId, permission);
                };
            store.configureHubPresentation(identity.hubDeviceId, identity.hubInstanceId,
                                           identity.locationLabel, identity.publicBaseUrl);
            store.ensurePairingOffer(identity.hubDeviceId);
        }));
    const TaskOutcome<void> presented = co_await guard(this, presenting);
    if (!self)
        co_return QStringLiteral("server is gone");
    if (!presented) {
        writeLog(QStringLiteral("[hub] presentatie mislukt: %1").arg(presented.errorMessage()));
        stop();
        co_return presented.errorMessage();
    }
    _pingTimer.start();
    co_return std::nullopt;
}

void VenquilHubServer::stop() {
    _pingTimer.stop();
    _pinDeriver->stop();
    if (_http) {
        _http->close();
        // Its thread finishes the checks under way (their verdicts go nowhere now), so the server goes once
        // they ended.
        std::unique_ptr<LanHttpServer> http = std::move(_http);
        const std::shared_ptr<LanHttpActivity> activity = http->activity();
        if (activity->running() > 0) {
            LanHttpServer* closed = http.release();
            connect(activity.get(), &LanHttpActivity::idle, closed, [closed] { closed->deleteLater(); });
        }
    }
    for (auto& [deviceId, stream] : _streams)
        if (stream)
            stream->close();
    _streams.clear();
    _streamKdsScreenKeys.clear();
    _streamsWithoutPinHashes.clear();
    // Relays still waiting for their hand-out hear that no screen had the ticket.
    const auto watches = std::exchange(_kdsTicketWatches, {});
    for (const auto& [documentId, watch] : watches)
        finishWatch(*watch, false);
}

QCoro::Task<void> VenquilHubServer::stopAndSettle(std::chrono::milliseconds within) {
    const std::shared_ptr<LanHttpActivity> activity = _http ? _http->activity() : nullptr;
    stop();
    if (!activity || activity->running() == 0)
        co_return;
    auto settling = qCoro(activity.get(), &LanHttpActivity::idle, within);
    co_await settling;
}

void VenquilHubServer::ping() {
    HubEventEnvelope envelope;
    const QDateTime at = now();
    envelope.eventId = QStringLiteral("ping-%1").arg(at.toMSecsSinceEpoch());
    envelope.sourceDeviceId = _context.identity().hubDeviceId;
    envelope.eventType = QStringLiteral("hub.ping");
    envelope.occurredAt = at;
    distribute(envelope);
}

void VenquilHubServer::noteSharedPinsDerivedOnRequest(int count) const {
    writeLog(QStringLiteral("[hub] %1 PIN-verifier(s) op het verzoekpad afgeleid").arg(count));
}

bool VenquilHubServer::withholdsPinHashes(const LanHttpRequest& request) const {
    if (request.queryValue(QStringLiteral("pinHashes")).value_or(QString()).trimmed() == QLatin1String("0"))
        return true;
    return !request.caller.isEmpty() && (_streamKdsScreenKeys.contains(request.caller) ||
                                         _streamsWithoutPinHashes.contains(request.caller));
}

void VenquilHubServer::distribute(const HubEventEnvelope& envelope) {
    const QByteArray frame = formatHubSseFrame(envelope);
    // A user's change reaches a device that signs no operators in without the PIN's hash.
    std::optional<QByteArray> withheldFrame;
    const auto frameFor = [&](const QString& deviceId) -> const QByteArray& {
        if (!_streamKdsScreenKeys.contains(deviceId) && !_streamsWithoutPinHashes.contains(deviceId))
            return frame;
        if (!withheldFrame) {
            HubEventEnvelope withheld = envelope;
            withheldFrame =
                withholdUserPinInEventPayload(withheld.payload) ? formatHubSseFrame(withheld) : frame;
        }
        return *withheldFrame;
    };
    // A device never hears its own arrival, also when its stream was attached before the announcement
    // reached the streams.
    const QString arrived =
        envelope.eventType == QLatin1String("device.online") ? payloadText(envelope, "deviceId") : QString();
    // A relayed kitchen ticket whose relay waits for its answer: whether a screen of its key gets it now.
    const bool ticket = envelope.eventType == QLatin1String("kds.ticket");
    const auto watchedTicket =
        ticket ? _kdsTicketWatches.find(payloadText(envelope, "documentId")) : _kdsTicketWatches.end();
    const bool watched = watchedTicket != _kdsTicketWatches.end();
    const QString ticketScreenKey = watched ? payloadText(envelope, "screenKey") : QString();
    bool ticketReached = false;
    // A copy: closing a stream below changes the table.
    const auto streams = _streams;
    for (const auto& [deviceId, stream] : streams) {
        if (!stream || stream->isClosed())
            continue;
        if (!arrived.isEmpty() && deviceId == arrived)
            continue;
        if (stream->backlog() + frameFor(deviceId).size() > kMaxStreamBacklog) {
            writeLog(QStringLiteral("[hub] gebeurtenissenstroom van %1 gesloten: achterstand boven %2 bytes")
                         .arg(deviceId)
                         .arg(kMaxStreamBacklog));
            stream->close();
            continue;
        }
        stream->send(frameFor(deviceId));
        if (watched && !ticketReached) {
            const auto screen = _streamKdsScreenKeys.find(deviceId);
            ticketReached = screen != _streamKdsScreenKeys.end() && screen->second == ticketScreenKey;
        }
    }
    if (watched) {
        const std::shared_ptr<QPromise<bool>> watch = watchedTicket->second;
        _kdsTicketWatches.erase(watchedTicket);
        finishWatch(*watch, ticketReached);
    }
    if (_eventHook)
        _eventHook(envelope);
}

void VenquilHubServer::attachStream(const QString& deviceId, LanHttpStream* stream,
                                    const QString& kdsScreenKey, bool withoutPinHashes) {
    closeStreamOf(deviceId);
    _streams[deviceId] = stream;
    if (!kdsScreenKey.isEmpty())
        _streamKdsScreenKeys[deviceId] = kdsScreenKey;
    if (withoutPinHashes)
        _streamsWithoutPinHashes.insert(deviceId);
}

void VenquilHubServer::closeStreamOf(const QString& deviceId) {
    _streamKdsScreenKeys.erase(deviceId);
    _streamsWithoutPinHashes.erase(deviceId);
    auto it = _streams.find(deviceId);
    if (it == _streams.end())
        return;
    const QPointer<LanHttpStream> previous = it->second;
    _streams.erase(it);
    if (previous)
        previous->close();
}

} // namespace venquil
