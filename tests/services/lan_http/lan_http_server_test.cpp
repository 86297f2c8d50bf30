/*
 * Drives a LanHttpServer over loopback connections, from ordinary requests to malformed, oversized
 * and abandoned ones. start() registers the routes, sets a guard that accepts one device id and
 * listens on a free port, so it has to run before anything that asks for the port. Handlers, guard
 * and log leave their traces in fixture members, which the tests compare afterwards. Requests go
 * out through call() for a complete HTTP client, raw() for hand-written bytes, or OffThreadClient
 * where the test's own thread is kept busy. Handlers that must wait hang on a promise that the
 * test finishes.
 */
#include "services/network/http/lan_http_server.h"

#include <QCoroFuture>
#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace venquil;

namespace lan_http_server_test {

// The status is 0 when no HTTP answer came, because a missing attribute converts to 0.
struct Answer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

class LanHttpServerTest : public ::testing::Test {
protected:
    // The caller's options are kept except for log, which is replaced so that the tests can search
    // the lines.
    void start(LanHttpServer::Options options = {}) {
        LanHttpRouter router;
        router.add(
            "GET", "/hub/v1/health",
            [](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                co_return LanHttpResponse::json(200, Json{{"ok", true}});
            },
            LanHttpAccess::open);
        router.add("POST", "/hub/v1/tables/<tableId>/claim",
                   [this](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                       // Leaves one line per handled claim, such as kassa-2|tafel 4|{"x":1}: the
                       // name set by the guard, the decoded path segment and the body.
                       seen.push_back(request.caller + "|" + request.param("tableId") + "|" +
                                      QString::fromUtf8(request.body));
                       co_return LanHttpResponse::json(200, Json{{"tableId", request.param("tableId")}});
                   });
        router.add(
            "GET", "/signage/app/<file|.*>",
            [](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                co_return LanHttpResponse::text(200, request.param("file").toUtf8());
            },
            LanHttpAccess::open);
        router.add(
            "GET", "/hold",
            [this](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                // Raised before the wait and not lowered after it, so a test can tell that its
                // requests have reached the handler.
                ++holding;
                // Every request takes a future of the same promise, so one finish() ends the wait
                // for all of them.
                QFuture<void> released = hold->future();
                co_await released;
                co_return LanHttpResponse::json(200, Json{{"ok", true}});
            },
            LanHttpAccess::open);
        router.add(
            "GET", "/leaves",
            [this](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                // Handed out before the wait: a non-null pointer tells the test that the handler
                // has begun, and the flag behind it can be watched while the handler hangs.
                leftCaller = request.callerGone;
                QFuture<void> released = leave->future();
                co_await released;
                // As a build that stops for a caller who left.
                throw std::runtime_error("afgebroken: de vrager is weg");
                co_return LanHttpResponse{};
            },
            LanHttpAccess::open);
        router.add(
            "GET", "/fails",
            [](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                throw std::runtime_error("kapot");
                // Not reached, but it makes the lambda a coroutine. Without it the exception would
                // leave the call itself instead of coming out of the awaited task.
                co_return LanHttpResponse{};
            },
            LanHttpAccess::open);
        router.add(
            "GET", "/video",
            [this](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                // Each request opens the file anew and so has a read position of its own. The
                // shared pointer keeps the file open after the handler has returned. In tests that
                // don't open video its name is empty, and the route answers 404.
                auto file = std::make_shared<QFile>(video.fileName());
                if (!file->open(QIODevice::ReadOnly))
                    co_return LanHttpResponse::plain(404, "Not Found");
                LanHttpResponse response;
                response.contentType = "video/mp4";
                response.bodyLength = file->size();
                response.bodyDevice = std::move(file);
                // Tells the test that this handler has nothing left to do but return, so the
                // thread may be held from then on.
                ++videoAnswers;
                co_return response;
            },
            LanHttpAccess::open);
        router.add(
            "GET", "/hub/v1/events",
            [this](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                LanHttpResponse response;
                response.contentType = "text/event-stream";
                response.headers = {{"cache-control", "no-cache"}};
                // The stream is kept as a QPointer, which turns null if the stream object is
                // deleted.
                response.openStream = [this](LanHttpStream* stream) { streams.push_back(stream); };
                co_return response;
            },
            LanHttpAccess::open);
        options.log = [this](const QString& line) { log.push_back(line); };
        server = std::make_unique<LanHttpServer>(std::move(router), options);
        // Returning nullopt lets the request through and a response refuses it. The request comes
        // by reference, so the caller name set here is what the handler reads. The guard is also
        // asked about open routes, and its trace records which access it was given.
        server->setGuard([this](LanHttpRequest& request,
                                LanHttpAccess access) -> QCoro::Task<std::optional<LanHttpResponse>> {
            guarded.push_back(request.path + (access == LanHttpAccess::open ? " open" : " guarded"));
            if (request.header("x-device-id") == "kassa-2") {
                request.caller = "kassa-2";
                co_return std::nullopt;
            }
            co_return LanHttpResponse::json(403, Json{{"error", "apparaat_niet_gekoppeld"}});
        });
        // nullopt means that listening succeeded; port 0 leaves the choice of a free port to the
        // system.
        ASSERT_EQ(server->listen(QHostAddress::LocalHost, 0), std::nullopt);
    }

