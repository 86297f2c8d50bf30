/*
 * Loads a hub over loopback with blocking HTTP/1.1 clients and gathers what they got back. Each
 * added peer becomes one thread that opens a connection, sends a request, waits for the answer,
 * judges it and books the result before sending the next. When a connection breaks, the thread
 * opens another and keeps its place in the sequence. Figures, the first problem and the list of
 * open connections are shared under one mutex; the plain counters and the stop flag are atomic.
 * Peers have to be added before start(), and stop() wakes waiting reads and joins the threads.
 */
#include "support/lan_load.h"

#include "core/hub/hub_request_signature.h"

#include <QDateTime>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

namespace venquil::testing {

namespace lan_load_detail {

using LanLoadClock = std::chrono::steady_clock;

std::string lowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The value of a header in a lower-cased head; empty when absent.
std::string headValue(const std::string& head, const std::string& name) {
    // The line break in front ties the name to the start of a line, so "length" does not match
    // inside "content-length". The first header follows the status line's break and is found as
    // well.
    const std::string key = "\r\n" + name + ":";
    const std::size_t at = head.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    const std::size_t end = head.find("\r\n", start);
    std::string value = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    value.erase(0, value.find_first_not_of(' '));
    while (!value.empty() && value.back() == ' ')
        value.pop_back();
    return value;
}

// Parsing without exceptions yields a discarded value for a body that is no JSON, and is_object()
// has to be asked before value(), which throws on anything but an object. A missing key counts as
// false.
bool answerHolds(const LanLoadReply& reply, const char* key) {
    const nlohmann::json answer = nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
    return reply.status == 200 && answer.is_object() && answer.value(key, false);
}

} // namespace lan_load_detail

using namespace lan_load_detail;

// Takes the first exact match, so the name must be given in lower case, as takeAnswer() stores it.
QByteArray LanLoadReply::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return {};
}

