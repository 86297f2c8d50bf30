#pragma once

// A stand-in for the cloud customer API: a real HTTP/1.1 server on 127.0.0.1 at a free port that records
// every request and answers with canned responses. Runs on the test's event loop.

#include "core/network/http_request_parser.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <optional>
#include <vector>

class QTcpSocket;

namespace venquil::testing {

struct RecordedRequest {
    QString method;                 // "GET", "PUT", …
    QString target;                 // path and query exactly as sent, e.g. "/customer/v1/x?deviceId=a%20b"
    QString path;                   // the target without its query
    QString query;                  // the raw query after "?" (empty without one)
    QMap<QString, QString> headers; // names lower-cased
    QByteArray body;

    QString header(const QString& name) const { return headers.value(name.toLower()); }
};

struct CannedResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool hang = false; // accept the request but never answer (time-outs)
    bool held = false; // answer only when releaseHeld() is called (an answer that arrives late)
    // When above zero: send the headers at once, then the body one byte every `dripIntervalMs` (a peer
    // that keeps a connection busy without ever going idle).
    int dripIntervalMs = 0;
    // Send the body without a Content-Length and close the connection after it (a length-less download).
    bool noContentLength = false;
    // When zero or more: send the headers and this many body bytes, then nothing more (a stalled transfer).
    qsizetype stallAfterBytes = -1;
    // Further header lines, e.g. {"Location", "/elsewhere"} for a redirect.
    QList<QPair<QByteArray, QByteArray>> headers = {};
};

class FakeCustomerApi : public QObject {
    Q_OBJECT
public:
    explicit FakeCustomerApi(QObject* parent = nullptr);
    ~FakeCustomerApi() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Answers requests with this method and path (query ignored). Responses queued for one route are used
    // in order; the last one keeps answering. A request without a route gets 404 with an empty body.
    void respond(const QString& method, const QString& path, CannedResponse response);
    void respondJson(const QString& method, const QString& path, int status, const QByteArray& json) {
        respond(method, path, CannedResponse{status, json});
    }
    // Answers every request with this method and path through `handler`, which sees the request (a
    // receiver that checks what it gets). Takes precedence over canned responses of the same route.
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;
    void respondWith(const QString& method, const QString& path, Handler handler);
    // Answers every request that no route or handler above takes (a fake with paths holding ids).
    void respondToOthers(Handler handler) { _fallback = std::move(handler); }

    const std::vector<RecordedRequest>& requests() const { return _requests; }
    void clearRequests() { _requests.clear(); }
    // The recorded requests to this path (query ignored), in order.
    std::vector<RecordedRequest> requestsTo(const QString& path) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& request : _requests) {
            if (request.path == path)
                out.push_back(request);
        }
        return out;
    }

    // Closes every open connection, a hanging one included: its client sees the peer go away.
    void closeConnections();
    // Sends the held answers, in the order their requests came; gives how many were sent.
    int releaseHeld();
    int heldCount() const { return int(_held.size()); }

Q_SIGNALS:
    void requestReceived(const venquil::testing::RecordedRequest& request);

private:
    struct Connection;
    void onNewConnection();
    void processBuffer(QTcpSocket* socket);
    CannedResponse responseFor(const RecordedRequest& request);
    void drip(QTcpSocket* socket, QByteArray body, int intervalMs);

    QTcpServer _server;
    QMap<QString, QList<CannedResponse>> _routes;
    QMap<QString, Handler> _handlers;
    Handler _fallback;
    std::vector<RecordedRequest> _requests;
    QMap<QTcpSocket*, QByteArray> _buffers;
    QMap<QTcpSocket*, HttpRequestParser> _parsers;
    std::vector<std::pair<QPointer<QTcpSocket>, QByteArray>> _held;
};

} // namespace venquil::testing
