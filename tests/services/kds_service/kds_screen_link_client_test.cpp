// The extra screen's socket side against a stand-in main screen on loopback: the hello it sends, the
// snapshots it applies and announces, a ping from the main screen answered, a silent main screen dropped
// and reconnected, the growing waits after failed attempts, and no action while the link is down.

#include "services/kds/kds_screen_link_client.h"

#include "core/domain/kitchen/kitchen_snapshot_codec.h"
#include "core/json/qt_json.h"
#include "support/loopback_wait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_screen_link_client_test {

using std::chrono::milliseconds;

// A main screen that accepts connections, records what each sends and writes what the test tells it.
struct FakeMainScreen {
    QTcpServer server;
    // The sockets belong to the server, their Qt parent. Dropped connections stay in the list, so
    // its size is the number ever accepted, which the reconnect test counts on.
    std::vector<QTcpSocket*> connections;
    // Bytes of all connections run together here, without any mark of which one sent them.
    QByteArray received;

    FakeMainScreen() {
        // Port 0 lets the system pick a free port; tests read it back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // emptied until it returns null.
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                connections.push_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead,
                                 [this, socket] { received += socket->readAll(); });
            }
        });
    }
    // Writes to the newest connection and needs at least one, so wait for the client's hello
    // first. The flush starts sending without waiting for the event loop.
    void send(const Json& message) {
        connections.back()->write(encodeJsonLine(message));
        connections.back()->flush();
    }
};

// A snapshot holds the complete order list, not a change: to add o2 after o1, a test sends both.
// The one station is the same in each snapshot.
Json snapshotOf(const std::vector<QString>& ids) {
    Json orders = Json::array();
    for (const auto& id : ids) {
        KitchenOrder order;
        order.kitchenOrderId = id;
        order.sourceRef = id;
        order.createdAt = QDateTime::currentDateTime();
        order.updatedAt = order.createdAt;
        orders.push_back(KitchenSnapshotCodec::orderToMap(order));
    }
    return Json{{"type", "snapshot"},
                {"orders", orders},
                {"stations", Json::array({Json{{"id", "grill"}, {"name", "Grill"}, {"sort_order", 1}}})},
                {"rules", Json::array()}};
}

// The times are short to keep the tests quick, but their proportions matter: the silence limit of
// 150 ms leaves room for three pings at 40 ms, and the backoff reaches its ceiling of 100 ms
// within a few failures.
KdsScreenLinkClientOptions fastOptions() {
    KdsScreenLinkClientOptions options;
    options.pingInterval = milliseconds(40);
    options.silenceLimit = milliseconds(150);
    options.initialBackoff = milliseconds(20);
    options.maxBackoff = milliseconds(100);
    options.connectTimeout = milliseconds(1000);
    return options;
}

