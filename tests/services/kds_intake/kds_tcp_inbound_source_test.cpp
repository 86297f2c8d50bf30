// The kitchen screen's ticket listener over loopback: register envelopes, KPPRINT and ESC/POS text become
// orders in a real kitchen engine; printer status queries are answered; extra screens are handed over; and
// hostile senders (too big, never closing, entities, garbage) are refused without harm; a rush of tills and
// idle connections never cost a ticket.

#include "core/json/qt_json.h"
#include "core/kitchen/intake/kp_print_xml_parser.h"
#include "core/kitchen/kitchen_engine.h"
#include "core/use_cases/printing/kds_ticket_envelope.h"
#include "services/kds/kds_tcp_inbound_source.h"
#include "services/printing/kds_ticket_sender.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <iostream>

using namespace venquil;

namespace kds_tcp_inbound_source_test {

namespace {

// Biefstuk has record 101 and Medium names 101 as its parent, so the two items make one kitchen
// line with one modifier. Table 12 and check 345 together give the source reference "12-345".
const char* kKpPrint =
    "<?xml version=\"1.0\"?><KPPRINT><CONSEC>004711</CONSEC><MACHINE>T2</MACHINE>"
    "<CURRENTDATE>12/03/2025</CURRENTDATE><TABLE>12</TABLE><CHECK>345</CHECK>"
    "<ITEM><NAME>Biefstuk</NAME><QTY>2</QTY><RECORD>101</RECORD></ITEM>"
    "<ITEM><NAME>Medium</NAME><PARENT_PLUREC>101</PARENT_PLUREC><CONDIMENT/></ITEM></KPPRINT>";

QByteArray escposTicket() {
    // The lengths are given because these are raw printer commands, not text: ESC @ and ESC ! come
    // before the ticket and GS V after it. The listener has to find table 7, the product and the
    // ** line as its modifier between them.
    return QByteArray("\x1b@\x1b!\x30", 5) +
           QByteArray(
               "Di 12-03-2025 14:35 004712\r\nJan REG T2\r\nTafel 7\r\n2 Soep\r\n** zonder room **\r\n") +
           QByteArray("\x1dV\x42\x03", 4);
}

// A register's table ticket as the order-ticket service writes it (the order number as text).
Json registerTicket(const char* trigger, std::vector<Json> lines) {
    // The trigger decides what the ticket does in the kitchen: "table_booking" adds lines,
    // "annulering" with a negative quantity cancels them.
    Json ticket = Json::object();
    ticket["orderId"] = "order-1";
    ticket["tableId"] = "table-12";
    ticket["tableNumber"] = "12";
    ticket["orderNumber"] = "17";
    ticket["operatorDisplayName"] = "Jan";
    ticket["orderType"] = "table";
    ticket["salesChannel"] = nullptr;
    ticket["serviceMode"] = "eat_in";
    ticket["status"] = "open";
    ticket["trigger"] = trigger;
    ticket["targetId"] = "k1";
    ticket["createdAt"] = "2025-03-12T13:35:00.000Z";
    ticket["showPrices"] = false;
    ticket["lines"] = std::move(lines);
    return ticket;
}

// With optionOf the line becomes an option of the line with that id, which the kitchen shows as a
// modifier; without it, a product of its own.
Json registerLine(const char* id, const char* name, double quantity, const char* optionOf = nullptr) {
    Json line = Json::object();
    line["id"] = id;
    // Both branches are wrapped in Json because the conditional operator needs one common type,
    // which a text pointer and nullptr would not give as intended: a null pointer is not a JSON
    // null.
    line["parentOrderLineId"] = optionOf ? Json(optionOf) : Json(nullptr);
    line["productId"] = std::string("product-") + id;
    line["name"] = name;
    line["lineType"] = optionOf ? "option" : "product";
    line["quantity"] = quantity;
    // The prices stay the same whatever the quantity; no test here looks at them.
    line["unitPriceCents"] = 450;
    line["totalCents"] = 900;
    line["grossTotalCents"] = 900;
    line["isWeightLine"] = false;
    return line;
}

std::unique_ptr<QTcpSocket> openClient(quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, port);
    // waitForConnected does not run the event loop, yet it succeeds with the listener on this same
    // thread: the system completes the connection and queues it until the listener accepts. A
    // connected client has therefore not necessarily been accepted.
    EXPECT_TRUE(socket->waitForConnected(5000));
    return socket;
}

QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(VENQUIL_TEST_FIXTURES_DIR "/kds_tills/") + QString::fromLatin1(name));
    // EXPECT instead of ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The process's resident memory in kB (Linux), 0 elsewhere.
long residentKilobytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report size 0, so the whole content is read at once instead of going by
    // the size. From "VmRSS:   5120 kB", mid(6) drops the name and colon, trimming and splitting
    // leave "5120".
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

bool closedByPeer(QTcpSocket& socket) {
    // Client and listener live on one thread, so the wait has to run the event loop for either
    // side to make progress.
    return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000);
}

// Writes the bytes (running the event loop, so the listener reads meanwhile) and closes.
void sendAndClose(quint16 port, const QByteArray& bytes) {
    auto socket = openClient(port);
    socket->write(bytes);
    // Zero bytes left means they were handed to the system, not that the listener has read them.
    // Callers therefore still wait for an order or a payload afterwards.
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket->bytesToWrite() == 0; }, 5000));
    socket->disconnectFromHost();
    EXPECT_TRUE(closedByPeer(*socket));
}

class KdsTcpInboundSourceTest : public ::testing::Test {
protected:
    void start(KdsTcpInboundOptions options = {}) {
        // Port 0 lets the system pick a free port, so test runs do not get in each other's way. It
        // overrides whatever the caller put in the options, as does the loopback address.
        options.listenPort = 0;
        options.listenAddress = QHostAddress(QHostAddress::LocalHost);
        source = std::make_unique<KdsTcpInboundSource>(
            options, VenquilTicketMapper(), KpPrintMapper(), [this](const QString& line) { log << line; },
            [this](const QByteArray& bytes, const QString&) { raw.push_back(bytes); },
            [this](const QByteArray& bytes, const QString&) { unrecognised.push_back(bytes); });
        // The engine is subscribed before the listener opens, so the first ticket already has a
        // receiver.
        engine.registerSource(*source);
        engine.start();
        ASSERT_EQ(source->connect(), std::nullopt);
        // The real port is known once listening has started, so it is read after connect.
        port = source->serverPort();
        ASSERT_NE(port, 0);
    }
    bool logHas(const QString& part) const {
        return std::any_of(log.begin(), log.end(), [&](const QString& line) { return line.contains(part); });
    }
    bool waitForOrders(std::size_t count) {
        // The count has to match exactly: one order too many fails the wait just as one too few
        // does.
        return QTest::qWaitFor([&] { return engine.allOrders().size() == count; }, 5000);
    }
    bool waitForPayloads(int count) {
        // Payloads are counted even when they add no order, so this is the wait to use for
        // repeats, cancellations and refused content.
        return QTest::qWaitFor([&] { return source->receivedPayloadCount() == count; }, 5000);
    }

    QStringList log;
    std::vector<QByteArray> raw;
    std::vector<QByteArray> unrecognised;
    std::unique_ptr<KdsTcpInboundSource> source; // outlives the engine's subscription
    KitchenEngine engine{[](const QString&) {}};
    quint16 port = 0;
};

} // namespace

