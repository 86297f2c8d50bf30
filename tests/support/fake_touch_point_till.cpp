/*
 * Collects each connection's bytes until a line is complete, picks the scripted answer by the
 * line's opening tag and writes it back in timed pieces. The answers are read when a line arrives,
 * so a test may change them between requests. Requests are answered whether or not the connection
 * has identified itself first.
 */
#include "support/fake_touch_point_till.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace venquil::testing {

FakeTouchPointTill::FakeTouchPointTill(QByteArray socketcode, QObject* parent)
    : QObject(parent), _socketcode(std::move(socketcode)) {
    connect(&_server, &QTcpServer::newConnection, this, &FakeTouchPointTill::onNewConnection);
    _server.listen(QHostAddress::LocalHost, 0);
}

void FakeTouchPointTill::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        // One buffer per connection, kept alive by the lambda that captures it, so half a line
        // from one client never mixes with another's.
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] {
            const QByteArray bytes = socket->readAll();
            _received += bytes;
            *pending += bytes;
            // One read may bring several lines or only part of one; an unfinished line waits for
            // later bytes.
            for (qsizetype end = pending->indexOf("\r\n"); end >= 0; end = pending->indexOf("\r\n")) {
                const QByteArray line = pending->left(end);
                pending->remove(0, end + 2);
                answerLine(socket, line);
            }
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void FakeTouchPointTill::answerLine(QTcpSocket* socket, const QByteArray& line) {
    if (line.startsWith("<SETPASSWORD>")) {
        // 13 and 14 are the lengths of the opening and closing tags.
        QByteArray code = line.mid(13, line.size() - 13 - 14);
        // The ampersand comes last, so "&amp;lt;" becomes "&lt;" and is not decoded a second time
        // into "<".
        code.replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
        if (code != _socketcode)
            send(socket, "<FAILEDERROR>EPASSWORD: wrong socket code</FAILEDERROR>");
        else if (identifyAnswer)
            send(socket, *identifyAnswer);
    } else if (line.startsWith("<GETPRODUCTGROUP")) {
        if (productGroupsAnswer)
            send(socket, *productGroupsAnswer);
    } else if (line.startsWith("<GETPROGRAMDATA")) {
        if (programDataAnswer)
            send(socket, *programDataAnswer);
    }
}

void FakeTouchPointTill::send(QTcpSocket* socket, const QByteArray& answer) {
    const int pieces = std::max(1, chunks);
    // Rounded up so no byte is left over: 10 bytes in 4 pieces go out as 3, 3, 3 and 1.
    const qsizetype size = (answer.size() + pieces - 1) / pieces;
    // The socket may be deleted after a disconnect while pieces are still waiting on their timers;
    // the guarded pointer then turns null and they are dropped.
    QPointer<QTcpSocket> target(socket);
    for (int i = 0; i < pieces; ++i) {
        const QByteArray piece = answer.mid(i * size, size);
        QTimer::singleShot(10 * i, this, [target, piece] {
            if (target) {
                target->write(piece);
                target->flush();
            }
        });
    }
}

} // namespace venquil::testing
