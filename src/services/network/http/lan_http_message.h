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

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

class QIODevice;
class QTcpSocket;

namespace venquil {

struct LanHttpRequest : ParsedHttpRequest {
    QHostAddress peer;
    // The path segments the route named, percent-decoded.
    QMap<QString, QString> params;
    // The caller as the server's guard identified it; empty when it did not.
    QString caller;
    // The body as a JSON object, when the server reads JSON bodies (blank: an empty object).
    std::shared_ptr<const Json> json;
    // The body's SHA-256 as lower-case hex, computed with that parse (off the event loop when large).
    QByteArray bodySha256;
    // Becomes true once the caller's connection has ended (readable from any thread); none for a request
    // that came through no connection.
    std::shared_ptr<const std::atomic<bool>> callerGone;
    // Gives a stranger's slot in the server's line back while the request goes on waiting for work that
    // runs elsewhere (a shared build), so the line serves others meanwhile; on the event loop, any number of
    // times. None for a request that came through no connection.
    std::function<void()> leaveLine;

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

// A body that is not a JSON object in UTF-8; the server answers 400 {"error": "invalid_json"}.
class LanHttpInvalidJson : public std::runtime_error {
public:
    LanHttpInvalidJson() : std::runtime_error("request body is not a JSON object") {}
};

// The body as a JSON object: a blank body is an empty object. Nothing when it is not JSON, nested deeper
// than peer JSON may be, not an object, not valid UTF-8, or when the content type names another charset.
// Builds no deeper structure than the limit and never recurses over the text.
std::shared_ptr<const Json> decodeLanJsonBody(const QByteArray& body, const QString& contentType);

struct LanHttpResponse {
    int status = 200;
    QByteArray contentType; // empty: no content type
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Set for an answer that stays open: the head goes out without a length, then the stream is handed over.
    std::function<void(LanHttpStream*)> openStream;
    // Set for an answer whose body is read from this open device: `bodyLength` bytes go out as
    // "content-length", in chunks as the peer takes them, so the answer never holds the whole body.
    std::shared_ptr<QIODevice> bodyDevice;
    qint64 bodyLength = 0;

    // Compact JSON, "application/json; charset=utf-8".
    static LanHttpResponse json(int status, const Json& body);
    // A text without a content type of its own: "application/octet-stream; charset=utf-8".
    static LanHttpResponse text(int status, const QByteArray& body);
    // A plain text, "text/plain".
    static LanHttpResponse plain(int status, const QByteArray& body);
};

} // namespace venquil
