#include "services/kds/kds_tcp_inbound_source.h"

#include <QMetaObject>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace venquil {

namespace kds_tcp_inbound_detail {

QString flagText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString peerOf(const QTcpSocket& socket) {
    return socket.peerAddress().toString() + QLatin1Char(':') + QString::number(socket.peerPort());
}

// What Qt buffers per socket before we read it; a connection's whole payload is capped separately.
constexpr qint64 kSocketReadBuffer = 64 * 1024;

} // namespace kds_tcp_inbound_detail

using namespace kds_tcp_inbound_detail;

struct KdsTcpInboundSource::Connection {
    QTcpSocket* socket = nullptr;
    QString peer;
    QByteArray buffer;
    bool handedOver = false;
    qint64 lastActivityMs = 0; // since the source started
    // Owns the idle timer and this connection's signal links. It is deleted later, never inside one of
    // its own signals.
    QObject* context = new QObject;
    QTimer* idleTimer = new QTimer(context);

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (!context)
            return;
        idleTimer->stop();
        if (socket)
            QObject::disconnect(socket, nullptr, context, nullptr);
        context->deleteLater();
    }
    // At the source's end, when no event loop may run any more.
    void destroyNow() {
        delete context;
        context = nullptr;
    }
};

KdsTcpInboundSource::KdsTcpInboundSource(KdsTcpInboundOptions options, VenquilTicketMapper envelopeMapper,
                                         KpPrintMapper printerMapper, LogFunction log,
                                         PayloadCallback onRawPayload, PayloadCallback onUnrecognisedPayload)
    : _options(std::move(options)), _flags{_options.sourceVenquilEnabled, _options.sourcePrinterEnabled},
      _reader(std::move(envelopeMapper), std::move(printerMapper)), _log(std::move(log)),
      _onRawPayload(std::move(onRawPayload)), _onUnrecognisedPayload(std::move(onUnrecognisedPayload)) {
    _sinceStart.start();
}

KdsTcpInboundSource::~KdsTcpInboundSource() {
    auto connections = std::move(_connections);
    _connections.clear();
    for (auto& connection : connections) {
        if (connection->handedOver && _onScreenClosed)
            _onScreenClosed(connection->socket);
        QTcpSocket* socket = connection->socket;
        connection->destroyNow();
        connection.reset();
        socket->abort();
        delete socket;
    }
}

int KdsTcpInboundSource::subscribe(EventHandler onEvent, ErrorHandler) {
    return _events.listen(std::move(onEvent));
}

void KdsTcpInboundSource::unsubscribe(int token) {
    _events.cancel(token);
}

void KdsTcpInboundSource::setScreenHandlers(ScreenHello onHello, ScreenData onData, ScreenClosed onClosed) {
    _onScreenHello = std::move(onHello);
    _onScreenData = std::move(onData);
    _onScreenClosed = std::move(onClosed);
}

void KdsTcpInboundSource::logMsg(const QString& message) const {
    if (_log)
        _log(QStringLiteral("[KdsInbound] ") + message);
}

bool KdsTcpInboundSource::isListening() const {
    return _server && _server->isListening();
}

quint16 KdsTcpInboundSource::serverPort() const {
    return isListening() ? _server->serverPort() : 0;
}

