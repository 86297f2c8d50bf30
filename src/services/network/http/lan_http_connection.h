#pragma once

// One connection of the LAN server, on the server's own thread.

#include "core/network/http_request_parser.h"
#include "core/runtime/owner_guard.h"
#include "core/runtime/task_outcome.h"
#include "services/network/http/lan_http_io.h"
#include "services/network/http/lan_http_server.h"
#include "services/network/http/lan_http_wire.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

class QIODevice;
class QTcpSocket;

namespace venquil {

// One accepted connection, on the server's thread: reads requests one after the other and answers each
// before reading the next. Bytes are taken from the socket only while no request is being handled and the
// last answer has mostly gone out, so a peer's bytes and its unread answers stay within the socket's buffers.
class LanHttpConnection : public QObject {
public:
    LanHttpConnection(LanHttpIo& io, QTcpSocket* socket);
    ~LanHttpConnection() override;

    // Whether the server may close the connection to make room: no request of it is being handled
    // (waiting for its turn counts as not), no answer or stream is going out.
    bool evictable() const;
    // 0: idle between requests or before its first byte; 1: a request waits or a head is coming in.
    int evictionRank() const;
    // The order connections were accepted in: the oldest goes first among equals.
    quint64 serial = 0;
    // Closed to make room for another connection; the server has forgotten it already.
    void evict();

    // A stranger's request that waited for its turn goes on (the server took a slot for it).
    void resume();
    void holdStrangerSlot();
    // The request goes on waiting for work elsewhere: its slot in the strangers' line serves others.
    void leaveLine();
    // The guard identified the caller of the request in hand: the connection moves to the trusted budget.
    void trust();
    // The owner's answer whether the caller may send the large body of the head in hand.
    void admitted(bool allowed);

    // Sends an answer: a body, a device's bytes as the peer takes them, or the head of an event stream.
    void answer(bool keepAlive, bool head, LanHttpResponse response);

    // A chunk the owner's stream handed over.
    void streamWrite(const QByteArray& chunk);
    // The owner's stream ended the answer: the last chunk, then the connection.
    void streamFinish();

private:
    static constexpr qint64 kReadChunk = 32 * 1024;
    // A body read from a device goes out in chunks of this size, topped up while less than the window waits.
    static constexpr qint64 kBodyChunk = 64 * 1024;
    static constexpr qint64 kBodyWindow = 4 * kBodyChunk;
    static constexpr std::chrono::milliseconds kLinger{2'000};
    enum class Deadline { head, body, idle, drain, linger };

    void arm(Deadline what, std::chrono::milliseconds after);

    void onDeadline();

    void onReadyRead();

    // Takes what waits in the socket into the parser, then handles what is complete.
    void pull();

    // Tells the server how many bytes of requests this connection holds now.
    void updateHeld();

    void onBytesWritten();

    void processNext();

    // A request let through its line: a path no route takes and a body that is not JSON are answered
    // here; the rest goes to the owner's thread once its body is parsed (a large one on the pool).
    void dispatch(LanHttpRequest request);

    void decoded(LanHttpRequest request, const LanHttpRouter::Route* route,
                 lan_http_wire::DecodedLanBody body);

    void handOver(LanHttpRequest request, const LanHttpRouter::Route* route);

    // The guard of this thread checks the request; its verdict comes back to this thread by a queued call
    // (at once when the guard decides here) and goes on while the connection is still there.
    void checkHere(const LanHttpServer::IoGuard& ioGuard, LanHttpRequest request,
                   const LanHttpRouter::Route* route);

    void afterCheck(LanHttpRequest request, const LanHttpRouter::Route* route,
                    TaskOutcome<LanHttpServer::IoVerdict> verdict);

    void checked(LanHttpRequest request, const LanHttpRouter::Route* route, LanHttpServer::IoVerdict verdict);

    void serveByOwner(LanHttpRequest request, const LanHttpRouter::Route* route);

    void answerHere(const LanHttpRequest& request, LanHttpResponse response);

    // Tops the socket's write buffer up from the body's device while less than the window waits in it; each
    // write the peer takes gives it another `requestTimeout` to take the next. A device that gives less
    // than it promised ends the connection: the answer's length cannot be kept.
    void sendBodyChunks();

    // After an answer's last bytes were handed to the socket: close, wait for the peer to read, or go on.
    void afterAnswer(bool endAfter);

    // Between requests: a stranger's connection is kept no longer than a head may take.
    void awaitNext();

    void refuse(const HttpRequestError& error, const QString& why);

    LanHttpIo& _io;
    QTcpSocket* _socket;
    HttpRequestParser _parser;
    // The guard's verdicts come back through it from any thread, while the connection lives.
    OwnerPost<LanHttpConnection> _self;
    QTimer _deadline;
    Deadline _deadlineWhat = Deadline::head;
    bool _busy = false;
    bool _draining = false;
    bool _streaming = false;
    bool _closing = false;
    bool _admitted = false;
    bool _idle = false;
    bool _lingering = false;
    bool _strangerSlot = false; // handles a stranger's request within the server's bound
    int _line = 0;              // the strangers' line of the request in hand
    // A stranger's request waiting for its turn.
    std::optional<LanHttpRequest> _waiting;
    qsizetype _ignored = 0;
    qint64 _reserved = 0; // the body bytes of the request in hand, in the server's total in flight
    qint64 _handling = 0; // bytes of the request being handled
    qint64 _held = 0;     // what the server was last told this connection holds
    std::shared_ptr<std::atomic<bool>> _gone = std::make_shared<std::atomic<bool>>(false);
    // The device of an answer whose body is being sent, and what is left of it.
    std::shared_ptr<QIODevice> _body;
    qint64 _bodyLeft = 0;
    bool _endAfterBody = false;
    // What this connection shares with the owner's stream, once its answer opened one.
    std::shared_ptr<LanHttpStream::Link> _link;
};

} // namespace venquil
