#pragma once

// A started hub server for the benchmarks: 127.0.0.1, port 0, over a hub database and a register
// database in temporary folders, with a fixed clock. Devices are paired through the real pairing route;
// the clients speak plain HTTP/1.1 over keep-alive sockets on the benchmark's event loop.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

class QTcpSocket;

namespace venquil {
class AppDatabase;
class FixedClock;
class HubDatabase;
class HubLoopSaveScheduler;
class HubStatePersistence;
class HubStateStore;
class VenquilHubServer;
} // namespace venquil

namespace venquil::bench {

struct HubBenchDevice {
    QString id;
    QString secret;
};

struct HubBenchReply {
    int status = 0;
    QByteArray body;
};

class HubBenchServer {
public:
    // Throws std::runtime_error when the server does not start.
    HubBenchServer();
    ~HubBenchServer();
    HubBenchServer(const HubBenchServer&) = delete;
    HubBenchServer& operator=(const HubBenchServer&) = delete;

    quint16 port() const;
    VenquilHubServer& server() { return *_server; }
    HubStateStore& store() { return *_store; }
    HubDatabase& hubDatabase() { return *_hubDatabase; }
    // The main register's own database, which the hub server reads beside its own.
    AppDatabase& registerDatabase() { return *_registerDatabase; }

    // Pairs through POST /hub/v1/pairing/validate; throws std::runtime_error when not granted.
    HubBenchDevice pairDevice(const QString& deviceId);

private:
    QTemporaryDir _hubDir;
    QTemporaryDir _registerDir;
    std::unique_ptr<FixedClock> _clock;
    std::unique_ptr<AppDatabase> _registerDatabase;
    std::unique_ptr<HubDatabase> _hubDatabase;
    std::unique_ptr<HubLoopSaveScheduler> _scheduler;
    std::unique_ptr<HubStatePersistence> _persistence;
    std::unique_ptr<HubStateStore> _store;
    std::unique_ptr<VenquilHubServer> _server;
};

// One keep-alive connection of a device: one request at a time; `done` gets the answer (status 0 when the
// connection broke) on the event loop.
class HubBenchConnection {
public:
    HubBenchConnection(quint16 port, HubBenchDevice device);
    ~HubBenchConnection();
    HubBenchConnection(const HubBenchConnection&) = delete;
    HubBenchConnection& operator=(const HubBenchConnection&) = delete;

    void post(const QByteArray& target, const QByteArray& jsonBody, std::function<void(HubBenchReply)> done);
    const HubBenchDevice& device() const { return _device; }

private:
    void onBytes();
    void finish(HubBenchReply reply);

    HubBenchDevice _device;
    QTcpSocket* _socket;
    QByteArray _raw;
    std::function<void(HubBenchReply)> _done;
};

// A device's open event stream over a raw socket; counts the frames that carry a given event id.
class HubBenchEventReader {
public:
    HubBenchEventReader(quint16 port, const HubBenchDevice& device);
    ~HubBenchEventReader();
    HubBenchEventReader(const HubBenchEventReader&) = delete;
    HubBenchEventReader& operator=(const HubBenchEventReader&) = delete;

    bool headReceived() const { return _status != 0; }
    int status() const { return _status; }
    // From now on, `arrived` is called once when a frame with "id: <eventId>" came in.
    void expect(const QByteArray& eventId, std::function<void()> arrived);

private:
    void onBytes();

    QTcpSocket* _socket;
    QByteArray _raw;
    int _status = 0;
    QByteArray _marker;
    std::function<void()> _arrived;
};

// Runs the event loop until `done()` holds; false when `timeout` passed first.
bool spinHubBenchUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

} // namespace venquil::bench
