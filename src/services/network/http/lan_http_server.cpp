#include "services/network/http/lan_http_server.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QIODevice>
#include <QPointer>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

#include <QCoroFuture>

#include <algorithm>
#include <chrono>
#include <memory>

namespace venquil {

namespace lan_http_server_detail {

QByteArray responseHead(const LanHttpResponse& response, bool keepAlive, std::optional<qsizetype> length) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + httpReasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "content-type: " + response.contentType + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    if (length)
        head += "content-length: " + QByteArray::number(*length) + "\r\n";
    else
        head += "transfer-encoding: chunked\r\n";
    if (!keepAlive)
        head += "connection: close\r\n";
    return head + "\r\n";
}

// Counts one request as under way for as long as it lives.
class ActivityToken {
public:
    explicit ActivityToken(std::shared_ptr<LanHttpActivity> activity) : _activity(std::move(activity)) {
        _activity->begin();
    }
    ~ActivityToken() { _activity->end(); }
    ActivityToken(const ActivityToken&) = delete;
    ActivityToken& operator=(const ActivityToken&) = delete;

private:
    std::shared_ptr<LanHttpActivity> _activity;
};

// Strangers' requests that may come at once after a quiet spell: a fifth of a second's worth.
double strangerBurst(int perSecond) {
    return perSecond <= 0 ? 0.0 : std::max(1.0, perSecond / 5.0);
}

// Until the next token of the strangers' rate is there.
std::chrono::milliseconds strangerTokenWait(double tokens, int perSecond) {
    if (perSecond <= 0 || tokens >= 1.0)
        return std::chrono::milliseconds(0);
    return std::chrono::milliseconds(static_cast<qint64>((1.0 - tokens) * 1000.0 / perSecond) + 1);
}

} // namespace lan_http_server_detail

using namespace lan_http_server_detail;

