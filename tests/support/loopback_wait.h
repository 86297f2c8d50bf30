#pragma once

// Small helpers for tests that talk to loopback peers: a port nobody listens on, and waiting on the event
// loop for a future to finish.

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QString>
#include <QTimer>

namespace venquil::testing {

// A loopback port with nothing listening on it: connections are refused at once.
quint16 closedLoopbackPort();

// "http://127.0.0.1:<closed port>"
QString closedLoopbackUrl();

// A loopback port that refuses connections for as long as this object lives: it is bound but never
// listens, so no other process running tests meanwhile can take it and accept.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    quint16 port() const { return _port; }
    // "http://127.0.0.1:<port>"
    QString url() const;

private:
    int _fd = -1;
    quint16 _port = 0;
};

// Whether a socket of this process listens on the TCP port (any address). Unlike a probe that binds the
// port, another process that happens to be given the same port meanwhile does not change the answer.
bool listensInThisProcess(quint16 port);

// Runs the event loop until the future is finished (at most 10 s) and returns it.
template <typename T> QFuture<T> settled(QFuture<T> future) {
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    return future;
}

} // namespace venquil::testing
