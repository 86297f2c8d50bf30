/*
 * Starts a complete hub server inside a test and talks to it over raw loopback sockets. The
 * waiting helpers pump the Qt event loop instead of blocking, so socket signals and other queued
 * work keep running while a test waits for an answer. A single request collects bytes until they
 * parse as a complete answer, while an event stream is filled by socket signals and its wait
 * methods only look at what has been collected. Pairing remembers the secret of each device, so
 * that pairing it again is signed with the secret it holds.
 */
#include "support/hub_test_server.h"

#include "core/database/app_database.h"
#include "core/database/schema/users_tables.h"
#include "core/hub/hub_pin_proof.h"
#include "core/hub/hub_shared_pins.h"
#include "core/json/peer_json.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/settings/pin_hash.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace venquil::testing {

namespace hub_test_server_detail {

// Status, content type and body of a complete answer with a length; false while incomplete.
bool parseCompleteAnswer(const QByteArray& raw, HubTestReply& reply, bool head) {
    // The blank line ends the head. The function can be called again with more bytes, as it parses
    // from the start each time.
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = raw.left(end).split('\n');
    // From "HTTP/1.1 200 OK" the second word gives 200. value() yields an empty default for a
    // missing part, so a malformed status line gives 0 rather than an out-of-range access.
    reply.status = lines.value(0).split(' ').value(1).toInt();
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        reply.headers.insert(name, value);
        if (name == "content-type")
            reply.contentType = value;
        if (name == "content-length")
            length = value.toLongLong();
    }
    // An answer to HEAD may announce the length of a body it does not send. Waiting for those
    // bytes would keep the request spinning until the connection closed or the time ran out.
    if (head)
        length = 0;
    // The 4 is the blank line's "\r\n\r\n". With the head ending at 40 and a content-length of 2,
    // at least 46 bytes are needed. On false, the status and headers read so far stay in `reply`.
    if (raw.size() - end - 4 < length)
        return false;
    reply.body = raw.mid(end + 4, length);
    return true;
}

// Checks `done` before each round of events, so a condition that already holds returns at once. It
// does not report whether the condition was met or time ran out, so callers must look at their own
// state afterwards.
void spinUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace hub_test_server_detail

using namespace hub_test_server_detail;

Json HubTestReply::json() const {
    return parsePeerJson(QString::fromUtf8(body));
}

Json HubTestFrame::envelope() const {
    return parsePeerJson(QString::fromLatin1(data));
}

QList<QPair<QByteArray, QByteArray>> hubDeviceHeaders(const HubTestDevice& device, const QByteArray& method,
                                                      const QString& target, const QByteArray& body,
                                                      const QDateTime& at, const QByteArray& nonce) {
    // A device without a secret cannot sign, so it only names itself. Tests get an unsigned
    // request this way.
    if (device.secret.isEmpty())
        return {{"x-device-id", device.id.toUtf8()}};
    return hubSignedHeaders(device.id, hubSigningKeyOfSecret(device.secret), method, target.toUtf8(), body,
                            at, nonce);
}

bool hubSignatureHolds(const QString& secret, const QString& method, const QString& target,
                       const QMap<QString, QString>& headers, const QByteArray& body) {
    const std::optional<HubSignedHead> head = readHubSignedHead(
        headers.value(kHubDeviceIdHeader), headers.value(kHubTimestampHeader), headers.value(kHubNonceHeader),
        headers.value(kHubBodyHashHeader), headers.value(kHubSignatureHeader));
    // The signature covers the body's hash and not the body itself, so the hash must first be
    // matched with the bytes that really came. Freshness is measured against the system clock, not
    // a test's fixed clock.
    if (!head || head->bodyHash != hubBodyHash(body) ||
        !HubNonceCache::isFresh(head->timestampMs, QDateTime::currentMSecsSinceEpoch()))
        return false;
    // Recomputes the signature from the given method and target with the timestamp and nonce from
    // the headers, so a change to one of these makes the comparison fail.
    return hubSignature(hubSigningKeyOfSecret(secret),
                        hubSignatureInput(method.toLatin1(), target.toUtf8(), head->timestamp, head->nonce,
                                          head->bodyHash)) == head->signature;
}