std::optional<QString> KdsTcpInboundSource::connect() {
    if (_server)
        return std::nullopt;
    auto server = std::make_unique<QTcpServer>();
    server->setListenBacklogSize(_options.listenBacklog);
    if (!server->listen(_options.listenAddress, _options.listenPort)) {
        _listenError = server->serverError();
        return server->errorString();
    }
    _listenError = QAbstractSocket::UnknownSocketError;
    // At the cap a connection stays in the server's queue, untaken; the server then takes no more from
    // the system's queue until it is taken (nextPendingConnection).
    server->setMaxPendingConnections(1);
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [this] { acceptWaiting(); });
    _paused = false;
    _roomTimer = std::make_unique<QTimer>();
    _roomTimer->setInterval(
        std::max<std::chrono::milliseconds>(std::chrono::milliseconds(50), _options.quietBeforeClosing / 4));
    QObject::connect(_roomTimer.get(), &QTimer::timeout, _roomTimer.get(), [this] { makeRoom(); });
    QObject::connect(
        server.get(), &QTcpServer::acceptError, server.get(), [this](QAbstractSocket::SocketError) {
            logMsg(QStringLiteral("Listener-fout: ") + (_server ? _server->errorString() : QString()));
        });
    _server = std::move(server);
    logMsg(QStringLiteral("Luistert op poort ") + QString::number(_server->serverPort()) +
           QStringLiteral(" (Venquil: ") + flagText(_flags.sourceVenquilEnabled) +
           QStringLiteral(", printer: ") + flagText(_flags.sourcePrinterEnabled) + QLatin1Char(')'));
    return std::nullopt;
}

void KdsTcpInboundSource::disconnect() {
    auto connections = std::move(_connections);
    _connections.clear();
    for (auto& connection : connections) {
        QTcpSocket* socket = connection->socket;
        const bool handedOver = connection->handedOver;
        connection.reset();
        // The host is told before the socket goes, so it never holds a deleted one.
        if (handedOver && _onScreenClosed)
            _onScreenClosed(socket);
        socket->abort();
        socket->deleteLater();
    }
    if (_server) {
        _server->close();
        _server.reset();
    }
    _roomTimer.reset();
    _paused = false;
    logMsg(QStringLiteral("Listener gestopt"));
}

void KdsTcpInboundSource::dispose() {
    _events.close();
}

KdsTcpInboundSource::Connection* KdsTcpInboundSource::find(QTcpSocket* socket) {
    const auto it = std::find_if(_connections.begin(), _connections.end(),
                                 [socket](const auto& connection) { return connection->socket == socket; });
    return it == _connections.end() ? nullptr : it->get();
}

std::unique_ptr<KdsTcpInboundSource::Connection> KdsTcpInboundSource::take(QTcpSocket* socket) {
    const auto it = std::find_if(_connections.begin(), _connections.end(),
                                 [socket](const auto& connection) { return connection->socket == socket; });
    if (it == _connections.end())
        return nullptr;
    auto connection = std::move(*it);
    _connections.erase(it);
    resumeWhenRoom();
    return connection;
}

