#include "services/network/http/lan_http_server.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/owner_guard.h"
#include "services/runtime/task_outcome.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QIODevice>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <utility>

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

} // namespace lan_http_server_detail

LanHttpActivity::Elsewhere::Elsewhere(const LanHttpActivity& activity)
    : _count(activity._elsewhere), _post(activity._post) {
    _count->fetch_add(1);
}

LanHttpActivity::Elsewhere::~Elsewhere() {
    if (_count->fetch_sub(1) == 1)
        _post([](LanHttpActivity& activity) { activity.notifyWhenIdle(); });
}

namespace lan_http_server_detail {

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

LanHttpResponse invalidJsonAnswer() {
    return LanHttpResponse::json(400, Json{{"error", "invalid_json"}});
}

struct DecodedLanBody {
    std::shared_ptr<const Json> json;
    QByteArray sha256;
};

DecodedLanBody decodeLanBody(const QByteArray& body, const QString& contentType) {
    return {decodeLanJsonBody(body, contentType),
            QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex()};
}

} // namespace lan_http_server_detail

using namespace lan_http_server_detail;

// The server's network side, on its thread: the listener, the open connections, their budgets and the
// strangers' lines. Made on the owner's thread and moved to the server's; every member is used there only.
class LanHttpIo : public QObject {
public:
    // `unprovenKnown`: not proven yet, from an address where a connection proved itself before.
    enum class Budget { stranger, unprovenKnown, trusted, stream };

    explicit LanHttpIo(LanHttpServer& owner);
    ~LanHttpIo() override;

    const LanHttpServer::Options& options() const { return _owner._options; }
    const LanHttpRouter& router() const { return _owner._router; }
    const LanHttpServer::IoGuard& ioGuard() const { return _owner._ioGuard; }
    const LanHttpActivity& activity() const { return *_owner._activity; }
    quint64 generation() const { return _generation; }
    QThreadPool& jsonPool() { return _jsonPool; }
    // Hands work to the owner's thread; it runs there while the server lives, behind the owner's own work.
    template <typename F> void toOwner(F work) const { _toOwner(std::move(work)); }
    // As toOwner, in the order of the owner's own work: a stream opens before the events that follow its
    // head can be sent, and ends before a new one of its device opens.
    template <typename F> void toOwnerInOrder(F work) const { _toOwnerInOrder(std::move(work)); }

    std::optional<QString> listen(const QHostAddress& address, quint16 port);
    // Ends every connection and waits for the body parses under way; the next generation begins.
    quint64 closeAll();

    void writeLog(const QString& line) const;
    // Whether a connection may move into the budget; moves it when so.
    bool moveTo(LanHttpConnection& connection, Budget budget);
    bool isTrusted(const LanHttpConnection& connection) const;
    void forget(LanHttpConnection& connection);
    // Reserves a body's bytes in the total in flight; false when it does not fit.
    bool reserveBody(qint64 bytes);
    void releaseBody(qint64 bytes) { _bodyBytesInFlight -= bytes; }
    void noteBuffered(qint64 delta);
    void noteAnswerBacklog(qint64 bytes);
    // Whether the connection's budget is near its total, so its idle connections go sooner.
    bool nearCap(const LanHttpConnection& connection) const;
    // Whether a stranger's request may be handled now in the line; else the connection waits for
    // `resumeStrangers`.
    bool admitStranger(LanHttpConnection& connection, int line);
    void strangerDone(int line);
    // A connection whose request waited for its turn is gone.
    void forgetWaiting(LanHttpConnection& connection);

private:
    void onNewConnection();
    // Answers a connection over the caps with a short "busy" page that a browser reloads by itself, then
    // closes.
    void answerBusy(QTcpSocket* socket);
    // Makes room in the unproven budget for a new connection from `address` by closing a connection that
    // is not being handled: over the address's own cap one of that address, else one of the address
    // holding most, idle ones first. False when none can go.
    bool makeRoom(const QString& address, Budget budget);
    int countOf(Budget budget) const;
    int strangersFrom(const QString& address) const;
    void resumeStrangers(int line);
    bool takeStrangerToken(int line);
    // Tells the owner how many connections are open and trusted.
    void publishCounts();