    // Requests of "/hold" wait until the test finishes it.
    std::shared_ptr<QPromise<void>> hold = [] {
        // gtest builds a new fixture for every test, so each one starts with a promise that is not
        // yet finished.
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        return promise;
    }();
    int holding = 0;
    // Requests of "/leaves" wait until the test finishes this, then fail; the caller's gone flag.
    std::shared_ptr<QPromise<void>> leave = [] {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        return promise;
    }();
    std::shared_ptr<const std::atomic<bool>> leftCaller;

    QUrl url(const QString& path) const {
        // The path goes in last. A path such as tafel%204 contains %20, which a further arg()
        // would take for a place marker.
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path));
    }

    // The default device id is the one the guard accepts; pass another to be refused. The wait
    // processes events, so client and handlers can both go on. After 5 s without an answer the
    // test is marked as failed, but the function still returns.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body = {},
                const QByteArray& deviceId = "kassa-2") {
        QNetworkRequest request(url(path));
        request.setRawHeader("x-device-id", deviceId);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = network.sendCustomRequest(request, method, body);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 5000));
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }

    // What a raw connection gets back for these bytes until the server closes it (or 3 s pass).
    QByteArray raw(const QByteArray& bytes) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        // The kernel completes the handshake for a listening socket, so this blocking wait does
        // not depend on the server's code getting a turn.
        EXPECT_TRUE(socket.waitForConnected(3000));
        socket.write(bytes);
        QByteArray received;
        // Running out of time is no failure here: an answer on a connection that stays open is
        // returned as well, after the full 3 s. Requests that ask for a close return sooner.
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] {
                received += socket.readAll();
                return socket.state() == QAbstractSocket::UnconnectedState;
            },
            3000);
        return received + socket.readAll();
    }

    QTemporaryFile video;
    int videoAnswers = 0;
    std::unique_ptr<LanHttpServer> server;
    QNetworkAccessManager network;
    std::vector<QString> seen;
    std::vector<QString> guarded;
    std::vector<QString> log;
    std::vector<QPointer<LanHttpStream>> streams;
};

TEST_F(LanHttpServerTest, RoutesRequestsWithTheirPathSegmentsAndAnswersJson) {
    start();
    // The %20 is decoded before the handler sees the segment, so tafel%204 arrives as "tafel 4".
    const Answer claimed = call("POST", "/hub/v1/tables/tafel%204/claim", R"({"x":1})");
    EXPECT_EQ(claimed.status, 200);
    EXPECT_EQ(claimed.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(claimed.body, R"({"tableId":"tafel 4"})");
    EXPECT_EQ(seen, (std::vector<QString>{R"(kassa-2|tafel 4|{"x":1})"}));
    EXPECT_EQ(call("GET", "/signage/app/js/main.js").body, "js/main.js");

    // The trailing slash makes it another path. A known path with the wrong method gets the same
    // 404, as the POST below shows.
    const Answer missing = call("GET", "/hub/v1/health/");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "Route not found");
    EXPECT_EQ(missing.contentType, "application/octet-stream; charset=utf-8");
    EXPECT_EQ(call("POST", "/hub/v1/health").status, 404);

    // The handler's exception becomes a 500 with a fixed text; its own message, "kapot", goes to
    // the log.
    const Answer failed = call("GET", "/fails");
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body, "Internal Server Error");
    EXPECT_TRUE(
        std::any_of(log.begin(), log.end(), [](const QString& line) { return line.contains("kapot"); }));
}

