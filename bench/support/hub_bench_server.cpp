/*
 * Runs a hub server on the loopback address inside the benchmark's own process, with small
 * hand-written HTTP clients that talk to it over TCP. HubBenchServer brings up both databases, the
 * hub state and the server, and pairDevice yields the id and secret that sign later requests.
 * HubBenchConnection hands each answer to a callback, while HubBenchEventReader keeps an event
 * stream open and reports when a given event id passes. The clients' sockets depend on the
 * caller's event loop, which spinHubBenchUntil keeps running while it waits.
 */
#include "support/hub_bench_server.h"

#include "core/database/app_database.h"
#include "core/hub/hub_database.h"
#include "core/hub/hub_state_persistence.h"
#include "core/hub/hub_state_store.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"
#include "services/hub/hub_loop_save_scheduler.h"
#include "services/hub/venquil_hub_server.h"
#include "support/bench_application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <utility>

namespace venquil::bench {

namespace hub_bench_server_detail {

constexpr const char* kHubBenchHubDevice = "hub-main";

// Status and body of one complete answer with a length at the start of `raw` (taken off it); false
// while it is incomplete.
bool takeHubBenchAnswer(QByteArray& raw, HubBenchReply& reply) {
    const qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    // Splitting on the newline leaves a carriage return on the lines, which trimmed() removes
    // below; HTTP header names ignore case, hence toLower().
    const QList<QByteArray> lines = raw.left(end).split('\n');
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (line.left(colon).trimmed().toLower() == "content-length")
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // The 4 is the blank line's CR LF CR LF: with the head ending at 80 and a length of 20, the
    // answer is complete from 104 bytes on.
    if (raw.size() - end - 4 < length)
        return false;
    reply.status = lines.value(0).split(' ').value(1).toInt();
    reply.body = raw.mid(end + 4, length);
    // Bytes beyond this answer stay behind as the start of the next one.
    raw.remove(0, end + 4 + length);
    return true;
}

// The device's signing headers for one request, as a paired register sends them.
QByteArray hubBenchDeviceHeaders(const HubBenchDevice& device, const QByteArray& method,
                                 const QByteArray& target, const QByteArray& body) {
    if (device.id.isEmpty())
        return {};
    QByteArray headers;
    // The signature is made over method, target and body, so these must be exactly the bytes that
    // are sent.
    for (const auto& [name, value] : hubSignedHeaders(device.id, hubSigningKeyOfSecret(device.secret), method,
                                                      target, body, QDateTime::currentDateTimeUtc()))
        headers += name + ": " + value + "\r\n";
    return headers;
}

} // namespace hub_bench_server_detail

using namespace hub_bench_server_detail;

bool spinHubBenchUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QDeadlineTimer deadline(timeout);
    // Wakes the waiting loop now and then, so the deadline is seen even when nothing arrives.
    QTimer wake;
    wake.setInterval(50);
    wake.start();
    // The condition is tested before the deadline, so a result that came in during the last wait
    // still counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

HubBenchServer::HubBenchServer() {
    ensureBenchApplication();
    if (!_hubDir.isValid() || !_registerDir.isValid())
        throw std::runtime_error("no temporary folder for the hub");
    _clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC));
    _registerDatabase = std::make_unique<AppDatabase>([path = _registerDir.path()] { return path; });
    _registerDatabase->run([](AppDatabase&) {}).waitForFinished();
    _hubDatabase = HubDatabase::open([path = _hubDir.path()] { return path; });
    _scheduler = std::make_unique<HubLoopSaveScheduler>(*_hubDatabase);
    _persistence = std::make_unique<HubStatePersistence>(*_hubDatabase, *_clock);
    _store = std::make_unique<HubStateStore>(*_persistence, *_scheduler, *_clock);
    // The state is restored on the hub database's worker and waited for, so the server never
    // starts on a half-loaded store.
    _hubDatabase
        ->run([this](HubDatabase&) {
            _store->restoreFromPersistence();
            _store->performStartupRecovery(QString::fromLatin1(kHubBenchHubDevice));
        })
        .waitForFinished();
    HubServerIdentity identity;
    identity.tenantId = QStringLiteral("tenant-1");
    identity.locationId = QStringLiteral("loc-1");
    identity.hubDeviceId = QString::fromLatin1(kHubBenchHubDevice);
    identity.locationLabel = QStringLiteral("Centrum");
    identity.publicBaseUrl = QStringLiteral("http://127.0.0.1:8765");
    VenquilHubServer::Options options;
    options.bindAddress = QHostAddress::LocalHost;
    // Port 0 lets the system choose a free one, so clients must ask port() for it.
    options.port = 0;
    // An hour keeps the periodic pings out of a measurement.
    options.pingInterval = std::chrono::hours(1);
    options.clock = _clock.get();
    options.log = [](const QString&) {};
    _server =
        std::make_unique<VenquilHubServer>(*_hubDatabase, *_store, *_registerDatabase, identity, options);
    if (const std::optional<QString> error = QCoro::waitFor(_server->start()))
        throw std::runtime_error("hub server did not start: " + error->toStdString());
}

// Takes things down in reverse order of use: the server was given the store and both databases,
// the store its persistence and scheduler, and those two the hub database.
HubBenchServer::~HubBenchServer() {
    if (_server)
        _server->stop();
    _server.reset();
    _store.reset();
    _persistence.reset();
    _scheduler.reset();
    _hubDatabase.reset();
    _registerDatabase.reset();
}

quint16 HubBenchServer::port() const {
    return _server->port();
}