// The signed target must equal the one the other constructor writes in its request line. For the
// query "a=1" both are "/hub/v1/events?a=1".
HubTestEventStream::HubTestEventStream(quint16 port, const HubTestDevice& device, const QByteArray& query)
    : HubTestEventStream(
          port,
          hubDeviceHeaders(device, "GET",
                           QStringLiteral("/hub/v1/events") +
                               (query.isEmpty() ? QString() : QLatin1Char('?') + QString::fromUtf8(query))),
          query) {}

HubTestEventStream::HubTestEventStream(quint16 port, const QList<QPair<QByteArray, QByteArray>>& headers,
                                       const QByteArray& query)
    : _socket(new QTcpSocket) {
    QObject::connect(_socket, &QTcpSocket::readyRead, _socket, [this] { onBytes(); });
    // The remaining bytes are parsed before `_closed` is set, so a wait that ends on the close has
    // already had the last frames added.
    QObject::connect(_socket, &QTcpSocket::disconnected, _socket, [this] {
        onBytes();
        _closed = true;
    });
    _socket->connectToHost(QHostAddress::LocalHost, port);
    QByteArray request = "GET /hub/v1/events" + (query.isEmpty() ? QByteArray() : "?" + query) +
                         " HTTP/1.1\r\nhost: 127.0.0.1\r\naccept: text/event-stream\r\n";
    for (const auto& [name, value] : headers)
        request += name + ": " + value + "\r\n";
    // The connection need not be up yet: QTcpSocket buffers what is written while connecting and
    // sends it once connected.
    _socket->write(request + "\r\n");
}

HubTestEventStream::~HubTestEventStream() {
    // Aborting can emit disconnected, whose handler uses this object, so it happens here while the
    // members still exist.
    _socket->abort();
    delete _socket;
}

// Moves bytes through three stages: `_raw` holds what is not yet decoded, `_body` the text without
// chunking, `_frames` the parsed events. Each stage leaves an incomplete tail for the next call,
// as TCP may split the data anywhere.
void HubTestEventStream::onBytes() {
    // On an abort the device is already closed when disconnected arrives, and a closed device must
    // not be read.
    if (_socket->isOpen())
        _raw += _socket->readAll();
    if (!_headDone) {
        const qsizetype end = _raw.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        _status = _raw.left(end).split(' ').value(1).toInt();
        _raw = _raw.mid(end + 4);
        _headDone = true;
    }
    // Chunked body: "<hex size>\r\n<bytes>\r\n".
    while (true) {
        const qsizetype lineEnd = _raw.indexOf("\r\n");
        if (lineEnd < 0)
            break;
        bool ok = false;
        const qsizetype size = _raw.left(lineEnd).trimmed().toLongLong(&ok, 16);
        // Takes a chunk only when its closing "\r\n" is there too. For "5\r\nhello\r\n" the size
        // line ends at 1, so 1+2+5+2 = 10 bytes are needed and the 5 bytes from position 3 are
        // taken.
        if (!ok || _raw.size() < lineEnd + 2 + size + 2)
            break;
        _body += _raw.mid(lineEnd + 2, size);
        _raw = _raw.mid(lineEnd + 2 + size + 2);
        if (size == 0)
            break;
    }
    while (true) {
        // Frames are cut from the joined body because a chunk border need not be a frame border.
        // `_parsedBody` marks where the next frame starts, so `_body` can stay whole for
        // bodyBytes().
        const qsizetype end = _body.indexOf("\n\n", _parsedBody);
        if (end < 0)
            break;
        HubTestFrame frame;
        for (const QByteArray& line : _body.mid(_parsedBody, end - _parsedBody).split('\n')) {
            if (line.startsWith("id: "))
                frame.id = line.mid(4);
            else if (line.startsWith("event: "))
                frame.event = line.mid(7);
            else if (line.startsWith("data: "))
                frame.data = line.mid(6);
        }
        // A block without an id, event or data line is kept as well, as a frame with empty fields,
        // so frames() counts it.
        _frames.push_back(frame);
        _parsedBody = end + 2;
    }
}

