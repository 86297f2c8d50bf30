#pragma once

// A small HTTP/1.1 server for the devices of the location: keep-alive connections that answer one request
// at a time through the router, server-sent event streams, and caps on everything a peer sends (head and
// body size, open connections, time to finish a request, idle time). Runs on the event loop.

#include "services/network/http/lan_http_router.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

#include <chrono>
#include <optional>

namespace venquil {

class LanHttpServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        HttpRequestLimits limits;
        int maxConnections = 64;
        // From a request's first byte to its last.
        std::chrono::milliseconds requestTimeout{30'000};
        // A kept-alive connection without a request.
        std::chrono::milliseconds idleTimeout{120'000};
        // One line per request and per refused connection; none: the diagnostics log.
        std::function<void(const QString&)> log;
    };
    // Runs before the handler of every route: it may name the caller (`request.caller`) and, for a guarded
    // route, refuse the request with an answer (an open route is never refused).
    using Guard = std::function<QCoro::Task<std::optional<LanHttpResponse>>(LanHttpRequest& request,
                                                                            LanHttpAccess access)>;

    LanHttpServer(LanHttpRouter router, Options options, QObject* parent = nullptr);
    explicit LanHttpServer(LanHttpRouter router, QObject* parent = nullptr);
    ~LanHttpServer() override;

    void setGuard(Guard guard) { _guard = std::move(guard); }

    // Nothing on success, else the error text; the port is not shared with other listeners.
    std::optional<QString> listen(const QHostAddress& address, quint16 port);
    bool isListening() const { return _server.isListening(); }
    quint16 port() const { return _server.serverPort(); }
    // Stops listening and ends every open connection and stream.
    void close();
    int openConnections() const;

private:
    friend class LanHttpConnection;
    void onNewConnection();
    void writeLog(const QString& line) const;

    LanHttpRouter _router;
    Options _options;
    Guard _guard;
    QTcpServer _server;
};

} // namespace venquil
