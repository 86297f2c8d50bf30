/*
 * Accepts the LAN server's connections and decides which stay open and when a stranger's request
 * may run. Each accepted connection gets an entry in `_connections` with its budget and peer
 * address; the caps are counted from that map, and the totals are copied to the owner after it
 * changes. A newcomer over a cap either takes the place of a connection that can be evicted or
 * gets a short 503 page. Requests of strangers pass through one of two lines, each with its own
 * slots and rate tokens: `admitStranger` lets one through or queues it, and `strangerDone` or the
 * line's timer leads to `resumeStrangers`, which wakes the next.
 */
#include "services/network/http/lan_http_io.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/network/http/lan_http_connection.h"
#include "services/network/http/lan_http_wire.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace venquil {

// The listener and the timers are children of this object, so moving it to the server's thread
// takes them along.
LanHttpIo::LanHttpIo(LanHttpServer& owner)
    : _owner(owner), _toOwner(&owner, WorkRank::lan), _toOwnerInOrder(&owner), _server(new QTcpServer(this)) {
    const LanHttpServer::Options& o = options();
    _server->setMaxPendingConnections(o.maxConnections + o.maxTrustedConnections);
    _jsonPool.setMaxThreadCount(2);
    connect(_server, &QTcpServer::newConnection, this, &LanHttpIo::onNewConnection);
    for (int line = 0; line < kLines; ++line) {
        StrangerLine& each = _lines[line];
        // A line starts with a full burst, and its clock starts here because `takeStrangerToken`
        // measures the time since the last restart.
        each.tokens = lan_http_wire::strangerBurst(o.strangerRequestsPerSecond);
        each.refill.start();
        each.timer = new QTimer(this);
        each.timer->setSingleShot(true);
        connect(each.timer, &QTimer::timeout, this, [this, line] { resumeStrangers(line); });
    }
}

LanHttpIo::~LanHttpIo() {
    closeAll();
}

// Returns nothing on success and the error text on failure. A call while already listening also
// counts as success and leaves the address and port as they are.
std::optional<QString> LanHttpIo::listen(const QHostAddress& address, quint16 port) {
    if (_server->isListening())
        return std::nullopt;
    // Room in the kernel's queue for a burst of connections, so the budgets decide, not the queue.
    _server->setListenBacklogSize(256);
    if (!_server->listen(address, port))
        return _server->errorString();
    // Read back from the listener, since asking for port 0 lets the system pick one.
    _owner._port = _server->serverPort();
    _owner._listening = true;
    return std::nullopt;
}

// The listener closes first, so nothing new arrives while the open sockets are being ended.
quint64 LanHttpIo::closeAll() {
    _server->close();
    _owner._listening = false;
    _owner._port = 0;
    for (StrangerLine& line : _lines)
        line.timer->stop();
    for (QTcpSocket* socket : _server->findChildren<QTcpSocket*>()) {
        // Disconnected before the abort, so its signals do not run handlers in the middle of the
        // teardown.
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        delete socket;
    }
    _connections.clear();
    // The lines hold bare pointers to connections; emptied here, they cannot wake one from before
    // the close.
    for (StrangerLine& line : _lines)
        line.clear();
    publishCounts();
    // Parses under way end here; their answers find their connection gone.
    _jsonPool.waitForDone();
    return ++_generation;
}

void LanHttpIo::writeLog(const QString& line) const {
    // The owner's log is the owner's; the diagnostics log takes lines from any thread.
    if (options().log)
        toOwner([line](LanHttpServer& server) { server.writeLog(line); });
    else
        vlog(line);
}

// With a log of its own the owner does the summing on its thread; without one its `writeSummed` is
// called directly from this thread.
void LanHttpIo::writeSummed(const QString& kind, const QString& line) const {
    if (options().log)
        toOwner([kind, line](LanHttpServer& server) { server.writeSummed(kind, line); });
    else
        _owner.writeSummed(kind, line);
}

// Has to follow each insert, erase or budget change in `_connections`, as the owner sees only
// these copies. Streams count as open but not as trusted.
void LanHttpIo::publishCounts() {
    _owner._openConnections = static_cast<int>(_connections.size());
    _owner._trustedConnections = countOf(Budget::trusted);
}

// A connection that moved on to the stream budget, or that was forgotten, gives false. The cast
// only serves the lookup, because the map's key is a non-const pointer.
bool LanHttpIo::isTrusted(const LanHttpConnection& connection) const {
    auto it = _connections.find(const_cast<LanHttpConnection*>(&connection));
    return it != _connections.end() && it->second.first == Budget::trusted;
}

