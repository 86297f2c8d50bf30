#pragma once

// A started hub server on 127.0.0.1 (port 0) over a real hub database and register database in
// temporary folders, with a fixed clock; helpers that pair test devices through the real pairing route
// and send requests signed as a paired device signs them, and an event-stream reader over a raw socket.
// Runs on the test's event loop.

#include "core/hub/hub_database.h"
#include "core/hub/hub_request_signature.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "services/hub/hub_loop_save_scheduler.h"
#include "services/hub/venquil_hub_server.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

class QTcpSocket;

namespace venquil::testing {

class TempAppDatabase;

struct HubTestReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // Every header of the answer, names in lower case.
    QMap<QByteArray, QByteArray> headers;
    // Parsed body; a discarded value when it is no JSON.
    Json json() const;
};

struct HubTestDevice {
    QString id;
    QString secret;
};

// One frame of the event stream as it came over the wire.
struct HubTestFrame {
    QByteArray id;
    QByteArray event;
    QByteArray data; // the raw data line
    Json envelope() const;
};

// An event-stream client over a raw socket (to see the exact bytes).
class HubTestEventStream {
public:
    // `query`: the request's query text without "?", none when empty.
    HubTestEventStream(quint16 port, const QList<QPair<QByteArray, QByteArray>>& headers,
                       const QByteArray& query = {});
    // The device's own stream, signed.
    HubTestEventStream(quint16 port, const struct HubTestDevice& device, const QByteArray& query = {});
    ~HubTestEventStream();

