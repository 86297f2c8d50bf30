#include "services/network/http/lan_http_server.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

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

} // namespace lan_http_server_detail

using namespace lan_http_server_detail;

// One accepted connection: reads requests one after the other and answers each before reading the next.
class LanHttpConnection : public QObject {
public:
    LanHttpConnection(LanHttpServer& server, QTcpSocket* socket)
        : QObject(socket), _server(server), _socket(socket), _parser(server._options.limits) {
        _requestTimer.setSingleShot(true);
        _idleTimer.setSingleShot(true);
        connect(socket, &QTcpSocket::readyRead, this, [this] { onReadyRead(); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(&_requestTimer, &QTimer::timeout, this, [this] {
            refuse(HttpRequestError{408, "Request Timeout"}, QStringLiteral("request not finished in time"));
        });
        connect(&_idleTimer, &QTimer::timeout, this, [this] { _socket->disconnectFromHost(); });
        _idleTimer.start(_server._options.idleTimeout);
    }

private:
    void onReadyRead() {
        const QByteArray bytes = _socket->readAll();
        if (_streaming || _closing) {
            // A stream's peer only listens; anything it sends is dropped, within the head cap.
            _ignored += bytes.size();
            if (_ignored > _server._options.limits.headBytes)
                _socket->abort();
            return;
        }
        if (!bytes.isEmpty() && !_requestTimer.isActive() && !_busy)
            _requestTimer.start(_server._options.requestTimeout);
        _idleTimer.stop();
        _parser.feed(bytes);
        processNext();
    }

    void processNext() {
        if (_busy || _streaming || _closing)
            return;
        HttpRequestParser::Result result = _parser.next();
        if (std::holds_alternative<std::monostate>(result)) {
            if (_parser.buffered() == 0) {
                _requestTimer.stop();
                _idleTimer.start(_server._options.idleTimeout);
            }
            return;
        }
        if (const auto* error = std::get_if<HttpRequestError>(&result)) {
            refuse(*error, QString::fromLatin1(error->text));
            return;
        }
        _requestTimer.stop();
        LanHttpRequest request;
        static_cast<ParsedHttpRequest&>(request) = std::move(std::get<ParsedHttpRequest>(result));
        request.peer = _socket->peerAddress();
        _busy = true;
        [[maybe_unused]] auto handling = handle(std::move(request));
    }

    QCoro::Task<void> handle(LanHttpRequest request) {
        const QPointer<LanHttpConnection> self(this);
        QElapsedTimer took;
        took.start();
        LanHttpResponse response;
        const auto match = _server._router.match(request.method, request.path);
        if (!match) {
            response = LanHttpResponse::text(404, "Route not found");
        } else {
            request.params = match->params;
            std::optional<LanHttpResponse> refused;
            if (const LanHttpServer::Guard guard = _server._guard) {
                const LanHttpAccess access = match->route->access;
                auto guarding = asOutcome<AnyException>([&] { return guard(request, access); });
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
            }
            if (refused) {
                response = std::move(*refused);
            } else {
                LanHttpHandler handler = match->route->handler;
                auto running = asOutcome<AnyException>([&] { return handler(request); });
                TaskOutcome<LanHttpResponse> outcome = co_await running;
                if (!self)
                    co_return;
                if (outcome) {
                    response = std::move(outcome).value();
                } else {
                    _server.writeLog(QStringLiteral("[LanHttp] fout in %1 %2: %3")
                                         .arg(request.method, request.path, outcome.errorMessage()));
                    response = LanHttpResponse::plain(500, "Internal Server Error");
                }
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

    void answer(const LanHttpRequest& request, LanHttpResponse response) {
        _busy = false;
        if (response.openStream) {
            _streaming = true;
            _idleTimer.stop();
            _socket->write(responseHead(response, true, std::nullopt));
            _socket->flush();
            auto* stream = new LanHttpStream(_socket);
            response.openStream(stream);
            return;
        }
        const bool head = request.method == QLatin1String("HEAD");
        _socket->write(responseHead(response, request.keepAlive, response.body.size()));
        if (!head)
            _socket->write(response.body);
        _socket->flush();
        if (!request.keepAlive) {
            _closing = true;
            _socket->disconnectFromHost();
            return;
        }
        processNext();
    }

    void refuse(const HttpRequestError& error, const QString& why) {
        _server.writeLog(QStringLiteral("[LanHttp] verzoek van %1 geweigerd (%2): %3")
                             .arg(_socket->peerAddress().toString())
                             .arg(error.status)
                             .arg(why));
        _closing = true;
        _requestTimer.stop();
        if (!_busy) {
            _socket->write(
                responseHead(LanHttpResponse::plain(error.status, error.text), false, error.text.size()) +
                error.text);
            _socket->flush();
        }
        _socket->disconnectFromHost();
    }

    LanHttpServer& _server;
    QTcpSocket* _socket;
    HttpRequestParser _parser;
    QTimer _requestTimer;
    QTimer _idleTimer;
    bool _busy = false;
    bool _streaming = false;
    bool _closing = false;
    qsizetype _ignored = 0;
};

LanHttpServer::LanHttpServer(LanHttpRouter router, Options options, QObject* parent)
    : QObject(parent), _router(std::move(router)), _options(std::move(options)) {
    _server.setMaxPendingConnections(_options.maxConnections);
    connect(&_server, &QTcpServer::newConnection, this, &LanHttpServer::onNewConnection);
}

LanHttpServer::LanHttpServer(LanHttpRouter router, QObject* parent)
    : LanHttpServer(std::move(router), Options{}, parent) {}

LanHttpServer::~LanHttpServer() {
    close();
}

std::optional<QString> LanHttpServer::listen(const QHostAddress& address, quint16 port) {
    if (_server.isListening())
        return std::nullopt;
    if (!_server.listen(address, port))
        return _server.errorString();
    return std::nullopt;
}

void LanHttpServer::close() {
    _server.close();
    for (QTcpSocket* socket : _server.findChildren<QTcpSocket*>()) {
        QObject::disconnect(socket, nullptr, nullptr, nullptr);
        for (LanHttpStream* stream : socket->findChildren<LanHttpStream*>())
            stream->close();
        socket->abort();
        delete socket;
    }
}

int LanHttpServer::openConnections() const {
    return static_cast<int>(_server.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly).size());
}

void LanHttpServer::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // The pending socket is a child of the listener; the ones counted are the accepted ones.
        if (openConnections() > _options.maxConnections) {
            writeLog(QStringLiteral("[LanHttp] verbinding van %1 geweigerd: te veel open verbindingen")
                         .arg(socket->peerAddress().toString()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new LanHttpConnection(*this, socket);
    }
}

void LanHttpServer::writeLog(const QString& line) const {
    if (_options.log)
        _options.log(line);
    else
        vlog(line);
}

} // namespace venquil
