/*
 * Talks to a payment terminal over TCP: the register opens a connection to the terminal's payment
 * port for its request and the final answer, and listens on a port of its own for device requests
 * the terminal sends meanwhile. A payment and a ticket reprint open the listener before
 * connecting; an abort and a repeat of the last message use a connection alone. Each operation
 * creates its own connection, connects, sends one message and reads until a CardServiceResponse, a
 * limit or a lost connection. Signals and timers drive a small phase machine whose completion
 * resumes the waiting coroutine, and failures travel as CcvItsConnectionException.
 */
#include "services/payments/opi_client.h"
#include "core/runtime/owner_guard.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/payments/opi_framing.h"
#include "services/runtime/coroutine_completion.h"
#include "services/runtime/task_outcome.h"

#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

#if defined(Q_OS_UNIX)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace venquil {

namespace {

const QString& kT2FirstMessage() {
    static const QString value =
        QStringLiteral("T2 timeout (50s): geen bericht van terminal — resultaat onbekend");
    return value;
}
const QString& kT2AfterDeviceRequestMessage() {
    static const QString value = QStringLiteral("T2 timeout na DeviceRequest op Channel 0");
    return value;
}
const QString& kPaymentLimitMessage() {
    static const QString value = QStringLiteral("Timeout: geen respons van terminal binnen 300 seconden");
    return value;
}
const QString& kClosedMessage() {
    static const QString value = QStringLiteral("Terminal sloot de verbinding zonder CardServiceResponse");
    return value;
}
const QString& kChannelErrorMessage() {
    static const QString value = QStringLiteral("Verbindingsfout op Channel 0");
    return value;
}

// Shared by a refused connect, a connect that timed out and a port out of range; the cause given
// beside it tells them apart.
QString unreachableMessage(const QString& host, qint64 port) {
    return QStringLiteral("Kan terminal niet bereiken op %1:%2").arg(host).arg(port);
}

// The register's connection to the terminal's payment port: connect, send, then read until the
// CardServiceResponse, under the connect, T2 and overall limits.
class PaymentChannel : public QObject {
public:
    explicit PaymentChannel(const CcvItsOpiTimings& timings)
        : _timings(timings), _socket(new QTcpSocket(this)), _completion(this) {
        // The socket hands over at most one frame's worth at a time, so what this side holds stays bounded.
        _socket->setReadBufferSize(OpiFrameReader::kMaxFrameBytes + 4);
        _limit.setSingleShot(true);
        _t2.setSingleShot(true);
        connect(_socket, &QTcpSocket::connected, this, [this] {
            if (_phase == Phase::connecting)
                finish();
        });
        // Each handler looks at the phase first, so a signal that arrives after the wait has ended
        // changes nothing. A close by the terminal can be reported here and by disconnected; the
        // first report ends the phase and the second finds nothing to do.
        connect(_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
            if (_phase == Phase::connecting)
                fail(CcvItsConnectionException(unreachableMessage(_host, _port), _socket->errorString()));
            else if (_phase == Phase::reading && error == QAbstractSocket::RemoteHostClosedError)
                closedByTerminal();
            else if (_phase == Phase::reading)
                fail(CcvItsConnectionException(kChannelErrorMessage(), _socket->errorString()));
        });
        connect(_socket, &QTcpSocket::disconnected, this, [this] {
            if (_phase == Phase::reading)
                closedByTerminal();
        });
        connect(_socket, &QTcpSocket::readyRead, this, [this] {
            if (_phase == Phase::reading)
                consume(_socket->readAll());
        });
        // One timer serves the connect limit and the overall read limit, which cannot overlap; the
        // phase tells which of them ran out.
        connect(&_limit, &QTimer::timeout, this, [this] {
            if (_phase == Phase::connecting)
                fail(CcvItsConnectionException(
                    unreachableMessage(_host, _port),
                    QStringLiteral("connect timed out after %1 ms").arg(qint64(_timings.connect.count()))));
            else if (_phase == Phase::reading)
                fail(CcvItsConnectionException(_limitMessage));
        });
        connect(&_t2, &QTimer::timeout, this, [this] {
            if (_phase == Phase::reading)
                fail(CcvItsConnectionException(_t2Message));
        });
    }

