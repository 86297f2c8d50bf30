/*
 * Checks how a request body becomes JSON, first by calling decodeLanJsonBody directly and then
 * through a running server with jsonBodies switched on. The fixture's handler stores what it was
 * given in seen, so the size of seen tells handled requests from refused ones. The client sockets
 * live on the test's thread, so their bytes move while spinUntil processes events and stand still
 * otherwise.
 */
#include "services/network/http/lan_http_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace lan_http_json_body_test {

TEST(LanHttpJsonBodyTest, OnlyAJsonObjectInUtf8IsABody) {
    struct Case {
        QByteArray body;
        QString contentType;
        // nullopt stands for a refused body, which differs from the empty object that a blank body
        // gives.
        std::optional<Json> read;
    };
    // The byte \xe9 is é in Latin-1 but malformed in UTF-8. The 100,000 nested brackets come
    // twice: at the top level an array is refused anyway, while inside {"a":...} the depth is the
    // one thing left to refuse.
    const std::vector<Case> cases{
        {"", "", Json::object()},
        {" \r\n ", "application/json", Json::object()},
        {R"({"a":[1,{"b":"é"}]})", "application/json; charset=UTF-8",
         Json{{"a", Json::array({1, Json{{"b", "é"}}})}}},
        {R"({"a":1})", "application/json;charset=\"utf-8\"", Json{{"a", 1}}},
        {R"({"a":1})", "application/json; charset=utf-16", std::nullopt},
        {"{\"a\":\"caf\xe9\"}", "application/json", std::nullopt},
        {R"({"a":)", "application/json", std::nullopt},
        {"[1]", "", std::nullopt},
        {"12", "", std::nullopt},
        {"null", "", std::nullopt},
        {QByteArray(100'000, '[') + QByteArray(100'000, ']'), "", std::nullopt},
        {"{\"a\":" + QByteArray(100'000, '[') + QByteArray(100'000, ']') + "}", "", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::shared_ptr<const Json> read = decodeLanJsonBody(c.body, c.contentType);
        if (c.read) {
            ASSERT_TRUE(read) << c.body.left(40).constData();
            EXPECT_EQ(*read, *c.read);
        } else {
            EXPECT_FALSE(read) << c.body.left(40).constData();
        }
    }
}

// The condition runs many times and may have side effects, as in post(), which collects bytes in
// it. A condition that stays false turns this into a plain wait.
bool spinUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(timeout);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Asked once more, so a condition met in the last round before the deadline still counts.
    return done();
}

class LanHttpJsonBodyServer : public ::testing::Test {
protected:
    void SetUp() override {
        LanHttpRouter router;
        router.add(
            "POST", "/take",
            [this](LanHttpRequest request) -> QCoro::Task<LanHttpResponse> {
                // A request without JSON leaves a null entry, so seen grows by one per handler run
                // either way.
                seen.push_back(request.json ? *request.json : Json());
                co_return LanHttpResponse::json(200, Json{{"keys", request.json ? request.json->size() : 0}});
            },
            LanHttpAccess::open);
        LanHttpServer::Options options;
        options.jsonBodies = true;
        options.log = [](const QString&) {};
        server = std::make_unique<LanHttpServer>(std::move(router), options);
        // Port 0 lets the system pick a free port, which post() reads back from the server.
        ASSERT_EQ(server->listen(QHostAddress::LocalHost, 0), std::nullopt);
    }

    // Asks the server to close after answering, so the disconnect marks the end of the answer. The
    // write is queued by the socket until the connection stands.
    QByteArray post(const QByteArray& body) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        socket.write("POST /take HTTP/1.1\r\nconnection: close\r\ncontent-length: " +
                     QByteArray::number(body.size()) + "\r\n\r\n" + body);
        QByteArray received;
        spinUntil([&] {
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        });
        return received + socket.readAll();
    }

    static QByteArray large(int keys) {
        Json body = Json::object();
        // An entry takes 109 bytes plus the digits of its number, so 1,000 keys give 111,891
        // bytes.
        for (int i = 0; i < keys; ++i)
            body["key" + std::to_string(i)] = std::string(100, 'x');
        return QByteArray::fromStdString(body.dump());
    }

    std::unique_ptr<LanHttpServer> server;
    std::vector<Json> seen;
};

TEST_F(LanHttpJsonBodyServer, BodiesAreReadBeforeTheHandlerSmallOnesAtOnceLargeOnesOnThePool) {
    EXPECT_TRUE(post(R"({"a":1})").endsWith(R"({"keys":1})"));
    // About 110 KB: parsed off the event loop.
    EXPECT_TRUE(post(large(1'000)).endsWith(R"({"keys":1000})"));
    // Well-formed JSON, but an array, so it is answered 400 and adds nothing to seen.
    const QByteArray refused = post("[1,2]");
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 400 ")) << refused.constData();
    EXPECT_TRUE(refused.endsWith(R"({"error":"invalid_json"})"));
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(LanHttpJsonBodyServer, AServerClosedWhileLargeBodiesAreParsedLeavesNothingBehind) {
    const QByteArray body = large(2'000);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // These requests don't ask for a close, so all six connections can be open together.
    for (int i = 0; i < 6; ++i) {
        sockets.push_back(std::make_unique<QTcpSocket>());
        sockets.back()->connectToHost(QHostAddress::LocalHost, server->port());
        sockets.back()->write("POST /take HTTP/1.1\r\ncontent-length: " + QByteArray::number(body.size()) +
                              "\r\n\r\n" + body);
    }
    // Close as soon as the first body is complete at the server, while the parses run.
    spinUntil([&] { return server->openConnections() == 6; });
    spinUntil([&] {
        return std::all_of(sockets.begin(), sockets.end(),
                           [](const auto& s) { return s->bytesToWrite() == 0; });
    });
    server->close();
    // How many were handled by now depends on timing; what counts is that the number stays put
    // afterwards.
    const std::size_t handled = seen.size();
    server.reset();
    // The parses' answers come back to connections that are gone: no handler runs any more.
    spinUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(seen.size(), handled);
}

} // namespace lan_http_json_body_test