TEST_F(LanHttpServerTest, HeadAnswersLikeGetWithoutBodyAndTheGuardRefusesBeforeTheHandler) {
    start();
    // The route is registered for GET alone. The length is that of {"ok":true}, 11 bytes, while
    // the answer ends at the blank line after the headers.
    const QByteArray head = raw("HEAD /hub/v1/health HTTP/1.1\r\nConnection: close\r\n\r\n");
    EXPECT_TRUE(head.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(head.contains("content-length: 11\r\n"));
    EXPECT_TRUE(head.endsWith("\r\n\r\n"));

    const Answer refused = call("POST", "/hub/v1/tables/t1/claim", "{}", "vreemd");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(refused.body, R"({"error":"apparaat_niet_gekoppeld"})");
    // The guard's 403 was sent in place of the handler's answer, so no claim was recorded.
    EXPECT_TRUE(seen.empty());
    // An open route is answered whatever the guard says.
    EXPECT_EQ(call("GET", "/hub/v1/health", {}, "vreemd").status, 200);
    EXPECT_EQ(guarded.back(), "/hub/v1/health open");
}

TEST_F(LanHttpServerTest, KeepsTheConnectionForTheNextRequest) {
    start();
    // Both requests arrive in one write. The second alone asks for a close, so the connection has
    // to survive the first answer, and the text received ends with the second one.
    const QByteArray both =
        raw("GET /hub/v1/health HTTP/1.1\r\n\r\n"
            "POST /hub/v1/tables/t2/claim HTTP/1.1\r\nx-device-id: kassa-2\r\ncontent-length: 2\r\n"
            "connection: close\r\n\r\n{}");
    EXPECT_EQ(both.count("HTTP/1.1 200 OK"), 2);
    EXPECT_TRUE(both.endsWith(R"({"tableId":"t2"})"));
}

TEST_F(LanHttpServerTest, HostilePeersAreRefusedAndLogged) {
    LanHttpServer::Options options;
    // Small limits keep the offending requests short. The first declares 5,000 bytes and sends
    // none, so its 413 rests on the header alone. The second is 405 bytes without a line end and
    // is refused without waiting for one.
    options.limits = HttpRequestLimits{256, 20, 1024};
    // Must stay well below the 3 s of raw(), so that the request that sends 1 of its 10 declared
    // bytes gets its 408 while the client is still listening.
    options.requestTimeout = std::chrono::milliseconds(200);
    options.maxConnections = 3;
    start(options);
    EXPECT_TRUE(raw("POST /hub/v1/tables/t/claim HTTP/1.1\r\ncontent-length: 5000\r\n\r\n")
                    .startsWith("HTTP/1.1 413 "));
    EXPECT_TRUE(raw("GET /" + QByteArray(400, 'a')).startsWith("HTTP/1.1 431 "));
    EXPECT_TRUE(raw("garbage\r\n\r\n").startsWith("HTTP/1.1 400 Bad Request"));
    // A request that never ends is cut off.
    EXPECT_TRUE(raw("POST /hub/v1/tables/t/claim HTTP/1.1\r\ncontent-length: 10\r\n\r\n{")
                    .startsWith("HTTP/1.1 408 "));
    EXPECT_TRUE(seen.empty());

    // Past the connection cap an idle connection makes room for the new one.
    std::vector<std::unique_ptr<QTcpSocket>> open;
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<QTcpSocket>());
        open.back()->connectToHost(QHostAddress::LocalHost, server->port());
        ASSERT_TRUE(open.back()->waitForConnected(3000));
    }
    // A connected client proves no more than the kernel's handshake. The server has to have
    // counted all three, or the next connection might still find a free place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->openConnections() == 3; }, 3000));
    EXPECT_TRUE(raw("GET /hub/v1/health HTTP/1.1\r\nconnection: close\r\n\r\n").startsWith("HTTP/1.1 200 "));
    // The first of the three idle connections is the one that had to go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return open[0]->state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const QString& line) { return line.contains("plaats voor een nieuwe"); }));

    // When every connection has a request in hand, a new one is answered "busy" with a page a browser
    // reloads by itself (a reset would leave a TV on its error page), and closed; the request is not handled.
    open.clear();
    for (int i = 0; i < 3; ++i) {
        open.push_back(std::make_unique<QTcpSocket>());
        open.back()->connectToHost(QHostAddress::LocalHost, server->port());
        ASSERT_TRUE(open.back()->waitForConnected(3000));
        open.back()->write("GET /hold HTTP/1.1\r\nhost: x\r\n\r\n");
    }
    // All three must be inside the handler. A connection still idle would make room for the
    // newcomer, as above, instead of causing the busy answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return holding == 3; }, 3000));
    const QByteArray busy = raw("GET /signage/s1 HTTP/1.1\r\nhost: x\r\n\r\n");
    EXPECT_TRUE(busy.startsWith("HTTP/1.1 503 ")) << busy.constData();
    EXPECT_TRUE(busy.contains("<meta http-equiv=\"refresh\" content=\"5\">")) << busy.constData();
    EXPECT_TRUE(busy.contains("connection: close"));
    // The connection that got the busy answer has not taken a place, and none of the three was
    // dropped for it.
    EXPECT_EQ(server->openConnections(), 3);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const QString& line) { return line.contains("te veel open verbindingen"); }));
    // Finished after the checks on purpose: earlier, the held connections could have become idle
    // and the newcomer would have been served.
    hold->finish();
}

