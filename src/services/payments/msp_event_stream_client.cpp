/*
 * Holds a hand-written HTTP client that reads one event stream until an event settles the awaited
 * order. awaitOutcome() checks the input, creates the shared Waiter, starts the overall timer and
 * opens the socket; onConnected() then writes the prepared request. Received bytes pass through
 * onData() for the headers, processBodyBytes() for chunk framing, drainSse() for splitting at
 * blank lines and parseSseBlock() for the decision. Once a wait is open, its ending goes through
 * finish(), which takes the Waiter out first, so later endings find nothing to complete.
 */
#include "services/payments/msp_event_stream_client.h"
#include "core/runtime/owner_guard.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTcpSocket>

#include <coroutine>
#include <initializer_list>
#include <utility>

namespace venquil {

namespace {

// finish() compares against this text to keep the owner's callback silent, so a deliberate end has
// to pass exactly this reason.
const QString& kAborted() {
    static const QString value = QStringLiteral("aborted");
    return value;
}
// Covers what goes wrong before the request is handed to the socket: an unusable port, no TLS
// support, a connect timeout, an early socket error or close, or a short write.
const QString& kConnectFailed() {
    static const QString value = QStringLiteral("connect_failed");
    return value;
}
// The server closed an established connection without a settling event.
const QString& kStreamDone() {
    static const QString value = QStringLiteral("stream_done");
    return value;
}
// A socket error after connecting, or a server that exceeded one of the size caps.
const QString& kStreamError() {
    static const QString value = QStringLiteral("stream_error");
    return value;
}
// This limit runs from awaitOutcome() on, so the time spent connecting counts towards it.
const QString& kOverallTimeout() {
    static const QString value = QStringLiteral("overall_timeout");
    return value;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

// A token that would break the request's header lines is not sent at all.
bool usableToken(const QString& token) {
    if (token.isEmpty())
        return false;
    // Codes below 0x20 include CR and LF, which would end the Authorization line early and start a
    // new header. A space (0x20) inside the token passes.
    for (const QChar c : token) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// Stricter than toLongLong() with base 16, which also takes a sign or a "0x" prefix: "1a" passes,
// "-5", "0x1a" and an empty text do not.
bool isPlainHex(const QString& text) {
    for (const QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
              (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return false;
    }
    return !text.isEmpty();
}

QString withoutTrailingSpace(QString line) {
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// The first of `keys` holding a non-blank text (trimmed) or a number (its decimal text).
std::optional<QString> readString(const Json& object, std::initializer_list<const char*> keys) {
    // The order of the keys is their precedence. A blank text or a value of another type does not
    // stop the search, so the next spelling still gets its chance.
    for (const char* key : keys) {
        const auto it = object.find(key);
        if (it == object.end())
            continue;
        if (it->is_string()) {
            const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
            if (!text.isEmpty())
                return text;
        } else if (it->is_number()) {
            // An id sent as the number 1234 becomes "1234" and can be compared with an id held as
            // text.
            return QString::fromStdString(it->dump());
        }
    }
    return std::nullopt;
}

} // namespace

// The pending result of one wait. The waiting coroutine holds it too, so it can read the outcome even when
// the client is gone by the time it resumes.
struct MspEventStreamClient::Waiter {
    bool done = false;
    MspEventOutcome outcome;
    // Empty until the coroutine suspends. A result that comes earlier only sets `done`, and
    // await_ready() then skips the suspension.
    std::coroutine_handle<> handle;

    void complete(const MspEventOutcome& value) {
        if (done)
            return;
        done = true;
        outcome = value;
        // Resumed on a later turn of the event loop, never inside a socket's or timer's own signal.
        if (const auto h = std::exchange(handle, {}))
            QTimer::singleShot(0, [h] { h.resume(); });
    }

    // Holds the Waiter by shared pointer, because finish() drops the client's own reference before
    // completing it.
    struct Awaiter {
        std::shared_ptr<Waiter> waiter;
        bool await_ready() const noexcept { return waiter->done; }
        void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
        void await_resume() const noexcept {}
    };
};

MspEventStreamClient::MspEventStreamClient(FallbackCallback onFallback,
                                           std::chrono::milliseconds connectTimeout, QObject* parent)
    : QObject(parent), _onFallback(std::move(onFallback)), _connectTimeout(connectTimeout) {
    _overallTimer.setSingleShot(true);
    _connectTimer.setSingleShot(true);
    connect(&_overallTimer, &QTimer::timeout, this,
            [this] { finish(MspEventOutcome::unknown(), kOverallTimeout()); });
    // With TLS `_connected` turns true only after the handshake, so this limit covers the TCP
    // connect and the handshake together.
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        if (!_connected)
            finish(MspEventOutcome::unknown(), kConnectFailed());
    });
}

MspEventStreamClient::~MspEventStreamClient() {
    // A wait still open ends quietly, as an abort does.
    finish(MspEventOutcome::unknown(), kAborted());
}

// None means "not decided yet": parseSseBlock() then leaves the wait open for a later event.
std::optional<MspEventOutcomeKind> MspEventStreamClient::classificeer(const QString& financialStatus) {
    const QString status = financialStatus.trimmed().toLower();
    if (status == QStringLiteral("completed"))
        return MspEventOutcomeKind::completed;
    if (status == QStringLiteral("cancelled") || status == QStringLiteral("canceled") ||
        status == QStringLiteral("void") || status == QStringLiteral("expired") ||
        status == QStringLiteral("failed"))
        return MspEventOutcomeKind::failed;
    return std::nullopt;
}

QCoro::Task<MspEventOutcome> MspEventStreamClient::awaitOutcome(QString eventsToken, QString merchantOrderId,
                                                                std::chrono::milliseconds overallTimeout,
                                                                QUrl streamUrl) {
    const QString token = eventsToken.trimmed();
    if (!usableToken(token) || streamUrl.host().isEmpty())
        co_return MspEventOutcome::unknown();
    const QString scheme = streamUrl.scheme().toLower();
    const bool plainLoopback = scheme == QStringLiteral("http") && isLoopbackHost(streamUrl.host());
    if (scheme != QStringLiteral("https") && !plainLoopback)
        co_return MspEventOutcome::unknown();
    // The flag is never reset, so a second call is refused even after the first wait has ended. A
    // call turned away by the checks above does not use up the client.
    if (_started)
        co_return MspEventOutcome::unknown(); // one wait per client
    _started = true;

    auto waiter = std::make_shared<Waiter>();
    // Has to be set before openSocket(), which can call finish() at once, for instance for a bad
    // port. Without it that result would reach nobody and the coroutine would wait on.
    _waiter = waiter;
    _expectedOrderId = merchantOrderId.trimmed();
    _overallTimer.start(overallTimeout);
    openSocket(streamUrl, token);

    Waiter::Awaiter awaiting{waiter};
    // The client may be destroyed during this await, so the outcome is read from the local
    // `waiter` and not from a member.
    co_await guard(_lifetime, awaiting);
    co_return waiter->outcome;
}

void MspEventStreamClient::abort() {
    finish(MspEventOutcome::unknown(), kAborted());
}

// False before the first wait and again as soon as finish() has taken the Waiter. The parsing
// steps ask this to stop once the outcome is known.
bool MspEventStreamClient::waiting() const {
    return _waiter && !_waiter->done;
}

void MspEventStreamClient::openSocket(const QUrl& url, const QString& token) {
    const bool tls = url.scheme().toLower() == QStringLiteral("https");
    const int port = url.port(tls ? 443 : 80);
    if (port < 1 || port > 65535 || (tls && !QSslSocket::supportsSsl())) {
        finish(MspEventOutcome::unknown(), kConnectFailed());
        return;
    }

    QString target = url.path(QUrl::FullyEncoded);
    if (target.isEmpty())
        target = QStringLiteral("/");
    if (url.hasQuery())
        target += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    QString hostHeader = url.host(QUrl::FullyEncoded);
    if (hostHeader.contains(QLatin1Char(':')))
        hostHeader = QLatin1Char('[') + hostHeader + QLatin1Char(']'); // an IPv6 literal
    // The token goes out as it is, without a scheme word in front. "Connection: close" asks the
    // server to end a body by closing, which onSocketError() and the disconnect handler report as
    // "stream_done".
    const QString request =
        QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1\r\n") + QStringLiteral("Host: ") +
        hostHeader + QStringLiteral("\r\n") + QStringLiteral("Authorization: ") + token +
        QStringLiteral("\r\n") + QStringLiteral("Accept: text/event-stream\r\n") +
        QStringLiteral("Cache-Control: no-cache\r\n") + QStringLiteral("Connection: close\r\n\r\n");
    _request = request.toUtf8();

    const QString host = url.host();
    if (tls) {
        auto* socket = new QSslSocket(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates());
        socket->setSslConfiguration(configuration);
        // Waits for `encrypted` and not `connected`: the request carries the token and must not be
        // written before the handshake is done.
        connect(socket, &QSslSocket::encrypted, this, &MspEventStreamClient::onConnected);
        _socket = socket;
    } else {
        _socket = new QTcpSocket(this);
        connect(_socket, &QTcpSocket::connected, this, &MspEventStreamClient::onConnected);
    }
    // Bytes are handed over in bounded portions, so the caps on what this side holds can take effect.
    _socket->setReadBufferSize(kMaxHeaderBytes);
    connect(_socket, &QAbstractSocket::errorOccurred, this, &MspEventStreamClient::onSocketError);
    connect(_socket, &QAbstractSocket::readyRead, this, &MspEventStreamClient::onReadyRead);
    connect(_socket, &QAbstractSocket::disconnected, this, [this] {
        if (!_socket)
            return;
        // An event that arrived together with the close can still settle the wait. If it does, the
        // finish() below finds no Waiter and changes nothing.
        const QByteArray rest = _socket->readAll();
        if (!rest.isEmpty())
            onData(rest);
        finish(MspEventOutcome::unknown(), _connected ? kStreamDone() : kConnectFailed());
    });

    _connectTimer.start(_connectTimeout);
    if (tls)
        static_cast<QSslSocket*>(_socket)->connectToHostEncrypted(host, quint16(port));
    else
        _socket->connectToHost(host, quint16(port));
}

void MspEventStreamClient::onConnected() {
    if (!_socket || !waiting())
        return;
    _connected = true;
    _connectTimer.stop();
    _socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // The socket buffers the request, so a count other than its full size, -1 included, means it
    // was not accepted.
    if (_socket->write(_request) != _request.size()) {
        finish(MspEventOutcome::unknown(), kConnectFailed());
        return;
    }
    _socket->flush();
}

void MspEventStreamClient::onReadyRead() {
    if (!_socket)
        return;
    const QByteArray bytes = _socket->readAll();
    onData(bytes);
}

void MspEventStreamClient::onSocketError() {
    if (!_socket)
        return;
    // Before the connection stands every error is a connect failure, be it a refused connection,
    // an unknown host or a failed TLS handshake.
    if (!_connected) {
        finish(MspEventOutcome::unknown(), kConnectFailed());
        return;
    }
    if (_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        // The server ended the stream: what came with the close still counts.
        const QByteArray rest = _socket->readAll();
        if (!rest.isEmpty())
            onData(rest);
        finish(MspEventOutcome::unknown(), kStreamDone());
        return;
    }
    finish(MspEventOutcome::unknown(), kStreamError());
}

void MspEventStreamClient::onData(const QByteArray& bytes) {
    if (!waiting())
        return;
    if (_headersDone) {
        processBodyBytes(bytes);
        return;
    }
    // Headers may arrive in pieces, even with the blank line cut in two, so the search runs over
    // everything gathered so far.
    _headerBytes += bytes;
    // Latin-1 gives one character per byte, so `end` is valid as a position in the text and in
    // `_headerBytes` alike.
    const QString text = QString::fromLatin1(_headerBytes);
    const qsizetype end = text.indexOf(QStringLiteral("\r\n\r\n"));
    if (end < 0) {
        if (_headerBytes.size() > kMaxHeaderBytes)
            finish(MspEventOutcome::unknown(), kStreamError());
        return;
    }
    // The blank line can arrive in the same read that passes the cap, so a header block found
    // complete is measured too.
    if (end > kMaxHeaderBytes) {
        finish(MspEventOutcome::unknown(), kStreamError());
        return;
    }
    _headersDone = true;
    const QString headerText = text.left(end);
    // "HTTP/1.1 200 OK" splits into three words and the second is the status. A missing or
    // non-numeric word gives 0 and so the reason "http_0".
    const QStringList words =
        headerText.section(QStringLiteral("\r\n"), 0, 0).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool ok = false;
    const int status = words.value(1).toInt(&ok);
    _httpStatus = ok ? status : 0;
    _chunked = headerText.toLower().contains(QStringLiteral("transfer-encoding: chunked"));
    // Skips the four bytes of the blank line; whatever follows is already body and must not be
    // lost.
    const QByteArray body = _headerBytes.mid(end + 4);
    _headerBytes.clear();
    // Redirects are not followed: a 301 ends the wait with "http_301", as does every status other
    // than 200 with its own number.
    if (_httpStatus != 200) {
        finish(MspEventOutcome::unknown(), QStringLiteral("http_") + QString::number(_httpStatus));
        return;
    }
    if (!body.isEmpty())
        processBodyBytes(body);
}

void MspEventStreamClient::processBodyBytes(const QByteArray& bytes) {
    if (!_chunked) {
        _eventText += QString::fromLatin1(bytes);
        drainSse();
        return;
    }
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    // The chunk state lives in members, so a chunk may be cut anywhere between two reads. An event
    // that settles the wait ends the loop with the remaining bytes unread.
    while (i < n && waiting()) {
        switch (_chunkState) {
        case ChunkState::size: {
            const char c = bytes[i++];
            if (c == '\r')
                break;
            if (c != '\n') {
                if (_sizeLine.size() >= kMaxSizeLineChars) {
                    finish(MspEventOutcome::unknown(), kStreamError());
                    return;
                }
                _sizeLine += QChar::fromLatin1(c);
                break;
            }
            const QString line = _sizeLine.trimmed();
            _sizeLine.clear();
            if (line.isEmpty())
                break;
            bool ok = false;
            // "1a" gives 26. A size too large for 64 bits leaves `ok` false and is treated like an
            // unreadable one.
            const qint64 size = isPlainHex(line) ? line.toLongLong(&ok, 16) : 0;
            if (ok && size > 0) {
                _chunkRemaining = size;
                _chunkState = ChunkState::data;
            } else {
                _chunkState = ChunkState::trailer; // the last chunk, or a size we cannot read
            }
            break;
        }
        case ChunkState::data: {
            // With 26 bytes due and 10 at hand it takes 10, leaves 16 and stays in this state for
            // the next read.
            const qsizetype take = qsizetype(qMin<qint64>(_chunkRemaining, n - i));
            _eventText += QString::fromLatin1(bytes.mid(i, take));
            i += take;
            _chunkRemaining -= take;
            if (_chunkRemaining == 0) {
                // The event text is kept across chunks, so an event spread over several chunks is
                // joined before it is split off.
                _chunkState = ChunkState::dataCrlf;
                drainSse();
            } else if (_eventText.size() > kMaxEventTextChars) {
                drainSse(); // a huge chunk: split what is complete, or end the wait
            }
            break;
        }
        case ChunkState::dataCrlf:
            if (bytes[i++] == '\n')
                _chunkState = ChunkState::size;
            break;
        case ChunkState::trailer:
            // This state is never left: later bytes are dropped and the wait ends by the close, an
            // error, a timeout or an abort.
            i = n;
            break;
        }
    }
}

void MspEventStreamClient::drainSse() {
    while (waiting()) {
        const qsizetype end = _eventText.indexOf(QStringLiteral("\n\n"));
        if (end < 0) {
            if (_eventText.size() > kMaxEventTextChars)
                finish(MspEventOutcome::unknown(), kStreamError());
            return;
        }
        if (end > kMaxEventTextChars) {
            finish(MspEventOutcome::unknown(), kStreamError());
            return;
        }
        // The block is removed before it is parsed. For "event: a\ndata: {}\n\nda" `end` is 17, 19
        // characters go and "da" stays for the next read.
        const QString block = _eventText.left(end);
        _eventText.remove(0, end + 2);
        parseSseBlock(block);
    }
}

void MspEventStreamClient::parseSseBlock(const QString& block) {
    if (!waiting())
        return;
    std::optional<QString> eventName;
    QStringList dataLines;
    // Other fields and comment lines are skipped; if "event:" appears twice the last one counts.
    for (const QString& raw : block.split(QLatin1Char('\n'))) {
        const QString line = withoutTrailingSpace(raw);
        if (line.startsWith(QStringLiteral("event:")))
            eventName = line.mid(6).trimmed();
        else if (line.startsWith(QStringLiteral("data:")))
            dataLines.push_back(line.mid(5).trimmed());
    }
    // A block without data, such as a keep-alive comment, is no event.
    if (dataLines.isEmpty())
        return;
    // Bounded in size by kMaxEventTextChars; the nesting limit keeps a hostile event from costing more.
    const Json payload = parsePeerJson(dataLines.join(QString()));
    if (payload.is_discarded() || !payload.is_object())
        return;
    // An event without a name is let through and judged by its payload alone.
    if (eventName && *eventName != QStringLiteral("session.order"))
        return;
    const std::optional<QString> orderId = readString(payload, {"order_id", "orderId"});
    // Events of other orders are passed over without ending the wait.
    if (!orderId || *orderId != _expectedOrderId)
        return;
    const QString financialStatus =
        readString(payload, {"financial_status", "financialStatus"}).value_or(QString()).toLower();
    if (financialStatus.isEmpty())
        return;
    const std::optional<QString> transactionId = readString(payload, {"transaction_id", "transactionId"});
    const auto kind = classificeer(financialStatus);
    if (kind == MspEventOutcomeKind::completed)
        finish({MspEventOutcomeKind::completed, financialStatus, transactionId},
               QStringLiteral("event_completed"));
    else if (kind == MspEventOutcomeKind::failed)
        finish({MspEventOutcomeKind::failed, financialStatus, transactionId}, QStringLiteral("event_failed"));
}

void MspEventStreamClient::closeSocket() {
    if (!_socket)
        return;
    // The member is cleared and the signals are cut before abort(), so the `disconnected` it may
    // raise cannot come back into this client. deleteLater() is needed because this often runs
    // inside a signal of that same socket.
    QTcpSocket* socket = std::exchange(_socket, nullptr);
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

void MspEventStreamClient::finish(const MspEventOutcome& outcome, const QString& reason) {
    _overallTimer.stop();
    _connectTimer.stop();
    // Taking the Waiter out first makes a nested or second call harmless. Timers and socket are
    // released even when no wait is open.
    const std::shared_ptr<Waiter> waiter = std::exchange(_waiter, nullptr);
    closeSocket();
    if (!waiter || waiter->done)
        return;
    // The callback runs before the coroutine is resumed, and only for an unknown outcome that is
    // not an abort.
    if (outcome.kind == MspEventOutcomeKind::unknown && reason != kAborted() && _onFallback) {
        try {
            _onFallback(reason);
        } catch (...) {
            // The owner's report is best effort; the wait ends all the same.
        }
    }
    waiter->complete(outcome);
}

} // namespace venquil
