#pragma once

// A small HTTP/1.1 server for the devices of the location: keep-alive connections that answer one request
// at a time through the router, server-sent event streams, and caps on everything a peer sends (head and
// body size, time to send a head, open connections per kind of peer, answers a peer does not read).
//
// Its network work runs on a thread of its own: accepting, reading and parsing requests (large JSON bodies
// on a small pool of its own), the caps, budgets and lines below, writing answers, streaming the files of
// `bodyDevice` answers and the chunks of event streams, and an `IoGuard`'s checks. The thread that made the
// server (its owner's, the event loop) gets only parsed requests: the body admission, the route handlers and
// an owner's `Guard` run there and hand back their answers, so a busy LAN never holds the owner's own work.
//
// Open connections have three budgets, so strangers cannot use up the slots of the devices that belong
// here: connections on which the guard identified a caller ("trusted"), open event streams, and the rest
// ("unproven": a few per address; a small total for addresses where no connection proved itself yet and
// one for those where one did). Every connection starts unproven, whatever its address; only a request
// the guard identifies moves it. Bodies have a cap per route and a total for all bodies being read or
// handled at once.

#include "core/runtime/once_reply.h"
#include "core/runtime/owner_guard.h"
#include "services/network/http/lan_http_activity.h"
#include "services/network/http/lan_http_router.h"

#include <QFuture>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace venquil {

class LanHttpConnection;
class LanHttpIo;
class LanHttpLogSummary;

// A request path as a kind of log line: every segment with a digit in it (an id, a number) reads "<id>",
// but for a version ("v1").
QString lanHttpLogPath(const QString& path);

class LanHttpServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        HttpRequestLimits limits;
        // Open unproven connections: in total (once for addresses never proven, once for those proven
        // before) and from one address.
        int maxConnections = 64;
        int maxConnectionsPerAddress = 8;
        // Open proven connections that are not event streams, and open event streams.
        int maxTrustedConnections = 128;
        int maxStreams = 64;
        // From accepting a connection (or the first byte of a later request on it) to the end of the
        // request head; activity does not extend it.
        std::chrono::milliseconds headTimeout{10'000};
        // From the end of the head to the end of the body; also the most a peer may take to read an answer.
        std::chrono::milliseconds requestTimeout{30'000};
        // A kept-alive connection of a trusted address without a request (a stranger's: `headTimeout`).
        std::chrono::milliseconds idleTimeout{120'000};
        // A body over this size is read only when `BodyAdmission` lets the caller send it; else 413 unread.
        qsizetype openBodyBytes = 16 * 1024;
        // All bodies being read or handled at once (0: no total); a request over it gets 503 unread.
        qint64 maxBodyBytesInFlight = 0;
        // Every non-blank body must be a JSON object in UTF-8 (else 400 {"error": "invalid_json"}); it is
        // parsed before the guard into `request.json`, on the server's pool when over `jsonPoolBytes`.
        bool jsonBodies = false;
        qsizetype jsonPoolBytes = 64 * 1024;
        // The next request of a connection is read only when less than this waits to be sent to it.
        qint64 maxWriteBacklog = 256 * 1024;
        // Requests of strangers (connections from addresses where none proved itself) are handled a few
        // at a time and at a bounded rate, in a line per route kind (LanHttpLine: the devices' routes and
        // the screens'), each address in turn and in the order they came within an address; the others
        // wait, unread beyond their request, so a flood of open routes keeps to a small share of the event
        // loop and the workers. A request that waits for work elsewhere may leave its line
        // (`LanHttpRequest::leaveLine`). Both bounds hold for each line. 0: no bound.
        int maxStrangerRequests = 4;
        int strangerRequestsPerSecond = 100;
        // Near the unproven total (this share of it open), a stranger's connection idle between requests is
        // closed after `nearCapIdle`, so the others' newcomers find room.
        double nearCapShare = 0.75;
        std::chrono::milliseconds nearCapIdle{1'000};
        // One line per request and per refused connection, on the owner's thread; none: the diagnostics log.
        std::function<void(const QString&)> log;
        // A request from `address` was identified as `caller`'s, the first time for that address since it
        // was last remembered (`rememberProven`): an owner keeps it, so a restart still knows the address.
        // Called on the owner's thread.
        std::function<void(const QString& address, const QString& caller)> proven;
    };
    // Runs before the handler of every route: it may name the caller (`request.caller`) and, for a guarded
    // route, refuse the request with an answer (an open route is never refused).
    using Guard = std::function<QCoro::Task<std::optional<LanHttpResponse>>(LanHttpRequest& request,
                                                                            LanHttpAccess access)>;
    // What a guard on the server's own thread found: the caller it identified (empty: none) and the answer
    // refusing the request (a guarded route's only).
    struct IoVerdict {
        QString caller;
        std::optional<LanHttpResponse> refusal;
    };
    // The verdict of an `IoGuard`, told once on whatever thread ends the check (a worker's, or the server's
    // at once). A failed check is answered 500; one whose work went without telling (its worker closed) 503.
    using IoReply = OnceReply<IoVerdict>;
    // A guard run on the server's own thread, in place of `Guard`: a request is checked without the
    // owner's thread, and a refused one never reaches it. It may use only what any thread may (values, a
    // database worker's queue) and tells its verdict to `reply`. A check under way counts in the activity,
    // so the owner keeps what the check's job reaches until it ended.
    using IoGuard = std::function<void(const LanHttpRequest& request, LanHttpAccess access, IoReply reply)>;
    // Whether the caller of a request head (no body yet) may send a body over `openBodyBytes`; unset: all.
    using BodyAdmission = std::function<QCoro::Task<bool>(LanHttpRequest head)>;

    LanHttpServer(LanHttpRouter router, Options options, QObject* parent = nullptr);
    explicit LanHttpServer(LanHttpRouter router, QObject* parent = nullptr);
    // Stops the server's thread after close(): every socket goes on that thread.
    ~LanHttpServer() override;

    // Read on the owner's thread only; set them before `listen`.
    void setGuard(Guard guard) { _guard = std::move(guard); }
    void setBodyAdmission(BodyAdmission admission) { _admission = std::move(admission); }
    // Read on both threads; set it before `listen`.
    void setIoGuard(IoGuard guard) { _ioGuard = std::move(guard); }

    // Nothing on success, else the error text; the port is not shared with other listeners. Waits for the
    // server's thread.
    std::optional<QString> listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return _listening; }
    quint16 port() const { return _port; }
    // Stops listening, ends every open connection and stream, and waits for the body parses under way; a
    // request read before it is not handed to the routes any more. Waits for the server's thread.
    void close();
    int openConnections() const { return _openConnections; }
    // Addresses where a connection proved itself before this server started (kept by its owner): their
    // unproven connections have a total of their own from the first one on.
    void rememberProven(const std::vector<QString>& addresses);
    bool isProvenAddress(const QString& address) const;
    // Open connections on which the guard identified a caller (event streams not counted).
    int trustedConnections() const { return _trustedConnections; }
    // Bytes of requests the server holds now (read but not yet handled, or being handled), and the most
    // it held at once since it started.
    qint64 bufferedBytes() const { return _bufferedBytes; }
    qint64 peakBufferedBytes() const { return _peakBufferedBytes; }
    // The most bytes of one answer (not an event stream) that waited in a connection's write buffer at once.
    qint64 peakAnswerBacklog() const { return _peakAnswerBacklog; }
    // The requests under way, also after close() (their handlers may still be waiting on work).
    std::shared_ptr<LanHttpActivity> activity() const { return _activity; }

private:
    friend class LanHttpConnection;
    friend class LanHttpIo;

    // On the owner's thread, from the server's thread: a request read whole and let through its line is
    // checked and handled, and its answer handed back to `connection` (dropped when it is gone). Requests
    // of connections from before the last close (`generation`) are not handled.
    QCoro::Task<void> serve(LanHttpRequest request, const LanHttpRouter::Route* route,
                            QPointer<LanHttpConnection> connection, quint64 generation);
    // Whether the caller of a request head may send its large body; the answer goes back to `connection`.
    QCoro::Task<void> admit(LanHttpRequest head, QPointer<LanHttpConnection> connection, quint64 generation);
    // The connection's answer opened an event stream: the stream is made here and handed to the route.
    void openStream(std::shared_ptr<LanHttpStream::Link> link, QPointer<LanHttpConnection> connection,
                    quint64 generation, const std::function<void(LanHttpStream*)>& open);
    // The connection of the stream ended.
    void endStream(const std::shared_ptr<LanHttpStream::Link>& link);
    // Runs `work` on the server's thread, after what was handed over before it.
    void toIo(std::function<void()> work) const;
    // Whether `address` was not known as proven; it is now.
    bool noteProven(const QString& address);
    void writeLog(const QString& line) const;
    // A line of a kind that may come often (an answer, a closed or refused connection): summed up per
    // minute (`LanHttpLogSummary`); from any thread.
    void writeSummed(const QString& kind, const QString& line) const;

    LanHttpRouter _router; // not changed after the start: read on both threads
    const Options _options;
    Guard _guard;
    BodyAdmission _admission;
    IoGuard _ioGuard; // not changed after the start: read on both threads
    std::shared_ptr<LanHttpActivity> _activity = std::make_shared<LanHttpActivity>();
    // The server thread's generation of connections whose requests are handled (see close()).
    quint64 _generation = 0;
    // Streams made here, by their connection's link (owner's thread).
    std::map<const LanHttpStream::Link*, QPointer<LanHttpStream>> _streams;
    mutable std::mutex _provenLock;
    std::set<QString> _provenAddresses;
    // What the owner reads, kept by the server's thread.
    std::atomic<bool> _listening = false;
    std::atomic<quint16> _port = 0;
    std::atomic<int> _openConnections = 0;
    std::atomic<int> _trustedConnections = 0;
    std::atomic<qint64> _bufferedBytes = 0;
    std::atomic<qint64> _peakBufferedBytes = 0;
    std::atomic<qint64> _peakAnswerBacklog = 0;
    // Sums up the lines of `writeSummed`; made at the start, read on both threads.
    std::shared_ptr<LanHttpLogSummary> _logSummary;
    QTimer* _logFlush = nullptr;
    QThread _thread;
    LanHttpIo* _io = nullptr; // lives on `_thread`, from the start to the destructor
};

} // namespace venquil