    ~PaymentChannel() override { shutDown(); }

    // Ends a connect or a read under way with a failure, as a dropped connection would.
    void stop() {
        // Does nothing between connect and read, when no wait is under way. A caller that must
        // also stop there needs a flag of its own, as repeatLastMessage has.
        if (_phase == Phase::connecting || _phase == Phase::reading)
            fail(CcvItsConnectionException(QStringLiteral("Gestopt")));
    }

    // Closes the connection at once; nothing is reported after this.
    void shutDown() {
        // The phase is closed and the signals are cut before abort, which can itself emit
        // disconnected; otherwise the handlers would report a failure for a close made on purpose.
        // The completion is not settled, so a waiter is not resumed from here.
        _phase = Phase::done;
        _limit.stop();
        _t2.stop();
        QObject::disconnect(_socket, nullptr, this, nullptr);
        _socket->abort();
    }

    QCoro::Task<> connectTo(QString host, qint64 port) {
        _host = host;
        _port = port;
        // Checked before the cast to quint16, which would wrap: 70000 would become port 4464 and
        // reach some other service.
        if (port < 1 || port > 65535)
            throw CcvItsConnectionException(unreachableMessage(host, port), QStringLiteral("invalid port"));
        // The phase is set before connecting so that a signal raised during connectToHost is
        // already counted.
        begin(Phase::connecting);
        _limit.start(_timings.connect);
        _socket->connectToHost(host, quint16(port));
        co_await _completion.wait();
        if (_error)
            throw *_error;
    }

    // Call this between connectTo and readResponse. Errors signalled in that gap are ignored by
    // the handlers, and readResponse finds a lost connection by looking at the socket state.
    void send(const QString& xml) {
        _socket->write(OpiFrameReader::encode(xml));
        _socket->flush();
    }

    // Waits for the CardServiceResponse; with `expectedRequestId` only one carrying that RequestID ends the
    // wait, and one for another request is logged and passed over like any other message.
    QCoro::Task<OpiCardServiceResponse>
    readResponse(std::chrono::milliseconds limit, QString limitMessage,
                 std::optional<QString> expectedRequestId = std::nullopt) {
        // Two limits run side by side. T2 bounds the silence between messages and starts again at
        // each message passed over, while the overall limit runs on. With a T2 of 50 s and
        // messages at 40 s and 80 s, T2 would end the wait at 130 s unless the overall limit comes
        // first.
        begin(Phase::reading);
        _limitMessage = limitMessage;
        _expectedRequestId = expectedRequestId;
        _t2Message = kT2FirstMessage();
        _t2.start(_timings.t2);
        _limit.start(limit);
        // Bytes that came in before the wait began, and a close that happened meanwhile.
        consume(_socket->readAll());
        // A close before the phase became reading has already sent its signals, and they were
        // ignored. Without this check the wait would last until a timer ran out. Buffered bytes
        // are consumed first, so an answer sent just before the close still counts.
        if (_phase == Phase::reading && _socket->state() == QAbstractSocket::UnconnectedState)
            closedByTerminal();
        co_await _completion.wait();
        if (_error)
            throw *_error;
        co_return *_response;
    }

private:
    // The phase decides whether an event counts: connecting and reading have a waiter, idle and
    // done have none. A channel passes through done between its connect and its read.
    enum class Phase { idle, connecting, reading, done };

    // Connect and read use the same completion one after the other, so the error and the settled
    // state of the first wait must be cleared before the second.
    void begin(Phase phase) {
        _phase = phase;
        _error.reset();
        _completion.reset();
    }

    // The phase changes before the completion is settled, so later events in the same call chain
    // find the wait over and cannot settle it a second time.
    void finish() {
        _phase = Phase::done;
        _limit.stop();
        _t2.stop();
        _completion.settle();
    }

    // The error is stored first because the resumed coroutine looks at it to choose between
    // throwing and returning.
    void fail(CcvItsConnectionException error) {
        _error = std::move(error);
        finish();
    }

    void closedByTerminal() {
        // The last bytes may arrive together with the close, so they are read before the close is
        // judged; a complete answer among them ends the wait normally.
        consume(_socket->readAll());
        if (_phase == Phase::reading)
            fail(CcvItsConnectionException(kClosedMessage()));
    }