int HubTestEventStream::waitForHead(std::chrono::milliseconds timeout) {
    // A close also ends the wait, so a server that hangs up without a head does not cost the full
    // timeout.
    spinUntil([this] { return _headDone || _closed; }, timeout);
    return _status;
}

std::optional<HubTestFrame> HubTestEventStream::waitForEvent(const QByteArray& type,
                                                             std::chrono::milliseconds timeout) {
    std::optional<HubTestFrame> found;
    spinUntil(
        [&] {
            // Moving `_searchFrom` past the match also drops earlier frames of other types. With
            // frames a, b, a, waiting for "b" gives the second, and then waiting for "a" gives the
            // third, not the first. A wait that finds nothing leaves the position as it was.
            for (std::size_t i = _searchFrom; i < _frames.size(); ++i) {
                if (_frames[i].event == type) {
                    found = _frames[i];
                    _searchFrom = i + 1;
                    return true;
                }
            }
            // Looked at only after the scan, so a frame that came just before the close is still
            // found.
            return _closed;
        },
        timeout);
    return found;
}

bool HubTestEventStream::waitForClosed(std::chrono::milliseconds timeout) {
    spinUntil([this] { return _closed; }, timeout);
    return _closed;
}

HubTestServer::HubTestServer() : HubTestServer(Config{}) {}

// `clock` is declared before `_config`, so `config.start` is read before the config is moved from.
// Swapping those members would break this.
HubTestServer::HubTestServer(Config config) : clock(config.start), _config(std::move(config)) {
    if (!_config.registerDatabase)
        _ownRegisterDatabase = std::make_unique<TempAppDatabase>();
    _registerDatabase =
        _config.registerDatabase ? _config.registerDatabase : &_ownRegisterDatabase->database();
    const QString hubFolder = _config.hubFolder.isEmpty() ? _hubDir.path() : _config.hubFolder;
    _hubDatabase = HubDatabase::open([hubFolder] { return hubFolder; });
    _scheduler = std::make_unique<HubLoopSaveScheduler>(*_hubDatabase);
    _persistence = std::make_unique<HubStatePersistence>(*_hubDatabase, clock);
    _store = std::make_unique<HubStateStore>(*_persistence, *_scheduler, clock);
    // The saved state is restored before recovery runs on it, and both finish before the server
    // exists, because hub() waits for the worker.
    hub([this](HubStateStore& store) {
        store.restoreFromPersistence();
        store.performStartupRecovery(_config.hubDeviceId);
    });
    HubServerIdentity identity;
    identity.tenantId = _config.tenantId;
    identity.locationId = _config.locationId;
    identity.hubDeviceId = _config.hubDeviceId;
    identity.locationLabel = _config.locationLabel;
    identity.publicBaseUrl = QStringLiteral("http://127.0.0.1:8765");
    VenquilHubServer::Options options;
    options.bindAddress = QHostAddress::LocalHost;
    // Port 0 lets the system pick a free port, so servers can run side by side. The helpers ask
    // port() for the real one.
    options.port = 0;
    options.pingInterval = _config.pingInterval;
    options.headTimeout = _config.headTimeout;
    options.clock = &clock;
    options.signatureClock = _config.signatureClock;
    options.log = _config.log;
    options.extraRoutes = _config.extraRoutes;
    options.maxNonces = _config.maxNonces;
    options.maxNoncesPerDevice = _config.maxNoncesPerDevice;
    if (!options.log)
        options.log = [](const QString&) {};
    _server =
        std::make_unique<VenquilHubServer>(*_hubDatabase, *_store, *_registerDatabase, identity, options);
    // The last moment to set hooks before the server takes connections.
    if (_config.beforeStart)
        _config.beforeStart(*_server);
    const TaskOutcome<std::optional<QString>> started = runToEnd(_server->start());
    // A successful start gives an outcome whose optional is empty. EXPECT marks the test as failed
    // but does not stop it, so the constructor still completes.
    EXPECT_TRUE(started.ok() && !started.value()) << "hub server did not start";
}