TEST(KdsScreenLinkClientTest, HelloSnapshotsAndPingsOverALiveLink) {
    FakeMainScreen main;
    QStringList log;
    KdsScreenLinkClientOptions options = fastOptions();
    options.silenceLimit = milliseconds(60'000);
    KdsScreenLinkClient client(
        QStringLiteral("kds-extra"), QStringLiteral("127.0.0.1"),
        [&](const QString& line) { log.push_back(line); }, main.server.serverPort(),
        QStringLiteral("sleutel"), options);
    std::vector<KdsScreenLinkState> states;
    // Listening starts before start(), so the first state change is recorded as well.
    client.stateStream().listen([&](KdsScreenLinkState state) { states.push_back(state); });
    std::vector<QString> announced;
    client.screenClient().newOrderStream().listen(
        [&](const KitchenOrder& o) { announced.push_back(o.kitchenOrderId); });
    EXPECT_FALSE(client.sendAction(Json{{"action", "stageOrder"}, {"order_id", "o1"}}));

    client.start();
    // TCP may deliver the hello in pieces; only the newline shows that the line is complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.received.contains('\n'); }));
    const QByteArray helloLine = main.received.left(main.received.indexOf('\n'));
    // Compared as raw text because the marker has to be the first field, and parsing would lose
    // that order.
    EXPECT_TRUE(helloLine.startsWith("{\"venquil_kds_screen\":1,"));
    const Json hello = Json::parse(helloLine.toStdString());
    EXPECT_EQ(hello["name"], "kds-extra");
    EXPECT_EQ(hello["linkKey"], "sleutel");
    EXPECT_EQ(client.state(), KdsScreenLinkState::connected);
    EXPECT_TRUE(log.contains(QStringLiteral("[KdsSchermClient] Verbonden met hoofdscherm 127.0.0.1:%1")
                                 .arg(main.server.serverPort())));

    main.send(snapshotOf({"o1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.orders().size() == 1; }));
    ASSERT_EQ(client.config().stations().size(), 1u);
    // The first snapshot is the starting point: the orders already in it are not announced as new.
    // In the second, o1 is known and only o2 is announced.
    EXPECT_TRUE(announced.empty());
    main.send(snapshotOf({"o1", "o2"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.orders().size() == 2; }));
    EXPECT_EQ(announced, std::vector<QString>{"o2"});

    main.send(Json{{"type", "ping"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.received.contains("{\"type\":\"pong\"}\n"); }));
    // Besides answering a ping, the client sends its own. The buffer has not been cleared yet, so
    // an earlier ping counts too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.received.contains("{\"type\":\"ping\"}\n"); }));

    main.received.clear();
    EXPECT_TRUE(client.sendAction(Json{{"action", "stageOrder"}, {"order_id", "o1"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.received.contains("stageOrder"); }));
    // The client pings every 40 ms, so a ping may come before the action. The action must then
    // begin right after a newline, as a line of its own.
    EXPECT_TRUE(
        main.received.startsWith("{\"type\":\"action\",\"action\":\"stageOrder\",\"order_id\":\"o1\"}\n") ||
        main.received.contains("\n{\"type\":\"action\",\"action\":\"stageOrder\""));
    EXPECT_EQ(states, (std::vector<KdsScreenLinkState>{KdsScreenLinkState::connected}));
}

TEST(KdsScreenLinkClientTest, ASilentMainScreenIsDroppedAndTheLinkRebuilt) {
    FakeMainScreen main;
    QStringList log;
    KdsScreenLinkClient client(
        QStringLiteral("kds-extra"), QStringLiteral("127.0.0.1"),
        [&](const QString& line) { log.push_back(line); }, main.server.serverPort(),
        QStringLiteral("sleutel"), fastOptions());
    std::vector<KdsScreenLinkState> states;
    client.stateStream().listen([&](KdsScreenLinkState state) { states.push_back(state); });
    client.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.connections.size() == 2; }, 5000));
    EXPECT_TRUE(log.contains("[KdsSchermClient] Geen antwoord van het hoofdscherm — opnieuw verbinden"));
    // Only the first three changes are fixed; the new link may already have added its own
    // connected state.
    ASSERT_GE(states.size(), 3u);
    EXPECT_EQ(states[0], KdsScreenLinkState::connected);
    EXPECT_EQ(states[1], KdsScreenLinkState::disconnected);
    EXPECT_EQ(states[2], KdsScreenLinkState::connecting);
    // The server can accept the connection before the client has noticed it, so the state is
    // awaited instead of read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == KdsScreenLinkState::connected; }));
    // A successful connection starts the waits again at the first step.
    EXPECT_EQ(client.backoff(), milliseconds(20));
}

TEST(KdsScreenLinkClientTest, FailedAttemptsWaitLongerUpToTheLimitAndActionsAreNotSent) {
    QStringList log;
    // Connecting to a closed loopback port fails quickly, so the five attempts are not held up by
    // the connect timeout.
    KdsScreenLinkClient client(
        QStringLiteral("kds-extra"), QStringLiteral("127.0.0.1"),
        [&](const QString& line) { log.push_back(line); }, venquil::testing::closedLoopbackPort(),
        QStringLiteral("sleutel"), fastOptions());
    std::vector<milliseconds> waits;
    client.start();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return log.filter("mislukt").size() >= attempt; }, 3000))
            << attempt;
        // After a failure backoff() already gives the wait for the next one: during the first wait
        // of 20 ms it reads 40. It doubles each time, and 80 would become 160 but is capped at
        // 100.
        waits.push_back(client.backoff());
        // Between attempts the state stays connecting, so a user of the client sees one long
        // attempt and not a change at each failure.
        EXPECT_EQ(client.state(), KdsScreenLinkState::connecting);
        EXPECT_FALSE(client.sendAction(Json{{"action", "stageOrder"}, {"order_id", "o1"}}));
    }
    // The wait after each failure is the value before it: 20, 40, 80, 100, 100 ms.
    EXPECT_EQ(waits, (std::vector<milliseconds>{milliseconds(40), milliseconds(80), milliseconds(100),
                                                milliseconds(100), milliseconds(100)}));
    // The fifth failure left a new attempt pending; stop() has to cancel that as well.
    client.stop();
    EXPECT_FALSE(client.isReconnectScheduled());
}

} // namespace kds_screen_link_client_test