LoopbackHttpConnection::LoopbackHttpConnection(quint16 port, int sourceHost) {
    _fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (_fd < 0)
        throw std::runtime_error("no socket");
    // Without Nagle's delay a small request leaves at once, so the client's own socket does not
    // lengthen the measured round trip.
    const int one = 1;
    ::setsockopt(_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    source.sin_addr.s_addr =
        htonl(INADDR_LOOPBACK - 1 + static_cast<uint32_t>(std::clamp(sourceHost, 1, 254)));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The source port is left 0, so the kernel picks one. On failure the descriptor must be closed
    // here, because a destructor does not run for an object whose constructor throws.
    if (::bind(_fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
        ::connect(_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(_fd);
        _fd = -1;
        throw std::runtime_error("no connection to the hub");
    }
}

LoopbackHttpConnection::~LoopbackHttpConnection() {
    if (_fd >= 0)
        ::close(_fd);
}

// Only shuts the socket down: the blocked recv() returns, while the descriptor stays taken until
// the destructor closes it, so its number cannot go to another socket under the reading thread.
void LoopbackHttpConnection::abort() {
    if (_fd >= 0)
        ::shutdown(_fd, SHUT_RDWR);
}

// Writes the request, then reads until takeAnswer() finds a whole answer in _raw. Bytes beyond
// that answer stay in _raw for the next call, so a connection serves one thread and one request at
// a time.
LanLoadReply LoopbackHttpConnection::send(const QByteArray& method, const QByteArray& target,
                                          const QList<QPair<QByteArray, QByteArray>>& headers,
                                          const QByteArray& body) {
    std::string request =
        method.toStdString() + " " + target.toStdString() + " HTTP/1.1\r\nhost: 127.0.0.1\r\n";
    for (const auto& [name, value] : headers)
        request += name.toStdString() + ": " + value.toStdString() + "\r\n";
    if (!body.isEmpty())
        request +=
            "content-type: application/json\r\ncontent-length: " + std::to_string(body.size()) + "\r\n";
    request += "\r\n" + body.toStdString();
    for (std::size_t sent = 0; sent < request.size();) {
        // send() may take only part of the request, hence the offset. MSG_NOSIGNAL turns a write
        // to a closed connection into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw std::runtime_error("sending to the hub failed");
        sent += static_cast<std::size_t>(n);
    }
    LanLoadReply reply;
    while (!takeAnswer(reply)) {
        char buffer[16384];
        const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            throw std::runtime_error("the hub closed the connection");
        _raw.append(buffer, static_cast<std::size_t>(n));
    }
    return reply;
}

// Lets the body pass through a fixed buffer and adds to the counter as bytes arrive, so a large
// file costs no extra memory and progress shows before it is complete. The round trip that run()
// measures covers the whole body.
LanLoadReply LoopbackHttpConnection::fetchCounting(const QByteArray& target, std::atomic<qint64>& received) {
    const std::string request = "GET " + target.toStdString() + " HTTP/1.1\r\nhost: 127.0.0.1\r\n\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t n = ::send(_fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            throw LoopbackClosedBeforeAnswer();
        sent += static_cast<std::size_t>(n);
    }
    std::vector<char> buffer(256 * 1024);
    std::size_t end = std::string::npos;
    while ((end = _raw.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(_fd, buffer.data(), buffer.size(), 0);
        if (n <= 0 && _raw.empty())
            throw LoopbackClosedBeforeAnswer();
        if (n <= 0)
            throw std::runtime_error("the hub closed the connection");
        _raw.append(buffer.data(), static_cast<std::size_t>(n));
    }
    const std::string head = lowerCase(_raw.substr(0, end));
    LanLoadReply reply;
    reply.status = std::stoi(head.substr(head.find(' ') + 1));
    const std::string length = headValue(head, "content-length");
    if (length.empty())
        throw std::runtime_error("an answer without a length");
    std::size_t left = std::stoul(length);
    // The read that completed the head may have brought part of the body. With a length of 1000
    // and 300 bytes behind the head, 300 are counted here and 700 remain for the loop.
    const std::size_t already = std::min(left, _raw.size() - (end + 4));
    _raw.erase(0, end + 4 + already);
    left -= already;
    received += static_cast<qint64>(already);
    while (left > 0) {
        // Never asks for more than is left, so the start of a following answer is not swallowed
        // with this body.
        const ssize_t n = ::recv(_fd, buffer.data(), std::min(left, buffer.size()), 0);
        if (n <= 0)
            throw std::runtime_error("the hub closed the connection");
        left -= static_cast<std::size_t>(n);
        received += n;
    }
    return reply;
}

// One complete answer at the start of the received bytes, taken off them.
bool LoopbackHttpConnection::takeAnswer(LanLoadReply& reply) {
    // Returning false leaves _raw and the reply untouched, so send() can append more bytes and
    // parse again from the beginning.
    const std::size_t end = _raw.find("\r\n\r\n");
    if (end == std::string::npos)
        return false;
    const std::string head = lowerCase(_raw.substr(0, end));
    const int status = std::stoi(head.substr(head.find(' ') + 1));
    std::string body;
    std::size_t consumed = 0;
    if (headValue(head, "transfer-encoding") == "chunked") {
        std::size_t at = end + 4;
        for (;;) {
            const std::size_t line = _raw.find("\r\n", at);
            if (line == std::string::npos)
                return false;
            // In "5\r\nhello\r\n0\r\n\r\n" the first size line ends at 1, so 1 + 2 + 5 + 2 = 10
            // bytes are needed and the next chunk starts at 10. There size 0 ends the body, and 15
            // bytes are consumed.
            const std::size_t size = std::stoul(_raw.substr(at, line - at), nullptr, 16);
            if (_raw.size() < line + 2 + size + 2)
                return false;
            body.append(_raw, line + 2, size);
            at = line + 2 + size + 2;
            if (size == 0)
                break;
        }
        consumed = at;
    } else {
        const std::string length = headValue(head, "content-length");
        const std::size_t size = length.empty() ? 0 : std::stoul(length);
        if (_raw.size() < end + 4 + size)
            return false;
        body = _raw.substr(end + 4, size);
        consumed = end + 4 + size;
    }
    reply.status = status;
    reply.body = QByteArray::fromStdString(body);
    // Starts at the break behind the status line. Names and values are both cut from the
    // lower-cased head.
    std::size_t line = head.find("\r\n");
    while (line != std::string::npos) {
        const std::size_t next = head.find("\r\n", line + 2);
        const std::string field =
            head.substr(line + 2, next == std::string::npos ? std::string::npos : next - line - 2);
        if (const std::size_t colon = field.find(':'); colon != std::string::npos) {
            std::string value = field.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            reply.headers.append(
                {QByteArray::fromStdString(field.substr(0, colon)), QByteArray::fromStdString(value)});
        }
        line = next;
    }
    _raw.erase(0, consumed);
    return true;
}

double LanLoadFigures::percentile(double q) const {
    if (roundTripsMs.empty())
        return 0;
    std::vector<double> sorted = roundTripsMs;
    std::sort(sorted.begin(), sorted.end());
    // Adding 0.999999 before truncation rounds up: 10 values at 0.99 give 9.9, then 10.899999, so
    // rank 10, the largest. The clamp lifts the rank 0 of q = 0 to 1, which keeps index rank - 1
    // within the vector.
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size()) + 0.999999);
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

LanLoad::LanLoad(quint16 port) : _port(port) {}

LanLoad::~LanLoad() {
    stop();
}

void LanLoad::addClaimingDevice(LanLoadDevice device, QString table, int sourceHost) {
    _peers.push_back(Peer{Kind::claim, sourceHost, std::move(device), std::move(table), 1, {}});
}

void LanLoad::addHealthStranger(int sourceHost, int connections) {
    for (int i = 0; i < connections; ++i)
        _peers.push_back(Peer{Kind::health, sourceHost, {}, {}, 1, {}});
}

void LanLoad::addTv(int screen, int sourceHost) {
    _peers.push_back(Peer{Kind::bundle, sourceHost, {}, {}, screen, {}});
}

void LanLoad::addMediaTv(const QString& mediaId, int sourceHost) {
    _peers.push_back(Peer{Kind::media, sourceHost, {}, {}, 1, mediaId});
}

void LanLoad::addResyncingDevice(LanLoadDevice device, QString userId, int sourceHost) {
    Peer peer{Kind::resync, sourceHost, std::move(device), {}, 1, {}};
    peer.userId = std::move(userId);
    _peers.push_back(std::move(peer));
}

void LanLoad::addSnapshotAsker(LanLoadDevice device, int sourceHost) {
    _peers.push_back(Peer{Kind::snapshot, sourceHost, std::move(device), {}, 1, {}});
}

// Clears the stop flag before the first thread exists, since run() would otherwise leave at once.
// Each thread works on its own copy of its peer; a peer added later waits for the next start, and
// the figures of an earlier run are added to, not reset.
void LanLoad::start() {
    if (_running)
        return;
    _stopping = false;
    _running = true;
    for (const Peer& peer : _peers)
        _threads.emplace_back([this, peer] { run(peer); });
}

// The flag must be set before the open connections are shut down: a connection registered after
// that pass finds it set and sends nothing. The lock is released before joining because each
// thread needs it to take its connection off the list. A second call, as from the destructor,
// finds no threads left.
void LanLoad::stop() {
    _stopping = true;
    {
        const std::lock_guard guard(_lock);
        for (LoopbackHttpConnection* connection : _open)
            connection->abort();
    }
    for (std::thread& thread : _threads)
        thread.join();
    _threads.clear();
    _running = false;
}

// A snapshot asker falls to the last case, so its requests count among the resyncs as well as in
// _snapshots, which run() fills itself. A broken request counts as a request but adds no round
// trip, so percentiles cover answers only, refused ones included.
void LanLoad::record(Kind kind, double ms, bool refused, bool broken, const std::string& problem) {
    const std::lock_guard guard(_lock);
    LanLoadFigures& figures = kind == Kind::claim    ? _claims
                              : kind == Kind::health ? _health
                              : kind == Kind::bundle ? _bundles
                              : kind == Kind::media  ? _media
                                                     : _resyncs;
    ++figures.requests;
    if (refused)
        ++figures.refused;
    if (broken)
        ++figures.broken;
    if (!broken)
        figures.roundTripsMs.push_back(ms);
    if (!problem.empty() && _problem.empty())
        _problem = problem;
}

// One peer's loop: a connection (made again when it broke), then its requests one after the other.
void LanLoad::run(const Peer& peer) {
    const QByteArray key =
        peer.device.secret.isEmpty() ? QByteArray() : hubSigningKeyOfSecret(peer.device.secret);
    const std::string tableTarget = "/hub/v1/tables/" + peer.table.toStdString();
    const std::string deviceJson = nlohmann::json{{"sourceDeviceId", peer.device.id.toStdString()}}.dump();
    const std::string claimJson = nlohmann::json{
        {"sourceDeviceId", peer.device.id.toStdString()},
        {"orderId",
         peer.table.toStdString()}}.dump();
    // These outlive a connection, so after a break a device goes on with the claim, release or
    // step it was at, and a TV still sends its last version.
    QByteArray version;
    bool claimNext = true;
    // The resyncing device's step: snapshot, challenge, login, logout.
    int step = 0;
    const std::string userJson = nlohmann::json{{"userId", peer.userId.toStdString()},
                                                {"sourceDeviceId", peer.device.id.toStdString()}}
                                     .dump();
    while (!_stopping) {
        std::unique_ptr<LoopbackHttpConnection> connection;
        try {
            connection = std::make_unique<LoopbackHttpConnection>(_port, peer.sourceHost);
        } catch (const std::exception& error) {
            record(peer.kind, 0, false, true, error.what());
            // The pause keeps a hub that takes no connections from turning this loop into a busy
            // one that floods the figures.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        {
            const std::lock_guard guard(_lock);
            _open.push_back(connection.get());
        }
        while (!_stopping) {
            QByteArray method = "GET";
            QByteArray target;
            QByteArray body;
            QList<QPair<QByteArray, QByteArray>> headers;
            switch (peer.kind) {
            case Kind::claim:
                method = "POST";
                target = QByteArray::fromStdString(tableTarget + (claimNext ? "/claim" : "/release"));
                body = QByteArray::fromStdString(claimNext ? claimJson : deviceJson);
                // The signing call gets the same method, target and body that are sent, so they
                // must be final by now; the time is taken anew for each request.
                headers = hubSignedHeaders(peer.device.id, key, method, target, body,
                                           QDateTime::currentDateTimeUtc());
                break;
            case Kind::health:
                target = "/hub/v1/health";
                break;
            case Kind::bundle:
                target = "/signage/v1/bundle?s=" + QByteArray::number(peer.screen);
                if (!version.isEmpty())
                    target += "&v=" + version.toPercentEncoding();
                break;
            case Kind::media:
                target = "/signage/v1/media/" + QUrl::toPercentEncoding(peer.mediaId);
                break;
            case Kind::snapshot:
            case Kind::resync:
                if (peer.kind == Kind::snapshot || step == 0) {
                    target = "/hub/v1/masterdata/snapshot?limit=5000";
                } else {
                    method = "POST";
                    target = step == 1   ? "/hub/v1/pin/challenge"
                             : step == 2 ? "/hub/v1/session/login"
                                         : "/hub/v1/session/logout";
                    body = QByteArray::fromStdString(userJson);
                }
                headers = hubSignedHeaders(peer.device.id, key, method, target, body,
                                           QDateTime::currentDateTimeUtc());
                break;
            }
            const auto sent = LanLoadClock::now();
            LanLoadReply reply;
            try {
                reply = peer.kind == Kind::media ? connection->fetchCounting(target, _mediaBytes)
                                                 : connection->send(method, target, headers, body);
            } catch (const LoopbackClosedBeforeAnswer&) {
                if (peer.kind != Kind::media) {
                    if (!_stopping)
                        record(peer.kind, 0, false, true, target.toStdString() + ": closed before answering");
                    break;
                }
                // Counted apart and not booked as a request or a break. Leaving the inner loop
                // drops this connection, and the outer loop opens the next.
                ++_mediaReconnects;
                break;
            } catch (const std::exception& error) {
                // Once stopping, an error may come from the shutdown in stop() and says nothing
                // about the hub.
                if (!_stopping)
                    record(peer.kind, 0, false, true, target.toStdString() + ": " + error.what());
                break;
            }
            const double ms = std::chrono::duration<double, std::milli>(LanLoadClock::now() - sent).count();
            bool expected = false;
            switch (peer.kind) {
            case Kind::claim:
                // The turn changes only when the answer confirms it, so a refused claim is asked
                // again rather than followed by a release.
                expected = answerHolds(reply, claimNext ? "granted" : "released");
                if (expected)
                    claimNext = !claimNext;
                break;
            case Kind::health:
            case Kind::media:
                expected = reply.status == 200;
                break;
            case Kind::snapshot:
            case Kind::resync: {
                const bool snapshot = peer.kind == Kind::snapshot || step == 0;
                // A deferred snapshot counts as expected, keeps the step at 0 and waits 20 times
                // 50 ms, one second in all, in pieces so that stop() is noticed soon. A 403 to the
                // login also counts as expected, and the sequence still goes on to the logout.
                const bool deferred = snapshot && (reply.status == 429 || reply.status == 503);
                expected = reply.status == 200 || deferred || (step == 2 && reply.status == 403);
                if (snapshot) {
                    if (deferred)
                        ++_snapshotsDeferred;
                    // Held only inside this block: record() takes the same non-recursive mutex
                    // further down, and the waiting that follows must not block other threads.
                    const std::lock_guard guard(_lock);
                    ++_snapshots.requests;
                    if (!expected)
                        ++_snapshots.refused;
                    if (reply.status == 200)
                        _snapshots.roundTripsMs.push_back(ms);
                }
                if (peer.kind == Kind::resync && !deferred)
                    step = (step + 1) % 4;
                // As a register does: asks again once the "Retry-After" second is over.
                for (int waited = 0; deferred && waited < 20 && !_stopping; ++waited)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                break;
            }
            case Kind::bundle: {
                expected = reply.status == 200 || reply.status == 304;
                if (reply.status == 200) {
                    const nlohmann::json bundle =
                        nlohmann::json::parse(reply.body.toStdString(), nullptr, false);
                    if (bundle.is_object() && bundle.contains("bundleVersion") &&
                        bundle["bundleVersion"].is_string())
                        version = QByteArray::fromStdString(bundle["bundleVersion"].get<std::string>());
                }
                break;
            }
            }
            record(peer.kind, ms, !expected, false,
                   expected ? std::string()
                            : target.toStdString() + " answered " + std::to_string(reply.status) + ": " +
                                  reply.body.left(200).toStdString());
        }
        const std::lock_guard guard(_lock);
        // Taken off the list before the connection is destroyed at the end of this scope, so
        // stop() never follows a dangling pointer.
        _open.erase(std::remove(_open.begin(), _open.end(), connection.get()), _open.end());
    }
}

// Returns a copy made under the lock, so figures can be read while the peers are still running.
LanLoadFigures LanLoad::media() const {
    const std::lock_guard guard(_lock);
    return _media;
}

LanLoadFigures LanLoad::resyncs() const {
    const std::lock_guard guard(_lock);
    return _resyncs;
}

LanLoadFigures LanLoad::snapshots() const {
    const std::lock_guard guard(_lock);
    return _snapshots;
}

LanLoadFigures LanLoad::claims() const {
    const std::lock_guard guard(_lock);
    return _claims;
}

LanLoadFigures LanLoad::health() const {
    const std::lock_guard guard(_lock);
    return _health;
}

LanLoadFigures LanLoad::bundles() const {
    const std::lock_guard guard(_lock);
    return _bundles;
}

std::string LanLoad::firstProblem() const {
    const std::lock_guard guard(_lock);
    return _problem;
}

} // namespace venquil::testing
