// Main and extra kitchen screens over loopback: the extra screen mirrors the main one and its bump is
// applied on the main screen exactly once; a hello without the right link key is refused; an overlong
// line drops the connection; pings are answered.

#include "kds_service_rig.h"

#include "core/database/sql/connection.h"
#include "core/kitchen/display/kds_screen_link.h"
#include "core/kitchen/intake/venquil_ticket_mapper.h"
#include "core/kitchen/kds_screen_controller.h"
#include "core/kitchen/kitchen_engine.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_screen_link_service_test {

using namespace venquil::kds_service_testing;

// A raw screen connection to the main screen that records the lines it receives.
struct RawScreen {
    // The socket and the bytes it received live together for the whole connection. Nothing clears
    // the buffer, so tests can count how often a message has arrived since the connect.
    QTcpSocket socket;
    QByteArray received;

    explicit RawScreen(quint16 port) {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        socket.waitForConnected(3000);
    }
    void send(const QByteArray& bytes) {
        socket.write(bytes);
        socket.flush();
    }
    // Polls with the event loop running, so the service in this same process can handle the line
    // and close its end. Gives false if the socket is still open after three seconds.
    bool closedByPeer() {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, 3000);
    }
};

class KdsScreenLinkServiceTest : public ::testing::Test {
protected:
    // Each test gets its own fixture, and so its own database, port and link key. It begins with
    // one stored ticket of one line, which the tests change through the ids kept here.
    void SetUp() override {
        ASSERT_EQ(main.start(), "");
        ASSERT_TRUE(sendPayload(main.service->listeningPort(), envelope("doc-1", "Friet")));
        // The order id follows from the document id alone, so it can be computed before the ticket
        // has been handled and then polled for.
        orderId = VenquilTicketMapper::kitchenOrderIdFor("doc-1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return main.service->engine().order(orderId).has_value(); }));
        lineId = main.service->engine().order(orderId)->lines.at(0).kitchenLineId;
    }
    // No value removes the field from the message, while an empty string sends the field empty.
    // The two look different on the wire and both have to be refused.
    QByteArray hello(const std::optional<QString>& key) {
        Json message = kdsScreenHelloMessage(QStringLiteral("raw-screen"), key.value_or(QString()));
        if (!key)
            message.erase("linkKey");
        return encodeJsonLine(message);
    }
    // Counts rows in the store, not states in the engine. The engine changes first and the row
    // follows later, so callers poll this for an expected count.
    qint64 readyEvents() {
        return main.db.run([](AppDatabase& d) {
            return d.connection()
                .queryScalar<qint64>("SELECT COUNT(*) FROM kitchen_events WHERE event_type = 'lineReady'")
                .value_or(0);
        });
    }

    KdsRig main;
    QString orderId;
    QString lineId;
};

TEST_F(KdsScreenLinkServiceTest, ExtraScreenMirrorsTheMainScreenAndItsBumpIsAppliedOnce) {
    KdsServiceOptions options;
    // A short first backoff keeps a retry well inside the wait limits of this test.
    options.clientOptions.initialBackoff = std::chrono::milliseconds(50);
    KdsRig extra(nullptr, options, QStringLiteral("kds-extra"));
    // The role is chosen at start, so the settings must be in the database before the extra screen
    // starts. The port is read from the running main screen, because the rig lets the system pick
    // one.
    KdsSettingsUpdate update;
    update.screenRole = QStringLiteral("client");
    update.screenHost = QStringLiteral("127.0.0.1");
    update.screenHostPort = main.service->listeningPort();
    extra.saveSettings(update);
    // Both rigs have their own key store, so the key has to be carried over by hand. Without it
    // the main screen would refuse the hello.
    extra.service->setScreenLinkKey(main.service->screenLinkKey());
    ASSERT_EQ(extra.start(QStringLiteral("kds-extra")), "");

    KdsScreenController& remote = extra.service->controller();
    // The first mirrored order shows that the connect, the hello and the snapshot have all been
    // handled. The checks on state and client count below rely on that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.allOrders().size() == 1; }));
    EXPECT_EQ(extra.service->screenClient()->state(), KdsScreenLinkState::connected);
    EXPECT_EQ(main.service->screenLinkHost()->clientCount(), 1);
    EXPECT_TRUE(main.logged("[KdsSchermHost] Scherm verbonden: kds-extra (1 scherm(en))"));
    EXPECT_EQ(remote.allOrders()[0].kitchenOrderId, orderId);

    remote.readyLine(orderId, lineId);
    // The bump travels to the main screen and its result has to show in the mirrored orders. The
    // size is tested first because the condition is evaluated again and again while messages come
    // in.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto orders = remote.allOrders();
        return orders.size() == 1 && orders[0].lines.at(0).status == KitchenLineStatus::ready;
    }));
    EXPECT_EQ(main.service->engine().order(orderId)->lines.at(0).status, KitchenLineStatus::ready);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readyEvents() == 1; }));
    // The main screen writes the event, yet the row must name the screen where the bump was made.
    // The engine's own actor is checked further down and must still be the main screen.
    EXPECT_EQ(main.db.run([](AppDatabase& d) {
        return d.connection().queryScalar<QString>(
            "SELECT actor_ref FROM kitchen_events WHERE event_type = 'lineReady'");
    }),
              QStringLiteral("kds-extra"));
    // The same bump again does nothing: the line is no longer in a state that takes it.
    remote.readyLine(orderId, lineId);
    // That nothing happens cannot be polled for, so the test gives a second event a fixed time to
    // appear before it counts.
    QTest::qWait(300);
    EXPECT_EQ(readyEvents(), 1);
    EXPECT_EQ(main.service->engine().actor(), "kds-main");

    // A ticket that arrives later reaches the extra screen as a new order.
    std::vector<QString> announced;
    // Listening starts after the first order is already mirrored, so only the second ticket is
    // expected in the list.
    remote.newOrderStream().listen(
        [&](const KitchenOrder& order) { announced.push_back(order.kitchenOrderId); });
    ASSERT_TRUE(sendPayload(main.service->listeningPort(), envelope("doc-2", "Kroket")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return remote.allOrders().size() == 2; }));
    EXPECT_EQ(announced, std::vector<QString>{VenquilTicketMapper::kitchenOrderIdFor("doc-2")});
}