// Users go before what they refer to: the server holds the store and both databases, the store
// holds the persistence and scheduler, and these hold the hub database. The temporary hub folder
// is a member and so goes after this body. A register database passed in the config is left alone.
HubTestServer::~HubTestServer() {
    _server.reset();
    _store.reset();
    _persistence.reset();
    _scheduler.reset();
    _hubDatabase.reset();
    _ownRegisterDatabase.reset();
}

AppDatabase& HubTestServer::registerDatabase() {
    return *_registerDatabase;
}

QString HubTestServer::pairingCode() {
    const QDateTime at = clock.nowUtc();
    // As the main register's screen does: a used or void code is followed by a new one.
    const QString hubDeviceId = _config.hubDeviceId;
    const std::optional<HubPairingOffer> offer = hub([at, hubDeviceId](HubStateStore& store) {
        // A code that is still on offer is reused, so calling this twice does not by itself
        // replace it.
        if (!store.currentPairingOffer(at))
            store.refreshPairingCode(hubDeviceId, at);
        return store.currentPairingOffer(at);
    });
    return offer ? offer->code : QString();
}

HubTestDevice HubTestServer::pairDevice(const QString& deviceId, const QString& displayName) {
    auto known = _pairedSecrets.find(deviceId);
    // Copies the old secret before the request, since the map entry is overwritten below. A first
    // pairing is sent without device headers, a later one signed with this secret.
    const HubTestDevice before{deviceId, known == _pairedSecrets.end() ? QString() : known->second};
    const HubTestReply reply =
        post(QStringLiteral("/hub/v1/pairing/validate"),
             Json{{"code", pairingCode()}, {"sourceDeviceId", deviceId}, {"deviceDisplayName", displayName}},
             known == _pairedSecrets.end() ? nullptr : &before);
    const Json answer = reply.json();
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(answer.value("granted", false)) << reply.body.toStdString();
    const HubTestDevice paired{deviceId, QString::fromStdString(answer.value("deviceSecret", std::string()))};
    // The next pairing of this device must sign with the newest secret. The map belongs to this
    // object, so a second HubTestServer over the same hub folder starts without it.
    _pairedSecrets[deviceId] = paired.secret;
    return paired;
}

void HubTestServer::addUser(const QString& userId, const QString& role, bool active, const QString& pin) {
    schema::LocalUser user;
    user.id = userId;
    user.tenantId = _config.tenantId;
    user.displayName = userId;
    user.loginCode = userId;
    user.role = role;
    user.permissionsJson = QStringLiteral("[]");
    user.isActive = active;
    user.createdAt = clock.nowUtc();
    user.updatedAt = clock.nowUtc();
    // Kept as the main register keeps a PIN set on its screens: its hash, with the proof key beside it.
    _registerDatabase
        ->run([user, pin](AppDatabase& database) mutable {
            // Hashing happens inside the job because storePinVerifier needs the database. The
            // lambda is mutable so that it can fill in its own copy of `user`. An empty PIN is
            // stored as empty, without a verifier.
            user.pinCode = pin.isEmpty() ? pin : storePinVerifier(database, user.id, pin);
            LocalUserRepository(database).insert(user);
        })
        .waitForFinished();
}

