#include "services/network/http/lan_http_server.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QTcpSocket>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace venquil;

namespace lan_http_server_limits_test {

bool spinUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A raw connection from a loopback source address; collects what the server sends unless paused.
struct Peer {
    Peer(quint16 port, const QHostAddress& from) {
        socket.bind(from);
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
            if (reading)
                received += socket.readAll();
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
        spinUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || closed(); });
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    // Whether the server closed the connection within a short while.
    bool closedSoon() {
        return spinUntil([this] { return closed(); }, std::chrono::milliseconds(500));
    }
    void read() {
        reading = true;
        received += socket.readAll();
    }
    QTcpSocket socket;
    QByteArray received;
    bool reading = true;
};

class LanHttpServerLimitsTest : public ::testing::Test {
protected:
    void start(LanHttpServer::Options options) {
        LanHttpRouter router;
        router.add(
            "GET", "/big",
            [this](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
                ++handled;
                co_return LanHttpResponse::text(200, QByteArray(2 * 1024 * 1024, 'x'));
            },
            LanHttpAccess::open);
        router.add("POST", "/take", [this](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            ++handled;
            co_return LanHttpResponse::json(200, Json{{"bytes", request.body.size()}});
        });
        router.add("GET", "/events", [this](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
            LanHttpResponse response;
            response.contentType = "text/event-stream";
            response.openStream = [this](LanHttpStream* stream) { streams.push_back(stream); };
            co_return response;
        });
        options.log = [this](const QString& line) { log.push_back(line); };
        server = std::make_unique<LanHttpServer>(std::move(router), options);
        server->setGuard(
            [](LanHttpRequest& request, LanHttpAccess) -> QCoro::Task<std::optional<LanHttpResponse>> {
                if (request.header("x-device-id") == "kassa-2") {
                    request.caller = "kassa-2";
                    co_return std::nullopt;
                }
                co_return LanHttpResponse::json(403, Json{{"error", "device_not_paired"}});
            });
        server->setBodyAdmission([this](LanHttpRequest head) -> QCoro::Task<bool> {
            admissions.push_back(head.header("x-device-id"));
            co_return head.header("x-device-id") == "kassa-2";
        });
        ASSERT_EQ(server->listen(QHostAddress::LocalHost, 0), std::nullopt);
    }

    std::unique_ptr<LanHttpServer> server;
    int handled = 0;
    std::vector<QString> admissions;
    std::vector<QString> log;
    std::vector<QPointer<LanHttpStream>> streams;
};

TEST_F(LanHttpServerLimitsTest, ThePeersOwnUnreadAnswersHoldBackItsNextRequests) {
    start({});
    Peer peer(server->port(), QHostAddress::LocalHost);
    // Its own socket takes no more than the kernel holds for it.
    peer.socket.setReadBufferSize(64 * 1024);
    peer.reading = false;
    QByteArray pipelined;
    for (int i = 0; i < 20; ++i)
        pipelined += "GET /big HTTP/1.1\r\nhost: x\r\n\r\n";
    peer.socket.write(pipelined);
    QTest::qWait(500);
    EXPECT_LT(handled, 20) << "answers for a peer that does not read are not piled up";
    peer.read();
    ASSERT_TRUE(spinUntil([&] {
        peer.read();
        return peer.received.count("HTTP/1.1 200 OK") == 20 && peer.received.size() >= 20 * 2 * 1024 * 1024;
    }));
    EXPECT_EQ(handled, 20);
}

