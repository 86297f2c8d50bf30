#pragma once

// The HTTP server of a register in the hub role: the LAN routes under /hub/v1 over the hub state store,
// the trust guard in front of them, the devices' event streams and the periodic "hub.ping".
//
// Runs on the event loop. Store calls run as hub database jobs; the store's events come back to the
// event loop and go out to every open stream as ASCII frames, then to the register's own event hook.

#include "core/hub/hub_request_signature.h"
#include "services/hub/hub_route_context.h"
#include "services/network/http/lan_http_server.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace venquil {

class AppDatabase;
class Clock;
class HubRegisterDatabase;
class HubRequestVerifier;
class HubSharedPinDeriver;
class LanHttpStream;

class VenquilHubServer : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 kDefaultPort = 8765;
    // The largest body of the routes that take records (order snapshots, parked orders, receipts, sync
    // batches, kitchen tickets, print jobs, closeout results); every other route takes `kCommandBodyBytes`.
    static constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;
    static constexpr qint64 kCommandBodyBytes = 64 * 1024;
    // All bodies being read or handled at once.
    static constexpr qint64 kBodyBytesInFlight = 16 * 1024 * 1024;
    static constexpr qint64 kMaxStreamBacklog = 1024 * 1024;

    struct Options {
        QHostAddress bindAddress = QHostAddress(QHostAddress::AnyIPv4);
        quint16 port = kDefaultPort;
        std::chrono::milliseconds pingInterval{20'000};
        // The most a connection may take to send a request head.
        std::chrono::milliseconds headTimeout{10'000};
        // The time of pings, answers and sessions; none: the system clock.
        const Clock* clock = nullptr;
        // The time a signed request's timestamp is held against (the devices' clocks); none: the system
        // clock.
        const Clock* signatureClock = nullptr;
        // Request log lines; none: the diagnostics log.
        std::function<void(const QString&)> log;
        // Routes of other services (the signage), added after the hub's own.
        std::function<void(LanHttpRouter&)> extraRoutes;
        // The most nonces of signed requests kept (in memory and in the hub database), in all and per
        // device (HubNonceCache).
        std::size_t maxNonces = 200'000;
        std::size_t maxNoncesPerDevice = 20'000;
    };

    // An empty `identity.hubInstanceId` gets a new UUID. The register database is reached through
    // `registerDatabase`, which its owner cuts before the database goes (a stopped server whose requests are
    // still under way may outlive it); the first form makes a link of its own, for an owner that outlives
    // the server.
    VenquilHubServer(HubDatabase& hubDatabase, HubStateStore& store,
                     std::shared_ptr<HubRegisterDatabase> registerDatabase, HubServerIdentity identity,
                     Options options, QObject* parent = nullptr);
    VenquilHubServer(HubDatabase& hubDatabase, HubStateStore& store, AppDatabase& registerDatabase,
                     HubServerIdentity identity, Options options, QObject* parent = nullptr);
    ~VenquilHubServer() override;

    HubRouteContext& context() { return _context; }
    const HubServerIdentity& identity() const { return _context.identity(); }

    // Listens, presents the hub in the store, makes a fresh pairing offer and starts the ping. Gives the
    // error text when the port cannot be opened (then nothing is set up); a second call does nothing.
    // The store's `onEventBroadcast` and `onDeviceStreamClosed` hooks become the server's; its
    // `isManagerAllowed` is wired to the register's users and roles unless it is already set.
    QCoro::Task<std::optional<QString>> start();
    // Stops the ping, closes the listener and every connection and stream. Touches no store state.
    void stop();
    // stop(), then waits (at most `within`) until the requests under way have ended, so none of them reaches
    // the server or the store once the owner takes them down.
    QCoro::Task<void> stopAndSettle(std::chrono::milliseconds within = std::chrono::seconds(5));
    bool isListening() const;
    quint16 port() const;
    // The HTTP server while listening (its connection budgets and buffered bytes); none otherwise.
    const LanHttpServer* http() const { return _http.get(); }

    // Every route of the hub in route-table order.
    LanHttpRouter buildRouter();

    // Called with every event after the streams got it (the register's own reaction to hub events).
    void setEventHook(std::function<void(const HubEventEnvelope&)> hook) { _eventHook = std::move(hook); }
    // From now on its lines (and its HTTP server's) go to the diagnostics log, not to `Options::log`: a
    // server kept for its last requests after its owner went reaches nothing of that owner.
    void cutOwnerLog();
    // Open event streams.
    int openStreamCount() const;
    // The users' PIN verifiers derived ahead of the requests since the start (HubSharedPinDeriver).
    int sharedPinsDerivedAhead() const;

private:
    // Route handlers of the pairing, discovery, health, device, session and event-stream routes and the
    // master-data changes (venquil_hub_server_routes.cpp).
    void registerServerRoutesHead(LanHttpRouter& router);
    void registerServerRoutesTail(LanHttpRouter& router);
    QCoro::Task<LanHttpResponse> health(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> discover(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> locationContext(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> pairingStatus(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> pairingRefresh(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> pairingValidate(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> pairingAuto(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> listDevices(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> disconnectDevice(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> markDeviceDefective(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> removeDevice(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> sessionLogin(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> sessionLogout(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> events(LanHttpRequest request);
    QCoro::Task<LanHttpResponse> masterdataChanges(LanHttpRequest request);
    // The pairing routes' tail: register number, "device.paired", the answer.
    QCoro::Task<LanHttpResponse> finishPairing(HubPairingValidationResult result, QString deviceId,
                                               QString displayName, bool automatic);
    QCoro::Task<std::optional<int>> askRegisterNumber(QString deviceId, QString label);
    // The 400 answer for missing manager fields, 403 "manager_not_allowed" unless the "pinProof" proves the
    // user "managerUserId" a manager who may manage devices (proveHubManager), nothing when the action may
    // go on.
    QCoro::Task<std::optional<LanHttpResponse>> refuseUnlessManager(LanHttpRequest request, Json body,
                                                                    bool needsConfirmation);
    QCoro::Task<void> announceRegisterNumber(QString deviceId);

    // The paired device whose signature the request carries (never the hub's own), or why it proves none.
    // `withBody`: the body is read, so its hash is checked and the nonce is taken; else (a head waiting for
    // its body) the nonce must only be unused.

    // `kdsScreenKey`: the kitchen screen key the stream listens for, when it belongs to a kitchen screen.
    void attachStream(const QString& deviceId, LanHttpStream* stream, const QString& kdsScreenKey,
                      bool withoutPinHashes);
    // Whether the device signs no operators in, so it gets no PIN hashes: it asked so ("pinHashes=0" on the
    // request or on its event stream), or its event stream is a kitchen screen's.
    bool withholdsPinHashes(const LanHttpRequest& request) const;
    void closeStreamOf(const QString& deviceId);
    void noteSharedPinsDerivedOnRequest(int count) const;
    // Sends the event to every open stream (closing one whose backlog is over the cap), then the hook.
    void distribute(const HubEventEnvelope& envelope);
    void ping();
    QDateTime now() const;
    QDateTime signatureNow() const;
    void writeLog(const QString& line) const;

    HubRouteContext _context;
    Options _options;
    const Clock& _clock;
    // `Options::log` until cutOwnerLog(); shared with the HTTP server's log (owner's thread only).
    std::shared_ptr<std::function<void(const QString&)>> _ownerLog;
    std::unique_ptr<LanHttpServer> _http;
    QTimer _pingTimer;
    std::map<QString, QPointer<LanHttpStream>> _streams;
    std::map<QString, QString> _streamKdsScreenKeys; // device id to kitchen screen key
    // Relayed kitchen tickets by document id, from before their broadcast until the hand-out to the streams,
    // which tells whether a kitchen screen of the ticket's key had it.
    std::map<QString, std::shared_ptr<QPromise<bool>>> _kdsTicketWatches;
    std::set<QString> _streamsWithoutPinHashes; // device ids whose stream asked for no PIN hashes
    std::map<QString, int> _kassanummers;
    // Touched inside hub database jobs only.
    std::shared_ptr<HubNonceCache> _nonces;
    // The LAN trust guard (see the header of hub_route_context.h), run on the LAN server's thread.
    std::shared_ptr<const HubRequestVerifier> _verifier;
    std::unique_ptr<HubSharedPinDeriver> _pinDeriver;
    std::function<void(const HubEventEnvelope&)> _eventHook;
};

} // namespace venquil
