/*
 * Keeps one socket to the main screen alive through three timers: one limits a connection attempt,
 * one sends pings and measures silence, and one waits before the next attempt. Failures before the
 * connection stands go through connectFailed and later ones through disconnectStep; both let go of
 * the socket and schedule a reconnect. Socket handlers act only for the current socket, so signals
 * of a replaced one have no effect. Received snapshots feed the routing configuration and the
 * inner client that holds the orders.
 */
#include "services/kds/kds_screen_link_client.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <QTcpSocket>

#include <algorithm>

namespace venquil {

KdsScreenLinkClient::KdsScreenLinkClient(QString name, QString host, LogFunction log, quint16 port,
                                         QString linkKey, KdsScreenLinkClientOptions options, QObject* parent)
    : QObject(parent), _name(std::move(name)), _host(std::move(host)), _log(std::move(log)), _port(port),
      _linkKey(std::move(linkKey)), _options(options), _framer(options.maxLineBytes),
      _backoff(options.initialBackoff) {
    _lastData.start();
    _pingTimer.setInterval(_options.pingInterval);
    connect(&_pingTimer, &QTimer::timeout, this, &KdsScreenLinkClient::pingTick);
    _reconnectTimer.setSingleShot(true);
    connect(&_reconnectTimer, &QTimer::timeout, this, &KdsScreenLinkClient::connectNow);
    _connectTimer.setSingleShot(true);
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        // A timeout that arrives after the connection was made does nothing.
        if (_socket && !_connected)
            connectFailed(QStringLiteral("time-out"));
    });
    // Gives the inner client its way out. A false answer means the action was not sent, and it is
    // not queued here.
    _client.setLineWriter([this](const QByteArray& line) {
        if (!_socket || !_connected || _state != KdsScreenLinkState::connected)
            return false;
        if (writeLine(line))
            return true;
        this->log(QStringLiteral("Actie versturen mislukt: ") +
                  (_socket ? _socket->errorString() : QString()));
        closeConnection();
        return false;
    });
}

KdsScreenLinkClient::~KdsScreenLinkClient() {
    stop();
}

void KdsScreenLinkClient::log(const QString& message) const {
    const QString line = QStringLiteral("[KdsSchermClient] ") + message;
    if (_log)
        _log(line);
    else
        vlog(line);
}

void KdsScreenLinkClient::start() {
    // Cleared so that a client can be started again after stop.
    _stopped = false;
    connectNow();
    _pingTimer.start();
}

void KdsScreenLinkClient::stop() {
    _stopped = true;
    _pingTimer.stop();
    _reconnectTimer.stop();
    _connectTimer.stop();
    if (QTcpSocket* socket = _socket) {
        // _socket is cleared and the signals are cut before the abort; otherwise the abort would
        // come back as a lost connection. Deletion is deferred because stop may run inside one of
        // the socket's own signals.
        _socket = nullptr;
        _connected = false;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
}

void KdsScreenLinkClient::dispose() {
    stop();
    _stateStream.close();
    _configStream.close();
}

void KdsScreenLinkClient::connectNow() {
    if (_stopped)
        return;
    setState(KdsScreenLinkState::connecting);
    if (_socket) {
        QTcpSocket* old = _socket;
        _socket = nullptr;
        QObject::disconnect(old, nullptr, this, nullptr);
        old->abort();
        old->deleteLater();
    }
    _connected = false;
    // A new framer, so that half a line from the old connection is not joined to the first line of
    // the new one.
    _framer = KdsLineFramer(_options.maxLineBytes);
    auto* socket = new QTcpSocket(this);
    _socket = socket;
    connect(socket, &QTcpSocket::connected, this, &KdsScreenLinkClient::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &KdsScreenLinkClient::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &KdsScreenLinkClient::onSocketError);
    connect(socket, &QTcpSocket::disconnected, this, &KdsScreenLinkClient::onSocketDisconnected);
    _connectTimer.start(_options.connectTimeout);
    socket->connectToHost(_host, _port);
}

void KdsScreenLinkClient::onConnected() {
    QTcpSocket* socket = _socket;
    if (!socket || sender() != socket)
        return;
    _connectTimer.stop();
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    _connected = true;
    _lastData.restart();
    // The next loss starts again at the shortest wait.
    _backoff = _options.initialBackoff;
    // The hello has to be the first line. The line writer refuses actions until the state is
    // connected, and that is set only after this write.
    if (!writeLine(encodeJsonLine(kdsScreenHelloMessage(_name, _linkKey)))) {
        _connected = false;
        connectFailed(socket->errorString());
        return;
    }
    setState(KdsScreenLinkState::connected);
    this->log(QStringLiteral("Verbonden met hoofdscherm %1:%2").arg(_host).arg(_port));
}

void KdsScreenLinkClient::connectFailed(const QString& error) {
    this->log(QStringLiteral("Verbinden met %1:%2 mislukt: %3").arg(_host).arg(_port).arg(error));
    _connectTimer.stop();
    if (QTcpSocket* socket = _socket) {
        _socket = nullptr;
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    _connected = false;
    scheduleReconnect();
}

void KdsScreenLinkClient::onReadyRead() {
    QPointer<QTcpSocket> socket = _socket;
    if (!socket || sender() != socket.data())
        return;
    const QByteArray bytes = socket->readAll();
    // Any bytes count as a sign of life, not just a pong.
    _lastData.restart();
    const auto framed = _framer.feed(bytes);
    for (const auto& line : framed.lines) {
        // Handling a line can publish to listeners or close the connection after a failed write.
        // Once the socket has changed, the remaining lines belong to a connection that is over.
        if (_socket != socket)
            return;
        handleLine(line);
    }
    if (framed.overflow && _socket == socket) {
        this->log(QStringLiteral("Regel van het hoofdscherm groter dan %1 bytes — verbinding verbroken")
                      .arg(_options.maxLineBytes));
        closeConnection();
    }
}

void KdsScreenLinkClient::onSocketError() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != _socket)
        return;
    // Qt can report one loss as both an error and a disconnect. Whichever comes first clears
    // _socket and cuts the signals, so one reconnect is scheduled.
    if (!_connected) {
        connectFailed(socket->errorString());
        return;
    }
    this->log(QStringLiteral("Verbindingsfout: ") + socket->errorString());
    disconnectStep(socket);
}