TEST_F(LanHttpServerLimitsTest, OnlyAnIdentifiedRequestMovesItsConnectionOutOfTheStrangersBudget) {
    LanHttpServer::Options options;
    options.maxConnections = 3;
    options.maxConnectionsPerAddress = 2;
    options.maxStreams = 1;
    options.openBodyBytes = 1024;
    options.headTimeout = std::chrono::minutes(1);
    start(options);
    // A caller the guard names makes its own connection trusted, not its address.
    Peer device(server->port(), QHostAddress::LocalHost);
    device.socket.write("POST /take HTTP/1.1\r\nx-device-id: kassa-2\r\ncontent-length: 2\r\n\r\n{}");
    ASSERT_TRUE(spinUntil([&] { return device.received.contains("{\"bytes\":2}"); }));
    EXPECT_EQ(server->trustedConnections(), 1);

    // Unproven connections from the device's own address have the same cap per address as any other, in a
    // total of their own: the strangers elsewhere fill theirs. Over a cap the oldest idle connection of the
    // address (over the address's cap) or of the address holding most (over the total) makes room.
    std::vector<std::unique_ptr<Peer>> strangers;
    for (int last : {1, 1, 1, 6, 6, 7, 8}) {
        strangers.push_back(
            std::make_unique<Peer>(server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(last))));
        QTest::qWait(50);
    }
    std::vector<bool> closed;
    for (auto& stranger : strangers)
        closed.push_back(stranger->closedSoon());
    EXPECT_EQ(closed, (std::vector<bool>{true, false, false, true, false, false, false}));
    EXPECT_EQ(server->trustedConnections(), 1);

    // The proven connection is still served, also with a body over the open size.
    device.received.clear();
    device.socket.write("POST /take HTTP/1.1\r\nx-device-id: kassa-2\r\ncontent-length: 5000\r\n\r\n" +
                        QByteArray(5000, ' '));
    ASSERT_TRUE(spinUntil([&] { return device.received.contains("{\"bytes\":5000}"); }));

    // A stranger's body over the open size is refused before it is read.
    handled = 0;
    strangers[4]->socket.write("POST /take HTTP/1.1\r\nx-device-id: vreemd\r\ncontent-length: 5000\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return strangers[4]->closed(); }));
    EXPECT_TRUE(strangers[4]->received.startsWith("HTTP/1.1 413 ")) << strangers[4]->received.constData();
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(admissions, (std::vector<QString>{"kassa-2", "vreemd"}));

    // A stranger's connection that proves itself leaves the strangers' budget; event streams have theirs.
    strangers[1]->socket.write("GET /events HTTP/1.1\r\nx-device-id: kassa-2\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return streams.size() == 1; }));
    strangers[2]->socket.write("GET /events HTTP/1.1\r\nx-device-id: kassa-2\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return strangers[2]->received.startsWith("HTTP/1.1 503 "); }));
}

TEST_F(LanHttpServerLimitsTest, StrangersAreHandledAFewAtATimeWhileAProvenAddressPassesThem) {
    // An open route whose handlers wait until the test opens the gate.
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    int running = 0;
    int mostRunning = 0;
    LanHttpRouter router;
    router.add(
        "GET", "/slow",
        [&running, &mostRunning, future = gate->future()](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
            ++running;
            mostRunning = std::max(mostRunning, running);
            QFuture<void> waiting = future;
            co_await waiting;
            --running;
            co_return LanHttpResponse::json(200, Json{{"ok", true}});
        },
        LanHttpAccess::open);
    router.add("POST", "/take", [](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
        co_return LanHttpResponse::json(200, Json{{"ok", true}});
    });
    server = std::make_unique<LanHttpServer>(std::move(router), LanHttpServer::Options{});
    server->setGuard(
        [](LanHttpRequest& request, LanHttpAccess) -> QCoro::Task<std::optional<LanHttpResponse>> {
            if (request.header("x-device-id") == "kassa-2")
                request.caller = "kassa-2";
            co_return std::nullopt;
        });
    ASSERT_EQ(server->listen(QHostAddress::LocalHost, 0), std::nullopt);
    // The device proves its address first.
    Peer device(server->port(), QHostAddress::LocalHost);
    device.socket.write("POST /take HTTP/1.1\r\nx-device-id: kassa-2\r\ncontent-length: 2\r\n\r\n{}");
    ASSERT_TRUE(spinUntil([&] { return device.received.contains("{\"ok\":true}"); }));

    // Six strangers at once: four are handled, two wait their turn.
    std::vector<std::unique_ptr<Peer>> strangers;
    for (int last = 11; last <= 16; ++last) {
        strangers.push_back(
            std::make_unique<Peer>(server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(last))));
        strangers.back()->socket.write("GET /slow HTTP/1.1\r\nhost: x\r\n\r\n");
    }
    ASSERT_TRUE(spinUntil([&] { return running == 4; }));
    QTest::qWait(200);
    EXPECT_EQ(running, 4);
    // A new connection from the proven address is not queued behind them.
    Peer again(server->port(), QHostAddress::LocalHost);
    again.socket.write("GET /slow HTTP/1.1\r\nx-device-id: kassa-2\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return running == 5; }));

    gate->finish();
    ASSERT_TRUE(spinUntil([&] {
        return again.received.contains("{\"ok\":true}") &&
               std::all_of(strangers.begin(), strangers.end(),
                           [](const auto& peer) { return peer->received.contains("{\"ok\":true}"); });
    }));
    EXPECT_EQ(mostRunning, 5);
    EXPECT_EQ(running, 0);
}

// One slot for the strangers: each address takes its turn in the line, and the screens' requests wait in a
// line of their own, which a request waiting for a shared build leaves.
TEST_F(LanHttpServerLimitsTest, TheStrangersLineTakesAddressesInTurnAndScreensWaitApart) {
    auto gate = std::make_shared<QPromise<void>>();
    gate->start();
    auto build = std::make_shared<QPromise<void>>();
    build->start();
    std::vector<QByteArray> order;
    int building = 0;
    LanHttpRouter router;
    router.add(
        "GET", "/slow",
        [future = gate->future()](LanHttpRequest) -> QCoro::Task<LanHttpResponse> {
            QFuture<void> waiting = future;
            co_await waiting;
            co_return LanHttpResponse::json(200, Json{{"ok", true}});
        },
        LanHttpAccess::open);
    router.add(
        "GET", "/order",
        [&order](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            order.push_back(request.header("x-tag").toUtf8());
            co_return LanHttpResponse::json(200, Json{{"ok", true}});
        },
        LanHttpAccess::open);
    router.add(
        "GET", "/signage/v1/bundle",
        [&building, future = build->future()](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
            ++building;
            request.leaveLine();
            QFuture<void> waiting = future;
            co_await waiting;
            co_return LanHttpResponse::json(200, Json{{"bundleVersion", "v1"}});
        },
        LanHttpAccess::open);
    router.assignLines([](const LanHttpRouter::Route& route) {
        return route.pattern.startsWith(QLatin1String("/signage")) ? LanHttpLine::screens
                                                                   : LanHttpLine::devices;
    });
    LanHttpServer::Options options;
    options.maxStrangerRequests = 1;
    options.strangerRequestsPerSecond = 0;
    server = std::make_unique<LanHttpServer>(std::move(router), options);
    ASSERT_EQ(server->listen(QHostAddress::LocalHost, 0), std::nullopt);

    Peer holder(server->port(), QHostAddress(QStringLiteral("127.0.0.11")));
    holder.socket.write("GET /slow HTTP/1.1\r\nhost: x\r\n\r\n");
    std::vector<std::unique_ptr<Peer>> waiting;
    const auto ask = [&](int last, const char* tag) {
        waiting.push_back(
            std::make_unique<Peer>(server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(last))));
        waiting.back()->socket.write(QByteArray("GET /order HTTP/1.1\r\nx-tag: ") + tag + "\r\n\r\n");
        spinUntil([] { return false; }, std::chrono::milliseconds(50));
    };
    ask(11, "a1");
    ask(11, "a2");
    ask(11, "a3");
    ask(12, "b1");

    // Three TVs wait for their shared build beside the held line, and the health of the line behind them
    // is not theirs to hold.
    std::vector<std::unique_ptr<Peer>> tvs;
    for (int last = 21; last <= 23; ++last) {
        tvs.push_back(
            std::make_unique<Peer>(server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(last))));
        tvs.back()->socket.write("GET /signage/v1/bundle?s=1 HTTP/1.1\r\nhost: x\r\n\r\n");
    }
    EXPECT_TRUE(spinUntil([&] { return building == 3; })) << building << " of 3 builds joined";
    EXPECT_TRUE(order.empty());

    gate->finish();
    ASSERT_TRUE(spinUntil([&] { return order.size() == 4; })) << order.size();
    EXPECT_EQ(order, (std::vector<QByteArray>{"a1", "b1", "a2", "a3"}));
    build->finish();
    EXPECT_TRUE(spinUntil([&] {
        return std::all_of(tvs.begin(), tvs.end(),
                           [](const auto& tv) { return tv->received.contains("\"bundleVersion\":\"v1\""); });
    }));
}