TEST_F(KdsTcpInboundSourceTest, ARegisterTicketBecomesAKitchenOrder) {
    start();
    EXPECT_EQ(log.value(0),
              QStringLiteral("[KdsInbound] Luistert op poort %1 (Venquil: true, printer: true)").arg(port));
    TcpKdsTicketSender sender;
    const auto sendFromRegister = [&](const QString& documentId, const Json& ticket) {
        // send blocks until the ticket is delivered, while the listener needs this thread's event
        // loop to read it, so the sender runs on a thread of its own. launch::async is required: a
        // deferred call would never report ready to the poll below.
        auto sent = std::async(std::launch::async, [&] {
            return sender.send(QStringLiteral("127.0.0.1"), port, kdsTicketEnvelopeBytes(documentId, ticket));
        });
        // A wait of zero seconds just asks whether the sender is done, so the event loop keeps
        // running between checks.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 10000));
        EXPECT_EQ(sent.get(), std::nullopt);
    };

    const QString booking = QStringLiteral("fwd-order-1-table_booking-k1-1741786500000");
    // Three register lines become two kitchen lines: o1 names l1 as its parent and turns into a
    // modifier of the Biefstuk.
    sendFromRegister(booking, registerTicket("table_booking", {registerLine("l1", "Biefstuk", 2),
                                                               registerLine("o1", "Extra saus", 1, "l1"),
                                                               registerLine("l2", "Halve salade", 0.5)}));
    ASSERT_TRUE(waitForOrders(1));
    const auto order = engine.order(VenquilTicketMapper::kitchenOrderIdFor(booking));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->sourceRef, QStringLiteral("12"));
    EXPECT_EQ(order->waiterRef, QStringLiteral("Jan"));
    ASSERT_EQ(order->lines.size(), 2u);
    EXPECT_EQ(order->lines[0].productName, QStringLiteral("Biefstuk"));
    EXPECT_EQ(order->lines[0].quantity, 2);
    EXPECT_EQ(order->lines[0].modifiers, QStringList{QStringLiteral("Extra saus")});
    // The kitchen works with whole numbers, so the half salad is shown as 1.
    EXPECT_EQ(order->lines[1].quantity, 1);
    EXPECT_TRUE(engine.isEventProcessed(QStringLiteral("venquil-doc-") + booking));
    EXPECT_TRUE(logHas(QStringLiteral("[KdsInbound] Venquil-werkbon verwerkt van 127.0.0.1:")));
    // The raw callback is for printer traffic; a register envelope does not pass through it.
    EXPECT_TRUE(raw.empty());

    // The register cancels one steak: the engine takes it off the same ticket.
    sendFromRegister(QStringLiteral("fwd-order-1-annulering-k1-1741786600000"),
                     registerTicket("annulering", {registerLine("l1", "Biefstuk", -1)}));
    // The number of orders stays at 1, so waiting for orders would succeed before the cancellation
    // is read. The second payload is the sign that it was.
    ASSERT_TRUE(waitForPayloads(2));
    const auto after = engine.order(order->kitchenOrderId);
    ASSERT_TRUE(after);
    // One of two steaks was cancelled. The cancelled one stays on the ticket, marked, on exactly
    // one line.
    const auto cancelled =
        std::count_if(after->lines.begin(), after->lines.end(), [](const KitchenLine& line) {
            return line.productName == QStringLiteral("Biefstuk") && line.cancelled;
        });
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(engine.allOrders().size(), 1u);
}

