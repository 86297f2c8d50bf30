#pragma once

// The ticket listener of a main kitchen screen (default port 9100). One connection carries one ticket: its
// bytes are collected until the sender closes (or the connection fails or stays idle) and then read as a
// whole (register envelope, KPPRINT XML or ESC/POS text). Printer status queries are answered at once; a
// connection that begins with an extra screen's hello is handed to the screen host and never read here.
//
// Bounded: at most 1 MiB per connection and 64 connections at once. A connection is never refused after it
// was taken: at the cap the listener stops taking connections, so the next ones wait in the system's queue
// (1024 deep) until one ends; when the cap is near, ticket connections quiet for a second are read with what
// they sent and closed first. A ticket connection idle for 10 s is read with what it sent and closed.
//
// Lives on the event loop's thread. Every log line is "[KdsInbound] " + message, given to the log function.

#include "core/kitchen/intake/kitchen_payload_reader.h"
#include "core/kitchen/kitchen_broadcast.h"
#include "core/kitchen/kitchen_order_source.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace venquil {

struct KdsTcpInboundOptions {
    quint16 listenPort = 9100; // 0: any free port (tests)
    bool sourceVenquilEnabled = true;
    bool sourcePrinterEnabled = true;
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
    qint64 maxConnectionBytes = 1024 * 1024;
    int maxConnections = 64;
    // Connections the system keeps waiting while the listener takes none.
    int listenBacklog = 1024;
    std::chrono::milliseconds idleTimeout{10'000};
    // Within `roomHeadroom` of the cap, ticket connections quiet this long are read and closed.
    std::chrono::milliseconds quietBeforeClosing{1'000};
    int roomHeadroom = 8;
};

class KdsTcpInboundSource final : public KitchenOrderSource {
public:
    using LogFunction = std::function<void(const QString& line)>;
    using PayloadCallback = std::function<void(const QByteArray& bytes, const QString& peer)>;
    // A connection that began with an extra screen's hello: the hello line (UTF-8, without the line feed),
    // the bytes that followed it and the peer text. The socket stays owned by this source: the host may
    // write to it and close it (disconnectFromHost/abort) but never deletes it; it is valid until
    // ScreenClosed was called for it, after which it is deleted.
    using ScreenHello = std::function<void(QTcpSocket* socket, const QString& helloLine,
                                           const QByteArray& rest, const QString& peer)>;
    using ScreenData = std::function<void(QTcpSocket* socket, const QByteArray& bytes)>;
    using ScreenClosed = std::function<void(QTcpSocket* socket)>;
    // A ticket payload recognised by its kind, taken or dropped because its source is off.
    using RecognisedCallback =
        std::function<void(KitchenPayloadKind kind, bool dropped, const QString& peer)>;

    KdsTcpInboundSource(KdsTcpInboundOptions options, VenquilTicketMapper envelopeMapper,
                        KpPrintMapper printerMapper, LogFunction log, PayloadCallback onRawPayload = {},
                        PayloadCallback onUnrecognisedPayload = {});
    ~KdsTcpInboundSource() override;
    KdsTcpInboundSource(const KdsTcpInboundSource&) = delete;
    KdsTcpInboundSource& operator=(const KdsTcpInboundSource&) = delete;

    QString sourceSystemId() const override { return QStringLiteral("kds-tcp"); }
    int subscribe(EventHandler onEvent, ErrorHandler onError) override;
    void unsubscribe(int token) override;

    // The source switches; read anew for every payload.
    bool sourceVenquilEnabled() const { return _flags.sourceVenquilEnabled; }
    bool sourcePrinterEnabled() const { return _flags.sourcePrinterEnabled; }
    void setSourceVenquilEnabled(bool enabled) { _flags.sourceVenquilEnabled = enabled; }
    void setSourcePrinterEnabled(bool enabled) { _flags.sourcePrinterEnabled = enabled; }

    // The screen host's hand-over; until set, a hello is an ordinary payload. The handlers are called
    // until cleared (setScreenHandlers({}, {}, {})), also by disconnect() and the destructor for the screens
    // still attached, so clear them before the host goes away.
    void setScreenHandlers(ScreenHello onHello, ScreenData onData, ScreenClosed onClosed);
    // Told of every ticket payload it recognises (until cleared with an empty handler).
    void setRecognisedHandler(RecognisedCallback handler) { _onRecognised = std::move(handler); }

    // Starts listening (nothing when already listening). Gives the error text when the port cannot be
    // bound; nothing listens then.
    std::optional<QString> connect();
    // Why the last connect() could not bind; UnknownSocketError after a bound one or before any.
    QAbstractSocket::SocketError listenError() const { return _listenError; }
    // Closes every open connection (screen connections too, after telling the host) and the listener.
    void disconnect();
    // Closes the event stream for good: later tickets are still read and logged, but delivered to no one.
    void dispose();

    bool isListening() const;
    // The bound port (the real one when 0 was asked); 0 when not listening.
    quint16 serverPort() const;
    // Non-empty payloads read so far (all kinds; screen connections do not count).
    int receivedPayloadCount() const { return _receivedPayloadCount; }
    int openConnectionCount() const { return static_cast<int>(_connections.size()); }
    // Whether a connection waits for another to end before it is taken.
    bool isFull() const { return _paused; }

private:
    struct Connection;

    void logMsg(const QString& message) const;
    void handleClient(QTcpSocket* socket);
    void onData(Connection& connection);
    void onClosed(QTcpSocket* socket, bool failed);
    void onIdle(QTcpSocket* socket);
    // Near the cap: reads and closes the quiet ticket connections; at the cap: stops taking connections.
    void makeRoom();
    void resumeWhenRoom();
    // Takes the connections the server holds, up to the cap.
    void acceptWaiting();
    void answerRealtimeStatus(Connection& connection, QByteArray& chunk);
    void processPayload(const QByteArray& bytes, const QString& peer);
    Connection* find(QTcpSocket* socket);
    std::unique_ptr<Connection> take(QTcpSocket* socket);

    KdsTcpInboundOptions _options;
    KitchenIntakeFlags _flags;
    KitchenPayloadReader _reader;
    LogFunction _log;
    PayloadCallback _onRawPayload;
    PayloadCallback _onUnrecognisedPayload;
    ScreenHello _onScreenHello;
    ScreenData _onScreenData;
    ScreenClosed _onScreenClosed;
    RecognisedCallback _onRecognised;

    std::unique_ptr<QTcpServer> _server;
    bool _paused = false;
    QElapsedTimer _sinceStart;
    // While the listener is near its cap, looks for quiet connections again.
    std::unique_ptr<QTimer> _roomTimer;
    QAbstractSocket::SocketError _listenError = QAbstractSocket::UnknownSocketError;
    std::vector<std::unique_ptr<Connection>> _connections; // in the order they were opened
    KitchenBroadcast<KitchenEvent> _events;
    int _receivedPayloadCount = 0;
};

} // namespace venquil
