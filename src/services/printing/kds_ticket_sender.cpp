/*
 * Delivers one ticket per TCP connection while the calling thread blocks for the result. send()
 * checks its arguments, puts the job in a shared Exchange and queues start() on the sender's own
 * thread, where socket signals, a timer or a cut settle it. The first outcome recorded wins and
 * wakes the caller; an empty optional means success. The sender's thread must therefore run an
 * event loop.
 */
#include "services/printing/kds_ticket_sender.h"

#include <QMetaObject>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace venquil {

namespace {

QString cutText() {
    return QStringLiteral("kds.send_failed: cut at close");
}

} // namespace

// One send, shared by the waiting caller and the socket on the event loop.
struct TcpKdsTicketSender::Exchange {
    // Filled in before the job is queued and only read afterwards, so these three need no lock;
    // the mutex covers finished and error.
    QString host;
    quint16 port = 0;
    QByteArray bytes;

    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<QString> error;

    // Later outcomes are dropped, which lets the socket handlers report freely: an abort after an
    // error may still emit disconnected, and that must not turn the failure into a success.
    void finish(std::optional<QString> outcome) {
        {
            std::lock_guard lock(mutex);
            if (finished)
                return;
            finished = true;
            error = std::move(outcome);
        }
        done.notify_all();
    }
    bool isFinished() {
        std::lock_guard lock(mutex);
        return finished;
    }
};

TcpKdsTicketSender::TcpKdsTicketSender(std::chrono::milliseconds connectTimeout,
                                       std::chrono::milliseconds writeTimeout, QObject* parent)
    : QObject(parent), _connectTimeout(connectTimeout), _writeTimeout(writeTimeout) {}

std::optional<QString> TcpKdsTicketSender::send(const QString& host, qint64 port, const QByteArray& bytes) {
    if (port < 1 || port > 65535)
        return QStringLiteral("kds.invalid_port: %1").arg(port);
    if (QThread::currentThread() == thread())
        return QStringLiteral("kds.wrong_thread: the ticket sender must not block its own event loop");
    // Checked on the caller's thread through the atomic flag; a send that gets past it just before
    // a cut is caught in start().
    if (_isCut)
        return cutText();
    // Shared ownership, because the caller may give up and return while the queued call or the
    // socket's handlers still use the exchange.
    auto exchange = std::make_shared<Exchange>();
    exchange->host = host;
    exchange->port = static_cast<quint16>(port);
    exchange->bytes = bytes;
    QMetaObject::invokeMethod(
        this, [this, exchange] { start(exchange); }, Qt::QueuedConnection);

    // The event loop enforces both time-outs; the margin only guards against a loop that never runs.
    const auto limit = _connectTimeout + _writeTimeout + std::chrono::seconds(2);
    std::unique_lock lock(exchange->mutex);
    // The predicate covers an outcome that arrives before the wait begins. With the default
    // time-outs the limit is 3 + 5 + 2 = 10 seconds, reported as 10000 ms.
    if (!exchange->done.wait_for(lock, limit, [&] { return exchange->finished; })) {
        // Still under the lock: marks the exchange as settled, so a start() that runs later opens
        // no connection for a caller that has already been told of a failure.
        exchange->finished = true;
        return QStringLiteral("kds.send_timeout: no answer from the event loop within %1 ms")
            .arg(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count());
    }
    return exchange->error;
}

void TcpKdsTicketSender::cutNetworkWaits() {
    // The flag goes first, so new calls are refused before the sends under way are ended.
    _isCut = true;
    _cut.cut();
}

void TcpKdsTicketSender::start(const std::shared_ptr<Exchange>& exchange) {
    if (exchange->isFinished())
        return;
    if (_cut.isCut()) {
        exchange->finish(cutText());
        return;
    }
    auto* socket = new QTcpSocket(this);
    // A child of the socket, so deleting the socket also ends its timer.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    // Records the error before abort(), which can emit disconnected at once; in the other order
    // that handler would report success first.
    const auto fail = [exchange, socket](const QString& error) {
        exchange->finish(error);
        socket->abort();
        socket->deleteLater();
    };
    auto written = std::make_shared<bool>(false);
    connect(timer, &QTimer::timeout, socket, [fail, written] {
        fail(*written ? QStringLiteral("kds.send_failed: write timed out")
                      : QStringLiteral("kds.send_failed: connect timed out"));
    });
    connect(&_cut, &NetworkCut::cutNow, socket, [fail] { fail(cutText()); });
    connect(socket, &QTcpSocket::errorOccurred, socket,
            [fail, socket, exchange, written](QAbstractSocket::SocketError error) {
                // A screen may close as soon as it has the whole envelope.
                if (error == QAbstractSocket::RemoteHostClosedError && *written &&
                    socket->bytesToWrite() == 0) {
                    exchange->finish(std::nullopt);
                    socket->deleteLater();
                    return;
                }
                fail(QStringLiteral("kds.send_failed: ") + socket->errorString());
            });
    connect(socket, &QTcpSocket::connected, socket, [this, exchange, socket, timer, written] {
        *written = true;
        // Restarts the same single-shot timer, so connecting and writing each get their own full
        // limit.
        timer->start(_writeTimeout);
        socket->write(exchange->bytes);
        // Closing waits until every pending byte is written.
        socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, [exchange, socket] {
        exchange->finish(std::nullopt);
        socket->deleteLater();
    });
    timer->start(_connectTimeout);
    socket->connectToHost(exchange->host, exchange->port);
}

} // namespace venquil
