#include "services/network/http/lan_http_server.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/owner_guard.h"
#include "services/network/http/lan_http_connection.h"
#include "services/network/http/lan_http_io.h"
#include "services/network/http/lan_http_wire.h"
#include "services/runtime/task_outcome.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace venquil {

LanHttpServer::LanHttpServer(LanHttpRouter router, Options options, QObject* parent)
    : QObject(parent), _router(std::move(router)), _options(std::move(options)) {
    _thread.setObjectName(QStringLiteral("LanHttp"));
    _io = new LanHttpIo(*this);
    _io->moveToThread(&_thread);
    _thread.start();
}

LanHttpServer::LanHttpServer(LanHttpRouter router, QObject* parent)
    : LanHttpServer(std::move(router), Options{}, parent) {}

LanHttpServer::~LanHttpServer() {
    close();
    // Goes on its own thread: at the latest when that thread ends.
    _io->deleteLater();
    _thread.quit();
    _thread.wait();
}

std::optional<QString> LanHttpServer::listen(const QHostAddress& address, quint16 port) {
    std::optional<QString> error;
    LanHttpIo* io = _io;
    QMetaObject::invokeMethod(
        io, [io, &error, address, port] { error = io->listen(address, port); }, Qt::BlockingQueuedConnection);
    return error;
}

void LanHttpServer::close() {
    quint64 generation = _generation;
    LanHttpIo* io = _io;
    QMetaObject::invokeMethod(
        io, [io, &generation] { generation = io->closeAll(); }, Qt::BlockingQueuedConnection);
    _generation = generation;
    // Their connections are gone: what was handed over for them is dropped.
    const auto streams = std::exchange(_streams, {});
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

bool LanHttpServer::noteProven(const QString& address) {
    const std::lock_guard lock(_provenLock);
    return _provenAddresses.insert(address).second;
}

void LanHttpServer::toIo(std::function<void()> work) const {
    QMetaObject::invokeMethod(_io, std::move(work), Qt::QueuedConnection);
}

void LanHttpServer::writeLog(const QString& line) const {
    if (_options.log)
        _options.log(line);
    else
        vlog(line);
}

QCoro::Task<void> LanHttpServer::admit(LanHttpRequest headArgument,
                                       QPointer<LanHttpConnection> connectionArgument, quint64 generation) {
    const LanHttpRequest head = headArgument;
    const QPointer<LanHttpConnection> connection = connectionArgument;
    if (generation != _generation)
        co_return;
    const LanHttpActivityToken running(_activity);
    bool allowed = !_admission;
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
            if (noteProven(address) && _options.proven)
                _options.proven(address, request.caller);
        }
    } else if (const Guard trust = _guard) {
        const LanHttpAccess access = route->access;
        auto guarding = asOutcome<AnyException>([&] { return trust(request, access); });
        TaskOutcome<std::optional<LanHttpResponse>> checked = co_await guard(this, guarding);
        if (!checked) {
            writeLog(QStringLiteral("[LanHttp] controle van %1 %2 mislukt: %3")
                         .arg(request.method, request.path, checked.errorMessage()));
            refused = LanHttpResponse::plain(500, "Internal Server Error");
        } else if (access == LanHttpAccess::guarded) {
            refused = std::move(checked).value();
        }
        // Only an identified request earns its connection the trusted budget, and its address the
        // proven ones'.
        if (!request.caller.isEmpty()) {
            const QString address = request.peer.toString();
            if (noteProven(address) && _options.proven)
                _options.proven(address, request.caller);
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
        request.leaveLine = [server = QPointer<LanHttpServer>(this), connection] {
            if (server)
                server->toIo([connection] {
                    if (connection)
                        connection->leaveLine();
                });
        };
        LanHttpHandler handler = route->handler;
        auto handling = asOutcome<AnyException>([&] { return handler(request); });
        TaskOutcome<LanHttpResponse> outcome = co_await guard(this, handling);
        if (outcome) {
            response = std::move(outcome).value();
        } else if (outcome.holds<LanHttpInvalidJson>()) {
            response = lan_http_wire::invalidJsonAnswer();
        } else {
            writeLog(QStringLiteral("[LanHttp] fout in %1 %2: %3")
                         .arg(request.method, request.path, outcome.errorMessage()));
            response = LanHttpResponse::plain(500, "Internal Server Error");
        }
    }
    writeLog(QStringLiteral("[LanHttp] %1 %2ms %3 %4 %5")
                 .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                 .arg(took.elapsed())
                 .arg(request.method)
                 .arg(response.status)
                 .arg(request.path));
    // A file the answer streams is read on the server's thread from now on.
    if (response.bodyDevice && !response.bodyDevice->parent() &&
        response.bodyDevice->thread() == QThread::currentThread())
        response.bodyDevice->moveToThread(&_thread);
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
    _streams[link.get()] = stream;
    open(stream);
}

void LanHttpServer::endStream(const std::shared_ptr<LanHttpStream::Link>& link) {
    const auto it = _streams.find(link.get());
    if (it == _streams.end())
        return;
    const QPointer<LanHttpStream> stream = it->second;
    _streams.erase(it);
    if (stream)
        stream->end();
    if (stream)
        stream->deleteLater();
}

} // namespace venquil