    // Waits until the answer head arrived; the status of the answer (0 when none came).
    int waitForHead(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits for the next frame of the type after the one this gave last; none when none came in time.
    std::optional<HubTestFrame> waitForEvent(const QByteArray& type,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Waits until the server ended the stream.
    bool waitForClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    const std::vector<HubTestFrame>& frames() const { return _frames; }
    // Every byte of the stream's body (after the head, chunking removed).
    const QByteArray& bodyBytes() const { return _body; }
    bool isClosed() const { return _closed; }

private:
    void onBytes();
    QTcpSocket* _socket;
    QByteArray _raw;
    QByteArray _body;
    int _status = 0;
    bool _headDone = false;
    bool _closed = false;
    qsizetype _parsedBody = 0;
    std::size_t _searchFrom = 0;
    std::vector<HubTestFrame> _frames;
};

class HubTestServer {
public:
    struct Config {
        QString hubDeviceId = QStringLiteral("hub-main");
        QString tenantId = QStringLiteral("tenant-1");
        QString locationId = QStringLiteral("loc-1");
        QString locationLabel = QStringLiteral("Centrum");
        std::chrono::milliseconds pingInterval = std::chrono::hours(1);
        // The most a connection may take to send a request head.
        std::chrono::milliseconds headTimeout = std::chrono::seconds(10);
        QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
        // Receives the server's log lines; none: they are dropped.
        std::function<void(const QString&)> log;
        // Routes of other services the server adds after its own.
        std::function<void(LanHttpRouter&)> extraRoutes;
        // The bounds of the kept nonces (VenquilHubServer::Options).
        std::size_t maxNonces = 200'000;
        std::size_t maxNoncesPerDevice = 20'000;
        // Called before the server starts (set hooks on the server's context here).
        std::function<void(VenquilHubServer&)> beforeStart;
        // The clock signed requests are held against; none: the system clock.
        const Clock* signatureClock = nullptr;
        // The register database the server reads and writes (which must outlive the server); none: a
        // temporary one of its own.
        AppDatabase* registerDatabase = nullptr;
        // The hub database's folder; empty: a temporary one of its own. A second server over the folder
        // of a stopped one is that hub after a restart.
        QString hubFolder;
    };

    HubTestServer();
    explicit HubTestServer(Config config);
    ~HubTestServer();

    FixedClock clock;

    VenquilHubServer& server() { return *_server; }
    // Destroys the server as a stopping hub does (its store and databases stay): work it started may
    // still be waiting.
    void dropServer() { _server.reset(); }
    HubStateStore& store() { return *_store; }
    HubDatabase& hubDatabase() { return *_hubDatabase; }
    AppDatabase& registerDatabase();
    const Config& config() const { return _config; }
    quint16 port() const { return _server->port(); }

    // Runs `f(HubStateStore&)` on the hub worker and gives its value.
    template <typename F> auto hub(F f) {
        using R = std::invoke_result_t<F&, HubStateStore&>;
        auto future = _hubDatabase->run([this, &f](HubDatabase&) { return f(*_store); });
        if constexpr (std::is_void_v<R>)
            future.waitForFinished();
        else
            return future.result();
    }

    // The code of the current pairing offer (as shown on the hub's screen).
    QString pairingCode();
    // Pairs through POST /hub/v1/pairing/validate; fails the test when not granted. A device this helper
    // paired before sends its secret, as a paired register does, so its secret rotates.
    HubTestDevice pairDevice(const QString& deviceId,
                             const QString& displayName = QStringLiteral("Extra kassa"));
    // A user of the register database with the role ("manager" holds "devices.manage") and the PIN (none
    // when empty), kept as the main register keeps it: only its hash, the proof key beside it.
    void addUser(const QString& userId, const QString& role = QStringLiteral("manager"), bool active = true,
                 const QString& pin = QStringLiteral("0000"));

    // One request on a new connection; `device` signs it (hubDeviceHeaders). A loopback address `from`
    // (127.0.0.x) is the connection's source address.
    HubTestReply request(const QByteArray& method, const QString& target, const QByteArray& body = {},
                         const HubTestDevice* device = nullptr,
                         const QList<QPair<QByteArray, QByteArray>>& headers = {},
                         const QHostAddress& from = QHostAddress());
    HubTestReply get(const QString& target, const HubTestDevice* device = nullptr);
    HubTestReply post(const QString& target, const Json& body, const HubTestDevice* device = nullptr);
    // `body` with the "pinProof" a paired register sends for POST `path`: a nonce asked from the hub
    // (POST /hub/v1/pin/challenge) and an HMAC under the key derived from `pin` with the user's salt. The
    // PIN itself is not sent. Without a challenge or a salt the body comes back without a proof.
    Json withPinProof(const HubTestDevice& device, const QString& path, Json body, const QString& userId,
                      const QString& pin);
    // Opens the device's event stream and waits for the answer head.
    std::unique_ptr<HubTestEventStream> openEvents(const HubTestDevice& device, const QByteArray& query = {});

    // Lets queued events reach the streams (runs the event loop briefly).
    static void settle(std::chrono::milliseconds time = std::chrono::milliseconds(50));

private:
    Config _config;
    QTemporaryDir _hubDir;
    std::unique_ptr<TempAppDatabase> _ownRegisterDatabase;
    AppDatabase* _registerDatabase = nullptr;
    std::unique_ptr<HubDatabase> _hubDatabase;
    std::unique_ptr<HubLoopSaveScheduler> _scheduler;
    std::unique_ptr<HubStatePersistence> _persistence;
    std::unique_ptr<HubStateStore> _store;
    std::unique_ptr<VenquilHubServer> _server;
    std::map<QString, QString> _pairedSecrets;
};

// The signing headers of a paired device for one request (only "x-device-id" when it has no secret).
QList<QPair<QByteArray, QByteArray>> hubDeviceHeaders(const HubTestDevice& device, const QByteArray& method,
                                                      const QString& target, const QByteArray& body = {},
                                                      const QDateTime& at = QDateTime::currentDateTimeUtc(),
                                                      const QByteArray& nonce = newHubNonce());

// Whether the headers (names in lower case) sign the request with the key of `secret`, with a fresh
// timestamp and the body's hash.
bool hubSignatureHolds(const QString& secret, const QString& method, const QString& target,
                       const QMap<QString, QString>& headers, const QByteArray& body);

} // namespace venquil::testing