TEST_F(LanHttpServerTest, AStreamSendsEachPieceAtOnceAndEndsWithTheServer) {
    start();
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server->port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write("GET /hub/v1/events HTTP/1.1\r\nx-device-id: kassa-2\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams.size() == 1; }, 3000));
    QByteArray received;
    // No event has been sent yet, so what arrives ends with the blank line after the headers.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        received += socket.readAll();
        return received.endsWith("\r\n\r\n");
    }));
    EXPECT_TRUE(received.contains("content-type: text/event-stream\r\n"));
    EXPECT_TRUE(received.contains("transfer-encoding: chunked\r\n"));
    // A stream has no known length; its chunks mark where the pieces end.
    EXPECT_FALSE(received.contains("content-length"));

    received.clear();
    ASSERT_TRUE(streams[0]->send("id: 1\nevent: hub.ping\ndata: {}\n\n"));
    // The chunk's size line also ends in a line break. The size check keeps the wait from stopping
    // there: the whole chunk is 4 + 32 + 2 = 38 bytes.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        received += socket.readAll();
        return received.endsWith("\r\n") && received.size() > 30;
    }));
    // The size is hexadecimal: 20 is 32 bytes, made up of lines of 6, 16 and 9 bytes and the empty
    // line.
    EXPECT_EQ(received, "20\r\nid: 1\nevent: hub.ping\ndata: {}\n\n\r\n");

    bool ended = false;
    QObject::connect(streams[0], &LanHttpStream::closed, [&] { ended = true; });
    server->close();
    // No events are processed between close() and this check, so the signal has to come from
    // within close() itself.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 3000));
    EXPECT_FALSE(server->isListening());
}

