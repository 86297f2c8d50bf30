/*
 * Runs the owner's side of the server: it starts and stops the network thread, takes parsed
 * requests through guard and handler, and sends the answers back. listen() and close() block until
 * the network thread has done their work; answers, trust and stream chunks are posted through
 * toIo() and run there in the order they were posted. Posted work holds its connection by QPointer
 * and tests it on the network thread, so work for a connection that is gone is dropped. The
 * generation taken over in close() does the same for requests still queued towards the owner.
 */
#include "services/network/http/lan_http_server.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/owner_guard.h"
#include "services/network/http/lan_http_connection.h"
#include "services/network/http/lan_http_io.h"
#include "services/network/http/lan_http_log_summary.h"
#include "services/network/http/lan_http_wire.h"
#include "services/runtime/task_outcome.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>

namespace venquil {

namespace lan_http_server_detail {

// A steady clock, so a change of the system time does not disturb the intervals of the log
// summary.
qint64 steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Whether the request's caller closed its connection before its answer was ready.
bool callerLeft(const LanHttpRequest& request) {
    // A request without a connection has no flag and counts as still waiting for its answer.
    return request.callerGone && request.callerGone->load();
}

} // namespace lan_http_server_detail

// Gives requests that differ only in their ids one kind of log line: "/v1/devices/42/name" becomes
// "/v1/devices/<id>/name". The version expression is anchored, so "v1" stays but "v1a" is
// replaced.
QString lanHttpLogPath(const QString& path) {
    static const QRegularExpression version(QStringLiteral("^v[0-9]+$"));
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments)
        if (std::any_of(segment.cbegin(), segment.cend(), [](QChar c) { return c.isDigit(); }) &&
            !version.match(segment).hasMatch())
            segment = QStringLiteral("<id>");
    return segments.join(QLatin1Char('/'));
}

LanHttpServer::LanHttpServer(LanHttpRouter router, Options options, QObject* parent)
    : QObject(parent), _router(std::move(router)), _options(std::move(options)) {
    // The owner's log is called on the owner's thread only: the server's thread hands its lines over.
    _logSummary = std::make_shared<LanHttpLogSummary>([log = _options.log](const QString& line) {
        if (log)
            log(line);
        else
            vlog(line);
    });
    _logFlush = new QTimer(this);
    _logFlush->setInterval(std::chrono::seconds(5));
    // The timer lets counted lines come out even when no further request arrives to trigger a
    // write.
    connect(_logFlush, &QTimer::timeout, this,
            [summary = _logSummary] { summary->flush(lan_http_server_detail::steadyMs()); });
    _logFlush->start();
    _thread.setObjectName(QStringLiteral("LanHttp"));
    // Made without a parent, because a QObject with a parent cannot be moved to another thread. It
    // moves before the thread starts, so calls posted to it run there from the first one on.
    _io = new LanHttpIo(*this);
    _io->moveToThread(&_thread);
    _thread.start();
}

LanHttpServer::LanHttpServer(LanHttpRouter router, QObject* parent)
    : LanHttpServer(std::move(router), Options{}, parent) {}

LanHttpServer::~LanHttpServer() {
    // Has to come while the network thread still runs its event loop, since close() blocks until
    // that loop has done its work.
    close();
    // Goes on its own thread: at the latest when that thread ends.
    _io->deleteLater();
    _thread.quit();
    // After this no code runs on the network thread any more, so the members it shares can be
    // destroyed.
    _thread.wait();
    // What was only counted is told before the server goes, to the diagnostics log: the owner's log may
    // be gone with its owner by now.
    _logSummary->flush(lan_http_server_detail::steadyMs(), true, [](const QString& line) { vlog(line); });
}

std::optional<QString> LanHttpServer::listen(const QHostAddress& address, quint16 port) {
    std::optional<QString> error;
    LanHttpIo* io = _io;
    // The blocking call is what allows the lambda to write to the local `error` by reference.
    // Called from the network thread itself, it would wait for itself forever.
    QMetaObject::invokeMethod(
        io, [io, &error, address, port] { error = io->listen(address, port); }, Qt::BlockingQueuedConnection);
    return error;
}

void LanHttpServer::close() {
    quint64 generation = _generation;
    LanHttpIo* io = _io;
    QMetaObject::invokeMethod(
        io, [io, &generation] { generation = io->closeAll(); }, Qt::BlockingQueuedConnection);
    // From here on serve(), admit() and openStream() calls still queued with an earlier generation
    // return without doing anything.
    _generation = generation;
    // Their connections are gone: what was handed over for them is dropped.
    const auto streams = std::exchange(_streams, {});
    // The map was emptied first, so a slot of closed() that calls back into the server does not
    // change the container being walked. The pointer is tested again after end(), because such a
    // slot may have deleted the stream.
    for (const auto& [link, stream] : streams) {
        if (stream)
            stream->end();
        if (stream)
            delete stream.data();
    }
}