// Gets a pairing code directly from the store, then redeems it over HTTP as a new register would,
// and throws when no answer comes within 10 seconds or the hub refuses.
HubBenchDevice HubBenchServer::pairDevice(const QString& deviceId) {
    const QDateTime at = _clock->nowUtc();
    const QString code = _hubDatabase
                             ->run([this, at](HubDatabase&) {
                                 // A code pairs one device: the next is drawn, as the hub's screen does.
                                 if (!_store->currentPairingOffer(at) && _store->hubDeviceId)
                                     _store->ensurePairingOffer(*_store->hubDeviceId);
                                 const std::optional<HubPairingOffer> offer = _store->currentPairingOffer(at);
                                 return offer ? offer->code : QString();
                             })
                             .result();
    const Json body = {{"code", code}, {"sourceDeviceId", deviceId}, {"deviceDisplayName", "Extra kassa"}};
    // The empty device leaves the request unsigned, since the secret comes only with the answer.
    HubBenchConnection connection(port(), HubBenchDevice{});
    std::optional<HubBenchReply> reply;
    connection.post("/hub/v1/pairing/validate", QByteArray::fromStdString(body.dump()),
                    [&](HubBenchReply answer) { reply = std::move(answer); });
    if (!spinHubBenchUntil([&] { return reply.has_value(); }, std::chrono::seconds(10)))
        throw std::runtime_error("no answer to the pairing of " + deviceId.toStdString());
    // With exceptions turned off, a body that is not JSON parses to a discarded value, which fails
    // is_object() and ends as a refusal.
    const Json answer = Json::parse(reply->body.toStdString(), nullptr, false);
    if (reply->status != 200 || !answer.is_object() || !answer.value("granted", false))
        throw std::runtime_error("pairing of " + deviceId.toStdString() +
                                 " refused: " + reply->body.toStdString());
    return HubBenchDevice{deviceId, QString::fromStdString(answer.value("deviceSecret", std::string()))};
}

HubBenchConnection::HubBenchConnection(quint16 port, HubBenchDevice device)
    : _device(std::move(device)), _socket(new QTcpSocket) {
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(_socket, &QTcpSocket::readyRead, _socket, [this] { onBytes(); });
    // A dropped connection answers a waiting request with a default reply, so the caller is not
    // left waiting.
    QObject::connect(_socket, &QTcpSocket::disconnected, _socket, [this] { finish(HubBenchReply{}); });
    _socket->connectToHost(QHostAddress::LocalHost, port);
}

HubBenchConnection::~HubBenchConnection() {
    _socket->abort();
    delete _socket;
}

// Only one callback is kept, so the next request must wait for the answer to this one. Qt buffers
// the bytes if the socket is still connecting.
void HubBenchConnection::post(const QByteArray& target, const QByteArray& jsonBody,
                              std::function<void(HubBenchReply)> done) {
    _done = std::move(done);
    _socket->write("POST " + target + " HTTP/1.1\r\nhost: 127.0.0.1\r\n" +
                   hubBenchDeviceHeaders(_device, "POST", target, jsonBody) +
                   "content-type: application/json\r\ncontent-length: " +
                   QByteArray::number(jsonBody.size()) + "\r\n\r\n" + jsonBody);
}

void HubBenchConnection::onBytes() {
    _raw += _socket->readAll();
    HubBenchReply reply;
    if (takeHubBenchAnswer(_raw, reply))
        finish(std::move(reply));
}

void HubBenchConnection::finish(HubBenchReply reply) {
    if (!_done)
        return;
    // Taken first: the callback may send the next request.
    auto done = std::exchange(_done, nullptr);
    done(std::move(reply));
}

HubBenchEventReader::HubBenchEventReader(quint16 port, const HubBenchDevice& device)
    : _socket(new QTcpSocket) {
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(_socket, &QTcpSocket::readyRead, _socket, [this] { onBytes(); });
    _socket->connectToHost(QHostAddress::LocalHost, port);
    _socket->write("GET /hub/v1/events HTTP/1.1\r\nhost: 127.0.0.1\r\naccept: text/event-stream\r\n" +
                   hubBenchDeviceHeaders(device, "GET", "/hub/v1/events", {}) + "\r\n");
}

HubBenchEventReader::~HubBenchEventReader() {
    _socket->abort();
    delete _socket;
}

// Call this before causing the event: ids that pass while nothing is expected are thrown away.
// Bytes already waiting in the socket are looked at immediately, so arrived may run inside this
// call.
void HubBenchEventReader::expect(const QByteArray& eventId, std::function<void()> arrived) {
    _marker = "id: " + eventId + "\n";
    _arrived = std::move(arrived);
    onBytes();
}

void HubBenchEventReader::onBytes() {
    _raw += _socket->readAll();
    // Status 0 means the answer's head has not been read yet; it is taken off once, and event
    // bytes behind it are kept for the search below.
    if (_status == 0) {
        const qsizetype end = _raw.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        _status = _raw.left(end).split(' ').value(1).toInt();
        _raw.remove(0, end + 4);
    }
    // With nothing expected the stream is dropped, so the buffer does not grow between
    // measurements.
    if (!_arrived) {
        _raw.clear();
        return;
    }
    // Each frame goes out in one chunk, so its id line is never split by chunk sizes.
    if (_raw.contains(_marker)) {
        _raw.clear();
        // Emptied before the call, because arrived may call expect again, which sets a new
        // callback and re-enters onBytes.
        auto arrived = std::exchange(_arrived, nullptr);
        arrived();
        return;
    }
    // Keeps only what may be the start of the id line.
    if (_raw.size() > _marker.size())
        _raw.remove(0, _raw.size() - _marker.size());
}

} // namespace venquil::bench