// A blocking client on a thread of its own: what the server sends arrives whatever the test's thread does.
class OffThreadClient {
public:
    // The thread starts during construction. complete runs on that thread with all bytes so far
    // and with the lock held, so it must not call received() on the same client, which would
    // deadlock.
    OffThreadClient(quint16 port, QByteArray request, std::function<bool(const QByteArray&)> complete)
        : _thread([this, port, request = std::move(request), complete = std::move(complete)] {
              run(port, request, complete);
          }) {}
    // A std::thread that is destroyed before it is joined ends the program. The flag is seen after
    // at most one poll of 50 ms, so the join is short.
    ~OffThreadClient() {
        _stop = true;
        _thread.join();
    }
    bool done() const { return _done; }
    // Returns a copy made under the lock, since the thread may be appending at that moment.
    QByteArray received() const {
        const std::lock_guard lock(_lock);
        return _received;
    }

private:
    void run(quint16 port, const QByteArray& request,
             const std::function<bool(const QByteArray&)>& complete) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The request must go out in one send; a partial one counts as failure. MSG_NOSIGNAL turns
        // a write to a closed connection into an error instead of a signal that would end the test
        // program.
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::send(fd, request.constData(), static_cast<std::size_t>(request.size()), MSG_NOSIGNAL) !=
                request.size()) {
            if (fd >= 0)
                ::close(fd);
            // done() stays false, so a failed connection shows up as a wait that runs out.
            return;
        }
        QElapsedTimer took;
        took.start();
        std::vector<char> buffer(256 * 1024);
        // The 30 s bound ends the thread even if the server goes silent without closing.
        while (!_stop && took.elapsed() < 30'000) {
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, 50) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            // Zero means that the server closed and a negative value is an error; both end the
            // client without marking it done.
            if (n <= 0)
                break;
            // Locked after the blocking calls, so received() does not have to wait for the
            // network.
            const std::lock_guard lock(_lock);
            _received.append(buffer.data(), n);
            if (complete(_received)) {
                // Leaving the loop also closes the socket, so the server loses this client as soon
                // as its condition is met.
                _done = true;
                break;
            }
        }
        ::close(fd);
    }

    std::atomic<bool> _stop = false;
    std::atomic<bool> _done = false;
    mutable std::mutex _lock;
    QByteArray _received;
    // Declared last because members are initialised in order: the flags, the lock and the buffer
    // must exist before the thread uses them.
    std::thread _thread;
};

TEST_F(LanHttpServerTest, StreamsAnswersAndEventsWhileItsOwnersThreadIsBusy) {
    // A file larger than any socket buffer, in a pattern that shows a byte lost or out of place.
    constexpr qint64 kVideoBytes = 8 * 1024 * 1024;
    ASSERT_TRUE(video.open());
    QByteArray pattern(1024 * 1024, Qt::Uninitialized);
    // The division shifts the sequence by one every 1,024 bytes, so blocks don't look alike: byte
    // 0 is 0 and byte 1,024 is 141. The file is eight copies of this piece, so a whole missing
    // copy is caught by the size check further down.
    for (qsizetype i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>((i * 7 + i / 1024) % 251);
    for (qint64 written = 0; written < kVideoBytes; written += pattern.size())
        ASSERT_EQ(video.write(pattern), pattern.size());
    // The handler opens the file by name through another object, which would miss bytes still in
    // this one's buffer.
    ASSERT_TRUE(video.flush());
    start();
    const quint16 port = server->port();

    // Its condition waits for an event that is sent after the hold, so this client stays connected
    // throughout.
    OffThreadClient listener(port, "GET /hub/v1/events HTTP/1.1\r\nx-device-id: kassa-2\r\n\r\n",
                             [](const QByteArray& bytes) { return bytes.contains("data: drie"); });
    // Looks for the last event sent before the hold; once it is there, the earlier one has come
    // too.
    const auto heard = [&] { return listener.received().contains("data: twee"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return streams.size() == 1; }, 5000));
    OffThreadClient viewer(port, "GET /video HTTP/1.1\r\nhost: x\r\n\r\n", [](const QByteArray& bytes) {
        const qsizetype body = bytes.indexOf("\r\n\r\n");
        return body >= 0 && bytes.size() - body - 4 >= kVideoBytes;
    });
    // The route has handed its answer over; the events are sent; then the owner's thread is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return videoAnswers == 1; }, 5000));
    ASSERT_TRUE(streams[0]->send("data: een\n\n"));
    ASSERT_TRUE(streams[0]->send("data: twee\n\n"));
    QElapsedTimer held;
    held.start();
    // Sent as the hold begins. Its handler needs the held thread, so this request is not part of
    // the loop's condition.
    OffThreadClient asking(port, "GET /hub/v1/health HTTP/1.1\r\nconnection: close\r\n\r\n",
                           [](const QByteArray& bytes) { return bytes.endsWith(R"({"ok":true})"); });
    // Empty on purpose: it processes no events, so whatever reaches the two clients meanwhile was
    // sent without this thread. After 20 s it gives up and the checks below fail.
    while (!(viewer.done() && heard()) && held.elapsed() < 20'000) {
    }
    EXPECT_TRUE(viewer.done()) << viewer.received().size() << " bytes of the video while the thread was held";
    EXPECT_TRUE(heard()) << listener.received().toStdString();
    // Every byte came, in order.
    const QByteArray answer = viewer.received();
    const qsizetype body = answer.indexOf("\r\n\r\n") + 4;
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(answer.contains("content-length: " + QByteArray::number(kVideoBytes) + "\r\n"));
    EXPECT_EQ(answer.size() - body, kVideoBytes);
    // Compared per piece of 1 MiB, so a failure names the offset instead of printing the bytes.
    for (qint64 at = 0; at < kVideoBytes; at += pattern.size())
        ASSERT_TRUE(answer.mid(body + at, pattern.size()) == pattern) << "at " << at;
    // The chunk sizes are hexadecimal: b is 11 bytes for "data: een" with its two line ends, c is
    // 12 for "data: twee".
    EXPECT_TRUE(listener.received().endsWith("b\r\ndata: een\n\n\r\nc\r\ndata: twee\n\n\r\n"));

    // A request that came meanwhile is answered once the owner's thread goes on, and so are the next.
    EXPECT_TRUE(QTest::qWaitFor([&] { return asking.done(); }, 5000)) << asking.received().toStdString();
    const Answer claimed = call("POST", "/hub/v1/tables/t7/claim", "{}");
    EXPECT_EQ(claimed.status, 200);
    EXPECT_EQ(claimed.body, R"({"tableId":"t7"})");
    // The stream is still usable after the hold, and this event is the one that completes the
    // listener.
    EXPECT_TRUE(streams[0]->send("data: drie\n\n"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return listener.done(); }, 5000)) << listener.received().toStdString();
}