HubTestReply HubTestServer::request(const QByteArray& method, const QString& target, const QByteArray& body,
                                    const HubTestDevice* device,
                                    const QList<QPair<QByteArray, QByteArray>>& headers,
                                    const QHostAddress& from) {
    QTcpSocket socket;
    if (!from.isNull()) {
        // The source address has to be bound before connecting, as afterwards the system has
        // already chosen one.
        EXPECT_TRUE(socket.bind(from)) << from.toString().toStdString();
    }
    socket.connectToHost(QHostAddress::LocalHost, port());
    QByteArray head =
        method + " " + target.toUtf8() + " HTTP/1.1\r\nhost: 127.0.0.1\r\nconnection: close\r\n";
    // The signature is made over the same target and body that are sent below, so neither may be
    // changed after this point.
    if (device)
        for (const auto& [name, value] : hubDeviceHeaders(*device, method, target, body))
            head += name + ": " + value + "\r\n";
    for (const auto& [name, value] : headers)
        head += name + ": " + value + "\r\n";
    if (!body.isEmpty())
        head +=
            "content-type: application/json\r\ncontent-length: " + QByteArray::number(body.size()) + "\r\n";
    socket.write(head + "\r\n" + body);
    QByteArray raw;
    HubTestReply reply;
    const bool isHead = method == "HEAD";
    bool complete = false;
    spinUntil(
        [&] {
            if (socket.isOpen())
                raw += socket.readAll();
            complete = parseCompleteAnswer(raw, reply, isHead);
            // An unconnected socket can bring no more bytes, so waiting on would only use up the
            // ten seconds.
            return complete || socket.state() == QAbstractSocket::UnconnectedState;
        },
        std::chrono::seconds(10));
    if (socket.isOpen())
        raw += socket.readAll();
    // Even a cut-off answer gives its status and headers if the head arrived. With no head the
    // reply keeps its defaults, so a status of 0 means no answer.
    if (!complete)
        parseCompleteAnswer(raw, reply, isHead);
    return reply;
}

HubTestReply HubTestServer::get(const QString& target, const HubTestDevice* device) {
    return request("GET", target, {}, device);
}

HubTestReply HubTestServer::post(const QString& target, const Json& body, const HubTestDevice* device) {
    // The JSON is turned into text once, so the bytes signed and the bytes sent are the same.
    return request("POST", target, QByteArray::fromStdString(body.dump()), device);
}

Json HubTestServer::withPinProof(const HubTestDevice& device, const QString& path, Json body,
                                 const QString& userId, const QString& pin) {
    const Json challenge =
        post(QStringLiteral("/hub/v1/pin/challenge"), Json{{"userId", userId.toStdString()}}, &device).json();
    const std::optional<PinHash> parameters = hubPinChallengeParameters(challenge);
    // Returning the body unchanged lets a test go on to send a request without a proof.
    if (!parameters || !challenge.contains("nonce"))
        return body;
    const QByteArray key = pinProofKeyOf(derivePinKey(pin, *parameters));
    // The proof is made for this nonce, method, path, device and user, so the result belongs in a
    // POST to the same `path` by the same `device`.
    return withHubPinProof(std::move(body), key,
                           QString::fromStdString(challenge["nonce"].get<std::string>()),
                           QStringLiteral("POST"), path, device.id, userId);
}

std::unique_ptr<HubTestEventStream> HubTestServer::openEvents(const HubTestDevice& device,
                                                              const QByteArray& query) {
    // Held by pointer because the socket's handlers capture the stream's address, which must not
    // change. The stream is returned even when no head came in time, so check its status where
    // that matters.
    auto stream = std::make_unique<HubTestEventStream>(port(), device, query);
    stream->waitForHead();
    return stream;
}

void HubTestServer::settle(std::chrono::milliseconds time) {
    // Always runs for the full time, unlike the waits that stop on a condition, which suits checks
    // that nothing further arrives.
    QTest::qWait(static_cast<int>(time.count()));
}

} // namespace venquil::testing
