#pragma once

// A stand-in for the cloud's payment event stream: a real HTTP/1.1 server on 127.0.0.1 at a free port. It
// records each request (request line and header lines as sent) and answers with a scripted list of pieces
// (status line and headers, chunks, server-sent event blocks), written one by one with a pause in between so
// that they travel as separate packets. Runs on the test's event loop.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

#include <vector>

class QTcpSocket;

namespace venquil::testing {

struct RecordedStreamRequest {
    QString requestLine;                        // e.g. "GET /events?x=1 HTTP/1.1"
    QList<QPair<QString, QString>> headerLines; // name as sent and value, in order

    // The value of the first header with this name (any case), or an empty text.
    QString header(const QString& name) const;
};

struct FakeEventStreamScript {
    std::vector<QByteArray> pieces; // written in order once the request has arrived
    int pieceGapMs = 40;            // pause before each piece after the first
    bool closeAfter = false;        // close the connection after the last piece
};

class FakeEventStream : public QObject {
    Q_OBJECT
public:
    explicit FakeEventStream(QObject* parent = nullptr);
    ~FakeEventStream() override;

    quint16 port() const;
    // "http://127.0.0.1:<port>" + pathAndQuery
    QString url(const QString& pathAndQuery = QStringLiteral("/events")) const;

    // What the next connections get. Without a script a request is answered with nothing (it hangs).
    void setScript(FakeEventStreamScript script) { _script = std::move(script); }

    // Pieces for scripts.
    // "HTTP/1.1 <status> …" with "Content-Type: text/event-stream" and, when chunked,
    // "Transfer-Encoding: chunked", then the blank line.
    static QByteArray headers(int status = 200, bool chunked = false);
    // One chunk of chunked transfer coding: hexadecimal size, CR LF, data, CR LF.
    static QByteArray chunk(const QByteArray& data);
    // The last chunk and the end of the (empty) trailer.
    static QByteArray lastChunk() { return "0\r\n\r\n"; }
    // A server-sent event block: "event: <name>" (when a name is given), "data: <data>", blank line.
    static QByteArray event(const QByteArray& name, const QByteArray& data);

    // Live control of the open connections.
    void sendToAll(const QByteArray& bytes);
    void closeAll();

    const std::vector<RecordedStreamRequest>& requests() const { return _requests; }
    int connectionCount() const { return _connections; }
    // Connections the client closed (not closed by this server).
    int closedByClient() const { return _closedByClient; }

Q_SIGNALS:
    void requestReceived();
    void clientClosed();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void play(QTcpSocket* socket);

    QTcpServer _server;
    FakeEventStreamScript _script;
    std::vector<RecordedStreamRequest> _requests;
    QList<QTcpSocket*> _open;
    QList<QTcpSocket*> _closing;
    int _connections = 0;
    int _closedByClient = 0;
};

} // namespace venquil::testing