    // One read may hold part of a frame or several frames. A partial frame stays in the reader
    // until the next call, and the loop takes whole frames until none is left or the phase ends.
    // Exceeding a size limit fails the wait.
    void consume(const QByteArray& bytes) {
        if (!_reader.append(bytes)) {
            if (_phase == Phase::reading)
                fail(CcvItsConnectionException(
                    kChannelErrorMessage(),
                    QStringLiteral("more than %1 bytes unread").arg(OpiFrameReader::kMaxBufferedBytes)));
            return;
        }
        while (_phase == Phase::reading) {
            if (_reader.oversized()) {
                fail(CcvItsConnectionException(
                    kChannelErrorMessage(),
                    QStringLiteral("frame longer than %1 bytes").arg(OpiFrameReader::kMaxFrameBytes)));
                return;
            }
            const auto frame = _reader.takeFrame();
            if (!frame)
                return;
            const QString text = OpiFrameReader::decode(*frame);
            // Empty text and text that cannot be parsed skip the T2 restart at the end of the
            // loop, so such input does not prolong the wait.
            if (text.isEmpty())
                continue;
            OpiMessage message;
            try {
                message = CcvItsOpiMessages::parseMessage(text);
            } catch (const OpiFormatException&) {
                continue;
            }
            if (const auto* response = std::get_if<OpiCardServiceResponse>(&message)) {
                // With "12" expected, an answer for "11" is logged and the wait goes on. The
                // comparison is on exact text, so the caller must pass the id in the form the
                // terminal returns.
                if (!_expectedRequestId || response->requestId == *_expectedRequestId) {
                    _response = *response;
                    finish();
                    return;
                }
                vlog(QStringLiteral(
                         "[CcvItsOpiClient] antwoord voor een ander verzoek genegeerd: RequestID=%1 "
                         "verwacht=%2 RequestType=%3")
                         .arg(response->requestId, *_expectedRequestId, response->requestType));
            }
            // A device request on this channel, an unknown message or an answer to another request is not
            // taken, but it shows the terminal is alive.
            _t2Message = kT2AfterDeviceRequestMessage();
            // Starting a running timer again resets it, giving the terminal a full new T2 period.
            // The overall limit is left as it is.
            _t2.start(_timings.t2);
        }
    }

    CcvItsOpiTimings _timings;
    QTcpSocket* _socket;
    QTimer _limit;
    QTimer _t2;
    CoroutineCompletion _completion;
    OpiFrameReader _reader;
    Phase _phase = Phase::idle;
    QString _host;
    qint64 _port = 0;
    QString _limitMessage;
    QString _t2Message;
    // Empty for abort, repeat and reprint, where the first CardServiceResponse ends the wait
    // whatever its id.
    std::optional<QString> _expectedRequestId;
    std::optional<CcvItsConnectionException> _error;
    std::optional<OpiCardServiceResponse> _response;
};

// The channel is the context of the queued resumption of its waiter, and the waiter's frame owns the channel:
// it is deleted from the event loop, not inside that resumption.
struct DeleteChannelLater {
    void operator()(PaymentChannel* channel) const {
        // The deletion comes later, so the channel is silenced and closed right away; no socket or
        // timer event can act on it in between.
        channel->shutDown();
        channel->deleteLater();
    }
};
using PaymentChannelPtr = std::unique_ptr<PaymentChannel, DeleteChannelLater>;

PaymentChannelPtr openChannel(const CcvItsOpiTimings& timings) {
    return PaymentChannelPtr(new PaymentChannel(timings));
}

// Opens a listening socket that other listeners of this program may hold at the same time (SO_REUSEPORT).
std::optional<QString> listenShared(QTcpServer& server, const QHostAddress& address, quint16 port) {
#if defined(Q_OS_UNIX)
    // The reuse options have to be set before bind, so an IPv4 address gets a socket made by hand.
    // An address without an IPv4 form goes to the server's own listen below and is not shared.
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
        // The port and the address are both in host byte order here, and the socket structure
        // needs network byte order.
        sockaddr_in socketAddress{};
        socketAddress.sin_family = AF_INET;
        socketAddress.sin_port = htons(port);
        socketAddress.sin_addr.s_addr = htonl(ipv4);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress) != 0 ||
            ::listen(fd, 50) != 0) {
            // The error text is taken before close, which may overwrite errno.
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return error;
        }
        // From here on the server owns the descriptor and closes it; if it refuses, closing is
        // still up to this function.
        if (!server.setSocketDescriptor(fd)) {
            ::close(fd);
            return server.errorString();
        }
        return std::nullopt;
    }