    // One strangers' line: requests being handled, those waiting per address with the addresses in turn,
    // and the rate's tokens.
    struct StrangerLine {
        int handling = 0;
        std::map<QString, std::deque<LanHttpConnection*>> waiting;
        std::deque<QString> turns;
        double tokens = 0;
        QElapsedTimer refill;
        QTimer* timer = nullptr;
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

    LanHttpServer& _owner; // outlives this; only its constant parts, its lock and its counts are read here
    OwnerPost<LanHttpServer> _toOwner;
    OwnerPost<LanHttpServer> _toOwnerInOrder;
    QTcpServer* _server = nullptr;
    QThreadPool _jsonPool;
    std::map<LanHttpConnection*, std::pair<Budget, QString>> _connections; // budget and peer address
    quint64 _generation = 0;
    quint64 _nextSerial = 0;
    qint64 _bodyBytesInFlight = 0;
    qint64 _bufferedBytes = 0;
    // Connections over the caps being answered "busy"; shared with their sockets' handlers.
    std::shared_ptr<int> _answeringBusy = std::make_shared<int>(0);
};

// One accepted connection, on the server's thread: reads requests one after the other and answers each
// before reading the next. Bytes are taken from the socket only while no request is being handled and the
// last answer has mostly gone out, so a peer's bytes and its unread answers stay within the socket's buffers.
class LanHttpConnection : public QObject {
public:
    LanHttpConnection(LanHttpIo& io, QTcpSocket* socket)
        : QObject(socket), _io(io), _socket(socket), _parser(io.options().limits), _self(this) {
        socket->setReadBufferSize(kReadChunk);
        _deadline.setSingleShot(true);
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { onBytesWritten(); });
        connect(socket, &QTcpSocket::disconnected, this, [gone = _gone] { gone->store(true); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(&_deadline, &QTimer::timeout, this, [this] { onDeadline(); });
        arm(Deadline::head, _io.options().headTimeout);
    }
    ~LanHttpConnection() override {
        _gone->store(true);
        _io.releaseBody(_reserved);
        _io.noteBuffered(-_held);
        if (_strangerSlot)
            _io.strangerDone(_line);
        if (_waiting)
            _io.forgetWaiting(*this);
        _io.forget(*this);
        // The owner's stream of this connection ends with it.
        if (_link)
            _io.toOwnerInOrder([link = _link](LanHttpServer& server) { server.endStream(link); });
    }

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
        LanHttpRequest request = std::move(*_waiting);
        _waiting.reset();
        dispatch(std::move(request));
    }
    void holdStrangerSlot() { _strangerSlot = true; }
    // The request goes on waiting for work elsewhere: its slot in the strangers' line serves others.
    void leaveLine() {
        if (!_strangerSlot)
            return;
        _strangerSlot = false;
        _io.strangerDone(_line);
    }
    // The guard identified the caller of the request in hand: the connection moves to the trusted budget.
    void trust() { _io.moveTo(*this, LanHttpIo::Budget::trusted); }
    // The owner's answer whether the caller may send the large body of the head in hand.
    void admitted(bool allowed) {
        _busy = false;
        if (!allowed) {
            refuse(HttpRequestError{413, "Payload Too Large"},
                   QStringLiteral("body over %1 bytes from an unidentified caller")
                       .arg(_io.options().openBodyBytes));
            return;
        }
        _admitted = true;
        pull();
    }

