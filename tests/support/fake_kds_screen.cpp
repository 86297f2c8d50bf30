/*
 * Gathers the bytes of each connection under its socket in _open and moves them to _received when
 * the connection ends, so an unfinished transmission is not visible to the caller.
 */
#include "support/fake_kds_screen.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace venquil::testing {

FakeKdsScreen::FakeKdsScreen(QObject* parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, &FakeKdsScreen::onNewConnection);
    _server.listen(QHostAddress::LocalHost, 0);
}

void FakeKdsScreen::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        _open.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { _open[socket].append(socket->readAll()); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Reads what is left before the entry is taken out, so the final bytes are kept.
            _open[socket].append(socket->readAll());
            _received.push_back(_open.take(socket));
            socket->deleteLater();
        });
    }
}

} // namespace venquil::testing