bool LanHttpServer::isProvenAddress(const QString& address) const {
    const std::lock_guard lock(_provenLock);
    return _provenAddresses.count(address) > 0;
}

void LanHttpServer::rememberProven(const std::vector<QString>& addresses) {
    const std::lock_guard lock(_provenLock);
    for (const QString& address : addresses)
        if (!address.isEmpty())
            _provenAddresses.insert(address);
}

// Test and insert happen under one lock, so of several calls for the same new address exactly one
// gets true.
bool LanHttpServer::noteProven(const QString& address) {
    const std::lock_guard lock(_provenLock);
    return _provenAddresses.insert(address).second;
}

// Queued even when called on the network thread itself, so work does not overtake what was posted
// earlier from the same thread.
void LanHttpServer::toIo(std::function<void()> work) const {
    QMetaObject::invokeMethod(_io, std::move(work), Qt::QueuedConnection);
}

void LanHttpServer::writeLog(const QString& line) const {
    if (_options.log)
        _options.log(line);
    else
        vlog(line);
}

// `kind` is the text under which lines are summed up, `line` the full text with its details.
void LanHttpServer::writeSummed(const QString& kind, const QString& line) const {
    _logSummary->write(kind, line, lan_http_server_detail::steadyMs());
}

QCoro::Task<void> LanHttpServer::admit(LanHttpRequest headArgument,
                                       QPointer<LanHttpConnection> connectionArgument, quint64 generation) {
    const LanHttpRequest head = headArgument;
    const QPointer<LanHttpConnection> connection = connectionArgument;
    if (generation != _generation)
        co_return;
    // Lives in the coroutine's frame, so the request counts as under way across the wait, until
    // the coroutine ends.
    const LanHttpActivityToken running(_activity);
    bool allowed = !_admission;
    // The copy stays in the frame while the check is awaited. Without an admission function the
    // body is allowed; a check that throws counts as a refusal.
    if (const BodyAdmission admission = _admission) {
        auto asking = asOutcome<AnyException>([&] { return admission(head); });
        const TaskOutcome<bool> answer = co_await guard(this, asking);
        allowed = answer && answer.value();
    }
    toIo([connection, allowed] {
        if (connection)
            connection->admitted(allowed);
    });
}