#endif
    if (!server.listen(address, port))
        return server.errorString();
    return std::nullopt;
}

// The register's listen port: every connection the terminal opens carries one device request, which is
// answered at once and the connection closed.
class DeviceListener : public QObject {
public:
    DeviceListener(QString workStationId, CcvItsOpiClient::DeviceRequestHandler handler)
        : _workStationId(std::move(workStationId)), _handler(std::move(handler)) {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = _server.nextPendingConnection())
                serve(socket);
        });
    }

    ~DeviceListener() override {
        // The sockets were made children of this object in serve, which is how they are found
        // here. Their handlers are cut before abort so that no drop runs while the listener is
        // being destroyed.
        _server.close();
        for (QTcpSocket* socket : findChildren<QTcpSocket*>()) {
            QObject::disconnect(socket, nullptr, this, nullptr);
            socket->abort();
        }
    }

    std::optional<QString> open(const QHostAddress& address, qint64 port) {
        // Port 0 is allowed and lets the system pick a free port; port() then gives the real
        // number, which the client reports through listenerOpened.
        if (port < 0 || port > 65535)
            return QStringLiteral("invalid listen port %1").arg(port);
        return listenShared(_server, address, quint16(port));
    }

    quint16 port() const { return _server.serverPort(); }

private:
    void serve(QTcpSocket* socket) {
        // A pending connection belongs to the server at first; taking it over lets the destructor
        // find it among the children.
        socket->setParent(this);
        socket->setReadBufferSize(OpiFrameReader::kMaxFrameBytes + 4);
        // Each connection has its own reader, kept by the handler, so parts of a frame from two
        // connections cannot mix.
        auto reader = std::make_shared<OpiFrameReader>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader] {
            // Too much data or a frame that is too long ends the connection without an answer. An
            // incomplete frame just waits for the next readyRead.
            if (!reader->append(socket->readAll()) || reader->oversized()) {
                drop(socket);
                return;
            }
            const auto frame = reader->takeFrame();
            if (!frame)
                return;
            // One request per connection; whatever follows is ignored.
            QObject::disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
            const auto answer = answerFor(OpiFrameReader::decode(*frame));
            if (!answer) {
                drop(socket);
                return;
            }
            socket->write(OpiFrameReader::encode(*answer));
            socket->flush();
            // Unlike abort, this sends the bytes still waiting before it closes, so the answer is
            // not cut off. The disconnected signal then deletes the socket.
            socket->disconnectFromHost();
        });
        // A connection that ends before a whole frame is simply closed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { drop(socket); });
    }

    void drop(QTcpSocket* socket) {
        // The signals are cut first because abort may emit more of them, and the error handler
        // would call drop again.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }

    // The framed answer to one received text; none for text that cannot be parsed.
    std::optional<QString> answerFor(const QString& text) {
        if (text.isEmpty())
            return std::nullopt;
        OpiMessage message;
        try {
            message = CcvItsOpiMessages::parseMessage(text);
        } catch (const OpiFormatException&) {
            return std::nullopt;
        }
        if (const auto* request = std::get_if<OpiDeviceRequest>(&message)) {
            if (_handler) {
                // The terminal waits for this answer; what the register does with the content must not keep
                // it from getting one.
                try {
                    // The handler runs on the event loop before the answer is built, so a slow
                    // handler keeps the terminal waiting.
                    _handler(*request);
                } catch (const std::exception&) {
                }
            }
            return CcvItsOpiMessages::buildDeviceResponse(request->outDeviceTarget, request->requestId,
                                                          _workStationId);
        }
        // A message that parses but is not a device request is answered too, with an empty target
        // and request id.
        return CcvItsOpiMessages::buildDeviceResponse(QString(), QString(), _workStationId);
    }

    QTcpServer _server;
    QString _workStationId;
    CcvItsOpiClient::DeviceRequestHandler _handler;
};

} // namespace

