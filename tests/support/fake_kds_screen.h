#pragma once

// A stand-in for a kitchen display screen: a TCP server on 127.0.0.1 at a free port that records, per
// connection, every byte received until the register closes the connection. Runs on the test's event loop.

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>

#include <vector>

class QTcpSocket;

namespace venquil::testing {

class FakeKdsScreen : public QObject {
    Q_OBJECT
public:
    explicit FakeKdsScreen(QObject* parent = nullptr);

    quint16 port() const { return _server.serverPort(); }
    // The bytes of each closed connection, in the order the connections ended.
    const std::vector<QByteArray>& received() const { return _received; }

private:
    void onNewConnection();

    QTcpServer _server;
    QHash<QTcpSocket*, QByteArray> _open;
    std::vector<QByteArray> _received;
};

} // namespace venquil::testing
