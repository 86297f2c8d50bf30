/*
 * Holds one conversation with the till over a socket that lives no longer than the call. Socket
 * signals and the timer settle the same completion, which tells that something happened but not
 * what; the waiting coroutine then looks at the socket state, _bytes and _ended to find out. A
 * step sends its request and reads until a marker of that answer shows up, so the steps must keep
 * their order. A failure while connecting, identifying or reading the groups ends the call with an
 * exception, while a failed read of the categories does not.
 */
#include "services/kds/touch_point_socket_client.h"
#include "core/runtime/owner_guard.h"

#include "services/runtime/coroutine_completion.h"
#include "services/runtime/task_outcome.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace venquil {

namespace touch_point_socket_client_detail {

// One connection to the till: collects what arrives and wakes the read in progress on every chunk, on the
// end of the connection and at the deadline.
class TouchPointLezer : public QObject {
public:
    explicit TouchPointLezer(std::chrono::milliseconds timeout)
        : _timeout(timeout), _socket(new QTcpSocket(this)), _completion(this) {
        _timer.setSingleShot(true);
        connect(_socket, &QTcpSocket::connected, this, [this] { _completion.settle(); });
        connect(_socket, &QTcpSocket::readyRead, this, [this] {
            _bytes += _socket->readAll();
            _completion.settle();
        });
        connect(_socket, &QTcpSocket::disconnected, this, [this] { end(); });
        connect(_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
            // Set before end() wakes the wait, as verbind puts this text in its exception.
            _errorText = _socket->errorString();
            end();
        });
        connect(&_timer, &QTimer::timeout, this, [this] { _completion.settle(); });
    }

    ~TouchPointLezer() override {
        // abort() can emit disconnected, and the socket, a child object, is deleted after the
        // members here are gone; without this its signals would reach a completion that is being
        // torn down.
        QObject::disconnect(_socket, nullptr, this, nullptr);
        _socket->abort();
    }

    QCoro::Task<> verbind(QString host, int port) {
        // Checked before the cast to 16 bits below, where 65536 would become port 0.
        if (port < 1 || port > 65535)
            throw TouchPointSocketException(TouchPointFout::geenVerbinding,
                                            QStringLiteral("Ongeldige poort %1").arg(port));
        _completion.reset();
        _timer.start(_timeout);
        _socket->connectToHost(host, static_cast<quint16>(port));
        co_await _completion.wait();
        _timer.stop();
        // The wait also ends on an error or on the timer, so the socket state decides. If the
        // connection did not end by itself, the timer was first.
        if (_socket->state() != QAbstractSocket::ConnectedState)
            throw TouchPointSocketException(
                TouchPointFout::geenVerbinding,
                _ended ? _errorText
                       : QStringLiteral("Geen verbinding binnen %1 s").arg(_timeout.count() / 1000.0));
    }

    void schrijf(const QByteArray& request) {
        _socket->write(request);
        _socket->flush();
    }

    // The answer once it holds one of the markers; what was received is then forgotten.
    QCoro::Task<QString> leesTot(QStringList markers) {
        // One deadline for the whole answer: a till that keeps sending small chunks cannot stretch
        // it.
        QDeadlineTimer deadline(_timeout);
        for (;;) {
            // The whole buffer is decoded anew, so a marker split over two chunks is found when
            // the second is in.
            const QString text = touchPointDecodeer(_bytes);
            for (const QString& marker : markers) {
                if (text.contains(marker)) {
                    _bytes.clear();
                    co_return text;
                }
            }
            // Tested after the markers, so an answer completed just before the connection closed
            // still counts.
            if (_ended || deadline.hasExpired()) {
                std::optional<QString> detail;
                if (!text.isEmpty())
                    detail = QStringLiteral("onvolledig (%1 tekens)").arg(text.size());
                throw TouchPointSocketException(TouchPointFout::geenAntwoord, detail);
            }
            // No event is handled between the look at the buffer and this reset, so no chunk's
            // wake-up is lost.
            _completion.reset();
            // What is left of the deadline: after 4 of 15 seconds the timer gets 11.
            _timer.start(std::chrono::milliseconds(deadline.remainingTime()));
            co_await _completion.wait();
            _timer.stop();
        }
    }

private:
    void end() {
        _ended = true;
        _completion.settle();
    }

    std::chrono::milliseconds _timeout;
    QTcpSocket* _socket;
    QTimer _timer;
    CoroutineCompletion _completion;
    QByteArray _bytes;
    // Stays true once set, since the object serves a single connection.
    bool _ended = false;
    QString _errorText;
};

// A refusal gives an empty list instead of an exception, so haalOp still returns the groups.
std::vector<TouchPointGroep> leesKpCategorieen(const QString& answer) {
    if (answer.contains(QStringLiteral("<FAILEDERROR")))
        return {};
    return parseTouchPointKpCategorieen(answer);
}

} // namespace touch_point_socket_client_detail

using namespace touch_point_socket_client_detail;

QCoro::Task<TouchPointGegevens> TouchPointSocketClient::haalOp(QString host, int port,
                                                               QString socketcode) const {
    // The reader and its connection end with this call on every way out.
    const auto lezer = std::make_unique<TouchPointLezer>(_timeout);
    auto connecting = lezer->verbind(host, port);
    co_await guard(_lifetime, connecting);

    lezer->schrijf(touchPointIdentifyRequest(socketcode));
    auto identifying = lezer->leesTot(touchPointIdentifyEinde());
    const QString identified = co_await guard(_lifetime, identifying);
    // Looked at before OK, so an error text that contains those letters is refused too. EPASSWORD
    // singles out a wrong socket code.
    if (identified.contains(QStringLiteral("<FAILEDERROR")))
        throw TouchPointSocketException(identified.contains(QStringLiteral("EPASSWORD"))
                                            ? TouchPointFout::socketcodeFout
                                            : TouchPointFout::onleesbaar,
                                        identified.trimmed());
    if (!identified.contains(QStringLiteral("OK")))
        throw TouchPointSocketException(TouchPointFout::onleesbaar, identified.trimmed());

    lezer->schrijf(touchPointProductgroepRequest());
    auto readingGroups = lezer->leesTot(touchPointProductgroepEinde());
    const QString groupsAnswer = co_await guard(_lifetime, readingGroups);
    if (groupsAnswer.contains(QStringLiteral("<FAILEDERROR")))
        throw TouchPointSocketException(TouchPointFout::onleesbaar, groupsAnswer.trimmed());
    TouchPointGegevens gegevens;
    gegevens.productgroepen = parseTouchPointGroepen(groupsAnswer);

    // Without KP categories (refused, no answer in time, connection gone) the groups still count.
    lezer->schrijf(touchPointKpCategorieRequest());
    auto readingCategories =
        asOutcome<TouchPointSocketException>(lezer->leesTot(touchPointKpCategorieEinde()));
    const TaskOutcome<QString> categoriesAnswer = co_await guard(_lifetime, readingCategories);
    if (categoriesAnswer)
        gegevens.kpCategorieen = leesKpCategorieen(categoriesAnswer.value());
    co_return gegevens;
}

} // namespace venquil