    // Sends an answer: a body, a device's bytes as the peer takes them, or the head of an event stream.
    void answer(bool keepAlive, bool head, LanHttpResponse response) {
        leaveLine();
        _busy = false;
        _io.releaseBody(_reserved);
        _reserved = 0;
        _handling = 0;
        updateHeld();
        bool endAfter = !keepAlive;
        if (response.openStream) {
            if (!_io.moveTo(*this, LanHttpIo::Budget::stream)) {
                _io.writeLog(QStringLiteral("[LanHttp] stroom voor %1 geweigerd: te veel open stromen")
                                 .arg(_socket->peerAddress().toString()));
                response = LanHttpResponse::plain(503, "Service Unavailable");
                endAfter = true;
            } else {
                _streaming = true;
                _deadline.stop();
                _socket->write(responseHead(response, true, std::nullopt));
                _socket->flush();
                _link = std::make_shared<LanHttpStream::Link>();
                _link->unsent = _socket->bytesToWrite();
                _io.toOwnerInOrder([link = _link, connection = QPointer<LanHttpConnection>(this),
                                    generation = _io.generation(),
                                    open = std::move(response.openStream)](LanHttpServer& server) {
                    server.openStream(link, connection, generation, open);
                });
                return;
            }
        }
        if (response.bodyDevice) {
            _socket->write(responseHead(response, !endAfter, response.bodyLength));
            if (!head && response.bodyLength > 0) {
                _body = std::move(response.bodyDevice);
                _bodyLeft = response.bodyLength;
                _endAfterBody = endAfter;
                sendBodyChunks();
                return;
            }
            _io.noteAnswerBacklog(_socket->bytesToWrite());
            _socket->flush();
            afterAnswer(endAfter);
            return;
        }
        _socket->write(responseHead(response, !endAfter, response.body.size()));
        if (!head)
            _socket->write(response.body);
        _io.noteAnswerBacklog(_socket->bytesToWrite());
        _socket->flush();
        afterAnswer(endAfter);
    }

    // A chunk the owner's stream handed over.
    void streamWrite(const QByteArray& chunk) {
        _link->handedOver -= chunk.size();
        if (!_streaming || _closing)
            return;
        _socket->write(chunk);
        _socket->flush();
        _link->unsent = _socket->bytesToWrite();
    }
    // The owner's stream ended the answer: the last chunk, then the connection.
    void streamFinish() {
        if (!_streaming || _closing)
            return;
        _closing = true;
        _socket->write("0\r\n\r\n");
        _socket->flush();
        _socket->disconnectFromHost();
    }

private:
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
            _io.writeLog(QStringLiteral("[LanHttp] verbinding van %1 gesloten: antwoord niet gelezen")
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
            if (_ignored > _io.options().limits.headBytes)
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
            arm(Deadline::head, _io.options().headTimeout);
        }
        _parser.feed(bytes);
        updateHeld();
        processNext();
    }

    // Tells the server how many bytes of requests this connection holds now.
    void updateHeld() {
        const qint64 now = _parser.buffered() + _handling;
        _io.noteBuffered(now - _held);
        _held = now;
    }