// The two-argument form of arg fills both places in one pass, so a "%2" inside the message stays
// as it is. Message "A" with cause "B" reads "CcvItsConnectionException: A (B)"; without a cause
// the brackets are left out.
CcvItsConnectionException::CcvItsConnectionException(const QString& message, std::optional<QString> cause)
    : std::runtime_error(QStringLiteral("CcvItsConnectionException: %1%2")
                             .arg(message, cause ? QStringLiteral(" (%1)").arg(*cause) : QString())
                             .toStdString()),
      _message(message), _cause(std::move(cause)) {}

QString CcvItsConnectionException::toString() const {
    return QString::fromStdString(what());
}

CcvItsOpiClient::CcvItsOpiClient(CcvItsConfig config, CcvItsOpiClientOptions options, QObject* parent)
    : QObject(parent), _config(std::move(config)), _options(std::move(options)) {}

CcvItsOpiClient::~CcvItsOpiClient() = default;

void CcvItsOpiClient::stop() {
    // The flag is set before the signal so that both views agree: the signal ends a wait under
    // way, and the flag is seen at points where no wait is running.
    _stopped = true;
    Q_EMIT stopping();
}

CcvItsConnectionException CcvItsOpiClient::communicationError(const QString& cause) const {
    return CcvItsConnectionException(QStringLiteral("Fout bij communicatie met terminal %1:%2")
                                         .arg(_config.terminalIp.trimmed())
                                         .arg(_config.payPort),
                                     cause);
}

// Runs in a fixed order: listen, connect, send, read. The request and the handler are taken by
// value because the coroutine outlives the call that started it.
QCoro::Task<OpiCardServiceResponse>
CcvItsOpiClient::sendCardServiceRequest(OpiCardServiceRequest request, DeviceRequestHandler onDeviceRequest) {
    // Locals close listener and connection on every way out, also when failing. Every failure leaves as
    // a connection exception: one that is one already as it is, any other with its text.
    const auto connectionFailure = [this](const auto& failed) {
        if (failed.template holds<CcvItsConnectionException>())
            failed.rethrow();
        return communicationError(failed.errorMessage());
    };
    // The listener must be open before the request goes out, because the terminal may send device
    // requests during the payment. Listener and channel are kept together in this outcome, so both
    // live until the coroutine ends.
    auto opening = outcomeOf<std::exception>([&] {
        auto listener = std::make_unique<DeviceListener>(_config.workStationId, std::move(onDeviceRequest));
        if (const auto error = listener->open(_options.listenAddress, _config.posListenPort))
            throw communicationError(*error);
        Q_EMIT listenerOpened(listener->port());
        return std::make_pair(std::move(listener), openChannel(_options.timings));
    });
    if (!opening)
        throw connectionFailure(opening);
    const PaymentChannelPtr& channel = opening.value().second;
    auto connecting = asOutcome<std::exception>(
        [&] { return channel->connectTo(_config.terminalIp.trimmed(), _config.payPort); });
    // The guard ties the wait to this client, so the code after it does not use members of a
    // client that has gone.
    const TaskOutcome<void> connected = co_await guard(this, connecting);
    if (!connected)
        throw connectionFailure(connected);
    const TaskOutcome<void> sent = outcomeOf<std::exception>(
        [&] { channel->send(CcvItsOpiMessages::buildCardServiceRequest(request)); });
    if (!sent)
        throw connectionFailure(sent);
    // Only the answer carrying this payment's RequestID is its outcome.
    auto reading = asOutcome<std::exception>([&] {
        // The id is converted to its numeric form because that is what the answer's RequestID is
        // compared with.
        return channel->readResponse(_options.timings.payment, kPaymentLimitMessage(),
                                     CcvItsOpiMessages::toNumericRequestId(request.requestId));
    });
    TaskOutcome<OpiCardServiceResponse> response = co_await guard(this, reading);
    if (!response)
        throw connectionFailure(response);
    co_return std::move(response).value();
}