void KdsTcpInboundSource::handleClient(QTcpSocket* socket) {
    if (!socket)
        return;
    socket->setParent(nullptr);
    const QString peer = peerOf(*socket);
    socket->setReadBufferSize(kSocketReadBuffer);
    auto connection = std::make_unique<Connection>();
    connection->socket = socket;
    connection->peer = peer;
    connection->lastActivityMs = _sinceStart.elapsed();
    connection->idleTimer->setSingleShot(true);
    connection->idleTimer->setInterval(_options.idleTimeout);
    QObject* context = connection->context;
    QObject::connect(connection->idleTimer, &QTimer::timeout, context, [this, socket] { onIdle(socket); });
    QObject::connect(socket, &QTcpSocket::readyRead, context, [this, socket] {
        if (Connection* open = find(socket))
            onData(*open);
    });
    QObject::connect(socket, &QTcpSocket::disconnected, context, [this, socket] { onClosed(socket, false); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, context,
                     [this, socket](QAbstractSocket::SocketError error) {
                         // A sender that closes after writing is the normal end of a ticket; `disconnected`
                         // handles it.
                         if (error != QAbstractSocket::RemoteHostClosedError)
                             onClosed(socket, true);
                     });
    connection->idleTimer->start();
    _connections.push_back(std::move(connection));
    if (socket->bytesAvailable() > 0)
        onData(*_connections.back());
    // A connection that waited in the server's queue may have sent its ticket and closed meanwhile: its
    // close came before these handlers.
    if (find(socket) && socket->state() == QAbstractSocket::UnconnectedState) {
        const QAbstractSocket::SocketError error = socket->error();
        onClosed(socket, error != QAbstractSocket::RemoteHostClosedError &&
                             error != QAbstractSocket::UnknownSocketError);
        return;
    }
    makeRoom();
}

void KdsTcpInboundSource::makeRoom() {
    if (!_server)
        return;
    const int nearCap = std::max(0, _options.maxConnections - _options.roomHeadroom);
    if (static_cast<int>(_connections.size()) >= nearCap) {
        // The quiet ticket connections, quietest first.
        const qint64 now = _sinceStart.elapsed();
        const qint64 quietMs = _options.quietBeforeClosing.count();
        std::vector<std::pair<qint64, QTcpSocket*>> quiet;
        for (const auto& connection : _connections)
            if (!connection->handedOver && now - connection->lastActivityMs >= quietMs)
                quiet.emplace_back(connection->lastActivityMs, connection->socket);
        std::sort(quiet.begin(), quiet.end());
        // All of them: a till sends its ticket in one go, so a connection quiet this long has sent it.
        for (const auto& [since, socket] : quiet) {
            auto connection = take(socket);
            const QString peer = connection->peer;
            const QByteArray buffer = std::move(connection->buffer);
            connection.reset();
            logMsg(QStringLiteral("Verbinding ") + peer + QStringLiteral(" stil terwijl ") +
                   QString::number(_connections.size() + 1) +
                   QStringLiteral(" verbindingen open zijn — verwerkt wat binnen was en gesloten"));
            socket->disconnectFromHost();
            socket->deleteLater();
            processPayload(buffer, peer);
        }
    }
    const int open = static_cast<int>(_connections.size());
    if (_roomTimer) {
        if (open >= nearCap && !_roomTimer->isActive())
            _roomTimer->start();
        else if (open < nearCap && _roomTimer->isActive())
            _roomTimer->stop();
    }
}

void KdsTcpInboundSource::acceptWaiting() {
    // The server stops reading the system's queue while it holds a connection; read it again.
    const auto readOn = qScopeGuard([this] {
        if (_server && !_paused)
            _server->resumeAccepting();
    });
    while (_server && _server->hasPendingConnections()) {
        if (static_cast<int>(_connections.size()) >= _options.maxConnections) {
            if (!_paused)
                logMsg(QStringLiteral("Al ") + QString::number(_connections.size()) +
                       QStringLiteral(" verbindingen open — nieuwe wachten tot er een sluit"));
            _paused = true;
            makeRoom();
            return;
        }
        _paused = false;
        handleClient(_server->nextPendingConnection());
    }
}

void KdsTcpInboundSource::resumeWhenRoom() {
    if (!_paused || !_server || static_cast<int>(_connections.size()) >= _options.maxConnections)
        return;
    _paused = false;
    // Not from inside the close or read that made the room.
    QMetaObject::invokeMethod(
        _server.get(), [this] { acceptWaiting(); }, Qt::QueuedConnection);
}

void KdsTcpInboundSource::onData(Connection& connection) {
    QTcpSocket* socket = connection.socket;
    QByteArray chunk = socket->readAll();
    if (chunk.isEmpty())
        return;
    if (connection.handedOver) {
        if (_onScreenData)
            _onScreenData(socket, chunk);
        return;
    }
    connection.idleTimer->start();
    connection.lastActivityMs = _sinceStart.elapsed();
    answerRealtimeStatus(connection, chunk);
    connection.buffer.append(chunk);
    if (connection.buffer.size() > _options.maxConnectionBytes) {
        const QString peer = connection.peer;
        auto dropped = take(socket);
        logMsg(QStringLiteral("Verbinding ") + peer + QStringLiteral(" stuurt meer dan ") +
               QString::number(_options.maxConnectionBytes) +
               QStringLiteral(" bytes — verbroken, niets verwerkt"));
        dropped.reset();
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (!_onScreenHello || !matchesKdsScreenHello(connection.buffer))
        return;
    const qsizetype lineEnd = connection.buffer.indexOf('\n');
    if (lineEnd < 0)
        return;
    connection.handedOver = true;
    connection.idleTimer->stop();
    const QString hello = QString::fromUtf8(connection.buffer.left(lineEnd));
    const QByteArray rest = connection.buffer.mid(lineEnd + 1);
    const QString peer = connection.peer;
    connection.buffer.clear();
    // From here on the connection belongs to the screen host (which may even close it right away).
    _onScreenHello(socket, hello, rest, peer);
}

void KdsTcpInboundSource::answerRealtimeStatus(Connection& connection, QByteArray& chunk) {
    const int count = takeRealtimeStatusQueries(chunk);
    if (count == 0)
        return;
    if (connection.socket->write(QByteArray(count, '\x12')) < 0) {
        logMsg(QStringLiteral("Statusantwoord naar ") + connection.peer + QStringLiteral(" mislukt: ") +
               connection.socket->errorString());
        return;
    }
    logMsg(QStringLiteral("Epson-statusvraag (DLE EOT) van ") + connection.peer +
           QStringLiteral(" beantwoord (") + QString::number(count) +
           QStringLiteral("×, status 0x12 = gereed)"));
}

void KdsTcpInboundSource::onClosed(QTcpSocket* socket, bool failed) {
    // Bytes that arrived with the close still belong to the ticket.
    if (Connection* open = find(socket); open && socket->bytesAvailable() > 0)
        onData(*open);
    auto connection = take(socket);
    if (!connection)
        return;
    const QString error = socket->errorString();
    const bool handedOver = connection->handedOver;
    const QString peer = connection->peer;
    const QByteArray buffer = std::move(connection->buffer);
    connection.reset();
    if (handedOver) {
        if (_onScreenClosed)
            _onScreenClosed(socket);
        socket->deleteLater();
        return;
    }
    socket->deleteLater();
    if (failed) {
        logMsg(QStringLiteral("Verbinding ") + peer + QStringLiteral(" fout: ") + error);
        if (buffer.isEmpty())
            return;
    }
    processPayload(buffer, peer);
}

void KdsTcpInboundSource::onIdle(QTcpSocket* socket) {
    auto connection = take(socket);
    if (!connection || connection->handedOver)
        return;
    const QString peer = connection->peer;
    const QByteArray buffer = std::move(connection->buffer);
    connection.reset();
    logMsg(QStringLiteral("Verbinding ") + peer + QStringLiteral(" stil sinds ") +
           QString::number(_options.idleTimeout.count() / 1000.0) +
           QStringLiteral(" s — verwerkt wat binnen was en gesloten"));
    socket->disconnectFromHost();
    socket->deleteLater();
    processPayload(buffer, peer);
}

void KdsTcpInboundSource::processPayload(const QByteArray& bytes, const QString& peer) {
    if (bytes.isEmpty())
        return;
    ++_receivedPayloadCount;
    KitchenPayloadSink sink;
    sink.log = [this](const QString& message) { logMsg(message); };
    sink.deliver = [this](const KitchenEvent& event) { _events.publish(event); };
    sink.raw = [this, &peer](const QByteArray& payload) {
        if (_onRawPayload)
            _onRawPayload(payload, peer);
    };
    sink.unrecognised = [this, &peer](const QByteArray& payload) {
        if (_onUnrecognisedPayload)
            _onUnrecognisedPayload(payload, peer);
    };
    sink.recognised = [this, &peer](KitchenPayloadKind kind, bool dropped) {
        if (_onRecognised)
            _onRecognised(kind, dropped, peer);
    };
    _reader.process(bytes, peer, _flags, sink);
}

} // namespace venquil