TEST_F(LanHttpServerLimitsTest, BodiesHaveARouteCapAndATotalInFlight) {
    LanHttpServer::Options options;
    options.openBodyBytes = 64 * 1024;
    options.maxBodyBytesInFlight = 100 * 1000;
    // One route that takes at most 60 000 bytes.
    LanHttpRouter router;
    router.add("POST", "/take", [this](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
        ++handled;
        co_return LanHttpResponse::json(200, Json{{"bytes", request.body.size()}});
    });
    router.capBodies([](const LanHttpRouter::Route&) { return qsizetype(60'000); });
    server = std::make_unique<LanHttpServer>(std::move(router), options);
    ASSERT_EQ(server->listen(QHostAddress::LocalHost, 0), std::nullopt);

    Peer over(server->port(), QHostAddress::LocalHost);
    over.socket.write("POST /take HTTP/1.1\r\ncontent-length: 60001\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return over.closed(); }));
    EXPECT_TRUE(over.received.startsWith("HTTP/1.1 413 ")) << over.received.constData();

    // Two bodies of 50 000 bytes fill the total while their senders hold back the last byte; a third waits
    // for nothing: 503 unread.
    Peer first(server->port(), QHostAddress::LocalHost);
    Peer second(server->port(), QHostAddress::LocalHost);
    Peer third(server->port(), QHostAddress::LocalHost);
    const QByteArray head = "POST /take HTTP/1.1\r\ncontent-length: 50000\r\n\r\n";
    first.socket.write(head + QByteArray(49'999, ' '));
    second.socket.write(head + QByteArray(49'999, ' '));
    ASSERT_TRUE(spinUntil([&] { return server->bufferedBytes() >= 2 * 49'999; }));
    third.socket.write(head + QByteArray(49'999, ' '));
    ASSERT_TRUE(spinUntil([&] { return third.closed(); }));
    EXPECT_TRUE(third.received.startsWith("HTTP/1.1 503 ")) << third.received.constData();
    EXPECT_EQ(handled, 0);
    first.socket.write(" ");
    second.socket.write(" ");
    ASSERT_TRUE(spinUntil([&] { return handled == 2; }));
    EXPECT_TRUE(spinUntil([&] { return first.received.contains("{\"bytes\":50000}"); }));
    ASSERT_TRUE(spinUntil([&] { return server->bufferedBytes() == 0; })) << server->bufferedBytes();
    // Beside the two bodies: what the refused one had sent before its head was read (one socket read).
    EXPECT_LT(server->peakBufferedBytes(), 2 * 50'000 + 64 * 1024);
}

} // namespace lan_http_server_limits_test