// Takes one request through guard, handler and log, then posts the answer. `refused` decides
// whether the handler runs: once it is set, the handler is skipped and the refusal is logged and
// sent like any other answer.
QCoro::Task<void> LanHttpServer::serve(LanHttpRequest requestArgument, const LanHttpRouter::Route* route,
                                       QPointer<LanHttpConnection> connectionArgument, quint64 generation) {
    LanHttpRequest request = requestArgument;
    const QPointer<LanHttpConnection> connection = connectionArgument;
    if (generation != _generation)
        co_return;
    const LanHttpActivityToken running(_activity);
    QElapsedTimer took;
    took.start();
    std::optional<LanHttpResponse> refused;
    if (_ioGuard) {
        // Checked on the server's thread already: a refused request did not come here.
        if (!request.caller.isEmpty()) {
            const QString address = request.peer.toString();
            // noteProven() stands first so that the address is remembered even when no `proven`
            // callback is set; the callback then runs only for an address that was new.
            if (noteProven(address) && _options.proven)
                _options.proven(address, request.caller);
        }
    } else if (const Guard trust = _guard) {
        const LanHttpAccess access = route->access;
        // The guard gets the request by reference and may fill in `caller`, which is read below
        // once the wait is over.
        auto guarding = asOutcome<AnyException>([&] { return trust(request, access); });
        TaskOutcome<std::optional<LanHttpResponse>> checked = co_await guard(this, guarding);
        if (!checked) {
            writeSummed(QStringLiteral("[LanHttp] controle van %1 %2 mislukt")
                            .arg(request.method, lanHttpLogPath(request.path)),
                        QStringLiteral("[LanHttp] controle van %1 %2 mislukt: %3")
                            .arg(request.method, request.path, checked.errorMessage()));
            // A check that failed gives 500 on an open route too, so the handler does not run
            // after it.
            refused = LanHttpResponse::plain(500, "Internal Server Error");
        } else if (access == LanHttpAccess::guarded) {
            // On an open route the guard's refusal is ignored; the check there serves only to name
            // the caller.
            refused = std::move(checked).value();
        }
        // Only an identified request earns its connection the trusted budget, and its address the
        // proven ones'.
        if (!request.caller.isEmpty()) {
            const QString address = request.peer.toString();
            if (noteProven(address) && _options.proven)
                _options.proven(address, request.caller);
            // Posted before the answer, so the connection is already trusted when the network
            // thread gets to answer().
            toIo([connection] {
                if (connection)
                    connection->trust();
            });
        }
    }
    LanHttpResponse response;
    if (refused) {
        response = std::move(*refused);
    } else {
        // The handler may keep this function longer than the server or the connection lives, so it
        // holds both by QPointer. Each is tested on its own thread: the server here, the
        // connection after the hop.
        request.leaveLine = [server = QPointer<LanHttpServer>(this), connection] {
            if (server)
                server->toIo([connection] {
                    if (connection)
                        connection->leaveLine();
                });
        };
        // A coroutine lambda reads its captures from the closure object, so this copy has to stay
        // alive until the wait ends.
        LanHttpHandler handler = route->handler;
        auto handling = asOutcome<AnyException>([&] { return handler(request); });
        TaskOutcome<LanHttpResponse> outcome = co_await guard(this, handling);
        if (outcome) {
            response = std::move(outcome).value();
        } else if (outcome.holds<LanHttpInvalidJson>()) {
            response = lan_http_wire::invalidJsonAnswer();
        } else {
            // A caller that left often makes its handler fail; that is not logged as an error, and
            // the line about the unanswered request below covers it.
            if (!lan_http_server_detail::callerLeft(request))
                writeSummed(QStringLiteral("[LanHttp] fout in %1 %2")
                                .arg(request.method, lanHttpLogPath(request.path)),
                            QStringLiteral("[LanHttp] fout in %1 %2: %3")
                                .arg(request.method, request.path, outcome.errorMessage()));
            response = LanHttpResponse::plain(500, "Internal Server Error");
        }
    }
    const QString kindPath = lanHttpLogPath(request.path);
    if (lan_http_server_detail::callerLeft(request)) {
        // Nobody got this answer: the caller closed its connection before it was ready.
        writeSummed(QStringLiteral("[LanHttp] %1 %2 niet beantwoord: de vrager was al weg")
                        .arg(request.method, kindPath),
                    QStringLiteral("[LanHttp] %1 %2ms %3 %4 niet beantwoord: de vrager (%5) was al weg")
                        .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                        .arg(took.elapsed())
                        .arg(request.method, request.path, request.peer.toString()));
    } else {
        // The status is part of the kind, so "GET 200 /v1/devices/<id>" and "GET 404
        // /v1/devices/<id>" are summed up apart, while time, duration and the real path appear
        // only in the full line.
        writeSummed(
            QStringLiteral("[LanHttp] %1 %2 %3").arg(request.method).arg(response.status).arg(kindPath),
            QStringLiteral("[LanHttp] %1 %2ms %3 %4 %5")
                .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                .arg(took.elapsed())
                .arg(request.method)
                .arg(response.status)
                .arg(request.path));
    }
    // A file the answer streams is read on the server's thread from now on.
    if (response.bodyDevice && !response.bodyDevice->parent() &&
        response.bodyDevice->thread() == QThread::currentThread())
        response.bodyDevice->moveToThread(&_thread);
    // Posted after any moveToThread() above, so a moved device already belongs to the network
    // thread when answer() gets it. HEAD is passed along because it was matched to a GET route,
    // whose handler may have filled in a body.
    toIo([connection, keepAlive = request.keepAlive, head = request.method == QLatin1String("HEAD"),
          response = std::move(response)]() mutable {
        if (connection)
            connection->answer(keepAlive, head, std::move(response));
    });
}

void LanHttpServer::openStream(std::shared_ptr<LanHttpStream::Link> link,
                               QPointer<LanHttpConnection> connection, quint64 generation,
                               const std::function<void(LanHttpStream*)>& open) {
    if (generation != _generation)
        return;
    // Neither function captures the link itself: the link owns them, so it would keep itself
    // alive. The chunk is captured by value, since it is written after send() has returned.
    link->write = [server = QPointer<LanHttpServer>(this), connection](const QByteArray& chunk) {
        if (server)
            server->toIo([connection, chunk] {
                if (connection)
                    connection->streamWrite(chunk);
            });
    };
    link->finish = [server = QPointer<LanHttpServer>(this), connection] {
        if (server)
            server->toIo([connection] {
                if (connection)
                    connection->streamFinish();
            });
    };
    auto* stream = new LanHttpStream(link, this);
    // Registered before `open` runs, so a close() during it finds the stream. The raw address
    // works as key because the stream holds the link, so the address is not reused while the
    // stream exists.
    _streams[link.get()] = stream;
    open(stream);
}

void LanHttpServer::endStream(const std::shared_ptr<LanHttpStream::Link>& link) {
    // Nothing is found when close() has already taken the streams out of the map.
    const auto it = _streams.find(link.get());
    if (it == _streams.end())
        return;
    const QPointer<LanHttpStream> stream = it->second;
    // Erased before end(), because a slot of closed() may call back into the server and change the
    // map.
    _streams.erase(it);
    if (stream)
        stream->end();
    // Deletion waits for the event loop, so code further up the stack can finish with the stream;
    // close() deletes at once instead.
    if (stream)
        stream->deleteLater();
}

} // namespace venquil