// Uses a connection of its own beside the payment's and opens no listener. Each failure ends it
// quietly, so its completion does not show that the terminal accepted the abort.
QCoro::Task<> CcvItsOpiClient::sendAbortRequest(QString requestId, QString workStationId) {
    // A failure is left alone: the payment's own connection reports how the payment ended.
    auto opening = outcomeOf<std::exception>([&] { return openChannel(_options.timings); });
    if (!opening)
        co_return;
    const PaymentChannelPtr& channel = opening.value();
    auto connecting = asOutcome<std::exception>(
        [&] { return channel->connectTo(_config.terminalIp.trimmed(), _config.payPort); });
    const TaskOutcome<void> connected = co_await guard(this, connecting);
    if (!connected)
        co_return;
    const TaskOutcome<void> sent = outcomeOf<std::exception>(
        [&] { channel->send(CcvItsOpiMessages::buildAbortRequest(requestId, workStationId)); });
    if (!sent)
        co_return;
    auto reading = asOutcome<std::exception>(
        [&] { return channel->readResponse(_options.timings.abort, kPaymentLimitMessage()); });
    // The content is not used, but leaving at once would close the channel with abort and could
    // discard the request before it was sent.
    co_await reading;
}

QCoro::Task<std::optional<OpiCardServiceResponse>> CcvItsOpiClient::repeatLastMessage() {
    // Any failure means no answer.
    auto opening = outcomeOf<std::exception>([&] { return openChannel(_options.timings); });
    // Also covers a stop that came before this call, whose signal no channel was there to receive.
    if (!opening || _stopped)
        co_return std::nullopt;
    const PaymentChannelPtr& channel = opening.value();
    PaymentChannel* const open = channel.get();
    // The channel is the context of the connection, so the link goes when the channel is deleted.
    // A stop after the wait has ended does nothing.
    connect(this, &CcvItsOpiClient::stopping, open, [open] { open->stop(); });
    auto connecting = asOutcome<std::exception>(
        [&] { return channel->connectTo(_config.terminalIp.trimmed(), _config.payPort); });
    const TaskOutcome<void> connected = co_await guard(this, connecting);
    if (!connected)
        co_return std::nullopt;
    // A stop just after the connect finished found the channel in phase done and had no effect on
    // it, so the flag is checked before anything is sent.
    if (_stopped)
        co_return std::nullopt;
    const TaskOutcome<void> sent = outcomeOf<std::exception>(
        [&] { channel->send(CcvItsOpiMessages::buildRepeatLastMessage(_config.workStationId)); });
    if (!sent)
        co_return std::nullopt;
    // No RequestID is asked for, so the caller gets whatever answer the terminal repeats and has
    // to compare its requestId itself.
    auto reading = asOutcome<std::exception>(
        [&] { return channel->readResponse(_options.timings.repeatLastMessage, kPaymentLimitMessage()); });
    TaskOutcome<OpiCardServiceResponse> response = co_await guard(this, reading);
    if (!response)
        co_return std::nullopt;
    co_return std::move(response).value();
}

QCoro::Task<QStringList> CcvItsOpiClient::sendTicketReprint(QString requestId) {
    // Declared before the listener because the handler writes to it by reference; locals go in
    // reverse order, so the listener is gone before the lines are.
    QStringList lines;
    DeviceListener listener(_config.workStationId, [&lines](const OpiDeviceRequest& request) {
        if (request.isPrinterOutput())
            lines += request.printLines;
    });
    // Failures to listen, connect or build the request are thrown to the caller, unlike a
    // connection failure during the read.
    if (const auto error = listener.open(_options.listenAddress, _config.posListenPort))
        throw communicationError(*error);
    Q_EMIT listenerOpened(listener.port());
    auto channel = openChannel(_options.timings);
    // Awaited tasks are named first: GCC 12 may free temporaries of an awaited expression early.
    auto connecting = channel->connectTo(_config.terminalIp.trimmed(), _config.payPort);
    co_await guard(this, connecting);
    channel->send(CcvItsOpiMessages::buildTicketReprint(requestId, _config.workStationId));
    // A connection failure while reading is left alone: the lines that came in so far are the result.
    auto reading = asOutcome<CcvItsConnectionException>(
        [&] { return channel->readResponse(_options.timings.reprint, kPaymentLimitMessage()); });
    // While this waits, the event loop also serves the listener, and its handler collects the
    // printed lines. The answer on the channel only marks the end.
    co_await reading;
    co_return lines;
}

} // namespace venquil