// A caller that closed its connection before its answer was ready got nothing: the log says so, not that a
// 500 was answered.
TEST_F(LanHttpServerTest, AnAnswerNobodyWaitedForIsLoggedAsSuch) {
    start();
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        ASSERT_TRUE(socket.waitForConnected(3000));
        socket.write("GET /leaves HTTP/1.1\r\nhost: x\r\n\r\n");
        // The handler must have begun before the client leaves, otherwise the request might go
        // unread and there would be nothing to log.
        ASSERT_TRUE(QTest::qWaitFor([&] { return leftCaller != nullptr; }, 3000));
        socket.abort();
    }
    // The server has to notice the departure before the handler fails. In the other order the
    // failure would be an ordinary 500.
    ASSERT_TRUE(QTest::qWaitFor([&] { return leftCaller->load(); }, 3000));
    leave->finish();
    const auto told = [&] {
        return std::any_of(log.begin(), log.end(), [](const QString& line) {
            return line.contains(
                QStringLiteral("GET /leaves niet beantwoord: de vrager (127.0.0.1) was al weg"));
        });
    };
    ASSERT_TRUE(QTest::qWaitFor(told, 3000)) << log.size();
    // Goes through the whole log, so it has to come before the call to /fails, which writes a
    // "fout in" line of its own.
    for (const QString& line : log) {
        EXPECT_FALSE(line.contains(QStringLiteral(" 500 "))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("fout in"))) << line.toStdString();
    }
    // A caller who stayed still gets its error, and it is logged.
    EXPECT_EQ(call("GET", "/fails").status, 500);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const QString& line) {
        return line.contains(QStringLiteral("fout in GET /fails: kapot"));
    }));
}

TEST_F(LanHttpServerTest, APortInUseIsAnError) {
    start();
    // An empty router is enough, because this server is not meant to get as far as serving.
    LanHttpServer second{LanHttpRouter{}};
    // A value is the error; success would be nullopt, as in start(). The port is the one the first
    // server still holds.
    EXPECT_TRUE(second.listen(QHostAddress::LocalHost, server->port()).has_value());
}

} // namespace lan_http_server_test
