#pragma once

// The extra kitchen screen's end of the screen link, with its socket: one TCP connection to the main
// screen, opened with a hello that carries the screen's name and the link key; every snapshot replaces
// the shown orders and the routing configuration; a ping goes out every 15 s, and a main screen silent
// for more than 40 s is dropped; a lost or failed connection is tried again after 2, 4, 8, then 10 s.
// Actions go out only while connected (an action meanwhile is lost). Every time is injectable for tests.
//
// Lives on the event loop's thread. Every log line begins with "[KdsSchermClient] ".

#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/display/kds_screen_link.h"
#include "core/kitchen/kds_screen_client.h"
#include "core/kitchen/kitchen_broadcast.h"

#include <nlohmann/json_fwd.hpp>

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

class QTcpSocket;

namespace venquil {

enum class KdsScreenLinkState { connecting, connected, disconnected };

struct KdsScreenLinkClientOptions {
    std::chrono::milliseconds pingInterval{15'000};
    std::chrono::milliseconds silenceLimit{40'000};
    std::chrono::milliseconds connectTimeout{5'000};
    std::chrono::milliseconds initialBackoff{2'000};
    std::chrono::milliseconds maxBackoff{10'000};
    qsizetype maxLineBytes = kKdsScreenLinkMaxLineBytes;
};

class KdsScreenLinkClient : public QObject {
    Q_OBJECT
public:
    using LogFunction = std::function<void(const QString& line)>;

    KdsScreenLinkClient(QString name, QString host, LogFunction log, quint16 port, QString linkKey,
                        KdsScreenLinkClientOptions options = {}, QObject* parent = nullptr);
    ~KdsScreenLinkClient() override;

    // Connects at once and starts the ping timer.
    void start();
    // Ends the timers and the connection; the state stays as it was.
    void stop();
    // Stops and closes the streams.
    void dispose();

    // One action line ("type": "action" and the fields); false when not connected or the write failed.
    bool sendAction(const nlohmann::ordered_json& fields);

    KdsScreenLinkState state() const { return _state; }
    // The orders of the last snapshot and their streams (what the remote controller reads).
    KdsScreenClient& screenClient() { return _client; }
    const KitchenOrderList& orders() const { return _client.orders(); }
    const KdsRoutingConfig& config() const { return _config; }
    KitchenStream<KdsScreenLinkState>& stateStream() { return _stateStream; }
    KitchenStream<KdsRoutingConfig>& configStream() { return _configStream; }

    // The wait before the next reconnect (for the settings sheet and tests).
    std::chrono::milliseconds backoff() const { return _backoff; }
    bool isReconnectScheduled() const { return _reconnectTimer.isActive(); }
    const QString& host() const { return _host; }
    quint16 port() const { return _port; }

private:
    void log(const QString& message) const;
    void connectNow();
    void onConnected();
    void onReadyRead();
    void onSocketError();
    void onSocketDisconnected();
    void connectFailed(const QString& error);
    void disconnectStep(QTcpSocket* socket);
    void scheduleReconnect();
    void pingTick();
    void handleLine(const QString& line);
    void setState(KdsScreenLinkState state);
    bool writeLine(const QByteArray& line);
    // Closes the current connection; the disconnect step follows.
    void closeConnection();

    QString _name;
    QString _host;
    LogFunction _log;
    quint16 _port;
    QString _linkKey;
    KdsScreenLinkClientOptions _options;

    QPointer<QTcpSocket> _socket;
    bool _connected = false;
    KdsLineFramer _framer;
    QTimer _pingTimer;
    QTimer _reconnectTimer;
    QTimer _connectTimer;
    QElapsedTimer _lastData;
    std::chrono::milliseconds _backoff;
    bool _stopped = false;
    KdsScreenLinkState _state = KdsScreenLinkState::connecting;

    KdsScreenClient _client;
    KdsRoutingConfig _config;
    KitchenBroadcast<KdsScreenLinkState> _stateStream;
    KitchenBroadcast<KdsRoutingConfig> _configStream;
};

} // namespace venquil
