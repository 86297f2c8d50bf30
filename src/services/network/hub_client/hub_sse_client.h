#pragma once

// A satellite's client of its hub's event stream (GET /hub/v1/events): its own HTTP/1.1 reader on a TCP
// socket, de-duplication of event ids, the ping watch (stale after 50 s) and reconnects with a fixed
// back-off. Runs on the event loop; callbacks come on that thread. A newer connect loop retires every
// older one through the generation number.

#include "core/network/hub_sse_stream_reader.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpSocket;

namespace venquil {

struct HubSseConnectionReport {
    bool connected = false;
    int reconnectAttempt = 0;
    QString reason;
};

struct HubSseClientOptions {
    QString deviceSecret;
    // How far the main register's clock is ahead of this one's (ms), for the signature's timestamp.
    std::function<qint64()> clockOffsetMs;
    // Set on kitchen screens: the screen key sent as the "kdsScreenKey" query.
    QString kdsScreenKey;
    // A device that signs no operators in (a kitchen display) asks for no PIN verifiers ("pinHashes=0").
    bool withoutPinHashes = false;
    std::function<int(int)> backoffForAttempt = &HubSseResiliencePolicy::backoffForAttempt;
    std::chrono::milliseconds staleAfter{HubSseResiliencePolicy::staleConnectionTimeoutMs};
    std::chrono::milliseconds minReconnectGap{HubSseResiliencePolicy::minReconnectGapMs};
    std::chrono::milliseconds connectTimeout{5000};
    qsizetype maxHeadBytes = HubSseResiliencePolicy::maxHeadBytes;
    qsizetype maxEventBytes = HubSseResiliencePolicy::maxEventBytes;
    // Diagnostic lines; none: the diagnostics log (channel "net").
    std::function<void(const QString&)> log;
};

class HubSseClient {
public:
    using Options = HubSseClientOptions;

    HubSseClient(QString baseUrl, QString deviceId, QString locationId,
                 std::function<void(const HubSseConnectionReport&)> onConnectionChanged,
                 std::function<void(const HubEventEnvelope&)> onEvent, QString tenantId,
                 Options options = {});
    ~HubSseClient();
    HubSseClient(const HubSseClient&) = delete;
    HubSseClient& operator=(const HubSseClient&) = delete;

    void connect();
    // Stops until the next `connect`; reports "stopped" at once.
    void disconnect();
    // When running without an open stream: attempt count back to 0 and a new connect loop at once.
    void herverbindNu();
    // Restarts the stale timer.
    void recordPing();
    // The hub's instance id as seen elsewhere (health answer); a change resets sequence and dedupe window.
    void noteHubInstanceId(const QString& instanceId);

    int reconnectAttempt() const { return _reconnectAttempt; }
    bool stopped() const { return _stopped; }
    bool streamOpen() const { return _reader != nullptr; }
    const std::optional<QString>& lastEventId() const { return _lastEventId; }

private:
    void startLoop();
    void connectLoop(int gen);
    void onConnected(int gen);
    void onBytes(int gen);
    void endResponse(int gen, const QString& reason);
    void scheduleReconnect(int gen, const QString& reason);
    void waitForNextAttempt(int gen);
    void handleBlock(const QString& text);
    void dropSocket();
    void report(bool connected, const QString& reason);
    void log(const QString& line) const;
    bool current(int gen) const { return !_stopped && gen == _generation; }

    QString _baseUrl, _deviceId, _locationId, _tenantId;
    std::function<void(const HubSseConnectionReport&)> _onConnectionChanged;
    std::function<void(const HubEventEnvelope&)> _onEvent;
    Options _options;
    HubSseEventDeduplicator _dedupe;
    QObject _context;
    QTcpSocket* _socket = nullptr;
    std::unique_ptr<HubSseResponseReader> _reader;
    QTimer _staleTimer;
    QTimer _waitTimer;
    QTimer _connectTimer;
    std::optional<QString> _lastEventId;
    std::optional<QString> _hubInstanceId;
    bool _stopped = false;
    bool _opened = false;
    int _reconnectAttempt = 0;
    std::optional<QElapsedTimer> _lastAttemptAt;
    qint64 _lastSequence = 0;
    int _generation = 0;
};

} // namespace venquil