// A total of zero or less means no limit, but the bytes are still counted. With a limit of 100 and
// 80 in flight, a body of 20 fits and one of 21 does not. Only after true may the caller give the
// same number back through `releaseBody`.
bool LanHttpIo::reserveBody(qint64 bytes) {
    const qint64 most = options().maxBodyBytesInFlight;
    if (most > 0 && _bodyBytesInFlight + bytes > most)
        return false;
    _bodyBytesInFlight += bytes;
    return true;
}

// The delta is negative when a connection lets bytes go, so the peak moves only on growth.
void LanHttpIo::noteBuffered(qint64 delta) {
    _bufferedBytes += delta;
    _owner._bufferedBytes = _bufferedBytes;
    if (_bufferedBytes > _owner._peakBufferedBytes)
        _owner._peakBufferedBytes = _bufferedBytes;
}

void LanHttpIo::noteAnswerBacklog(qint64 bytes) {
    if (bytes > _owner._peakAnswerBacklog)
        _owner._peakAnswerBacklog = bytes;
}

int LanHttpIo::countOf(Budget budget) const {
    int count = 0;
    for (const auto& [connection, entry] : _connections)
        if (entry.first == budget)
            ++count;
    return count;
}

// Both unproven budgets count together here, so an address gets no second allowance by being
// known. Trusted connections and streams are not held against it.
int LanHttpIo::strangersFrom(const QString& address) const {
    int count = 0;
    for (const auto& [connection, entry] : _connections)
        if ((entry.first == Budget::stranger || entry.first == Budget::unprovenKnown) &&
            entry.second == address)
            ++count;
    return count;
}

// Moves only into the trusted or stream budget, never back to an unproven one. The connection is
// not yet part of the count it is checked against: with a limit of 4, it gets in beside 3 others
// and is refused beside 4.
bool LanHttpIo::moveTo(LanHttpConnection& connection, Budget budget) {
    auto it = _connections.find(&connection);
    if (it == _connections.end())
        return false;
    // Asked before the limit, so a full budget does not refuse a connection that is already in it.
    if (it->second.first == budget)
        return true;
    const int limit = budget == Budget::stream ? options().maxStreams : options().maxTrustedConnections;
    if (budget == Budget::stranger || budget == Budget::unprovenKnown || countOf(budget) >= limit)
        return false;
    it->second.first = budget;
    publishCounts();
    return true;
}

// Under the address's own cap the candidates are its unproven connections of either kind;
// otherwise they are the connections of the newcomer's budget, from any address.
bool LanHttpIo::makeRoom(const QString& address, Budget budget) {
    const bool ownCap = strangersFrom(address) >= options().maxConnectionsPerAddress;
    // Connections of the budget per address, to find the address holding most.
    std::map<QString, int> held;
    for (const auto& [connection, entry] : _connections)
        if (entry.first == budget)
            ++held[entry.second];
    LanHttpConnection* chosen = nullptr;
    int chosenHeld = -1;
    int chosenRank = 0;
    for (const auto& [connection, entry] : _connections) {
        const bool unproven = entry.first == Budget::stranger || entry.first == Budget::unprovenKnown;
        if (!unproven || !connection->evictable())
            continue;
        if (ownCap ? entry.second != address : entry.first != budget)
            continue;
        const int holding = held[entry.second];
        const int rank = connection->evictionRank();
        // Most connections held comes first, then the lower eviction rank, then the older serial.
        // If A holds 3 and B holds 1, one of A's goes even when B's is older; among A's, an idle
        // one (rank 0) goes before one with a request waiting (rank 1).
        const bool better =
            !chosen || holding > chosenHeld ||
            (holding == chosenHeld &&
             (rank < chosenRank || (rank == chosenRank && connection->serial < chosen->serial)));
        if (better) {
            chosen = connection;
            chosenHeld = holding;
            chosenRank = rank;
        }
    }
    if (!chosen)
        return false;
    // Copied now, because `forget` erases the entry it comes from.
    const QString from = _connections[chosen].second;
    writeSummed(QStringLiteral("[LanHttp] verbinding gesloten: plaats voor een nieuwe"),
                QStringLiteral("[LanHttp] verbinding van %1 gesloten: plaats voor een nieuwe van %2")
                    .arg(from, address));
    // Out of the lines and the map before it is closed, so neither keeps a pointer to it and the
    // newcomer finds its place free.
    forgetWaiting(*chosen);
    forget(*chosen);
    chosen->evict();
    return true;
}

// Takes one request per address in turn. With a1 and a2 waiting for A and b1 for B, the order is
// a1, b1, a2. Null when nobody waits.
LanHttpConnection* LanHttpIo::StrangerLine::takeNext() {
    while (!turns.empty()) {
        const QString address = turns.front();
        turns.pop_front();
        auto it = waiting.find(address);
        if (it == waiting.end() || it->second.empty()) {
            if (it != waiting.end())
                waiting.erase(it);
            continue;
        }
        LanHttpConnection* next = it->second.front();
        it->second.pop_front();
        // The address's next request waits until every other address had its turn.
        if (it->second.empty())
            waiting.erase(it);
        else
            turns.push_back(address);
        return next;
    }
    return nullptr;
}

