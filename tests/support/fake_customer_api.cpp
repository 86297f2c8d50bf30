/*
 * Accepts local connections, parses the requests that come in and answers each from the registered
 * handlers, canned responses or fallback. Each socket has its own parser, so a request may arrive
 * in pieces and several may arrive at once. The flags of a response decide how it goes out: whole,
 * never, later, in part, byte by byte or ended by closing the connection. Everything runs through
 * signals on one event loop, so a test must keep that loop running to get answers.
 */
#include "support/fake_customer_api.h"

#include "core/network/http_request_parser.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <utility>

namespace venquil::testing {

namespace {

// The method is compared without regard to case, the path exactly: "get" and "GET" share a route,
// "/a" and "/A" do not.
QString routeKey(const QString& method, const QString& path) {
    return method.toUpper() + QLatin1Char(' ') + path;
}

} // namespace

FakeCustomerApi::FakeCustomerApi(QObject* parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, &FakeCustomerApi::onNewConnection);
    // Port 0 lets the system pick a free port, so several fakes can run side by side; read the
    // choice through port().
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeCustomerApi: cannot listen on 127.0.0.1");
}

FakeCustomerApi::~FakeCustomerApi() {
    _server.close();
}

quint16 FakeCustomerApi::port() const {
    return _server.serverPort();
}

QString FakeCustomerApi::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeCustomerApi::respond(const QString& method, const QString& path, CannedResponse response) {
    _routes[routeKey(method, path)].push_back(std::move(response));
}

void FakeCustomerApi::respondWith(const QString& method, const QString& path, Handler handler) {
    _handlers.insert(routeKey(method, path), std::move(handler));
}

void FakeCustomerApi::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // The socket starts as a child of the server; the new parent ties its life to this object
        // instead.
        socket->setParent(this);
        _buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            _buffers[socket] += socket->readAll();
            processBuffer(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Both maps are keyed by the socket's address, so the entries must go before the
            // socket is deleted. deleteLater is needed because the socket is still emitting this
            // signal.
            _buffers.remove(socket);
            _parsers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeCustomerApi::closeConnections() {
    // abort() emits disconnected, whose slot removes the entry from _buffers; keys() gives a copy,
    // so the loop is not disturbed.
    for (QTcpSocket* socket : _buffers.keys())
        socket->abort();
}

void FakeCustomerApi::processBuffer(QTcpSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    // One or more pipelined or keep-alive requests may be waiting.
    HttpRequestParser& parser = _parsers[socket];
    // The parser keeps an unfinished request until the next read, so the buffer can be emptied
    // right away.
    parser.feed(buffer);
    buffer.clear();
    while (true) {
        HttpRequestParser::Result next = parser.next();
        if (!std::holds_alternative<ParsedHttpRequest>(next))
            return; // incomplete, or not a request this fake answers
        ParsedHttpRequest parsed = std::move(std::get<ParsedHttpRequest>(next));
        RecordedRequest request;
        request.method = parsed.method;
        request.target = parsed.target;
        request.path = parsed.path;
        request.query = parsed.query;
        request.headers = parsed.headers;
        request.body = parsed.body;

        _requests.push_back(request);
        // The answer is fixed before the signal goes out, so a route that a slot changes takes
        // effect from the next request on.
        const CannedResponse response = responseFor(request);
        Q_EMIT requestReceived(request);
        // The request stays recorded, and the loop goes on to any further requests already
        // received.
        if (response.hang)
            continue;
        QByteArray extra;
        for (const auto& [name, value] : response.headers)
            extra += "\r\n" + name + ": " + value;
        // Without a length the client can find the end of the body only when the connection
        // closes.
        const QByteArray length = response.noContentLength
                                      ? QByteArray("\r\nConnection: close")
                                      : "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                                            "\r\nConnection: keep-alive";
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                                httpReasonPhrase(response.status) +
                                "\r\nContent-Type: " + response.contentType + extra + length + "\r\n\r\n";
        if (response.held) {
            _held.emplace_back(socket, head + response.body);
            continue;
        }
        // The headers still announce the full size: for a body of 50000 bytes and a limit of 1000,
        // the client keeps waiting for 49000 more.
        if (response.stallAfterBytes >= 0) {
            socket->write(head + response.body.left(response.stallAfterBytes));
            continue;
        }
        if (response.noContentLength) {
            socket->write(head + response.body);
            // Closes after the pending bytes are written. Returning is needed, as no further
            // answer can follow on this connection.
            socket->disconnectFromHost();
            return;
        }
        if (response.dripIntervalMs > 0) {
            socket->write(head);
            drip(socket, response.body, response.dripIntervalMs);
            continue;
        }
        socket->write(head + response.body);
    }
}

int FakeCustomerApi::releaseHeld() {
    // The list is emptied before writing, so a second call does not send the same answers again.
    const auto held = std::exchange(_held, {});
    int sent = 0;
    // The pointer turns null when its socket is deleted. With two answers held and one client
    // gone, one is sent and the result is 1.
    for (const auto& [socket, bytes] : held)
        if (socket) {
            socket->write(bytes);
            ++sent;
        }
    return sent;
}

void FakeCustomerApi::drip(QTcpSocket* socket, QByteArray body, int intervalMs) {
    // As a child of the socket the timer dies with it, so no tick can write to a deleted socket.
    auto* timer = new QTimer(socket);
    auto rest = std::make_shared<QByteArray>(std::move(body));
    connect(timer, &QTimer::timeout, socket, [socket, timer, rest] {
        // One tick more than there are bytes: a body of 3 bytes goes out on ticks 1 to 3, and tick
        // 4 removes the timer.
        if (rest->isEmpty()) {
            timer->deleteLater();
            return;
        }
        socket->write(rest->left(1));
        rest->remove(0, 1);
    });
    timer->start(intervalMs);
}

CannedResponse FakeCustomerApi::responseFor(const RecordedRequest& request) {
    const QString key = routeKey(request.method, request.path);
    if (const auto handler = _handlers.constFind(key); handler != _handlers.constEnd())
        return (*handler)(request);
    auto it = _routes.find(key);
    if (it == _routes.end() || it->isEmpty())
        return _fallback ? _fallback(request) : CannedResponse{404, QByteArray()};
    // The last response stays in the queue: with 500 and then 200 queued, the first request gets
    // 500 and all later ones 200.
    if (it->size() > 1)
        return it->takeFirst();
    return it->first();
}

} // namespace venquil::testing