TEST_F(KdsTcpInboundSourceTest, PrinterTicketsBecomeOrders) {
    start();
    struct Case {
        const char* name;
        QByteArray bytes;
        QString sourceRef;
        QStringList products;
        QStringList modifiers;
    };
    const std::vector<Case> cases = {
        {"KPPRINT",
         QByteArray(kKpPrint),
         QStringLiteral("12-345"),
         {QStringLiteral("Biefstuk")},
         {QStringLiteral("Medium")}},
        {"ESC/POS text",
         escposTicket(),
         QStringLiteral("7"),
         {QStringLiteral("Soep")},
         {QStringLiteral("zonder room")}},
    };
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sendAndClose(port, c.bytes);
        // Orders pile up in the same engine, so the expected number rises with each case and the
        // newest order is the last one.
        ASSERT_TRUE(waitForOrders(++expected));
        const KitchenOrder order = engine.allOrders().back();
        EXPECT_EQ(order.sourceSystem, KitchenSourceSystem::icrtouch);
        EXPECT_EQ(order.sourceRef, c.sourceRef);
        QStringList products;
        for (const auto& line : order.lines)
            products << line.productName;
        EXPECT_EQ(products, c.products);
        EXPECT_EQ(order.lines.front().modifiers, c.modifiers);
        // The capture holds the bytes as they came in, printer commands included.
        EXPECT_EQ(raw.back(), c.bytes);
    }
    // The order id is derived from the ticket's content, which is what makes a second sending land
    // on the same order.
    EXPECT_EQ(engine.allOrders().front().kitchenOrderId,
              KpPrintMapper::deterministicOrderId(KpPrintXmlParser::parse(QString::fromLatin1(kKpPrint))));

    // The same KPPRINT ticket sent again stays one order.
    sendAndClose(port, QByteArray(kKpPrint));
    // The third payload is the repeat; waiting for it makes sure it was handled before the orders
    // are counted.
    ASSERT_TRUE(waitForPayloads(3));
    EXPECT_EQ(engine.allOrders().size(), 2u);
    EXPECT_TRUE(unrecognised.empty());
}

TEST_F(KdsTcpInboundSourceTest, AnswersPrinterStatusQueriesAtOnce) {
    start();
    auto till = openClient(port);
    // Two DLE EOT 1 queries of three bytes each, sent in one write on a connection that stays
    // open. Each must get its own status byte without waiting for the close.
    till->write(QByteArray("\x10\x04\x01\x10\x04\x01", 6));
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->bytesAvailable() >= 2; }, 5000));
    EXPECT_EQ(till->readAll(), QByteArray("\x12\x12"));
    EXPECT_TRUE(logHas(QStringLiteral("beantwoord (2×, status 0x12 = gereed)")));

    // The length is explicit for the raw bytes at the end: 9 for the table line, 8 for the soup
    // line and 3 for DLE EOT 9 make 20.
    till->write(QByteArray("Tafel 4\r\n2 Soep\r\n\x10\x04\x09", 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return till->bytesToWrite() == 0; }, 5000));
    till->disconnectFromHost();
    ASSERT_TRUE(waitForOrders(1));
    ASSERT_EQ(raw.size(), 1u);
    // The queries are gone from the ticket; DLE EOT 9 is no query and stays.
    EXPECT_EQ(raw[0], QByteArray("Tafel 4\r\n2 Soep\r\n\x10\x04\x09", 20));
}

