#pragma once

// Traffic that any machine on a shop's LAN can send to a main register's hub, on loopback: paired devices
// claiming and releasing their tables, strangers asking the open health route, signage TVs asking for their
// screen's bundle. Each peer runs on a thread of its own with a blocking keep-alive socket from a loopback
// address of its own (127.0.0.<n>, as from a machine of its own), so the load does not wait on the event
// loop of the hub it loads. Shared by the tests and the benchmarks.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace venquil::testing {

struct LanLoadDevice {
    QString id;
    QString secret;
};

struct LanLoadReply {
    int status = 0;
    QByteArray body;
    // Lower-case header names.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray header(const QByteArray& name) const;
};

// The server closed a kept-alive connection before any byte of the next answer (as it may close a
// stranger's idle one): a browser opens another.
class LoopbackClosedBeforeAnswer : public std::runtime_error {
public:
    LoopbackClosedBeforeAnswer() : std::runtime_error("the hub closed the connection before answering") {}
};

// One blocking HTTP/1.1 keep-alive connection to 127.0.0.1:`port` from 127.0.0.`sourceHost`.
class LoopbackHttpConnection {
public:
    // Throws std::runtime_error when it cannot connect.
    LoopbackHttpConnection(quint16 port, int sourceHost);
    ~LoopbackHttpConnection();
    LoopbackHttpConnection(const LoopbackHttpConnection&) = delete;
    LoopbackHttpConnection& operator=(const LoopbackHttpConnection&) = delete;

    // One request and its whole answer (with a length or chunked); throws std::runtime_error when the
    // connection broke or was closed.
    LanLoadReply send(const QByteArray& method, const QByteArray& target,
                      const QList<QPair<QByteArray, QByteArray>>& headers = {}, const QByteArray& body = {});
    // One request whose answer has a length; its body is counted into `received` as it comes, not kept
    // (the reply's body stays empty). Throws LoopbackClosedBeforeAnswer when the connection was closed
    // before the answer began.
    LanLoadReply fetchCounting(const QByteArray& target, std::atomic<qint64>& received);
    // Ends a read that waits, from another thread.
    void abort();
    int socket() const { return _fd; }

private:
    bool takeAnswer(LanLoadReply& reply);
    int _fd = -1;
    std::string _raw;
};

// The answers one kind of peer got.
struct LanLoadFigures {
    int requests = 0;
    // Answered with a status other than those the peer expects.
    int refused = 0;
    // Connections that broke or could not be made.
    int broken = 0;
    std::vector<double> roundTripsMs;
    // The value at the fraction `q` of the sorted round trips (nearest rank); 0 without any.
    double percentile(double q) const;
    double maxMs() const { return percentile(1.0); }
};

class LanLoad {
public:
    explicit LanLoad(quint16 port);
    // Stops every peer.
    ~LanLoad();
    LanLoad(const LanLoad&) = delete;
    LanLoad& operator=(const LanLoad&) = delete;

    // A paired device that claims its table and releases it, over and over (200 "granted" / "released").
    void addClaimingDevice(LanLoadDevice device, QString table, int sourceHost);
    // A machine that is not paired, asking GET /hub/v1/health on `connections` connections at once, as fast
    // as it is answered (any answer counts; a refusal is what the hub may give a stranger).
    void addHealthStranger(int sourceHost, int connections = 1);
    // A TV asking for its screen's bundle, sending the version of its last one (200 or 304).
    void addTv(int screen, int sourceHost);

    // A TV's player fetching a media file whole, over and over, as fast as it comes (200).
    void addMediaTv(const QString& mediaId, int sourceHost);
    // A paired register coming back, over and over: the master-data snapshot (its limit of 5 000), then a
    // PIN sign-in of `userId` (the challenge, the login) and the logout. A snapshot may be refused for a
    // while (429, 503: asked again after a second) and a login elsewhere without the PIN's proof (403);
    // every other answer is 200.
    void addResyncingDevice(LanLoadDevice device, QString userId, int sourceHost);
    // One connection of a device asking the snapshot over and over (200, or 429 / 503 while it has
    // answers enough in flight); a device's burst is many of them.
    void addSnapshotAsker(LanLoadDevice device, int sourceHost);

    // Starts every peer added; they run until stop().
    void start();
    void stop();
    bool running() const { return _running; }

    LanLoadFigures claims() const;
    LanLoadFigures health() const;
    LanLoadFigures bundles() const;
    LanLoadFigures media() const;
    // The resyncing devices' requests (snapshot, challenge, login, logout), and the snapshots alone with
    // those refused for a while (429, 503) apart.
    LanLoadFigures resyncs() const;
    LanLoadFigures snapshots() const;
    int snapshotsDeferred() const { return _snapshotsDeferred; }
    // Bytes of media bodies received since the start, and the connections of media peers the hub closed
    // between two answers (each peer opened another).
    qint64 mediaBytes() const { return _mediaBytes; }
    int mediaReconnects() const { return _mediaReconnects; }
    // The first unexpected answer or break, for a failure message.
    std::string firstProblem() const;

private:
    enum class Kind { claim, health, bundle, media, resync, snapshot };
    struct Peer {
        Kind kind;
        int sourceHost = 0;
        LanLoadDevice device;
        QString table;
        int screen = 1;
        QString mediaId;
        QString userId;
    };
    void run(const Peer& peer);
    void record(Kind kind, double ms, bool refused, bool broken, const std::string& problem);

    quint16 _port;
    std::vector<Peer> _peers;
    std::vector<std::thread> _threads;
    std::atomic<bool> _running = false;
    std::atomic<bool> _stopping = false;
    mutable std::mutex _lock;
    std::vector<LoopbackHttpConnection*> _open;
    LanLoadFigures _claims, _health, _bundles, _media, _resyncs, _snapshots;
    std::atomic<int> _snapshotsDeferred = 0;
    std::atomic<qint64> _mediaBytes = 0;
    std::atomic<int> _mediaReconnects = 0;
    std::string _problem;
};

} // namespace venquil::testing
