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
    // runs elsewhere (a shared build), so the line serves others meanwhile; on the thread of the route's
    // handler, any number of times. None for a request that came through no connection.
    std::function<void()> leaveLine;

    QString param(const QString& name) const { return params.value(name); }
};

// An answer that stays open: each `send` goes out as one chunk. The connection lives on the server's own
// thread; the stream lives on the thread of the route that opened it (it is made there), and hands its
// chunks over. Lives as long as its connection; hold it through a QPointer.
class LanHttpStream : public QObject {
    Q_OBJECT
public:
    // What the stream shares with its connection: bytes handed over but not yet written, and bytes
    // written but not yet sent to the peer (kept by the connection's thread), and how chunks and the
    // end are handed over (each call returns at once).
    struct Link {
        std::atomic<qint64> handedOver{0};
        std::atomic<qint64> unsent{0};
        std::function<void(const QByteArray& chunk)> write;
        std::function<void()> finish;
    };

    LanHttpStream(std::shared_ptr<Link> link, QObject* parent);

    // False when the stream has ended.
    bool send(const QByteArray& bytes);
    // Ends the answer and the connection.
    void close();
    bool isClosed() const { return _closed; }
    // Bytes handed to the connection but not yet sent to the peer.
    qint64 backlog() const;
    // The connection ended (the peer went, or the server stopped): no chunk goes out any more.
    void end();

Q_SIGNALS:
    // The stream ended: closed here, by the peer, or by the server stopping.
    void closed();

private:
    std::shared_ptr<Link> _link;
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