TEST_F(KdsTcpInboundSourceTest, HandsExtraScreensToTheHost) {
    start();
    struct Seen {
        QTcpSocket* socket = nullptr;
        QString hello;
        QByteArray rest;
        QString peer;
        QByteArray data;
        int closed = 0;
    } seen;
    source->setScreenHandlers(
        [&](QTcpSocket* socket, const QString& hello, const QByteArray& rest, const QString& peer) {
            // Starting over for each screen also puts closed back to 0, which the wait for the
            // second screen relies on.
            seen = {socket, hello, rest, peer, {}, 0};
            socket->write("{\"type\":\"snapshot\"}\n");
        },
        [&](QTcpSocket*, const QByteArray& bytes) { seen.data += bytes; },
        [&](QTcpSocket* socket) {
            EXPECT_EQ(socket, seen.socket);
            ++seen.closed;
        });

    auto screen = openClient(port);
    // Hello and the first message arrive in one write. The host gets the hello without its line
    // end, and what follows it separately, so nothing sent early is lost.
    screen->write("{\"venquil_kds_screen\":1,\"type\":\"hello\",\"name\":\"k2\"}\n{\"type\":\"ping\"}\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.socket != nullptr; }, 5000));
    EXPECT_EQ(seen.hello, QStringLiteral("{\"venquil_kds_screen\":1,\"type\":\"hello\",\"name\":\"k2\"}"));
    EXPECT_EQ(seen.rest, QByteArray("{\"type\":\"ping\"}\n"));
    EXPECT_TRUE(seen.peer.startsWith(QStringLiteral("127.0.0.1:")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->canReadLine(); }, 5000));
    EXPECT_EQ(screen->readLine(), QByteArray("{\"type\":\"snapshot\"}\n"));

    // Later bytes go to the host as they are, status-query look-alikes included.
    screen->write(QByteArray("{\"type\":\"action\"}\n\x10\x04\x01", 21));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.data.size() == 21; }, 5000));
    screen->disconnectFromHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.closed == 1; }, 5000));
    // A connection handed to the host no longer counts as a ticket sender: it adds no payload and
    // no capture.
    EXPECT_EQ(source->receivedPayloadCount(), 0);
    EXPECT_TRUE(raw.empty());

    // Stopping the listener tells the host about every screen still attached before the socket goes.
    auto second = openClient(port);
    second->write("{\"venquil_kds_screen\":1,\"type\":\"hello\"}\n");
    // closed is still 1 from the first screen, so it reads 0 again only after the second hello has
    // reached the host.
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.closed == 0 && seen.socket; }, 5000));
    source->disconnect();
    // Checked without running the event loop, so the host must have been told during disconnect
    // itself.
    EXPECT_EQ(seen.closed, 1);
    EXPECT_FALSE(source->isListening());
    EXPECT_EQ(log.back(), QStringLiteral("[KdsInbound] Listener gestopt"));
    EXPECT_TRUE(closedByPeer(*second));
}

TEST_F(KdsTcpInboundSourceTest, AHostMayRefuseAScreenRightAway) {
    start();
    int closed = 0;
    // The host drops the socket while the hello is still being handled, so the listener must cope
    // with losing the connection inside its own callback. The data handler is left empty, and the
    // closed handler is still called, once.
    source->setScreenHandlers(
        [](QTcpSocket* socket, const QString&, const QByteArray&, const QString&) { socket->abort(); }, {},
        [&](QTcpSocket*) { ++closed; });
    auto screen = openClient(port);
    screen->write("{\"venquil_kds_screen\":1,\"type\":\"hello\"}\n");
    EXPECT_TRUE(closedByPeer(*screen));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(source->openConnectionCount(), 0);
    // An ordinary ticket afterwards shows that the refused screen left the listener working.
    sendAndClose(port, kKpPrint);
    EXPECT_TRUE(waitForOrders(1));
}

TEST_F(KdsTcpInboundSourceTest, WithoutAHostAHelloIsAnOrdinaryPayload) {
    start();
    sendAndClose(port, "{\"venquil_kds_screen\":1,\"type\":\"hello\"}\n");
    ASSERT_TRUE(waitForPayloads(1));
    // Without screen handlers the hello is read like any other payload once the sender closes, and
    // ends up with the unrecognised ones.
    EXPECT_EQ(unrecognised.size(), 1u);
    EXPECT_TRUE(logHas(QStringLiteral("[KdsInbound] Onherkenbare payload van 127.0.0.1:")));

    // A sender that connects and closes without a byte leaves no trace.
    const qsizetype lines = log.size();
    sendAndClose(port, QByteArray());
    // There is no event to wait for when nothing should happen, so a short fixed wait gives a late
    // log line the chance to appear.
    QTest::qWait(50);
    EXPECT_EQ(log.size(), lines);
    EXPECT_EQ(source->receivedPayloadCount(), 1);
}

