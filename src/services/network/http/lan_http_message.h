#pragma once

// Requests and answers of the LAN HTTP server, and the open answer stream of a server-sent event stream.

#include "core/json/qt_json.h"
#include "core/network/http_request_parser.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>

#include <functional>

class QTcpSocket;

namespace venquil {

struct LanHttpRequest : ParsedHttpRequest {
    QHostAddress peer;
    // The path segments the route named, percent-decoded.
    QMap<QString, QString> params;
    // The caller as the server's guard identified it; empty when it did not.
    QString caller;

    QString param(const QString& name) const { return params.value(name); }
};

// An answer that stays open: each `send` goes out at once as one chunk. Lives as long as its connection;
// hold it through a QPointer.
class LanHttpStream : public QObject {
    Q_OBJECT
public:
    explicit LanHttpStream(QTcpSocket* socket);

    // False when the stream has ended.
    bool send(const QByteArray& bytes);
    // Ends the answer and the connection.
    void close();
    bool isClosed() const { return _closed; }
    // Bytes written but not yet sent to the peer.
    qint64 backlog() const;

Q_SIGNALS:
    // The stream ended: closed here, by the peer, or by the server stopping.
    void closed();

private:
    void end();

    QTcpSocket* _socket;
    bool _closed = false;
};

struct LanHttpResponse {
    int status = 200;
    QByteArray contentType; // empty: no content type
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Set for an answer that stays open: the head goes out without a length, then the stream is handed over.
    std::function<void(LanHttpStream*)> openStream;

    // Compact JSON, "application/json; charset=utf-8".
    static LanHttpResponse json(int status, const Json& body);
    // A text without a content type of its own: "application/octet-stream; charset=utf-8".
    static LanHttpResponse text(int status, const QByteArray& body);
    // A plain text, "text/plain".
    static LanHttpResponse plain(int status, const QByteArray& body);
};

} // namespace venquil
