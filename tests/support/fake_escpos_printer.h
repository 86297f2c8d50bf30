#pragma once

// A stand-in for a network receipt printer: a TCP server on 127.0.0.1 at a free port that records the bytes
// of every job (one connection is one job, complete when the sender closes). It can also refuse
// connections, hang up on them, or leave them waiting in the connect (for time-outs). Runs on the test's
// event loop.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

namespace venquil::testing {

class FakeEscPosPrinter : public QObject {
    Q_OBJECT
public:
    enum class Mode {
        accept, // record each connection's bytes as a job
        refuse, // not listening (the port stays held): connections are refused at once
        hangUp, // accept, then close at once without reading
        stall,  // the listen queue is full: a connect never completes
    };

    explicit FakeEscPosPrinter(QObject* parent = nullptr);
    ~FakeEscPosPrinter() override;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    // Stays the same across mode changes.
    quint16 port() const { return _port; }

    Mode mode() const { return _mode; }
    void setMode(Mode mode);

    // The finished jobs, in the order their connections closed.
    const std::vector<QByteArray>& jobs() const { return _jobs; }
    // Connections accepted, recorded or hung up.
    int connectionCount() const { return _connections; }
    // Runs the event loop until this many jobs are recorded or the time is up.
    bool waitForJobs(std::size_t count, int timeoutMs = 5000);

Q_SIGNALS:
    void jobReceived(const QByteArray& bytes);

private:
    void listen(int backlog);
    void onNewConnection();
    void fillListenQueue();
    void releaseFillers();
    void holdPort();
    void releasePort();

    QTcpServer _server;
    quint16 _port = 0;
    Mode _mode = Mode::accept;
    std::vector<QByteArray> _jobs;
    QMap<QTcpSocket*, QByteArray> _buffers;
    std::vector<std::unique_ptr<QTcpSocket>> _fillers;
    int _connections = 0;
    // While refusing: a socket bound to the port that does not listen, so no other program on the machine
    // is given the port meanwhile (a connect would reach it instead of being refused).
    int _heldPort = -1;
};

} // namespace venquil::testing