TEST_F(KdsTcpInboundSourceTest, RefusesHostileSendersWithoutHarm) {
    KdsTcpInboundOptions options;
    options.idleTimeout = std::chrono::milliseconds(300);
    start(options);

    // Too big: dropped before it is read, nothing captured.
    auto flood = openClient(port);
    // One byte over the limit of 1048576, the smallest flood that has to be refused.
    flood->write(QByteArray(1024 * 1024 + 1, 'x'));
    EXPECT_TRUE(closedByPeer(*flood));
    EXPECT_TRUE(logHas(QStringLiteral("stuurt meer dan 1048576 bytes — verbroken, niets verwerkt")));
    EXPECT_EQ(source->receivedPayloadCount(), 0);

    // Entities and garbage: logged, captured, no order.
    sendAndClose(port,
                 "<!DOCTYPE KPPRINT [<!ENTITY a \"b\">]><KPPRINT><ITEM><NAME>&a;</NAME></ITEM></KPPRINT>");
    // Built from hex because the first byte is zero: a plain text literal would end there and send
    // nothing.
    sendAndClose(port, QByteArray::fromHex("00ff13379a0b0c7f1b"));
    ASSERT_TRUE(waitForPayloads(2));
    EXPECT_TRUE(logHas(QStringLiteral("KPPRINT parse-fout van 127.0.0.1:")));
    EXPECT_EQ(unrecognised.size(), 1u);
    EXPECT_TRUE(engine.allOrders().empty());

    // Never closing: after the idle time the ticket is read and the connection closed.
    auto silent = openClient(port);
    // The client leaves the connection open, so the idle time of 300 ms, not a close, has to
    // trigger the reading.
    silent->write(kKpPrint);
    EXPECT_TRUE(closedByPeer(*silent));
    ASSERT_TRUE(waitForOrders(1));
    EXPECT_TRUE(logHas(QStringLiteral("stil sinds 0.3 s — verwerkt wat binnen was en gesloten")));
    EXPECT_EQ(source->openConnectionCount(), 0);

    // The listener still takes ordinary tickets.
    sendAndClose(port, escposTicket());
    EXPECT_TRUE(waitForOrders(2));
}

// A rush of tills that each write a ticket and close, as printer clients do: every ticket is shown, none is
// reset after it was taken. Over the cap the connections wait in the system's queue.
TEST_F(KdsTcpInboundSourceTest, ABurstOfTwoHundredTillsIsShownWhole) {
    start();
    // Every till sends the same bytes, and still each must give an order of its own with the
    // fixture's four lines.
    const QByteArray ticket = fixture("npm_bold_cp858.bin");
    const long rssBefore = residentKilobytes();
    QElapsedTimer elapsed;
    elapsed.start();
    std::vector<std::unique_ptr<QTcpSocket>> tills;
    for (int i = 0; i < 200; ++i) {
        auto till = std::make_unique<QTcpSocket>();
        QTcpSocket* socket = till.get();
        // Writing starts from the connected signal instead of a blocking wait, so the 200
        // connections really overlap.
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket, ticket] {
            socket->write(ticket);
            // disconnectFromHost first sends what is still waiting to be written, so the ticket is
            // not cut short.
            socket->disconnectFromHost();
        });
        socket->connectToHost(QHostAddress::LocalHost, port);
        // The sockets are kept until the test ends; destroying one earlier could break off its
        // connection before the ticket is out.
        tills.push_back(std::move(till));
    }
    // Generous for two busy cores: all of them take well under a second on an idle machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.allOrders().size() == 200; }, 20'000))
        << engine.allOrders().size() << " of 200 shown";
    const qint64 milliseconds = elapsed.elapsed();
    // Time and memory depend on the machine, so they are recorded in the test report and printed,
    // not checked.
    RecordProperty("milliseconds_for_200", static_cast<int>(milliseconds));
    RecordProperty("rss_kb_before", static_cast<int>(rssBefore));
    RecordProperty("rss_kb_after", static_cast<int>(residentKilobytes()));
    std::cerr << "200 tills: " << milliseconds << " ms, RSS " << rssBefore << " -> " << residentKilobytes()
              << " kB\n";
    for (const KitchenOrder& order : engine.allOrders()) {
        ASSERT_EQ(order.lines.size(), 4u);
        for (const KitchenLine& line : order.lines)
            EXPECT_FALSE(line.cancelled) << line.productName.toStdString();
    }
    EXPECT_FALSE(logHas(QStringLiteral("geweigerd")));
    // An order can show up before its connection is fully closed, so the open count gets time to
    // reach 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return source->openConnectionCount() == 0; }, 5000));
    EXPECT_FALSE(source->isFull());
}