void KdsScreenLinkClient::onSocketDisconnected() {
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket || socket != _socket)
        return;
    if (!_connected) {
        connectFailed(QStringLiteral("verbinding gesloten"));
        return;
    }
    disconnectStep(socket);
}

void KdsScreenLinkClient::disconnectStep(QTcpSocket* socket) {
    if (socket == _socket) {
        _socket = nullptr;
        _connected = false;
    }
    // Cut before the abort, so this step is not entered again by the socket's own signals.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
    if (_stopped)
        return;
    setState(KdsScreenLinkState::disconnected);
    scheduleReconnect();
}

void KdsScreenLinkClient::closeConnection() {
    if (QTcpSocket* socket = _socket)
        disconnectStep(socket);
}

void KdsScreenLinkClient::scheduleReconnect() {
    if (_stopped)
        return;
    _reconnectTimer.stop();
    _reconnectTimer.start(_backoff);
    // The wait is used first and doubled afterwards. With the default options it runs 2, 4, 8 and
    // then 10 s, because 16 is clamped to the maximum.
    _backoff = std::clamp(_backoff * 2, _options.initialBackoff, _options.maxBackoff);
}

void KdsScreenLinkClient::pingTick() {
    if (!_socket || !_connected)
        return;
    // Silence is measured only at a ping tick. With 15 s between ticks and a limit of 40 s, the
    // drop comes between 40 and 55 s after the last data.
    if (_lastData.elapsed() > _options.silenceLimit.count()) {
        this->log(QStringLiteral("Geen antwoord van het hoofdscherm — opnieuw verbinden"));
        closeConnection();
        return;
    }
    if (!writeLine(encodeJsonLine(Json{{"type", "ping"}})))
        closeConnection();
}

void KdsScreenLinkClient::handleLine(const QString& line) {
    const Json message = parsePeerJson(line.trimmed());
    if (message.is_discarded() || !message.is_object())
        return;
    const auto type = message.find("type");
    if (type == message.end() || !type->is_string())
        return;
    const std::string kind = type->get<std::string>();
    if (kind == "snapshot") {
        // The configuration is replaced and published before the orders, so listeners to the
        // orders already find the routing that came with them.
        _config = kdsRoutingConfigFromSnapshot(message);
        _configStream.publish(_config);
        _client.applySnapshot(message);
    } else if (kind == "ping") {
        (void)writeLine(encodeJsonLine(Json{{"type", "pong"}}));
    }
}

void KdsScreenLinkClient::setState(KdsScreenLinkState state) {
    // Repeated states are not published. The state begins as connecting, so the first attempt
    // publishes nothing.
    if (state == _state)
        return;
    _state = state;
    _stateStream.publish(state);
}

bool KdsScreenLinkClient::writeLine(const QByteArray& line) {
    if (!_socket)
        return false;
    return _socket->write(line) == line.size();
}

bool KdsScreenLinkClient::sendAction(const Json& fields) {
    return _client.sendAction(fields);
}

} // namespace venquil
