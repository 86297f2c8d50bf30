/*
 * Collects what each connection sends and files it as one job when that connection ends, while
 * setMode() swaps the listening socket to act out the other behaviours. Bytes gather in _buffers
 * per socket and move to _jobs on disconnect. The port is picked by the first listen() and then
 * reused, so each mode works on the same address. Progress depends on a running event loop, which
 * waitForJobs() provides.
 */
#include "support/fake_escpos_printer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace venquil::testing {

FakeEscPosPrinter::FakeEscPosPrinter(QObject* parent) : QObject(parent) {
    connect(&_server, &QTcpServer::newConnection, this, &FakeEscPosPrinter::onNewConnection);
    listen(50);
}

FakeEscPosPrinter::~FakeEscPosPrinter() {
    releaseFillers();
    _server.close();
    releasePort();
}

void FakeEscPosPrinter::listen(int backlog) {
    // A server that is already listening cannot listen again, and the backlog counts only from the
    // next listen().
    _server.close();
    releasePort();
    _server.setListenBacklogSize(backlog);
    // Port 0 the first time; the same port afterwards, so a target keeps pointing at this printer.
    if (!_server.listen(QHostAddress::LocalHost, _port))
        qFatal("FakeEscPosPrinter: cannot listen on 127.0.0.1:%d", int(_port));
    _port = _server.serverPort();
}

void FakeEscPosPrinter::setMode(Mode mode) {
    // Setting the current mode again leaves the listener and its waiting connections alone.
    if (mode == _mode)
        return;
    releaseFillers();
    _mode = mode;
    switch (mode) {
    case Mode::accept:
    // Both modes need the same listener; onNewConnection() tells them apart.
    case Mode::hangUp:
        listen(50);
        break;
    case Mode::refuse:
        _server.close();
        holdPort();
        break;
    case Mode::stall:
        listen(0);
        // Accepting must stop before the queue is filled, or the server would take the fillers out
        // of it.
        _server.pauseAccepting();
        fillListenQueue();
        break;
    }
}

void FakeEscPosPrinter::holdPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Lets the bind succeed although earlier connections on this port may still linger in the
    // kernel.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(_port);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        qFatal("FakeEscPosPrinter: cannot hold 127.0.0.1:%d", int(_port));
    _heldPort = fd;
}

void FakeEscPosPrinter::releasePort() {
    if (_heldPort >= 0)
        ::close(_heldPort);
    _heldPort = -1;
}

// With accepting paused, connections pile up in the kernel's accept queue; once it is full, further
// handshakes are dropped and a client's connect waits until its own time-out.
void FakeEscPosPrinter::fillListenQueue() {
    // The first filler that fails to connect within 300 ms shows that the queue is full.
    for (int i = 0; i < 8; ++i) {
        auto filler = std::make_unique<QTcpSocket>();
        filler->connectToHost(QHostAddress::LocalHost, _port);
        const bool connected = filler->waitForConnected(300);
        _fillers.push_back(std::move(filler));
        if (!connected)
            return;
    }
}

void FakeEscPosPrinter::releaseFillers() {
    for (auto& filler : _fillers)
        filler->abort();
    _fillers.clear();
}

void FakeEscPosPrinter::onNewConnection() {
    while (QTcpSocket* socket = _server.nextPendingConnection()) {
        ++_connections;
        socket->setParent(this);
        if (_mode == Mode::hangUp) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        _buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this,
                [this, socket] { _buffers[socket] += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The last read picks up bytes not yet delivered by readyRead. A connection that sent
            // nothing still gives an empty job.
            QByteArray bytes = _buffers.take(socket) + socket->readAll();
            _jobs.push_back(bytes);
            socket->deleteLater();
            Q_EMIT jobReceived(bytes);
        });
    }
}

// The count is the total since construction: after two jobs, waiting for one more means passing 3.
bool FakeEscPosPrinter::waitForJobs(std::size_t count, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (_jobs.size() < count && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return _jobs.size() >= count;
}

} // namespace venquil::testing