// Idle and slow connections (a scanner, a hung till) never keep a ticket out: near the cap the quiet ones
// are read and closed first, and a ticket that came meanwhile waits and is shown, long before the idle limit.
TEST_F(KdsTcpInboundSourceTest, IdleConnectionsMakeRoomForTickets) {
    KdsTcpInboundOptions options;
    // Small numbers make the cap easy to reach: the 40 idle clients below are five times what may
    // be open at once.
    options.maxConnections = 8;
    options.roomHeadroom = 2;
    options.quietBeforeClosing = std::chrono::milliseconds(200);
    start(options);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 40; ++i)
        idle.push_back(openClient(port));

    QElapsedTimer elapsed;
    elapsed.start();
    // The ticket comes in behind all 40, so it is reached after the listener has closed quiet
    // connections several times over.
    sendAndClose(port, fixture("A_bold_plain_cp1252.bin"));
    // Well before the idle limit of 10 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.allOrders().size() == 1; }, 8'000))
        << engine.allOrders().size() << "\n"
        << log.join(QLatin1Char('\n')).toStdString();
    std::cerr << "a ticket behind 40 idle connections: " << elapsed.elapsed() << " ms\n";
    // The two log lines show both halves of the behaviour: new connections are held back at the
    // cap, and quiet ones are closed to make room. No connection is turned away.
    EXPECT_TRUE(logHas(QStringLiteral("verbindingen open — nieuwe wachten tot er een sluit")));
    EXPECT_TRUE(logHas(QStringLiteral(" verbindingen open zijn — verwerkt wat binnen was en gesloten")));
    EXPECT_FALSE(logHas(QStringLiteral("geweigerd")));
    EXPECT_LE(source->openConnectionCount(), options.maxConnections);
    // The idle ones that are left are closed at the idle limit; meanwhile tickets still come in.
    sendAndClose(port, escposTicket());
    EXPECT_TRUE(waitForOrders(2));
}

TEST_F(KdsTcpInboundSourceTest, SwitchesBindFailuresAndDispose) {
    start();
    source->setSourcePrinterEnabled(false);
    sendAndClose(port, kKpPrint);
    // The ticket is still received and counted with the printer source off, so the payload count
    // is what shows it was handled before the orders are checked.
    ASSERT_TRUE(waitForPayloads(1));
    EXPECT_TRUE(logHas(QStringLiteral("genegeerd (printerbron uit)")));
    EXPECT_TRUE(engine.allOrders().empty());
    // Switched on again so that the missing order at the end can be put down to dispose alone.
    source->setSourcePrinterEnabled(true);

    KdsTcpInboundOptions taken;
    // The first listener still holds this port, so the second cannot bind to it. It gets an empty
    // log callback, so connect must also get through its failure without one.
    taken.listenPort = port;
    taken.listenAddress = QHostAddress(QHostAddress::LocalHost);
    KdsTcpInboundSource second(taken, VenquilTicketMapper(), KpPrintMapper(), {});
    const auto error = second.connect();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(second.listenError(), QAbstractSocket::AddressInUseError);
    EXPECT_FALSE(second.isListening());

    // After dispose a ticket is still read and logged, but reaches no one.
    source->dispose();
    sendAndClose(port, kKpPrint);
    ASSERT_TRUE(waitForPayloads(2));
    // One line for two items, because Medium belongs to the Biefstuk. The log shows that the
    // ticket was parsed in full although no subscriber is left.
    EXPECT_TRUE(logHas(QStringLiteral("KPPRINT 004711 verwerkt (1 regels) van 127.0.0.1:")));
    EXPECT_TRUE(engine.allOrders().empty());
}

} // namespace kds_tcp_inbound_source_test
