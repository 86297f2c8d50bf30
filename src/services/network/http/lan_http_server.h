#pragma once

// A small HTTP/1.1 server for the devices of the location: keep-alive connections that answer one request
// at a time through the router, server-sent event streams, and caps on everything a peer sends (head and
// body size, time to send a head, open connections per kind of peer, answers a peer does not read). Runs
// on the event loop; large JSON bodies are parsed on a small pool of its own.
//
// Open connections have three budgets, so strangers cannot use up the slots of the devices that belong
// here: connections on which the guard identified a caller ("trusted"), open event streams, and the rest
// ("unproven": a few per address; a small total for addresses where no connection proved itself yet and
// one for those where one did). Every connection starts unproven, whatever its address; only a request
// the guard identifies moves it. Bodies have a cap per route and a total for all bodies being read or
// handled at once.
//
// While the register's own work runs (`Options::foreground`), a request read waits until it ends, a short
// while at most, so an operator's steps never queue behind the LAN on the event loop.

#include "services/network/http/lan_http_router.h"
#include "services/runtime/foreground_work.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace venquil {

class LanHttpConnection;

// How many requests a server is handling (from the head to the answer); it outlives the server while any
// runs, so an owner can wait until none of them can reach what it is about to take down.
class LanHttpActivity : public QObject {
    Q_OBJECT
public:
    int running() const { return _running; }
    void begin() { ++_running; }
    void end() {
        if (--_running == 0)
            Q_EMIT idle();
    }

Q_SIGNALS:
    void idle();

private:
    int _running = 0;
};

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
        // The register's own work: while it runs, a request read is held until it ends, for at most
        // `maxForegroundHold` (then it is handled beside that work). None: no request is held.
        std::shared_ptr<ForegroundWork> foreground;
        std::chrono::milliseconds maxForegroundHold{30};
        // One line per request and per refused connection; none: the diagnostics log.
        std::function<void(const QString&)> log;
        // A request from `address` was identified as `caller`'s, the first time for that address since it
        // was last remembered (`rememberProven`): an owner keeps it, so a restart still knows the address.
        std::function<void(const QString& address, const QString& caller)> proven;
    };
    // Runs before the handler of every route: it may name the caller (`request.caller`) and, for a guarded
    // route, refuse the request with an answer (an open route is never refused).
    using Guard = std::function<QCoro::Task<std::optional<LanHttpResponse>>(LanHttpRequest& request,
                                                                            LanHttpAccess access)>;
    // Whether the caller of a request head (no body yet) may send a body over `openBodyBytes`; unset: all.
    using BodyAdmission = std::function<QCoro::Task<bool>(LanHttpRequest head)>;

    LanHttpServer(LanHttpRouter router, Options options, QObject* parent = nullptr);
    explicit LanHttpServer(LanHttpRouter router, QObject* parent = nullptr);
    ~LanHttpServer() override;

    void setGuard(Guard guard) { _guard = std::move(guard); }
    void setBodyAdmission(BodyAdmission admission) { _admission = std::move(admission); }

    // Nothing on success, else the error text; the port is not shared with other listeners.
    std::optional<QString> listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return _server.isListening(); }
    quint16 port() const { return _server.serverPort(); }
    // Stops listening, ends every open connection and stream, and waits for the body parses under way.
    void close();
    int openConnections() const;
    // Addresses where a connection proved itself before this server started (kept by its owner): their
    // unproven connections have a total of their own from the first one on.
    void rememberProven(const std::vector<QString>& addresses);
    bool isProvenAddress(const QString& address) const { return _provenAddresses.count(address) > 0; }
    // Open connections on which the guard identified a caller (event streams not counted).
    int trustedConnections() const;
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
    // `unprovenKnown`: not proven yet, from an address where a connection proved itself before.
    enum class Budget { stranger, unprovenKnown, trusted, stream };

    void onNewConnection();
    // Answers a connection over the caps with a short "busy" page that a browser reloads by itself, then
    // closes.
    void answerBusy(QTcpSocket* socket);
    void writeLog(const QString& line) const;
    // Whether a connection may move into the budget; moves it when so.
    bool moveTo(LanHttpConnection& connection, Budget budget);
    // The guard identified the caller of a request on the connection: it moves to the trusted budget and
    // its address counts as proven.
    void prove(LanHttpConnection& connection, const QString& caller);
    // Makes room in the unproven budget for a new connection from `address` by closing a connection that
    // is not being handled: over the address's own cap one of that address, else one of the address
    // holding most, idle ones first. False when none can go.
    bool makeRoom(const QString& address, Budget budget);
    void forget(LanHttpConnection& connection);
    bool isTrusted(const LanHttpConnection& connection) const;
    // Reserves a body's bytes in the total in flight; false when it does not fit.
    bool reserveBody(qint64 bytes);
    void releaseBody(qint64 bytes) { _bodyBytesInFlight -= bytes; }
    void noteBuffered(qint64 delta);
    void noteAnswerBacklog(qint64 bytes) { _peakAnswerBacklog = std::max(_peakAnswerBacklog, bytes); }
    int countOf(Budget budget) const;
    int strangersFrom(const QString& address) const;
    // Whether the connection's budget is near its total, so its idle connections go sooner.
    bool nearCap(const LanHttpConnection& connection) const;
    // Whether a stranger's request may be handled now in the line; else the connection waits for
    // `resumeStrangers`.
    bool admitStranger(LanHttpConnection& connection, int line);
    void strangerDone(int line);
    // A connection whose request waited (held or a stranger's) is gone.
    void forgetWaiting(LanHttpConnection& connection);
    void resumeStrangers(int line);
    // Whether the request just read waits for the register's own work; the connection then keeps it.
    bool holdForForeground(LanHttpConnection& connection);
    void releaseHeld();
    bool takeStrangerToken(int line);

    // One strangers' line: requests being handled, those waiting per address with the addresses in turn,
    // and the rate's tokens.
    struct StrangerLine {
        int handling = 0;
        std::map<QString, std::deque<LanHttpConnection*>> waiting;
        std::deque<QString> turns;
        double tokens = 0;
        QElapsedTimer refill;
        QTimer timer;
        bool empty() const { return turns.empty(); }
        LanHttpConnection* takeNext();
        void push(const QString& address, LanHttpConnection* connection);
        void remove(LanHttpConnection* connection);
        void clear() {
            waiting.clear();
            turns.clear();
        }
    };
    static constexpr int kLines = 2;
    StrangerLine _lines[kLines];

    // Requests held while the register's own work runs, in the order they came, each until when at most.
    struct HeldRequest {
        LanHttpConnection* connection = nullptr;
        std::chrono::steady_clock::time_point until;
    };
    std::deque<HeldRequest> _heldForForeground;
    QTimer _foregroundTimer;

    LanHttpRouter _router;
    Options _options;
    Guard _guard;
    BodyAdmission _admission;
    QTcpServer _server;
    QThreadPool _jsonPool;
    std::shared_ptr<LanHttpActivity> _activity = std::make_shared<LanHttpActivity>();
    std::map<LanHttpConnection*, std::pair<Budget, QString>> _connections; // budget and peer address
    std::set<QString> _provenAddresses;
    quint64 _nextSerial = 0;
    qint64 _bodyBytesInFlight = 0;
    qint64 _bufferedBytes = 0;
    qint64 _peakBufferedBytes = 0;
    qint64 _peakAnswerBacklog = 0;
    // Connections over the caps being answered "busy"; shared with their sockets' handlers.
    std::shared_ptr<int> _answeringBusy = std::make_shared<int>(0);
};

} // namespace venquil
