/*
 * Delivers a job to a network printer over a fresh TCP connection, in coroutines that never block
 * the event loop. sendOnce goes through connecting, writing and closing, and in each phase sleeps
 * in socketActivity and then reads the socket's state again to decide what happened. send adds one
 * retry after a pause, while sendOnceWithoutRetry runs the same steps once and outside the
 * adapter's cut. The cut is shared by the sends of one adapter and is checked after each wait.
 */
#include "services/printing/local_tcp_print_adapter.h"
#include "core/runtime/owner_guard.h"

#include "core/printing/print_document_types.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QPromise>
#include <QTcpSocket>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace venquil {

namespace {

// A printer that takes no bytes for this long is given up on.
constexpr std::chrono::milliseconds kWriteStallTimeout = std::chrono::seconds(30);

class SocketError : public std::runtime_error {
public:
    explicit SocketError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

QString where(const PrintTargetConfig& target) {
    return QStringLiteral(" (address = %1, port = %2)").arg(target.host).arg(target.port);
}

// Keeps fixed phrases such as "Failed host lookup" and "timed out" in the text, which callers of
// send may look for. Other causes, a refused connection among them, get Qt's own description.
SocketError socketError(const QTcpSocket& socket, const PrintTargetConfig& target) {
    switch (socket.error()) {
    case QAbstractSocket::HostNotFoundError:
        return SocketError(QStringLiteral("SocketException: Failed host lookup: '%1' (%2)")
                               .arg(target.host, socket.errorString()));
    case QAbstractSocket::NetworkError:
        return SocketError(
            QStringLiteral("SocketException: Network is unreachable (%1)").arg(socket.errorString()) +
            where(target));
    case QAbstractSocket::SocketTimeoutError:
        return SocketError(QStringLiteral("SocketException: Connection timed out") + where(target));
    default:
        return SocketError(QStringLiteral("SocketException: ") + socket.errorString() + where(target));
    }
}

SocketError cutError(const PrintTargetConfig& target) {
    return SocketError(QStringLiteral("SocketException: Afgebroken: de kassa sluit") + where(target));
}

// Waits until the socket changes state, reports written bytes or an error, the time runs out or the cut
// comes; true when something happened in time.
QCoro::Task<bool> socketActivity(QTcpSocket& socket, std::chrono::milliseconds timeout,
                                 const NetworkCut* cut) {
    struct Wait {
        QPromise<bool> promise;
        bool done = false;
        void finish(bool happened) {
            // Several signals can fire before the waiting coroutine resumes, such as a state
            // change together with an error; only the first may fill the promise.
            if (done)
                return;
            done = true;
            promise.addResult(happened);
            promise.finish();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->promise.start();
    // Lives in this coroutine's frame, so every connection and the timer made with it end with the
    // wait. Without it each round of a loop would leave handlers behind on the socket.
    QObject context;
    QObject::connect(&socket, &QAbstractSocket::stateChanged, &context, [wait] { wait->finish(true); });
    QObject::connect(&socket, &QAbstractSocket::bytesWritten, &context, [wait] { wait->finish(true); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &context, [wait] { wait->finish(true); });
    QTimer::singleShot(timeout, &context, [wait] { wait->finish(false); });
    // A cut gives false, as a time-out does, so callers test isCut() before they read the result
    // as a time-out.
    if (cut)
        QObject::connect(cut, &NetworkCut::cutNow, &context, [wait] { wait->finish(false); });
    auto future = wait->promise.future();
    const bool happened = co_await future;
    co_return happened;
}

// Clamped at zero so that the timer never gets a negative interval; an expired deadline gives a
// wait that ends at the next turn of the event loop.
std::chrono::milliseconds remainingOf(const QDeadlineTimer& deadline) {
    return std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

bool LocalTcpEscPosPrintAdapter::canSendType(const QString& documentType) const {
    return PrintDocumentTypes::isThermalEscPos(documentType);
}

bool LocalTcpEscPosPrintAdapter::canHandleTarget(const PrintTargetConfig& target) const {
    return printTransportOf(target) == PrintTransport::network;
}

QCoro::Task<void> LocalTcpEscPosPrintAdapter::send(PrintDocumentEntry, PrintRenderPayload payload,
                                                   PrintTargetConfig target) {
    // The failure comes back as a value, because the decision to retry needs a co_await, which a
    // catch block does not allow. The cut is passed as a shared pointer, so sendOnce depends on no
    // member of the adapter.
    auto first = asOutcome(sendOnce(target, payload.bytes, _cut));
    const TaskOutcome<void> firstSent = co_await guard(_lifetime, first);
    if (firstSent)
        co_return;
    // After the close's cut there is no second try.
    if (_cut->isCut())
        firstSent.rethrow();
    QTimer pause;
    // A precise timer keeps the retry delay close to the configured value; Qt's default coarse
    // timer may deviate by some percent.
    pause.setTimerType(Qt::PreciseTimer);
    pause.setSingleShot(true);
    pause.start(_retryDelay);
    auto pausing = qCoro(pause).waitForTimeout();
    co_await guard(_lifetime, pausing);
    // A cut during the pause needs no check here, since sendOnce tests it before connecting. An
    // error from this second attempt is the one the caller sees.
    auto second = sendOnce(target, payload.bytes, _cut);
    co_await second;
}

QCoro::Task<void> LocalTcpEscPosPrintAdapter::sendOnceWithoutRetry(PrintTargetConfig target,
                                                                   QByteArray bytes) {
    // Without a cut pointer isCut() stays false, so closing the adapter's network waits does not
    // end this delivery.
    auto sending = sendOnce(target, bytes, nullptr);
    co_await sending;
}

QCoro::Task<void> LocalTcpEscPosPrintAdapter::sendOnce(PrintTargetConfig targetArgument,
                                                       QByteArray bytesArgument,
                                                       std::shared_ptr<const NetworkCut> cutArgument) {
    // Class-type coroutine parameters are copied into locals first (GCC 12).
    const PrintTargetConfig target = targetArgument;
    const QByteArray bytes = bytesArgument;
    const std::shared_ptr<const NetworkCut> cut = cutArgument;
    // Checked before the cast to quint16, which would otherwise wrap: 65536 would become port 0.
    if (target.port < 1 || target.port > 65535)
        throw SocketError(QStringLiteral("SocketException: Invalid port") + where(target));
    const auto isCut = [&cut] { return cut && cut->isCut(); };
    if (isCut())
        throw cutError(target);
    QTcpSocket socket;
    socket.connectToHost(target.host, quint16(target.port));
    // One deadline spans name lookup and connecting together: with a 5 second time-out, a lookup
    // of 2 seconds leaves 3 for the connection.
    const QDeadlineTimer connectDeadline(target.timeout);
    while (socket.state() == QAbstractSocket::HostLookupState ||
           socket.state() == QAbstractSocket::ConnectingState) {
        auto waiting = socketActivity(socket, remainingOf(connectDeadline), cut.get());
        // Awaited into a local, never inside a condition (see services/runtime/task_outcome.h).
        const bool active = co_await waiting;
        if (isCut()) {
            socket.abort();
            throw cutError(target);
        }
        if (!active || connectDeadline.hasExpired()) {
            // A connection that was made just as the time ran out still counts.
            if (socket.state() == QAbstractSocket::ConnectedState)
                break;
            socket.abort();
            throw SocketError(QStringLiteral("SocketException: Connection timed out") + where(target));
        }
    }
    if (socket.state() != QAbstractSocket::ConnectedState)
        throw socketError(socket, target);

    // Write everything; nothing is read from the printer.
    if (socket.write(bytes) != bytes.size()) {
        // Built before abort(), because closing the socket can clear the error string that goes
        // into the text.
        const auto error = socketError(socket, target);
        socket.abort();
        throw error;
    }
    while (socket.bytesToWrite() > 0) {
        // The stall limit starts anew after each sign of activity, so it bounds silence and not
        // the whole job: a printer that takes some bytes every 20 seconds is kept on for as long
        // as it needs.
        auto writing = socketActivity(socket, kWriteStallTimeout, cut.get());
        const bool happened = co_await writing;
        if (isCut()) {
            socket.abort();
            throw cutError(target);
        }
        // Tested before the time-out, because an error or a disconnect also counts as activity and
        // would otherwise pass for progress.
        if (socket.state() != QAbstractSocket::ConnectedState) {
            const auto error = socketError(socket, target);
            socket.abort();
            throw error;
        }
        if (!happened) {
            socket.abort();
            throw SocketError(QStringLiteral("SocketException: Write timed out") + where(target));
        }
    }
    socket.disconnectFromHost();
    while (socket.state() != QAbstractSocket::UnconnectedState) {
        auto closing = socketActivity(socket, target.timeout, cut.get());
        const bool active = co_await closing;
        if (!active || isCut()) {
            // No error here: every byte has already left the socket's buffer, and throwing would
            // make send() deliver the same job again. A slow close or a cut just drops the
            // connection.
            socket.abort();
            break;
        }
    }
}

} // namespace venquil
