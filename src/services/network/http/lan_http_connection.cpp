/*
 * Carries one LAN HTTP connection from socket bytes to answer and on to the next request. Bytes go
 * through the parser, the size limits, the admission of large bodies, the line for strangers, body
 * decoding and the optional I/O guard before the server gets the request on its owner's thread.
 * The result returns through answer(), which sends a plain body, a file in chunks or an open
 * stream. One request is in hand at a time: the busy, draining, body, streaming and closing states
 * hold back parsing. A single timer serves every phase, so arming it replaces the previous
 * deadline.
 */
#include "services/network/http/lan_http_connection.h"

#include "services/network/http/lan_http_server.h"

#include "services/runtime/task_outcome.h"

#include <QDateTime>
#include <QIODevice>
#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace venquil {

// The socket is the parent, so its deferred deletion after a disconnect takes this object along.
LanHttpConnection::LanHttpConnection(LanHttpIo& io, QTcpSocket* socket)
    : QObject(socket), _io(io), _socket(socket), _parser(io.options().limits), _self(this) {
    // With a bounded read buffer, bytes left unread while a request is in hand make the peer wait
    // instead of filling memory.
    socket->setReadBufferSize(kReadChunk);
    _deadline.setSingleShot(true);
    connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this] { onBytesWritten(); });
    // The flag is shared with each request as callerGone, so a handler can still read it after
    // this connection was deleted.
    connect(socket, &QTcpSocket::disconnected, this, [gone = _gone] { gone->store(true); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(&_deadline, &QTimer::timeout, this, [this] { onDeadline(); });
    arm(Deadline::head, _io.options().headTimeout);
}

// Gives back whatever the connection still holds: its body reservation, its buffered bytes, its
// stranger slot and its place among the waiting. A connection can go in any phase, so each is
// returned here if answer() has not done so.
LanHttpConnection::~LanHttpConnection() {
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

// A waiting request keeps the connection busy, but nobody works on it yet, so it may still be
// evicted. One whose request is being handled, or whose answer is still going out, may not.
bool LanHttpConnection::evictable() const {
    return (!_busy || _waiting.has_value()) && !_streaming && !_body && !_draining;
}

// Gives 1 when a request is waiting or partly read, and 0 when nothing would be lost.
int LanHttpConnection::evictionRank() const {
    return _waiting || _parser.buffered() > 0 ? 1 : 0;
}

void LanHttpConnection::evict() {
    // Set before the abort, so that signals raised by it start no new request.
    _closing = true;
    _deadline.stop();
    _socket->abort();
}

// Needs a waiting request. The busy state set by processNext() still holds, so no second request
// can start before this one is dispatched.
void LanHttpConnection::resume() {
    _strangerSlot = true;
    LanHttpRequest request = std::move(*_waiting);
    // Emptied before the dispatch, which may answer at once; otherwise the connection would still
    // look like a waiting one.
    _waiting.reset();
    dispatch(std::move(request));
}

void LanHttpConnection::holdStrangerSlot() {
    _strangerSlot = true;
}

// The flag makes the return happen once: after an answer the destructor finds it cleared and does
// not give the same slot back again.
void LanHttpConnection::leaveLine() {
    if (!_strangerSlot)
        return;
    _strangerSlot = false;
    _io.strangerDone(_line);
}

void LanHttpConnection::trust() {
    _io.moveTo(*this, LanHttpIo::Budget::trusted);
}

void LanHttpConnection::admitted(bool allowed) {
    // Cleared before both paths: refuse() writes no answer while busy, and processNext() would
    // return without parsing.
    _busy = false;
    if (!allowed) {
        refuse(HttpRequestError{413, "Payload Too Large"},
               QStringLiteral("body over %1 bytes from an unidentified caller")
                   .arg(_io.options().openBodyBytes));
        return;
    }
    // The head is still in the parser, so pull() meets the same size check again; this lets it
    // through the second time.
    _admitted = true;
    pull();
}

void LanHttpConnection::answer(bool keepAlive, bool head, LanHttpResponse response) {
    // The slot and the body reservation end as soon as there is an answer, not when the peer has
    // read it, so a slow reader does not keep others waiting.
    leaveLine();
    _busy = false;
    _io.releaseBody(_reserved);
    _reserved = 0;
    _handling = 0;
    updateHeld();
    bool endAfter = !keepAlive;
    if (response.openStream) {
        // Without room in the stream budget the response is replaced by a 503, which falls through
        // to the ordinary answer below and closes the connection.
        if (!_io.moveTo(*this, LanHttpIo::Budget::stream)) {
            _io.writeSummed(QStringLiteral("[LanHttp] stroom geweigerd: te veel open stromen"),
                            QStringLiteral("[LanHttp] stroom voor %1 geweigerd: te veel open stromen")
                                .arg(_socket->peerAddress().toString()));
            response = LanHttpResponse::plain(503, "Service Unavailable");
            endAfter = true;
        } else {
            _streaming = true;
            _deadline.stop();
            // No length is known for a stream. The head is written before the owner hears of the
            // stream, so no chunk can come ahead of it.
            _socket->write(lan_http_wire::responseHead(response, true, std::nullopt));
            _socket->flush();
            _link = std::make_shared<LanHttpStream::Link>();
            _link->unsent = _socket->bytesToWrite();
            // Opening uses the same ordered path as endStream() in the destructor, so the owner
            // sees the opening first even when the peer leaves at once. The guarded pointer covers
            // a connection deleted in between.
            _io.toOwnerInOrder([link = _link, connection = QPointer<LanHttpConnection>(this),
                                generation = _io.generation(),
                                open = std::move(response.openStream)](LanHttpServer& server) {
                server.openStream(link, connection, generation, open);
            });
            return;
        }
    }
    if (response.bodyDevice) {
        _socket->write(lan_http_wire::responseHead(response, !endAfter, response.bodyLength));
        // A HEAD request gets the head with the real length and no body: for a file of 5000 bytes
        // the head is built with 5000 and nothing is read from the device.
        if (!head && response.bodyLength > 0) {
            _body = std::move(response.bodyDevice);
            _bodyLeft = response.bodyLength;
            // Kept as a member because the body may need many bytesWritten signals, long after
            // this call has returned.
            _endAfterBody = endAfter;
            sendBodyChunks();
            return;
        }
        _io.noteAnswerBacklog(_socket->bytesToWrite());
        _socket->flush();
        afterAnswer(endAfter);
        return;
    }
    _socket->write(lan_http_wire::responseHead(response, !endAfter, response.body.size()));
    if (!head)
        _socket->write(response.body);
    _io.noteAnswerBacklog(_socket->bytesToWrite());
    _socket->flush();
    afterAnswer(endAfter);
}

void LanHttpConnection::streamWrite(const QByteArray& chunk) {
    // Lowered before the early return, so a chunk that is dropped does not stay counted as handed
    // over.
    _link->handedOver -= chunk.size();
    if (!_streaming || _closing)
        return;
    _socket->write(chunk);
    _socket->flush();
    _link->unsent = _socket->bytesToWrite();
}

void LanHttpConnection::streamFinish() {
    if (!_streaming || _closing)
        return;
    _closing = true;
    // The zero-length chunk tells the peer that the stream ended properly. disconnectFromHost()
    // still sends what is buffered, which abort() would drop.
    _socket->write("0\r\n\r\n");
    _socket->flush();
    _socket->disconnectFromHost();
}

// Starting a running timer restarts it, so the reason and the time are replaced together.
void LanHttpConnection::arm(Deadline what, std::chrono::milliseconds after) {
    _deadlineWhat = what;
    _deadline.start(after);
}

// A late head or body gets a 408, while an idle connection closes without a word because no
// request is open.
void LanHttpConnection::onDeadline() {
    switch (_deadlineWhat) {
    case Deadline::head:
        refuse(HttpRequestError{408, "Request Timeout"}, QStringLiteral("request head not finished in time"));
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
        _io.writeSummed(QStringLiteral("[LanHttp] verbinding gesloten: antwoord niet gelezen"),
                        QStringLiteral("[LanHttp] verbinding van %1 gesloten: antwoord niet gelezen")
                            .arg(_socket->peerAddress().toString()));
        // The peer is not reading, so a graceful close would keep waiting for the buffered bytes;
        // abort() drops them.
        _socket->abort();
        break;
    }
}

void LanHttpConnection::onReadyRead() {
    // Tested before the closing state, which is also set while lingering. In the other order a
    // large refused body would pass the head cap and abort the connection before the peer had read
    // its answer.
    if (_lingering) {
        _socket->readAll();
        return;
    }
    if (_streaming || _closing) {
        // A stream's peer only listens, and a refused one is not heard: what it sends is dropped,
        // within the head cap.
        _ignored += _socket->readAll().size();
        // The count adds up over reads: with a head cap of 16000, two reads of 10000 bytes make
        // 20000 and end the connection.
        if (_ignored > _io.options().limits.headBytes)
            _socket->abort();
        return;
    }
    if (_busy || _draining || _body)
        return; // read when the request in hand is answered
    pull();
}

// Also called after an answer. Bytes that came in during the request raise no new readyRead, and
// the parser may already hold the next request, so parsing goes on even when the read gives
// nothing.
void LanHttpConnection::pull() {
    const QByteArray bytes = _socket->readAll();
    // The first byte after a pause ends the idle time and starts the limit for a complete head.
    if (!bytes.isEmpty() && _idle) {
        _idle = false;
        arm(Deadline::head, _io.options().headTimeout);
    }
    _parser.feed(bytes);
    updateHeld();
    processNext();
}

// Reports only the difference to the shared total: going from 3000 held bytes to 1200 reports
// -1800. The destructor takes off the remainder.
void LanHttpConnection::updateHeld() {
    const qint64 now = _parser.buffered() + _handling;
    _io.noteBuffered(now - _held);
    _held = now;
}

void LanHttpConnection::onBytesWritten() {
    // The link stays once a stream was opened, so from then on only the unsent count is renewed
    // here.
    if (_link) {
        _link->unsent = _socket->bytesToWrite();
        return;
    }
    if (_body) {
        sendBodyChunks();
        return;
    }
    // Reading stops above the full backlog limit and resumes at half of it, so it does not switch
    // on and off around one value: with a limit of 1000000 it resumes at 500000 or less.
    if (!_draining || _socket->bytesToWrite() > _io.options().maxWriteBacklog / 2)
        return;
    // Must be cleared before pull(), since processNext() returns while draining. awaitNext()
    // replaces the drain deadline.
    _draining = false;
    awaitNext();
    pull();
}

void LanHttpConnection::processNext() {
    if (_busy || _draining || _body || _streaming || _closing)
        return;
    HttpRequestParser::HeadResult head = _parser.head();
    // The head is incomplete; the running head deadline goes on while more bytes are awaited.
    if (std::holds_alternative<std::monostate>(head))
        return;
    if (const auto* error = std::get_if<HttpRequestError>(&head)) {
        refuse(*error, QString::fromLatin1(error->text));
        return;
    }
    const HttpRequestParser::Head& known = std::get<HttpRequestParser::Head>(head);
    // Armed once, when the head is complete. Later parts of the body find the body deadline
    // already set and leave it running, so sending slowly does not buy more time.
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
    // Judged on the announced length, before room for the body is reserved. With a cap of 1000, a
    // body of 1000 bytes passes and one of 1001 gets a 413.
    if (known.bodyLength > cap) {
        refuse(HttpRequestError{413, "Payload Too Large"},
               QStringLiteral("body of %1 bytes over the %2 bytes of %3")
                   .arg(known.bodyLength)
                   .arg(cap)
                   .arg(known.request.path));
        return;
    }
    // The owner must first allow a body above the open size. It gets a copy of the head only, as
    // the original stays in the parser, and nothing more is parsed until admitted() clears the
    // busy state.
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
    // The whole announced length is reserved at once. This code runs again for each part of the
    // body that arrives, and the amount already reserved keeps it from being counted twice.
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
    // Permission covers one request; the next large body on this connection has to ask again.
    _admitted = false;
    LanHttpRequest request;
    static_cast<ParsedHttpRequest&>(request) = std::move(std::get<ParsedHttpRequest>(result));
    request.peer = _socket->peerAddress();
    request.callerGone = _gone;
    // The request has left the parser but is still in memory, so its size stays in the held total
    // until the answer.
    _handling = request.body.size() + request.target.size();
    updateHeld();
    _busy = true;
    // Kept because leaveLine() and the destructor need it to give the slot back.
    _line = route ? static_cast<int>(route->route->line) : 0;
    // Without a slot the request is parked with the busy state still set, until resume()
    // dispatches it or the connection goes.
    if (!_io.admitStranger(*this, _line)) {
        _waiting = std::move(request);
        return;
    }
    dispatch(std::move(request));
}

// Matches the route again because a request that comes through resume() brings no route with it.
void LanHttpConnection::dispatch(LanHttpRequest request) {
    const auto match = _io.router().match(request.method, request.path);
    if (!match) {
        answerHere(request, LanHttpResponse::text(404, "Route not found"));
        return;
    }
    request.params = match->params;
    // Only the pointer goes along to the guard, the pool and the owner, so the route must stay in
    // place in the router until the request is done.
    const LanHttpRouter::Route* route = match->route;
    if (!_io.options().jsonBodies) {
        handOver(std::move(request), route);
        return;
    }
    const QString contentType = request.header(QStringLiteral("content-type"));
    // A small body is decoded right here; a larger one goes to the pool, so that its decoding does
    // not hold up the other connections.
    if (request.body.size() <= _io.options().jsonPoolBytes) {
        lan_http_wire::DecodedLanBody body = lan_http_wire::decodeLanBody(request.body, contentType);
        decoded(std::move(request), route, std::move(body));
        return;
    }
    // The job holds only its values; the server waits for its pool before it goes, and the answer
    // comes back to this connection when it is still there.
    LanHttpIo* io = &_io;
    _io.jsonPool().start([io, connection = QPointer<LanHttpConnection>(this), request = std::move(request),
                          route, contentType]() mutable {
        lan_http_wire::DecodedLanBody body = lan_http_wire::decodeLanBody(request.body, contentType);
        // Queued to the I/O object's thread, so the guarded pointer is tested there and not on the
        // pool's thread, where the connection could vanish between test and use.
        QMetaObject::invokeMethod(
            io,
            [connection, request = std::move(request), route, body = std::move(body)]() mutable {
                if (connection)
                    connection->decoded(std::move(request), route, std::move(body));
            },
            Qt::QueuedConnection);
    });
}

void LanHttpConnection::decoded(LanHttpRequest request, const LanHttpRouter::Route* route,
                                lan_http_wire::DecodedLanBody body) {
    request.json = std::move(body.json);
    request.bodySha256 = std::move(body.sha256);
    // An empty result means the body did not decode, and neither the guard nor the owner sees the
    // request.
    if (!request.json) {
        answerHere(request, lan_http_wire::invalidJsonAnswer());
        return;
    }
    handOver(std::move(request), route);
}

void LanHttpConnection::handOver(LanHttpRequest request, const LanHttpRouter::Route* route) {
    if (const LanHttpServer::IoGuard& ioGuard = _io.ioGuard()) {
        checkHere(ioGuard, std::move(request), route);
        return;
    }
    serveByOwner(std::move(request), route);
}

void LanHttpConnection::checkHere(const LanHttpServer::IoGuard& ioGuard, LanHttpRequest request,
                                  const LanHttpRouter::Route* route) {
    // The check counts as under way until its verdict was handed over.
    auto counted = std::make_shared<LanHttpActivity::Elsewhere>(_io.activity());
    const LanHttpAccess access = route->access;
    // The guard may reply later, so the request is copied into the reply, and the verdict returns
    // to the connection through _self.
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

void LanHttpConnection::afterCheck(LanHttpRequest request, const LanHttpRouter::Route* route,
                                   TaskOutcome<LanHttpServer::IoVerdict> verdict) {
    if (verdict.holds<OnceReplyDropped>()) {
        // The check's work went without a verdict (its worker closed): the request cannot be served.
        answerHere(request, LanHttpResponse::plain(503, "Service Unavailable"));
        return;
    }
    if (!verdict) {
        _io.writeSummed(QStringLiteral("[LanHttp] controle van %1 %2 mislukt")
                            .arg(request.method, lanHttpLogPath(request.path)),
                        QStringLiteral("[LanHttp] controle van %1 %2 mislukt: %3")
                            .arg(request.method, request.path, verdict.errorMessage()));
        answerHere(request, LanHttpResponse::plain(500, "Internal Server Error"));
        return;
    }
    checked(std::move(request), route, std::move(verdict).value());
}

void LanHttpConnection::checked(LanHttpRequest request, const LanHttpRouter::Route* route,
                                LanHttpServer::IoVerdict verdict) {
    // Only an identified request earns its connection the trusted budget (its address is noted as
    // proven on the owner's thread).
    request.caller = verdict.caller;
    if (!request.caller.isEmpty())
        trust();
    // A refusal counts only on a guarded route; elsewhere the request goes on to the owner with
    // whatever caller the verdict named.
    if (verdict.refusal && route->access == LanHttpAccess::guarded) {
        answerHere(request, std::move(*verdict.refusal));
        return;
    }
    serveByOwner(std::move(request), route);
}

void LanHttpConnection::serveByOwner(LanHttpRequest request, const LanHttpRouter::Route* route) {
    _io.toOwner([request = std::move(request), route, connection = QPointer<LanHttpConnection>(this),
                 generation = _io.generation()](LanHttpServer& server) {
        [[maybe_unused]] auto serving = server.serve(request, route, connection, generation);
    });
}

// For requests settled without the owner. It ends in answer() too, so the slot, the reservation
// and the busy state are released the same way.
void LanHttpConnection::answerHere(const LanHttpRequest& request, LanHttpResponse response) {
    _io.writeSummed(QStringLiteral("[LanHttp] %1 %2 %3")
                        .arg(request.method)
                        .arg(response.status)
                        .arg(lanHttpLogPath(request.path)),
                    QStringLiteral("[LanHttp] %1 0ms %2 %3 %4")
                        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                        .arg(request.method)
                        .arg(response.status)
                        .arg(request.path));
    answer(request.keepAlive, request.method == QLatin1String("HEAD"), std::move(response));
}

void LanHttpConnection::sendBodyChunks() {
    for (;;) {
        // Keeps only a window of the file in memory, and bytesWritten calls back for more. If
        // kBodyChunk were 65536, a body of 150000 bytes would be read as 65536, 65536 and 18928.
        while (_bodyLeft > 0 && _socket->bytesToWrite() < kBodyWindow) {
            const QByteArray chunk = _body->read(std::min(kBodyChunk, _bodyLeft));
            if (chunk.isEmpty()) {
                _io.writeLog(QStringLiteral("[LanHttp] antwoord aan %1 afgebroken: bestand korter dan "
                                            "aangekondigd")
                                 .arg(_socket->peerAddress().toString()));
                _body.reset();
                // The announced length can no longer be met. On an open connection the peer would
                // take the next answer for the rest of this body, so it is cut off.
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
        // Armed again on each call, so the limit runs from the last progress and not over the
        // whole download.
        arm(Deadline::drain, _io.options().requestTimeout);
        return;
    }
    // Must be gone before afterAnswer(), whose pull() parses nothing while a body is set.
    _body.reset();
    afterAnswer(_endAfterBody);
}

void LanHttpConnection::afterAnswer(bool endAfter) {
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

void LanHttpConnection::awaitNext() {
    // Bytes of a next request are already here, so it gets the head limit and not the longer or
    // shorter idle one.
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

void LanHttpConnection::refuse(const HttpRequestError& error, const QString& why) {
    _io.writeSummed(QStringLiteral("[LanHttp] verzoek geweigerd (%1): %2").arg(error.status).arg(why),
                    QStringLiteral("[LanHttp] verzoek van %1 geweigerd (%2): %3")
                        .arg(_socket->peerAddress().toString())
                        .arg(error.status)
                        .arg(why));
    _closing = true;
    _deadline.stop();
    // The request is with the owner, as when the body deadline passes during the admission
    // question; the connection then closes without an answer.
    if (_busy) {
        _socket->disconnectFromHost();
        return;
    }
    _socket->write(lan_http_wire::responseHead(LanHttpResponse::plain(error.status, error.text), false,
                                               error.text.size()) +
                   error.text);
    _socket->flush();
    // Other errors close gracefully at once, after the buffered answer has gone out.
    if (error.status != 413 && error.status != 503) {
        _socket->disconnectFromHost();
        return;
    }
    // The body it announced may be on its way: closing now would reset the connection and lose the
    // answer. What it sends is dropped unread until it closes or the short wait is over.
    _lingering = true;
    arm(Deadline::linger, std::min<std::chrono::milliseconds>(_io.options().headTimeout, kLinger));
}

} // namespace venquil
