/*
 * Serves scripted HTTP answers over real sockets and keeps track of who ended each connection. A
 * request is gathered until its blank line, recorded and announced, and then play() schedules the
 * script's pieces on timers. Sockets in _open are live; those this side is about to close are also
 * put in _closing, which is how the disconnect handler tells the two kinds of ending apart.
 */
#include "support/fake_event_stream.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace venquil::testing {

QString RecordedStreamRequest::header(const QString& name) const {
    for (const auto& [key, value] : headerLines) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QString();
}

FakeEventStream::FakeEventStream(QObject* parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, &FakeEventStream::onNewConnection);
    if (!_server.listen(QHostAddress::LocalHost, 0))
        qFatal("FakeEventStream: cannot listen on 127.0.0.1");
}

FakeEventStream::~FakeEventStream() {
    _server.close();
    // The sockets outlive this destructor body as children, so their handlers are cut off before
    // the lists they use are gone.
    for (QTcpSocket* socket : _open)
        QObject::disconnect(socket, nullptr, this, nullptr);
}

quint16 FakeEventStream::port() const {
    return _server.serverPort();
}

QString FakeEventStream::url(const QString& pathAndQuery) const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port()) + pathAndQuery;
}

QByteArray FakeEventStream::headers(int status, bool chunked) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Status") +
                     "\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n";
    if (chunked)
        out += "Transfer-Encoding: chunked\r\n";
    return out + "\r\n";
}

// The size is written in hexadecimal: 26 bytes of data start with "1a".
QByteArray FakeEventStream::chunk(const QByteArray& data) {
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

QByteArray FakeEventStream::event(const QByteArray& name, const QByteArray& data) {
    QByteArray out;
    if (!name.isEmpty())
        out += "event: " + name + "\n";
    return out + "data: " + data + "\n\n";
}

void FakeEventStream::sendToAll(const QByteArray& bytes) {
    for (QTcpSocket* socket : _open) {
        socket->write(bytes);
        socket->flush();
    }
}

void FakeEventStream::closeAll() {
    // Works on a copy, because a disconnect can be reported during the loop and its handler
    // removes the socket from _open.
    const QList<QTcpSocket*> open = _open;
    for (QTcpSocket* socket : open) {
        // Must come before the disconnect, or the handler would count this as closed by the
        // client.
        _closing.push_back(socket);
        socket->disconnectFromHost();
    }
}

void FakeEventStream::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        socket->setProperty("requestBuffer", QByteArray());
        ++_connections;
        _open.push_back(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            _open.removeAll(socket);
            // Nothing removed means this side did not start the close, so the client did.
            if (!_closing.removeAll(socket)) {
                ++_closedByClient;
                Q_EMIT clientClosed();
            }
            socket->deleteLater();
        });
    }
}

void FakeEventStream::onReadyRead(QTcpSocket* socket) {
    QByteArray buffer = socket->property("requestBuffer").toByteArray() + socket->readAll();
    // One request is answered per connection; later bytes are read and dropped.
    if (socket->property("answered").toBool())
        return;
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    // The header block may arrive in several reads, so the part so far is kept on the socket.
    if (end < 0) {
        socket->setProperty("requestBuffer", buffer);
        return;
    }
    socket->setProperty("answered", true);
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    RecordedStreamRequest request;
    request.requestLine = QString::fromLatin1(lines.value(0)).trimmed();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        // Skips lines without a colon or with nothing before it.
        if (colon <= 0)
            continue;
        request.headerLines.push_back(
            {QString::fromLatin1(line.left(colon)), QString::fromUtf8(line.mid(colon + 1).trimmed())});
    }
    _requests.push_back(request);
    Q_EMIT requestReceived();
    // The script is read after the signal, so a directly connected slot can still set the one for
    // this request.
    play(socket);
}

// Plays a copy, so a later setScript() does not change an answer under way. With three pieces and
// a gap of 40 ms the writes come at 0, 40 and 80 ms, and closeAfter closes at 120 ms.
void FakeEventStream::play(QTcpSocket* socket) {
    const FakeEventStreamScript script = _script;
    // The client may leave before a timer fires; the guarded pointer then turns null and the piece
    // is skipped.
    QPointer<QTcpSocket> guarded(socket);
    int delay = 0;
    for (std::size_t i = 0; i < script.pieces.size(); ++i) {
        if (i > 0)
            delay += script.pieceGapMs;
        const QByteArray piece = script.pieces[i];
        QTimer::singleShot(delay, this, [guarded, piece] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                return;
            guarded->write(piece);
            guarded->flush();
        });
    }
    if (script.closeAfter) {
        QTimer::singleShot(delay + script.pieceGapMs, this, [this, guarded] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                return;
            _closing.push_back(guarded.data());
            guarded->disconnectFromHost();
        });
    }
}

} // namespace venquil::testing