void LanHttpIo::StrangerLine::push(const QString& address, LanHttpConnection* connection) {
    std::deque<LanHttpConnection*>& queue = waiting[address];
    // An address stands in `turns` once, however many requests it has waiting; more requests
    // lengthen its own queue and give it no extra turns.
    if (queue.empty())
        turns.push_back(address);
    queue.push_back(connection);
}

// Returns at the first match, as a connection has one request in hand and so waits in one place.
void LanHttpIo::StrangerLine::remove(LanHttpConnection* connection) {
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        auto& queue = it->second;
        const auto found = std::find(queue.begin(), queue.end(), connection);
        if (found == queue.end())
            continue;
        queue.erase(found);
        if (queue.empty()) {
            // The address is copied before the erase destroys the key. It must leave `turns` as
            // well, since `empty()` looks only at that.
            const QString address = it->first;
            waiting.erase(it);
            turns.erase(std::remove(turns.begin(), turns.end(), address), turns.end());
        }
        return;
    }
}

// Connections outside the stranger budget, including unproven ones from a known address, pass
// without a slot or a token. True for a stranger means it holds a slot, which `strangerDone` must
// give back for the same line.
bool LanHttpIo::admitStranger(LanHttpConnection& connection, int line) {
    auto it = _connections.find(&connection);
    if (it == _connections.end() || it->second.first != Budget::stranger)
        return true;
    StrangerLine& queue = _lines[line];
    const int most = options().maxStrangerRequests;
    const bool slotFree = most <= 0 || queue.handling < most;
    // A newcomer does not overtake requests already waiting. The token is asked for last because
    // asking spends it, and without a free slot it would be lost.
    if (queue.empty() && slotFree && takeStrangerToken(line)) {
        ++queue.handling;
        connection.holdStrangerSlot();
        return true;
    }
    queue.push(it->second.second, &connection);
    // The timer is for a missing token. When the slots are what is lacking, `strangerDone` starts
    // it instead.
    if (slotFree && !queue.timer->isActive())
        queue.timer->start(
            lan_http_wire::strangerTokenWait(queue.tokens, options().strangerRequestsPerSecond));
    return false;
}

void LanHttpIo::strangerDone(int line) {
    StrangerLine& queue = _lines[line];
    --queue.handling;
    // The next waiting request goes on from the event loop, not inside the answer that freed its slot.
    if (!queue.empty() && !queue.timer->isActive())
        queue.timer->start(0);
}

void LanHttpIo::forgetWaiting(LanHttpConnection& connection) {
    for (StrangerLine& line : _lines)
        line.remove(&connection);
}

// Measured against the connection's own unproven budget: with 100 connections allowed and a share
// of 0.75, true from 75 on. Trusted connections and streams give false.
bool LanHttpIo::nearCap(const LanHttpConnection& connection) const {
    auto it = _connections.find(const_cast<LanHttpConnection*>(&connection));
    if (it == _connections.end() ||
        (it->second.first != Budget::stranger && it->second.first != Budget::unprovenKnown))
        return false;
    return countOf(it->second.first) >= options().maxConnections * options().nearCapShare;
}

void LanHttpIo::resumeStrangers(int line) {
    StrangerLine& queue = _lines[line];
    const int most = options().maxStrangerRequests;
    while (!queue.empty() && (most <= 0 || queue.handling < most)) {
        // Without a token the timer is set for when one is due and the rest keep their places.
        // When the slots run out the loop simply ends, and the next `strangerDone` starts it
        // again.
        if (!takeStrangerToken(line)) {
            queue.timer->start(
                lan_http_wire::strangerTokenWait(queue.tokens, options().strangerRequestsPerSecond));
            return;
        }
        LanHttpConnection* next = queue.takeNext();
        if (!next)
            return;
        // Counted before `resume()`, so a `strangerDone` from within it subtracts from a number
        // that includes this request.
        ++queue.handling;
        next->resume();
    }
}

// A rate of zero or less means no limit. Tokens grow with the time passed, up to the burst: at 5
// per second, 0.4 tokens and 200 ms give 1.4, so one is taken and 0.4 stays. The fraction is kept
// on a refusal too, so asking often loses no time.
bool LanHttpIo::takeStrangerToken(int line) {
    const int rate = options().strangerRequestsPerSecond;
    if (rate <= 0)
        return true;
    StrangerLine& queue = _lines[line];
    const double elapsed = static_cast<double>(queue.refill.restart()) / 1000.0;
    queue.tokens = std::min(lan_http_wire::strangerBurst(rate), queue.tokens + elapsed * rate);
    if (queue.tokens < 1.0)
        return false;
    queue.tokens -= 1.0;
    return true;
}

