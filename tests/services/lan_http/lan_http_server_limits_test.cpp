#include "services/network/http/lan_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QTest>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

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

TEST_F(LanHttpServerLimitsTest, StrangersHaveBudgetsOfTheirOwnAndALargeBodyWaitsForAdmission) {
    LanHttpServer::Options options;
    options.maxConnections = 3;
    options.maxConnectionsPerAddress = 2;
    options.maxStreams = 1;
    options.openBodyBytes = 1024;
    options.headTimeout = std::chrono::minutes(1);
    start(options);
    // A caller the guard names makes its address trusted.
    Peer device(server->port(), QHostAddress::LocalHost);
    device.socket.write("POST /take HTTP/1.1\r\nx-device-id: kassa-2\r\ncontent-length: 2\r\n\r\n{}");
    ASSERT_TRUE(spinUntil([&] { return device.received.contains("{\"bytes\":2}"); }));
    EXPECT_TRUE(server->isTrustedAddress(QHostAddress::LocalHost));

    std::vector<std::unique_ptr<Peer>> strangers;
    for (int last : {5, 5, 5, 6, 7}) {
        strangers.push_back(
            std::make_unique<Peer>(server->port(), QHostAddress(QStringLiteral("127.0.0.%1").arg(last))));
        QTest::qWait(50);
    }
    std::vector<bool> closed;
    for (auto& stranger : strangers)
        closed.push_back(stranger->closedSoon());
    EXPECT_EQ(closed, (std::vector<bool>{false, false, true, false, true}));

    // The trusted address is still served, also with a body over the open size; its stream has a budget.
    Peer again(server->port(), QHostAddress::LocalHost);
    EXPECT_FALSE(again.closedSoon());
    again.socket.write("POST /take HTTP/1.1\r\nx-device-id: kassa-2\r\ncontent-length: 5000\r\n\r\n" +
                       QByteArray(5000, ' '));
    ASSERT_TRUE(spinUntil([&] { return again.received.contains("{\"bytes\":5000}"); }));
    Peer stream(server->port(), QHostAddress::LocalHost);
    stream.socket.write("GET /events HTTP/1.1\r\nx-device-id: kassa-2\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return streams.size() == 1; }));
    Peer second(server->port(), QHostAddress::LocalHost);
    second.socket.write("GET /events HTTP/1.1\r\nx-device-id: kassa-2\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return second.received.startsWith("HTTP/1.1 503 "); }));

    // A stranger's body over the open size is refused before it is read.
    strangers.clear();
    ASSERT_TRUE(spinUntil([&] { return server->openConnections() == 3; })) << server->openConnections();
    handled = 0;
    Peer large(server->port(), QHostAddress(QStringLiteral("127.0.0.6")));
    large.socket.write("POST /take HTTP/1.1\r\nx-device-id: vreemd\r\ncontent-length: 5000\r\n\r\n");
    ASSERT_TRUE(spinUntil([&] { return large.closed(); }));
    EXPECT_TRUE(large.received.startsWith("HTTP/1.1 413 ")) << large.received.constData();
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(admissions, (std::vector<QString>{"kassa-2", "vreemd"}));
}

} // namespace lan_http_server_limits_test