TEST_F(KdsScreenLinkServiceTest, AHelloWithoutTheRightKeyIsRefused) {
    const QString key = main.service->screenLinkKey();
    // The third key differs from the real one in its last character only, given a key of 32
    // characters. A key ending in "a" gets "b" and any other gets "a", so the result can never
    // equal the real key.
    for (const auto& given : {std::optional<QString>(), std::optional<QString>(QString()),
                              std::optional<QString>(key.left(31) + (key.endsWith('a') ? "b" : "a"))}) {
        RawScreen screen(main.service->listeningPort());
        // Hello and action go out in one write, so the action may already be in the main screen's
        // buffer when the hello is refused. The pending status checked at the end proves it was
        // not carried out.
        screen.send(
            hello(given) +
            encodeJsonLine(Json{
                {"type", "action"}, {"action", "readyLine"}, {"order_id", orderId}, {"line_id", lineId}}));
        EXPECT_TRUE(screen.closedByPeer()) << given.value_or("(geen)").toStdString();
        EXPECT_FALSE(screen.received.contains("snapshot"));
    }
    EXPECT_TRUE(main.logged("[KdsSchermHost] Scherm van 127.0.0.1:"));
    EXPECT_TRUE(main.logged("geweigerd: koppelsleutel ontbreekt of klopt niet"));
    // The refusal is logged, but the log must not give away the key itself.
    for (const auto& line : main.service->logLines())
        EXPECT_FALSE(line.contains(key));
    EXPECT_EQ(main.service->screenLinkHost()->clientCount(), 0);
    EXPECT_EQ(main.service->engine().order(orderId)->lines.at(0).status, KitchenLineStatus::pending);
}