    void onBytesWritten() {
        if (_link) {
            _link->unsent = _socket->bytesToWrite();
            return;
        }
        if (_body) {
            sendBodyChunks();
            return;
        }
        if (!_draining || _socket->bytesToWrite() > _io.options().maxWriteBacklog / 2)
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
            arm(Deadline::body, _io.options().requestTimeout);
        }
        const LanHttpServer::Options& options = _io.options();
        const auto route = _io.router().match(known.request.method, known.request.path);
        // A route's own cap, else the server's; a path no route takes gets no more than the open size.
        const qsizetype cap = !route                        ? options.openBodyBytes
                              : route->route->bodyBytes > 0 ? route->route->bodyBytes
                                                            : options.limits.bodyBytes;
        if (known.bodyLength > cap) {
            refuse(HttpRequestError{413, "Payload Too Large"},
                   QStringLiteral("body of %1 bytes over the %2 bytes of %3")
                       .arg(known.bodyLength)
                       .arg(cap)
                       .arg(known.request.path));
            return;
        }
        if (known.bodyLength > options.openBodyBytes && !_admitted) {
            _busy = true;
            LanHttpRequest asked;
            static_cast<ParsedHttpRequest&>(asked) = known.request;
            asked.peer = _socket->peerAddress();
            _io.toOwner([asked, connection = QPointer<LanHttpConnection>(this),
                         generation = _io.generation()](LanHttpServer& server) {
                [[maybe_unused]] auto admitting = server.admit(asked, connection, generation);
            });
            return;
        }
        if (_reserved == 0 && known.bodyLength > 0) {
            if (!_io.reserveBody(known.bodyLength)) {
                refuse(HttpRequestError{503, "Service Unavailable"},
                       QStringLiteral("bodies in flight over %1 bytes").arg(options.maxBodyBytesInFlight));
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
        if (!_io.admitStranger(*this, _line)) {
            _waiting = std::move(request);
            return;
        }
        dispatch(std::move(request));
    }

    // A request let through its line: a path no route takes and a body that is not JSON are answered
    // here; the rest goes to the owner's thread once its body is parsed (a large one on the pool).
    void dispatch(LanHttpRequest request) {
        const auto match = _io.router().match(request.method, request.path);
        if (!match) {
            answerHere(request, LanHttpResponse::text(404, "Route not found"));
            return;
        }
        request.params = match->params;
        const LanHttpRouter::Route* route = match->route;
        if (!_io.options().jsonBodies) {
            handOver(std::move(request), route);
            return;
        }
        const QString contentType = request.header(QStringLiteral("content-type"));
        if (request.body.size() <= _io.options().jsonPoolBytes) {
            DecodedLanBody body = decodeLanBody(request.body, contentType);
            decoded(std::move(request), route, std::move(body));
            return;
        }
        // The job holds only its values; the server waits for its pool before it goes, and the answer
        // comes back to this connection when it is still there.
        LanHttpIo* io = &_io;
        _io.jsonPool().start([io, connection = QPointer<LanHttpConnection>(this),
                              request = std::move(request), route, contentType]() mutable {
            DecodedLanBody body = decodeLanBody(request.body, contentType);
            QMetaObject::invokeMethod(
                io,
                [connection, request = std::move(request), route, body = std::move(body)]() mutable {
                    if (connection)
                        connection->decoded(std::move(request), route, std::move(body));
                },
                Qt::QueuedConnection);
        });
    }

    void decoded(LanHttpRequest request, const LanHttpRouter::Route* route, DecodedLanBody body) {
        request.json = std::move(body.json);
        request.bodySha256 = std::move(body.sha256);
        if (!request.json) {
            answerHere(request, invalidJsonAnswer());
            return;
        }
        handOver(std::move(request), route);
    }

    void handOver(LanHttpRequest request, const LanHttpRouter::Route* route) {
        if (const LanHttpServer::IoGuard& ioGuard = _io.ioGuard()) {
            checkHere(ioGuard, std::move(request), route);
            return;
        }
        serveByOwner(std::move(request), route);
    }

    // The guard of this thread checks the request; its verdict comes back to this thread by a queued call
    // (at once when the guard decides here) and goes on while the connection is still there.
    void checkHere(const LanHttpServer::IoGuard& ioGuard, LanHttpRequest request,
                   const LanHttpRouter::Route* route) {
        // The check counts as under way until its verdict was handed over.
        auto counted = std::make_shared<LanHttpActivity::Elsewhere>(_io.activity());
        const LanHttpAccess access = route->access;
        const LanHttpServer::IoReply reply(
            [self = _self, counted, request, route](TaskOutcome<LanHttpServer::IoVerdict> verdict) mutable {
                self([counted, request = std::move(request), route,
                      verdict = std::move(verdict)](LanHttpConnection& connection) mutable {
                    connection.afterCheck(std::move(request), route, std::move(verdict));
                });
            });
        // A guard that throws fails through the reply, which answers once whatever the guard did before.
        const TaskOutcome<void> started = outcomeOf([&] { ioGuard(request, access, reply); });
        if (!started)
            reply.fail(started.error());
    }

    void afterCheck(LanHttpRequest request, const LanHttpRouter::Route* route,
                    TaskOutcome<LanHttpServer::IoVerdict> verdict) {
        if (verdict.holds<OnceReplyDropped>()) {
            // The check's work went without a verdict (its worker closed): the request cannot be served.
            answerHere(request, LanHttpResponse::plain(503, "Service Unavailable"));
            return;
        }
        if (!verdict) {
            _io.writeLog(QStringLiteral("[LanHttp] controle van %1 %2 mislukt: %3")
                             .arg(request.method, request.path, verdict.errorMessage()));
            answerHere(request, LanHttpResponse::plain(500, "Internal Server Error"));
            return;
        }
        checked(std::move(request), route, std::move(verdict).value());
    }

    void checked(LanHttpRequest request, const LanHttpRouter::Route* route,
                 LanHttpServer::IoVerdict verdict) {
        // Only an identified request earns its connection the trusted budget (its address is noted as
        // proven on the owner's thread).
        request.caller = verdict.caller;
        if (!request.caller.isEmpty())
            trust();
        if (verdict.refusal && route->access == LanHttpAccess::guarded) {
            answerHere(request, std::move(*verdict.refusal));
            return;
        }
        serveByOwner(std::move(request), route);
    }

    void serveByOwner(LanHttpRequest request, const LanHttpRouter::Route* route) {
        _io.toOwner([request = std::move(request), route, connection = QPointer<LanHttpConnection>(this),
                     generation = _io.generation()](LanHttpServer& server) {
            [[maybe_unused]] auto serving = server.serve(request, route, connection, generation);
        });
    }

    void answerHere(const LanHttpRequest& request, LanHttpResponse response) {
        _io.writeLog(QStringLiteral("[LanHttp] %1 0ms %2 %3 %4")
                         .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                         .arg(request.method)
                         .arg(response.status)
                         .arg(request.path));
        answer(request.keepAlive, request.method == QLatin1String("HEAD"), std::move(response));
    }

    // Tops the socket's write buffer up from the body's device while less than the window waits in it; each
    // write the peer takes gives it another `requestTimeout` to take the next. A device that gives less
    // than it promised ends the connection: the answer's length cannot be kept.
    void sendBodyChunks() {
        for (;;) {
            while (_bodyLeft > 0 && _socket->bytesToWrite() < kBodyWindow) {
                const QByteArray chunk = _body->read(std::min(kBodyChunk, _bodyLeft));
                if (chunk.isEmpty()) {
                    _io.writeLog(QStringLiteral("[LanHttp] antwoord aan %1 afgebroken: bestand korter dan "
                                                "aangekondigd")
                                     .arg(_socket->peerAddress().toString()));
                    _body.reset();
                    _closing = true;
                    _socket->abort();
                    return;
                }
                _socket->write(chunk);
                _bodyLeft -= chunk.size();
                _io.noteAnswerBacklog(_socket->bytesToWrite());
            }
            _socket->flush();
            // What the system took at once needs no wait; bytes left in the buffer bring `bytesWritten`
            // (a flush inside that signal's handler does not signal again, so an empty buffer would not).
            if (_bodyLeft == 0 || _socket->bytesToWrite() > 0)
                break;
        }
        if (_bodyLeft > 0) {
            arm(Deadline::drain, _io.options().requestTimeout);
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
        if (_socket->bytesToWrite() > _io.options().maxWriteBacklog) {
            // The next request waits until the peer has read most of this answer.
            _draining = true;
            arm(Deadline::drain, _io.options().requestTimeout);
            return;
        }
        awaitNext();
        pull();
    }

    // Between requests: a stranger's connection is kept no longer than a head may take.
    void awaitNext() {
        if (_parser.buffered() > 0) {
            arm(Deadline::head, _io.options().headTimeout);
            return;
        }
        _idle = true;
        const LanHttpServer::Options& options = _io.options();
        const bool trusted = _io.isTrusted(*this);
        // A stranger's idle connection goes sooner while its budget is near full.
        const std::chrono::milliseconds strangers =
            _io.nearCap(*this) ? std::min(options.nearCapIdle, options.headTimeout) : options.headTimeout;
        arm(Deadline::idle, trusted ? options.idleTimeout : strangers);
    }

    void refuse(const HttpRequestError& error, const QString& why) {
        _io.writeLog(QStringLiteral("[LanHttp] verzoek van %1 geweigerd (%2): %3")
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
        arm(Deadline::linger, std::min<std::chrono::milliseconds>(_io.options().headTimeout, kLinger));
    }

    LanHttpIo& _io;
    QTcpSocket* _socket;
    HttpRequestParser _parser;
    // The guard's verdicts come back through it from any thread, while the connection lives.
    OwnerPost<LanHttpConnection> _self;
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
    // A stranger's request waiting for its turn.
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
    // What this connection shares with the owner's stream, once its answer opened one.
    std::shared_ptr<LanHttpStream::Link> _link;
};

LanHttpIo::LanHttpIo(LanHttpServer& owner)
    : _owner(owner), _toOwner(&owner, WorkRank::lan), _toOwnerInOrder(&owner), _server(new QTcpServer(this)) {
    const LanHttpServer::Options& o = options();
    _server->setMaxPendingConnections(o.maxConnections + o.maxTrustedConnections);
    _jsonPool.setMaxThreadCount(2);
    connect(_server, &QTcpServer::newConnection, this, &LanHttpIo::onNewConnection);
    for (int line = 0; line < kLines; ++line) {
        StrangerLine& each = _lines[line];
        each.tokens = strangerBurst(o.strangerRequestsPerSecond);
        each.refill.start();
        each.timer = new QTimer(this);
        each.timer->setSingleShot(true);
        connect(each.timer, &QTimer::timeout, this, [this, line] { resumeStrangers(line); });
    }
}

LanHttpIo::~LanHttpIo() {
    closeAll();
}

std::optional<QString> LanHttpIo::listen(const QHostAddress& address, quint16 port) {
    if (_server->isListening())
        return std::nullopt;
    // Room in the kernel's queue for a burst of connections, so the budgets decide, not the queue.
    _server->setListenBacklogSize(256);
    if (!_server->listen(address, port))
        return _server->errorString();
    _owner._port = _server->serverPort();
    _owner._listening = true;
    return std::nullopt;
}

quint64 LanHttpIo::closeAll() {
    _server->close();
    _owner._listening = false;
    _owner._port = 0;
    for (StrangerLine& line : _lines)
        line.timer->stop();
    for (QTcpSocket* socket : _server->findChildren<QTcpSocket*>()) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        socket->abort();
        delete socket;
    }
    _connections.clear();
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

void LanHttpIo::publishCounts() {
    _owner._openConnections = static_cast<int>(_connections.size());
    _owner._trustedConnections = countOf(Budget::trusted);
}

bool LanHttpIo::isTrusted(const LanHttpConnection& connection) const {
    auto it = _connections.find(const_cast<LanHttpConnection*>(&connection));
    return it != _connections.end() && it->second.first == Budget::trusted;
}

bool LanHttpIo::reserveBody(qint64 bytes) {
    const qint64 most = options().maxBodyBytesInFlight;
    if (most > 0 && _bodyBytesInFlight + bytes > most)
        return false;
    _bodyBytesInFlight += bytes;
    return true;
}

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

int LanHttpIo::strangersFrom(const QString& address) const {
    int count = 0;
    for (const auto& [connection, entry] : _connections)
        if ((entry.first == Budget::stranger || entry.first == Budget::unprovenKnown) &&
            entry.second == address)
            ++count;
    return count;
}

bool LanHttpIo::moveTo(LanHttpConnection& connection, Budget budget) {
    auto it = _connections.find(&connection);
    if (it == _connections.end())
        return false;
    if (it->second.first == budget)
        return true;
    const int limit = budget == Budget::stream ? options().maxStreams : options().maxTrustedConnections;
    if (budget == Budget::stranger || budget == Budget::unprovenKnown || countOf(budget) >= limit)
        return false;
    it->second.first = budget;
    publishCounts();
    return true;
}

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
    if (queue.empty())
        turns.push_back(address);
    queue.push_back(connection);
}

void LanHttpIo::StrangerLine::remove(LanHttpConnection* connection) {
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

bool LanHttpIo::admitStranger(LanHttpConnection& connection, int line) {
    auto it = _connections.find(&connection);
    if (it == _connections.end() || it->second.first != Budget::stranger)
        return true;
    StrangerLine& queue = _lines[line];
    const int most = options().maxStrangerRequests;
    const bool slotFree = most <= 0 || queue.handling < most;
    if (queue.empty() && slotFree && takeStrangerToken(line)) {
        ++queue.handling;
        connection.holdStrangerSlot();
        return true;
    }
    queue.push(it->second.second, &connection);
    if (slotFree && !queue.timer->isActive())
        queue.timer->start(strangerTokenWait(queue.tokens, options().strangerRequestsPerSecond));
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
        if (!takeStrangerToken(line)) {
            queue.timer->start(strangerTokenWait(queue.tokens, options().strangerRequestsPerSecond));
            return;
        }
        LanHttpConnection* next = queue.takeNext();
        if (!next)
            return;
        ++queue.handling;
        next->resume();
    }
}

bool LanHttpIo::takeStrangerToken(int line) {
    const int rate = options().strangerRequestsPerSecond;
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

void LanHttpIo::forget(LanHttpConnection& connection) {
    if (_connections.erase(&connection) > 0)
        publishCounts();
}

void LanHttpIo::onNewConnection() {
    const LanHttpServer::Options& o = options();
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
        if (strangersFrom(address) >= o.maxConnectionsPerAddress) {
            if (!makeRoom(address, budget))
                full = "te veel open verbindingen van dit adres";
        } else if (countOf(budget) >= o.maxConnections) {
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

LanHttpServer::LanHttpServer(LanHttpRouter router, Options options, QObject* parent)
    : QObject(parent), _router(std::move(router)), _options(std::move(options)) {
    _thread.setObjectName(QStringLiteral("LanHttp"));
    _io = new LanHttpIo(*this);
    _io->moveToThread(&_thread);
    _thread.start();
}

LanHttpServer::LanHttpServer(LanHttpRouter router, QObject* parent)
    : LanHttpServer(std::move(router), Options{}, parent) {}

LanHttpServer::~LanHttpServer() {
    close();
    // Goes on its own thread: at the latest when that thread ends.
    _io->deleteLater();
    _thread.quit();
    _thread.wait();
}

std::optional<QString> LanHttpServer::listen(const QHostAddress& address, quint16 port) {
    std::optional<QString> error;
    LanHttpIo* io = _io;
    QMetaObject::invokeMethod(
        io, [io, &error, address, port] { error = io->listen(address, port); }, Qt::BlockingQueuedConnection);
    return error;
}

void LanHttpServer::close() {
    quint64 generation = _generation;
    LanHttpIo* io = _io;
    QMetaObject::invokeMethod(
        io, [io, &generation] { generation = io->closeAll(); }, Qt::BlockingQueuedConnection);
    _generation = generation;
    // Their connections are gone: what was handed over for them is dropped.
    const auto streams = std::exchange(_streams, {});
    for (const auto& [link, stream] : streams) {
        if (stream)
            stream->end();
        if (stream)
            delete stream.data();
    }
}

bool LanHttpServer::isProvenAddress(const QString& address) const {
    const std::lock_guard lock(_provenLock);
    return _provenAddresses.count(address) > 0;
}

void LanHttpServer::rememberProven(const std::vector<QString>& addresses) {
    const std::lock_guard lock(_provenLock);
    for (const QString& address : addresses)
        if (!address.isEmpty())
            _provenAddresses.insert(address);
}

bool LanHttpServer::noteProven(const QString& address) {
    const std::lock_guard lock(_provenLock);
    return _provenAddresses.insert(address).second;
}

void LanHttpServer::toIo(std::function<void()> work) const {
    QMetaObject::invokeMethod(_io, std::move(work), Qt::QueuedConnection);
}

void LanHttpServer::writeLog(const QString& line) const {
    if (_options.log)
        _options.log(line);
    else
        vlog(line);
}

QCoro::Task<void> LanHttpServer::admit(LanHttpRequest headArgument,
                                       QPointer<LanHttpConnection> connectionArgument, quint64 generation) {
    const LanHttpRequest head = headArgument;
    const QPointer<LanHttpConnection> connection = connectionArgument;
    if (generation != _generation)
        co_return;
    const ActivityToken running(_activity);
    bool allowed = !_admission;
    if (const BodyAdmission admission = _admission) {
        auto asking = asOutcome<AnyException>([&] { return admission(head); });
        const TaskOutcome<bool> answer = co_await guard(this, asking);
        allowed = answer && answer.value();
    }
    toIo([connection, allowed] {
        if (connection)
            connection->admitted(allowed);
    });
}

QCoro::Task<void> LanHttpServer::serve(LanHttpRequest requestArgument, const LanHttpRouter::Route* route,
                                       QPointer<LanHttpConnection> connectionArgument, quint64 generation) {
    LanHttpRequest request = requestArgument;
    const QPointer<LanHttpConnection> connection = connectionArgument;
    if (generation != _generation)
        co_return;
    const ActivityToken running(_activity);
    QElapsedTimer took;
    took.start();
    std::optional<LanHttpResponse> refused;
    if (_ioGuard) {
        // Checked on the server's thread already: a refused request did not come here.
        if (!request.caller.isEmpty()) {
            const QString address = request.peer.toString();
            if (noteProven(address) && _options.proven)
                _options.proven(address, request.caller);
        }
    } else if (const Guard trust = _guard) {
        const LanHttpAccess access = route->access;
        auto guarding = asOutcome<AnyException>([&] { return trust(request, access); });
        TaskOutcome<std::optional<LanHttpResponse>> checked = co_await guard(this, guarding);
        if (!checked) {
            writeLog(QStringLiteral("[LanHttp] controle van %1 %2 mislukt: %3")
                         .arg(request.method, request.path, checked.errorMessage()));
            refused = LanHttpResponse::plain(500, "Internal Server Error");
        } else if (access == LanHttpAccess::guarded) {
            refused = std::move(checked).value();
        }
        // Only an identified request earns its connection the trusted budget, and its address the
        // proven ones'.
        if (!request.caller.isEmpty()) {
            const QString address = request.peer.toString();
            if (noteProven(address) && _options.proven)
                _options.proven(address, request.caller);
            toIo([connection] {
                if (connection)
                    connection->trust();
            });
        }
    }
    LanHttpResponse response;
    if (refused) {
        response = std::move(*refused);
    } else {
        request.leaveLine = [server = QPointer<LanHttpServer>(this), connection] {
            if (server)
                server->toIo([connection] {
                    if (connection)
                        connection->leaveLine();
                });
        };
        LanHttpHandler handler = route->handler;
        auto handling = asOutcome<AnyException>([&] { return handler(request); });
        TaskOutcome<LanHttpResponse> outcome = co_await guard(this, handling);
        if (outcome) {
            response = std::move(outcome).value();
        } else if (outcome.holds<LanHttpInvalidJson>()) {
            response = invalidJsonAnswer();
        } else {
            writeLog(QStringLiteral("[LanHttp] fout in %1 %2: %3")
                         .arg(request.method, request.path, outcome.errorMessage()));
            response = LanHttpResponse::plain(500, "Internal Server Error");
        }
    }
    writeLog(QStringLiteral("[LanHttp] %1 %2ms %3 %4 %5")
                 .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                 .arg(took.elapsed())
                 .arg(request.method)
                 .arg(response.status)
                 .arg(request.path));
    // A file the answer streams is read on the server's thread from now on.
    if (response.bodyDevice && !response.bodyDevice->parent() &&
        response.bodyDevice->thread() == QThread::currentThread())
        response.bodyDevice->moveToThread(&_thread);
    toIo([connection, keepAlive = request.keepAlive, head = request.method == QLatin1String("HEAD"),
          response = std::move(response)]() mutable {
        if (connection)
            connection->answer(keepAlive, head, std::move(response));
    });
}

void LanHttpServer::openStream(std::shared_ptr<LanHttpStream::Link> link,
                               QPointer<LanHttpConnection> connection, quint64 generation,
                               const std::function<void(LanHttpStream*)>& open) {
    if (generation != _generation)
        return;
    link->write = [server = QPointer<LanHttpServer>(this), connection](const QByteArray& chunk) {
        if (server)
            server->toIo([connection, chunk] {
                if (connection)
                    connection->streamWrite(chunk);
            });
    };
    link->finish = [server = QPointer<LanHttpServer>(this), connection] {
        if (server)
            server->toIo([connection] {
                if (connection)
                    connection->streamFinish();
            });
    };
    auto* stream = new LanHttpStream(link, this);
    _streams[link.get()] = stream;
    open(stream);
}

void LanHttpServer::endStream(const std::shared_ptr<LanHttpStream::Link>& link) {
    const auto it = _streams.find(link.get());
    if (it == _streams.end())
        return;
    const QPointer<LanHttpStream> stream = it->second;
    _streams.erase(it);
    if (stream)
        stream->end();
    if (stream)
        stream->deleteLater();
}

} // namespace venquil