// One accepted connection: reads requests one after the other and answers each before reading the next.
// Bytes are taken from the socket only while no request is being handled and the last answer has mostly
// gone out, so a peer's bytes and its unread answers stay within the socket's buffers.
class LanHttpConnection : public QObject {
public:
    LanHttpConnection(LanHttpServer& server, QTcpSocket* socket)
        : QObject(socket), _server(server), _socket(socket), _parser(server._options.limits) {
        socket->setReadBufferSize(kReadChunk);
        _deadline.setSingleShot(true);
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { onBytesWritten(); });
        connect(socket, &QTcpSocket::disconnected, this, [gone = _gone] { gone->store(true); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(&_deadline, &QTimer::timeout, this, [this] { onDeadline(); });
        arm(Deadline::head, _server._options.headTimeout);
    }
    ~LanHttpConnection() override {
        _gone->store(true);
        _server.releaseBody(_reserved);
        _server.noteBuffered(-_held);
        if (_strangerSlot)
            _server.strangerDone(_line);
        if (_waiting)
            _server.forgetWaiting(*this);
        _server.forget(*this);
    }

    QHostAddress peer() const { return _socket->peerAddress(); }

    // Whether the server may close the connection to make room: no request of it is being handled
    // (waiting for its turn counts as not), no answer or stream is going out.
    bool evictable() const { return (!_busy || _waiting.has_value()) && !_streaming && !_body && !_draining; }
    // 0: idle between requests or before its first byte; 1: a request waits or a head is coming in.
    int evictionRank() const { return _waiting || _parser.buffered() > 0 ? 1 : 0; }
    // The order connections were accepted in: the oldest goes first among equals.
    quint64 serial = 0;
    // Closed to make room for another connection; the server has forgotten it already.
    void evict() {
        _closing = true;
        _deadline.stop();
        _socket->abort();
    }

    // A stranger's request that waited for its turn goes on (the server took a slot for it).
    void resume() {
        _strangerSlot = true;
        handleWaiting();
    }
    void holdStrangerSlot() { _strangerSlot = true; }
    // A request held while the register's own work ran goes on: a stranger's still waits for its turn.
    void endForegroundHold() {
        if (!_waiting || !_server.admitStranger(*this, _line))
            return;
        handleWaiting();
    }
    // The strangers' line of the request in hand.
    int line() const { return _line; }
    // The request goes on waiting for work elsewhere: its slot in the strangers' line serves others.
    void leaveLine() {
        if (!_strangerSlot)
            return;
        _strangerSlot = false;
        _server.strangerDone(_line);
    }

private:
    void handleWaiting() {
        LanHttpRequest request = std::move(*_waiting);
        _waiting.reset();
        [[maybe_unused]] auto handling = handle(std::move(request));
    }

    static constexpr qint64 kReadChunk = 32 * 1024;
    // A body read from a device goes out in chunks of this size, topped up while less than the window waits.
    static constexpr qint64 kBodyChunk = 64 * 1024;
    static constexpr qint64 kBodyWindow = 4 * kBodyChunk;
    static constexpr std::chrono::milliseconds kLinger{2'000};
    enum class Deadline { head, body, idle, drain, linger };

    void arm(Deadline what, std::chrono::milliseconds after) {
        _deadlineWhat = what;
        _deadline.start(after);
    }

    void onDeadline() {
        switch (_deadlineWhat) {
        case Deadline::head:
            refuse(HttpRequestError{408, "Request Timeout"},
                   QStringLiteral("request head not finished in time"));
            break;
        case Deadline::body:
            refuse(HttpRequestError{408, "Request Timeout"}, QStringLiteral("request not finished in time"));
            break;
        case Deadline::idle:
            _closing = true;
            _socket->disconnectFromHost();
            break;
        case Deadline::linger:
            _socket->abort();
            break;
        case Deadline::drain:
            _server.writeLog(QStringLiteral("[LanHttp] verbinding van %1 gesloten: antwoord niet gelezen")
                                 .arg(_socket->peerAddress().toString()));
            _socket->abort();
            break;
        }
    }

    void onReadyRead() {
        if (_lingering) {
            _socket->readAll();
            return;
        }
        if (_streaming || _closing) {
            // A stream's peer only listens, and a refused one is not heard: what it sends is dropped,
            // within the head cap.
            _ignored += _socket->readAll().size();
            if (_ignored > _server._options.limits.headBytes)
                _socket->abort();
            return;
        }
        if (_busy || _draining || _body)
            return; // read when the request in hand is answered
        pull();
    }

    // Takes what waits in the socket into the parser, then handles what is complete.
    void pull() {
        const QByteArray bytes = _socket->readAll();
        if (!bytes.isEmpty() && _idle) {
            _idle = false;
            arm(Deadline::head, _server._options.headTimeout);
        }
        _parser.feed(bytes);
        updateHeld();
        processNext();
    }

    // Tells the server how many bytes of requests this connection holds now.
    void updateHeld() {
        const qint64 now = _parser.buffered() + _handling;
        _server.noteBuffered(now - _held);
        _held = now;
    }

    void onBytesWritten() {
        if (_body) {
            sendBodyChunks();
            return;
        }
        if (!_draining || _socket->bytesToWrite() > _server._options.maxWriteBacklog / 2)
            return;
        _draining = false;
        awaitNext();
        pull();
    }

    void processNext() {
        if (_busy || _draining || _body || _streaming || _closing)
            return;
        HttpRequestParser::HeadResult head = _parser.head();
        if (std::holds_alternative<std::monostate>(head))
            return;
        if (const auto* error = std::get_if<HttpRequestError>(&head)) {
            refuse(*error, QString::fromLatin1(error->text));
            return;
        }
        const HttpRequestParser::Head& known = std::get<HttpRequestParser::Head>(head);
        if (_idle || _deadlineWhat == Deadline::head) {
            _idle = false;
            arm(Deadline::body, _server._options.requestTimeout);
        }
        const auto route = _server._router.match(known.request.method, known.request.path);
        // A route's own cap, else the server's; a path no route takes gets no more than the open size.
        const qsizetype cap = !route                        ? _server._options.openBodyBytes
                              : route->route->bodyBytes > 0 ? route->route->bodyBytes
                                                            : _server._options.limits.bodyBytes;
        if (known.bodyLength > cap) {
            refuse(HttpRequestError{413, "Payload Too Large"},
                   QStringLiteral("body of %1 bytes over the %2 bytes of %3")
                       .arg(known.bodyLength)
                       .arg(cap)
                       .arg(known.request.path));
            return;
        }
        if (known.bodyLength > _server._options.openBodyBytes && !_admitted) {
            _busy = true;
            [[maybe_unused]] auto admitting = admit(known.request);
            return;
        }
        if (_reserved == 0 && known.bodyLength > 0) {
            if (!_server.reserveBody(known.bodyLength)) {
                refuse(HttpRequestError{503, "Service Unavailable"},
                       QStringLiteral("bodies in flight over %1 bytes")
                           .arg(_server._options.maxBodyBytesInFlight));
                return;
            }
            _reserved = known.bodyLength;
        }
        HttpRequestParser::Result result = _parser.next();
        if (std::holds_alternative<std::monostate>(result))
            return;
        if (const auto* error = std::get_if<HttpRequestError>(&result)) {
            refuse(*error, QString::fromLatin1(error->text));
            return;
        }
        _deadline.stop();
        _admitted = false;
        LanHttpRequest request;
        static_cast<ParsedHttpRequest&>(request) = std::move(std::get<ParsedHttpRequest>(result));
        request.peer = _socket->peerAddress();
        request.callerGone = _gone;
        _handling = request.body.size() + request.target.size();
        updateHeld();
        _busy = true;
        _line = route ? static_cast<int>(route->route->line) : 0;
        if (_server.holdForForeground(*this) || !_server.admitStranger(*this, _line)) {
            _waiting = std::move(request);
            return;
        }
        [[maybe_unused]] auto handling = handle(std::move(request));
    }

    // A body over the open size is read only for a caller the admission knows; else 413 before reading it.
    QCoro::Task<void> admit(ParsedHttpRequest head) {
        const QPointer<LanHttpConnection> self(this);
        const ActivityToken running(_server._activity);
        bool allowed = !_server._admission;
        if (const LanHttpServer::BodyAdmission admission = _server._admission) {
            LanHttpRequest request;
            static_cast<ParsedHttpRequest&>(request) = std::move(head);
            request.peer = _socket->peerAddress();
            auto asking = asOutcome<AnyException>([&] { return admission(request); });
            const TaskOutcome<bool> answer = co_await asking;
            if (!self)
                co_return;
            allowed = answer && answer.value();
        }
        _busy = false;
        if (!allowed) {
            refuse(HttpRequestError{413, "Payload Too Large"},
                   QStringLiteral("body over %1 bytes from an unidentified caller")
                       .arg(_server._options.openBodyBytes));
            co_return;
        }
        _admitted = true;
        pull();
    }

    QCoro::Task<void> handle(LanHttpRequest request) {
        const QPointer<LanHttpConnection> self(this);
        const ActivityToken running(_server._activity);
        QElapsedTimer took;
        took.start();
        LanHttpResponse response;
        const auto match = _server._router.match(request.method, request.path);
        std::optional<LanHttpResponse> refused;
        if (!match) {
            refused = LanHttpResponse::text(404, "Route not found");
        } else {
            request.params = match->params;
            if (_server._options.jsonBodies) {
                auto decoding = decodeJson(request.body, request.header(QStringLiteral("content-type")));
                DecodedBody decoded = co_await decoding;
                request.json = std::move(decoded.json);
                request.bodySha256 = std::move(decoded.sha256);
                if (!self)
                    co_return;
                if (!request.json)
                    refused = invalidJson();
            }
        }
        if (!refused) {
            if (const LanHttpServer::Guard trust = _server._guard) {
                const LanHttpAccess access = match->route->access;
                auto guarding = asOutcome<AnyException>([&] { return trust(request, access); });
                TaskOutcome<std::optional<LanHttpResponse>> checked = co_await guarding;
                if (!self)
                    co_return;
                if (!checked) {
                    _server.writeLog(QStringLiteral("[LanHttp] controle van %1 %2 mislukt: %3")
                                         .arg(request.method, request.path, checked.errorMessage()));
                    refused = LanHttpResponse::plain(500, "Internal Server Error");
                } else if (access == LanHttpAccess::guarded) {
                    refused = std::move(checked).value();
                }
                // Only an identified request earns its connection the trusted budget.
                if (!request.caller.isEmpty())
                    _server.prove(*this, request.caller);
            }
        }
        if (refused) {
            response = std::move(*refused);
        } else {
            request.leaveLine = [connection = QPointer<LanHttpConnection>(this)] {
                if (connection)
                    connection->leaveLine();
            };
            LanHttpHandler handler = match->route->handler;
            auto running = asOutcome<AnyException>([&] { return handler(request); });
            TaskOutcome<LanHttpResponse> outcome = co_await running;
            if (!self)
                co_return;
            if (outcome) {
                response = std::move(outcome).value();
            } else if (outcome.holds<LanHttpInvalidJson>()) {
                response = invalidJson();
            } else {
                _server.writeLog(QStringLiteral("[LanHttp] fout in %1 %2: %3")
                                     .arg(request.method, request.path, outcome.errorMessage()));
                response = LanHttpResponse::plain(500, "Internal Server Error");
            }
        }
        _server.writeLog(QStringLiteral("[LanHttp] %1 %2ms %3 %4 %5")
                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                             .arg(took.elapsed())
                             .arg(request.method)
                             .arg(response.status)
                             .arg(request.path));
        answer(request, std::move(response));
    }

    static LanHttpResponse invalidJson() {
        return LanHttpResponse::json(400, Json{{"error", "invalid_json"}});
    }

    struct DecodedBody {
        std::shared_ptr<const Json> json;
        QByteArray sha256;
    };
    static DecodedBody decodeBody(const QByteArray& body, const QString& contentType) {
        return {decodeLanJsonBody(body, contentType),
                QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()};
    }

    // The body parsed and hashed: small ones on the event loop, larger ones on the server's pool. The job
    // holds only its bytes; the server waits for its pool before it goes, and the answer comes back through
    // the future.
    QCoro::Task<DecodedBody> decodeJson(QByteArray body, QString contentType) {
        if (body.size() <= _server._options.jsonPoolBytes)
            co_return decodeBody(body, contentType);
        auto promise = std::make_shared<QPromise<DecodedBody>>();
        QFuture<DecodedBody> future = promise->future();
        promise->start();
        _server._jsonPool.start([promise, body = std::move(body), contentType = std::move(contentType)] {
            promise->addResult(decodeBody(body, contentType));
            promise->finish();
        });
        co_return co_await future;
    }

    void answer(const LanHttpRequest& request, LanHttpResponse response) {
        leaveLine();
        _busy = false;
        _server.releaseBody(_reserved);
        _reserved = 0;
        _handling = 0;
        updateHeld();
        bool endAfter = !request.keepAlive;
        if (response.openStream) {
            if (!_server.moveTo(*this, LanHttpServer::Budget::stream)) {
                _server.writeLog(QStringLiteral("[LanHttp] stroom voor %1 geweigerd: te veel open stromen")
                                     .arg(_socket->peerAddress().toString()));
                response = LanHttpResponse::plain(503, "Service Unavailable");
                endAfter = true;
            } else {
                _streaming = true;
                _deadline.stop();
                _socket->write(responseHead(response, true, std::nullopt));
                _socket->flush();
                auto* stream = new LanHttpStream(_socket);
                response.openStream(stream);
                return;
            }
        }
        const bool head = request.method == QLatin1String("HEAD");
        if (response.bodyDevice) {
            _socket->write(responseHead(response, !endAfter, response.bodyLength));
            if (!head && response.bodyLength > 0) {
                _body = std::move(response.bodyDevice);
                _bodyLeft = response.bodyLength;
                _endAfterBody = endAfter;
                sendBodyChunks();
                return;
            }
            _server.noteAnswerBacklog(_socket->bytesToWrite());
            _socket->flush();
            afterAnswer(endAfter);
            return;
        }
        _socket->write(responseHead(response, !endAfter, response.body.size()));
        if (!head)
            _socket->write(response.body);
        _server.noteAnswerBacklog(_socket->bytesToWrite());
        _socket->flush();
        afterAnswer(endAfter);
    }

    // Tops the socket's write buffer up from the body's device while less than the window waits in it; each
    // write the peer takes gives it another `requestTimeout` to take the next. A device that gives less
    // than it promised ends the connection: the answer's length cannot be kept.
    void sendBodyChunks() {
        for (;;) {
            while (_bodyLeft > 0 && _socket->bytesToWrite() < kBodyWindow) {
                const QByteArray chunk = _body->read(std::min(kBodyChunk, _bodyLeft));
                if (chunk.isEmpty()) {
                    _server.writeLog(
                        QStringLiteral("[LanHttp] antwoord aan %1 afgebroken: bestand korter dan "
                                       "aangekondigd")
                            .arg(_socket->peerAddress().toString()));
                    _body.reset();
                    _closing = true;
                    _socket->abort();
                    return;
                }
                _socket->write(chunk);
                _bodyLeft -= chunk.size();
                _server.noteAnswerBacklog(_socket->bytesToWrite());
            }
            _socket->flush();
            // What the system took at once needs no wait; bytes left in the buffer bring `bytesWritten`
            // (a flush inside that signal's handler does not signal again, so an empty buffer would not).
            if (_bodyLeft == 0 || _socket->bytesToWrite() > 0)
                break;
        }
        if (_bodyLeft > 0) {
            arm(Deadline::drain, _server._options.requestTimeout);
            return;
        }
        _body.reset();
        afterAnswer(_endAfterBody);
    }

    // After an answer's last bytes were handed to the socket: close, wait for the peer to read, or go on.
    void afterAnswer(bool endAfter) {
        if (endAfter) {
            _closing = true;
            _socket->disconnectFromHost();
            return;
        }
        if (_socket->bytesToWrite() > _server._options.maxWriteBacklog) {
            // The next request waits until the peer has read most of this answer.
            _draining = true;
            arm(Deadline::drain, _server._options.requestTimeout);
            return;
        }
        awaitNext();
        pull();
    }

    // Between requests: a stranger's connection is kept no longer than a head may take.
    void awaitNext() {
        if (_parser.buffered() > 0) {
            arm(Deadline::head, _server._options.headTimeout);
            return;
        }
        _idle = true;
        const bool trusted = _server.isTrusted(*this);
        // A stranger's idle connection goes sooner while its budget is near full.
        const std::chrono::milliseconds strangers =
            _server.nearCap(*this) ? std::min(_server._options.nearCapIdle, _server._options.headTimeout)
                                   : _server._options.headTimeout;
        arm(Deadline::idle, trusted ? _server._options.idleTimeout : strangers);
    }

    void refuse(const HttpRequestError& error, const QString& why) {
        _server.writeLog(QStringLiteral("[LanHttp] verzoek van %1 geweigerd (%2): %3")
                             .arg(_socket->peerAddress().toString())
                             .arg(error.status)
                             .arg(why));
        _closing = true;
        _deadline.stop();
        if (_busy) {
            _socket->disconnectFromHost();
            return;
        }
        _socket->write(
            responseHead(LanHttpResponse::plain(error.status, error.text), false, error.text.size()) +
            error.text);
        _socket->flush();
        if (error.status != 413 && error.status != 503) {
            _socket->disconnectFromHost();
            return;
        }
        // The body it announced may be on its way: closing now would reset the connection and lose the
        // answer. What it sends is dropped unread until it closes or the short wait is over.
        _lingering = true;
        arm(Deadline::linger, std::min<std::chrono::milliseconds>(_server._options.headTimeout, kLinger));
    }

    LanHttpServer& _server;
    QTcpSocket* _socket;
    HttpRequestParser _parser;
    QTimer _deadline;
    Deadline _deadlineWhat = Deadline::head;
    bool _busy = false;
    bool _draining = false;
    bool _streaming = false;
    bool _closing = false;
    bool _admitted = false;
    bool _idle = false;
    bool _lingering = false;
    bool _strangerSlot = false; // handles a stranger's request within the server's bound
    int _line = 0;              // the strangers' line of the request in hand
    // A request held while the register's own work runs, or a stranger's waiting for its turn.
    std::optional<LanHttpRequest> _waiting;
    qsizetype _ignored = 0;
    qint64 _reserved = 0; // the body bytes of the request in hand, in the server's total in flight
    qint64 _handling = 0; // bytes of the request being handled
    qint64 _held = 0;     // what the server was last told this connection holds
    std::shared_ptr<std::atomic<bool>> _gone = std::make_shared<std::atomic<bool>>(false);
    // The device of an answer whose body is being sent, and what is left of it.
    std::shared_ptr<QIODevice> _body;
    qint64 _bodyLeft = 0;
    bool _endAfterBody = false;
};

LanHttpServer::LanHttpServer(LanHttpRouter router, Options options, QObject* parent)
    : QObject(parent), _router(std::move(router)), _options(std::move(options)) {
    _server.setMaxPendingConnections(_options.maxConnections + _options.maxTrustedConnections);
    _jsonPool.setMaxThreadCount(2);
    connect(&_server, &QTcpServer::newConnection, this, &LanHttpServer::onNewConnection);
    for (int line = 0; line < kLines; ++line) {
        StrangerLine& each = _lines[line];
        each.tokens = strangerBurst(_options.strangerRequestsPerSecond);
        each.refill.start();
        each.timer.setSingleShot(true);
        connect(&each.timer, &QTimer::timeout, this, [this, line] { resumeStrangers(line); });
    }
    _foregroundTimer.setSingleShot(true);
    connect(&_foregroundTimer, &QTimer::timeout, this, &LanHttpServer::releaseHeld);
    // Held requests go on from the event loop once the register's work has ended, not inside its step.
    if (_options.foreground)
        connect(_options.foreground.get(), &ForegroundWork::ended, this, [this] {
            if (!_heldForForeground.empty())
                _foregroundTimer.start(0);
        });
}

LanHttpServer::LanHttpServer(LanHttpRouter router, QObject* parent)
    : LanHttpServer(std::move(router), Options{}, parent) {}

LanHttpServer::~LanHttpServer() {
    close();
}

std::optional<QString> LanHttpServer::listen(const QHostAddress& address, quint16 port) {
    if (_server.isListening())
        return std::nullopt;
    // Room in the kernel's queue for a burst of connections, so the budgets decide, not the queue.
    _server.setListenBacklogSize(256);
    if (!_server.listen(address, port))
        return _server.errorString();
    return std::nullopt;
}

void LanHttpServer::close() {
    _server.close();
    for (StrangerLine& line : _lines)
        line.timer.stop();
    _foregroundTimer.stop();
    for (QTcpSocket* socket : _server.findChildren<QTcpSocket*>()) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        for (LanHttpStream* stream : socket->findChildren<LanHttpStream*>())
            stream->close();
        socket->abort();
        delete socket;
    }
    _connections.clear();
    for (StrangerLine& line : _lines)
        line.clear();
    _heldForForeground.clear();
    // Parses under way end here; their answers find their connection gone.
    _jsonPool.waitForDone();
}

int LanHttpServer::openConnections() const {
    return static_cast<int>(_connections.size());
}

int LanHttpServer::trustedConnections() const {
    return countOf(Budget::trusted);
}

bool LanHttpServer::isTrusted(const LanHttpConnection& connection) const {
    auto it = _connections.find(const_cast<LanHttpConnection*>(&connection));
    return it != _connections.end() && it->second.first == Budget::trusted;
}

bool LanHttpServer::reserveBody(qint64 bytes) {
    if (_options.maxBodyBytesInFlight > 0 && _bodyBytesInFlight + bytes > _options.maxBodyBytesInFlight)
        return false;
    _bodyBytesInFlight += bytes;
    return true;
}

void LanHttpServer::noteBuffered(qint64 delta) {
    _bufferedBytes += delta;
    _peakBufferedBytes = std::max(_peakBufferedBytes, _bufferedBytes);
}

int LanHttpServer::countOf(Budget budget) const {
    int count = 0;
    for (const auto& [connection, entry] : _connections)
        if (entry.first == budget)
            ++count;
    return count;
}

int LanHttpServer::strangersFrom(const QString& address) const {
    int count = 0;
    for (const auto& [connection, entry] : _connections)
        if ((entry.first == Budget::stranger || entry.first == Budget::unprovenKnown) &&
            entry.second == address)
            ++count;
    return count;
}

bool LanHttpServer::moveTo(LanHttpConnection& connection, Budget budget) {
    auto it = _connections.find(&connection);
    if (it == _connections.end())
        return false;
    if (it->second.first == budget)
        return true;
    const int limit = budget == Budget::stream ? _options.maxStreams : _options.maxTrustedConnections;
    if (budget == Budget::stranger || budget == Budget::unprovenKnown || countOf(budget) >= limit)
        return false;
    it->second.first = budget;
    return true;
}

void LanHttpServer::prove(LanHttpConnection& connection, const QString& caller) {
    auto it = _connections.find(&connection);
    if (it == _connections.end())
        return;
    const QString address = it->second.second;
    moveTo(connection, Budget::trusted);
    if (_provenAddresses.insert(address).second && _options.proven)
        _options.proven(address, caller);
}

void LanHttpServer::rememberProven(const std::vector<QString>& addresses) {
    for (const QString& address : addresses)
        if (!address.isEmpty())
            _provenAddresses.insert(address);
}

bool LanHttpServer::makeRoom(const QString& address, Budget budget) {
    const bool ownCap = strangersFrom(address) >= _options.maxConnectionsPerAddress;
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
    const QString from = _connections[chosen].second;
    writeLog(QStringLiteral("[LanHttp] verbinding van %1 gesloten: plaats voor een nieuwe van %2")
                 .arg(from, address));
    forgetWaiting(*chosen);
    forget(*chosen);
    chosen->evict();
    return true;
}

LanHttpConnection* LanHttpServer::StrangerLine::takeNext() {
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

void LanHttpServer::StrangerLine::push(const QString& address, LanHttpConnection* connection) {
    std::deque<LanHttpConnection*>& queue = waiting[address];
    if (queue.empty())
        turns.push_back(address);
    queue.push_back(connection);
}

void LanHttpServer::StrangerLine::remove(LanHttpConnection* connection) {
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
        auto& queue = it->second;
        const auto found = std::find(queue.begin(), queue.end(), connection);
        if (found == queue.end())
            continue;
        queue.erase(found);
        if (queue.empty()) {
            const QString address = it->first;
            waiting.erase(it);
            turns.erase(std::remove(turns.begin(), turns.end(), address), turns.end());
        }
        return;
    }
}

bool LanHttpServer::admitStranger(LanHttpConnection& connection, int line) {
    auto it = _connections.find(&connection);
    if (it == _connections.end() || it->second.first != Budget::stranger)
        return true;
    StrangerLine& queue = _lines[line];
    const bool slotFree = _options.maxStrangerRequests <= 0 || queue.handling < _options.maxStrangerRequests;
    if (queue.empty() && slotFree && takeStrangerToken(line)) {
        ++queue.handling;
        connection.holdStrangerSlot();
        return true;
    }
    queue.push(it->second.second, &connection);
    if (slotFree && !queue.timer.isActive())
        queue.timer.start(strangerTokenWait(queue.tokens, _options.strangerRequestsPerSecond));
    return false;
}

void LanHttpServer::strangerDone(int line) {
    StrangerLine& queue = _lines[line];
    --queue.handling;
    // The next waiting request goes on from the event loop, not inside the answer that freed its slot.
    if (!queue.empty() && !queue.timer.isActive())
        queue.timer.start(0);
}

void LanHttpServer::forgetWaiting(LanHttpConnection& connection) {
    for (StrangerLine& line : _lines)
        line.remove(&connection);
    _heldForForeground.erase(
        std::remove_if(_heldForForeground.begin(), _heldForForeground.end(),
                       [&](const HeldRequest& held) { return held.connection == &connection; }),
        _heldForForeground.end());
}

bool LanHttpServer::nearCap(const LanHttpConnection& connection) const {
    auto it = _connections.find(const_cast<LanHttpConnection*>(&connection));
    if (it == _connections.end() ||
        (it->second.first != Budget::stranger && it->second.first != Budget::unprovenKnown))
        return false;
    return countOf(it->second.first) >= _options.maxConnections * _options.nearCapShare;
}

bool LanHttpServer::holdForForeground(LanHttpConnection& connection) {
    if (!_options.foreground || !_options.foreground->running() || _options.maxForegroundHold.count() <= 0)
        return false;
    _heldForForeground.push_back(
        HeldRequest{&connection, std::chrono::steady_clock::now() + _options.maxForegroundHold});
    if (!_foregroundTimer.isActive())
        _foregroundTimer.start(_options.maxForegroundHold);
    return true;
}

void LanHttpServer::releaseHeld() {
    // In the order they came: all once the register's work has ended, else those held for the longest time
    // allowed (the first one's end is the soonest).
    while (!_heldForForeground.empty()) {
        const HeldRequest front = _heldForForeground.front();
        const auto now = std::chrono::steady_clock::now();
        if (_options.foreground && _options.foreground->running() && front.until > now) {
            _foregroundTimer.start(std::chrono::ceil<std::chrono::milliseconds>(front.until - now));
            return;
        }
        _heldForForeground.pop_front();
        front.connection->endForegroundHold();
    }
}

void LanHttpServer::resumeStrangers(int line) {
    StrangerLine& queue = _lines[line];
    while (!queue.empty() &&
           (_options.maxStrangerRequests <= 0 || queue.handling < _options.maxStrangerRequests)) {
        if (!takeStrangerToken(line)) {
            queue.timer.start(strangerTokenWait(queue.tokens, _options.strangerRequestsPerSecond));
            return;
        }
        LanHttpConnection* next = queue.takeNext();
        if (!next)
            return;
        ++queue.handling;
        next->resume();
    }
}

bool LanHttpServer::takeStrangerToken(int line) {
    const int rate = _options.strangerRequestsPerSecond;
    if (rate <= 0)
        return true;
    StrangerLine& queue = _lines[line];
    const double elapsed = static_cast<double>(queue.refill.restart()) / 1000.0;
    queue.tokens = std::min(strangerBurst(rate), queue.tokens + elapsed * rate);
    if (queue.tokens < 1.0)
        return false;
    queue.tokens -= 1.0;
    return true;
}

void LanHttpServer::forget(LanHttpConnection& connection) {
    _connections.erase(&connection);
}

void LanHttpServer::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        const QString address = socket->peerAddress().toString();
        // Every connection starts unproven, also from a paired device's address: a few per address. Those
        // from an address where a connection proved itself before have a total of their own, so strangers
        // elsewhere cannot keep a restarted register out.
        const bool known = _provenAddresses.count(address) > 0;
        const Budget budget = known ? Budget::unprovenKnown : Budget::stranger;
        // Over a cap, a connection that is not being handled makes room (the address holding most gives
        // one up first), so no newcomer is refused before it could show who it is.
        const char* full = nullptr;
        if (strangersFrom(address) >= _options.maxConnectionsPerAddress) {
            if (!makeRoom(address, budget))
                full = "te veel open verbindingen van dit adres";
        } else if (countOf(budget) >= _options.maxConnections) {
            if (!makeRoom(address, budget))
                full = "te veel open verbindingen";
        }
        if (full) {
            writeLog(QStringLiteral("[LanHttp] verbinding van %1 geweigerd: %2")
                         .arg(address, QLatin1String(full)));
            answerBusy(socket);
            continue;
        }
        auto* connection = new LanHttpConnection(*this, socket);
        connection->serial = ++_nextSerial;
        _connections[connection] = {budget, address};
    }
}

// A browser that finds its connection reset shows an error page for good (a TV switched on with many others
// would stay on it); a 503 whose page reloads after a few seconds lets it come back by itself. The request is
// read and dropped before the close, so the peer gets the answer rather than a reset. At most
// kMaxAnsweringBusy at a time; past that a connection is reset as before.
void LanHttpServer::answerBusy(QTcpSocket* socket) {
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
    const auto close = [socket] {
        socket->readAll();
        socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, close] {
        head->append(socket->readAll());
        if (head->contains("\r\n\r\n") || head->size() > kBusyHeadBytes)
            close();
    });
    QTimer::singleShot(kBusyLinger, socket, close);
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, counter = _answeringBusy] {
        --*counter;
        socket->deleteLater();
    });
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        --*_answeringBusy;
        socket->deleteLater();
    }
}

void LanHttpServer::writeLog(const QString& line) const {
    if (_options.log)
        _options.log(line);
    else
        vlog(line);
}

} // namespace venquil