// Only drops the bookkeeping: the connection is not deleted, and its place in a line is
// `forgetWaiting`'s work. A second call changes nothing.
void LanHttpIo::forget(LanHttpConnection& connection) {
    if (_connections.erase(&connection) > 0)
        publishCounts();
}

void LanHttpIo::onNewConnection() {
    const LanHttpServer::Options& o = options();
    // Loops until nothing is pending, so one signal handles all that came in together.
    while (QTcpSocket* socket = _server->nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        // Every connection starts unproven, also from a paired device's address: a few per address. Those
        // from an address where a connection proved itself before have a total of their own, so strangers
        // elsewhere cannot keep a restarted register out.
        const bool known = _owner.isProvenAddress(address);
        const Budget budget = known ? Budget::unprovenKnown : Budget::stranger;
        // Over a cap, a connection that is not being handled makes room (the address holding most gives
        // one up first), so no newcomer is refused before it could show who it is.
        const char* full = nullptr;
        // The address's cap spans both unproven budgets, while the total below is that of the
        // newcomer's own budget.
        if (strangersFrom(address) >= o.maxConnectionsPerAddress) {
            if (!makeRoom(address, budget))
                full = "te veel open verbindingen van dit adres";
        } else if (countOf(budget) >= o.maxConnections) {
            if (!makeRoom(address, budget))
                full = "te veel open verbindingen";
        }
        if (full) {
            writeSummed(QStringLiteral("[LanHttp] verbinding geweigerd: %1").arg(QLatin1String(full)),
                        QStringLiteral("[LanHttp] verbinding van %1 geweigerd: %2")
                            .arg(address, QLatin1String(full)));
            // A refused socket never enters `_connections`, so it takes no place in a budget.
            answerBusy(socket);
            continue;
        }
        auto* connection = new LanHttpConnection(*this, socket);
        // Rises with each accepted connection, which lets `makeRoom` find the oldest.
        connection->serial = ++_nextSerial;
        _connections[connection] = {budget, address};
        publishCounts();
    }
}

// A browser that finds its connection reset shows an error page for good (a TV switched on with many others
// would stay on it); a 503 whose page reloads after a few seconds lets it come back by itself. The request is
// read and dropped before the close, so the peer gets the answer rather than a reset. At most
// kMaxAnsweringBusy at a time; past that a connection is reset as before.
void LanHttpIo::answerBusy(QTcpSocket* socket) {
    constexpr int kMaxAnsweringBusy = 32;
    constexpr int kBusyHeadBytes = 16 * 1024;
    constexpr std::chrono::milliseconds kBusyLinger(300);
    if (*_answeringBusy >= kMaxAnsweringBusy) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++*_answeringBusy;
    // In the signage board's colours and waiting text: most browsers that meet it are the shop's TVs.
    const QByteArray page = QByteArrayLiteral(
        "<!doctype html><html lang=\"nl\"><head><meta charset=\"utf-8\">"
        "<meta http-equiv=\"refresh\" content=\"5\"><title>Even geduld</title></head>"
        "<body style=\"margin:0;height:100vh;display:flex;align-items:center;justify-content:center;"
        "background:#101418;color:#9AA5B1;font-family:system-ui,-apple-system,'Segoe UI',Roboto,Arial,"
        "sans-serif\"><p style=\"margin:0;padding:4vmin;font-size:4.4vmin;text-align:center\">"
        "Menu wordt geladen&hellip;</p></body></html>");
    socket->write("HTTP/1.1 503 Service Unavailable\r\ncontent-type: text/html; charset=utf-8\r\n"
                  "retry-after: 5\r\ncache-control: no-store\r\nconnection: close\r\ncontent-length: " +
                  QByteArray::number(page.size()) + "\r\n\r\n" + page);
    socket->flush();
    auto head = std::make_shared<QByteArray>();
    // Unread input is dropped first, because closing a socket with bytes still unread can send the
    // peer a reset. `disconnectFromHost` lets the written answer go out before it closes.
    const auto close = [socket] {
        socket->readAll();
        socket->disconnectFromHost();
    };
    // Closes at the blank line that ends the request's head or once over 16 KiB has come in; the
    // timer below does so after 300 ms for a peer that sends neither.
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, close] {
        head->append(socket->readAll());
        if (head->contains("\r\n\r\n") || head->size() > kBusyHeadBytes)
            close();
    });
    QTimer::singleShot(kBusyLinger, socket, close);
    // The counter is captured as a shared pointer, so it exists for as long as this handler does.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, counter = _answeringBusy] {
        --*counter;
        socket->deleteLater();
    });
    // A socket that had already disconnected before the handler was attached will not signal it
    // again, so the count and the socket are settled here.
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        --*_answeringBusy;
        socket->deleteLater();
    }
}

} // namespace venquil
