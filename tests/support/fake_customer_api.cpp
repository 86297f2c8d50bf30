#include "support/fake_customer_api.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace venquil::testing {

namespace {

QString routeKey(const QString& method, const QString& path) {
    return method.toUpper() + QLatin1Char(' ') + path;
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

FakeCustomerApi::FakeCustomerApi(QObject* parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, &FakeCustomerApi::onNewConnection);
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
        socket->setParent(this);
        _buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            _buffers[socket] += socket->readAll();
            processBuffer(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeCustomerApi::processBuffer(QTcpSocket* socket) {
    QByteArray& buffer = _buffers[socket];
    // One or more pipelined or keep-alive requests may be waiting.
    while (true) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = QString::fromLatin1(requestLine.value(0));
        request.target = QString::fromLatin1(requestLine.value(1));
        const qsizetype q = request.target.indexOf(QLatin1Char('?'));
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QString() : request.target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            request.headers.insert(QString::fromLatin1(line.left(colon)).trimmed().toLower(),
                                   QString::fromUtf8(line.mid(colon + 1).trimmed()));
        }
        const qsizetype length = request.header(QStringLiteral("content-length")).toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return; // the body is still on its way
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        _requests.push_back(request);
        const CannedResponse response = responseFor(request);
        Q_EMIT requestReceived(request);
        if (response.hang)
            continue;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                         reasonPhrase(response.status) + "\r\nContent-Type: " + response.contentType +
                         "\r\nContent-Length: " + QByteArray::number(response.body.size()) +
                         "\r\nConnection: keep-alive\r\n\r\n" + response.body;
        socket->write(out);
    }
}

CannedResponse FakeCustomerApi::responseFor(const RecordedRequest& request) {
    const QString key = routeKey(request.method, request.path);
    if (const auto handler = _handlers.constFind(key); handler != _handlers.constEnd())
        return (*handler)(request);
    auto it = _routes.find(key);
    if (it == _routes.end() || it->isEmpty())
        return CannedResponse{404, QByteArray()};
    if (it->size() > 1)
        return it->takeFirst();
    return it->first();
}

} // namespace venquil::testing