TEST_F(KdsScreenLinkServiceTest, PingIsAnsweredAndAnOverlongLineDropsTheConnection) {
    RawScreen screen(main.service->listeningPort());
    screen.send(hello(main.service->screenLinkKey()));
    // The snapshot is the sign that the hello was accepted, so the ping is sent on a linked
    // connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.received.contains("\"type\":\"snapshot\""); }));
    screen.send(encodeJsonLine(Json{{"type", "ping"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.received.contains("{\"type\":\"pong\"}\n"); }));

    // The bytes hold no newline, so they count as one growing line. Sixteen chunks of 65536 make
    // exactly 1048576 bytes, and the seventeenth goes over the limit. The loop ends early if the
    // connection is already gone.
    const QByteArray chunk(64 * 1024, 'x');
    for (int i = 0; i < 17 && screen.socket.state() == QAbstractSocket::ConnectedState; ++i) {
        screen.send(chunk);
        QTest::qWait(5);
    }
    EXPECT_TRUE(screen.closedByPeer());
    EXPECT_TRUE(main.logged("groter dan 1048576 bytes — verbinding verbroken"));
    EXPECT_EQ(main.service->screenLinkHost()->clientCount(), 0);
}

TEST_F(KdsScreenLinkServiceTest, AnUnknownActionIsLoggedAndAnIncompleteOneIsIgnored) {
    RawScreen screen(main.service->listeningPort());
    // After the hello come an action without a line id, one with an unknown name, and one whose
    // order id is a number instead of text. None of them may change the order or stop the lines
    // after it from being read.
    screen.send(hello(main.service->screenLinkKey()) +
                encodeJsonLine(Json{{"type", "action"}, {"action", "readyLine"}, {"order_id", orderId}}) +
                encodeJsonLine(Json{{"type", "action"}, {"action", "wegvegen"}, {"order_id", orderId}}) +
                encodeJsonLine(
                    Json{{"type", "action"}, {"action", "startLine"}, {"order_id", 5}, {"line_id", lineId}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.logged("[KdsService] Onbekende schermactie: wegvegen"); }));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return main.logged("[KdsSchermHost] Actie van raw-screen mislukt: "); }));
    EXPECT_EQ(main.service->engine().order(orderId)->lines.at(0).status, KitchenLineStatus::pending);
    // The main screen must still act under its own name after actions from another screen that
    // came to nothing.
    EXPECT_EQ(main.service->engine().actor(), "kds-main");
}

TEST_F(KdsScreenLinkServiceTest, ChangesWithinTheDelayJoinIntoOneSnapshotForEveryScreen) {
    RawScreen first(main.service->listeningPort());
    RawScreen second(main.service->listeningPort());
    first.send(hello(main.service->screenLinkKey()));
    second.send(hello(main.service->screenLinkKey()));
    // Both screens must be linked and hold exactly one snapshot before anything changes. Only then
    // does a count of two further down mean one joined snapshot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.service->screenLinkHost()->clientCount() == 2; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.received.count("\"snapshot\"") == 1; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.received.count("\"snapshot\"") == 1; }));

    // Both changes are made without returning to the event loop, so the second falls inside the
    // delay started by the first.
    main.service->controller().startLine(orderId, lineId);
    main.service->controller().readyLine(orderId, lineId);
    EXPECT_TRUE(main.service->screenLinkHost()->isSnapshotPending());
    // Long enough for the delayed snapshot to arrive, and for a wrongly sent extra one to show up
    // in the counts.
    QTest::qWait(400);
    EXPECT_EQ(first.received.count("\"snapshot\""), 2);
    EXPECT_EQ(second.received.count("\"snapshot\""), 2);
    EXPECT_TRUE(first.received.endsWith("\n"));
    // The newline check above shows that the last message is complete. The part cut out here is
    // therefore a whole snapshot, and it must hold the end state, not the started one in between.
    const QByteArray last = first.received.mid(first.received.lastIndexOf("{\"type\":\"snapshot\""));
    EXPECT_TRUE(last.contains("\"status\":\"ready\""));
}

} // namespace kds_screen_link_service_test
