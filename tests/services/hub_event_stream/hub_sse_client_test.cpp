/*
 * Exercises the hub's event stream client from its parts up to a whole connection. The first tests
 * feed the backoff, the dedupe window, the response reader and the block parser by hand. The raw
 * tests then run a client against a local TCP peer that sends scripted bytes, and the last ones
 * run it against a real hub server. Client, peer and test share one thread, so nothing moves
 * unless the test pumps the event loop. What the client reports and delivers lands in a Recorder,
 * and the checks read it from there.
 */
#include "core/network/hub_sse_stream_reader.h"
#include "services/network/hub_client/hub_sse_client.h"
#include "support/hub_test_server.h"
#include "support/loopback_wait.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <set>

using namespace venquil;

namespace hub_sse_client_test {

using venquil::testing::HubTestDevice;
using venquil::testing::HubTestServer;

// Pumps the event loop until the condition holds or the time is up. The return value comes from
// one more call of done(), so a condition that comes true in the last round still counts. That
// also means done() runs many times and must not change anything.
bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Builds one event as the stream carries it: id, event and data lines, closed by an empty line.
// The JSON is dumped without indentation and has its line breaks escaped, so a single data line
// holds all of it. The id and type appear twice, in the frame's own lines and inside the envelope.
QByteArray frameOf(const QString& id, const QString& type, const Json& payload) {
    HubEventEnvelope e;
    e.eventId = id;
    e.eventType = type;
    e.sourceDeviceId = QStringLiteral("hub-main");
    e.occurredAt = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    e.payload = payload;
    const std::string data = e.toJson().dump();
    return QByteArray("id: ") + id.toUtf8() + "\nevent: " + type.toUtf8() +
           "\ndata: " + QByteArray::fromStdString(data) + "\n\n";
}

// Each record of a client: its reports and its events.
struct Recorder {
    // In order of arrival, so front() and back() are the first and the latest report.
    std::vector<HubSseConnectionReport> reports;
    std::vector<HubEventEnvelope> events;
    // Searches the whole history, not the current state: once a reason was reported this stays
    // true, even after the client has moved on. A test that needs a second occurrence has to count
    // or clear the reports.
    bool hasReason(const QString& reason) const {
        for (const auto& r : reports)
            if (r.reason == reason)
                return true;
        return false;
    }
};

// Both callbacks hold a reference to rec, so the recorder has to outlive the client; the tests
// declare it first for that reason. The options come in by value, and the log, the backoff and the
// reconnect gap set here replace whatever the caller had put there.
std::unique_ptr<HubSseClient> makeClient(quint16 port, Recorder& rec, HubSseClient::Options options) {
    options.log = [](const QString&) {};
    // The same 20 ms for every attempt keeps tests that wait for several reconnects well within
    // the limit of waitUntil.
    options.backoffForAttempt = [](int) { return 20; };
    options.minReconnectGap = std::chrono::milliseconds(0);
    return std::make_unique<HubSseClient>(
        QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("kassa-2"), QStringLiteral("loc-1"),
        [&rec](const HubSseConnectionReport& r) { rec.reports.push_back(r); },
        [&rec](const HubEventEnvelope& e) { rec.events.push_back(e); }, QStringLiteral("tenant-1"), options);
}

TEST(HubSseBackoff, FixedJitterPerAttempt) {
    // The values fit a base that doubles from 1000 and stops at 30000, plus 4% of it times the
    // attempt modulo 5. Attempt 3 gives 4000 + 12% = 4480, attempt 5 gives 16000 + 0, attempt 9
    // gives 30000 + 16% = 34800 and attempt 10 is back at 30000.
    const std::vector<int> expected{1040, 2160, 4480, 9280, 16000, 31200, 32400, 33600, 34800, 30000};
    for (int attempt = 1; attempt <= 10; ++attempt)
        EXPECT_EQ(HubSseResiliencePolicy::backoffForAttempt(attempt), expected[attempt - 1]) << attempt;
}

TEST(HubSseDeduplicator, ForgetsAfterWindowAndPassesEmptyIds) {
    // With room for three ids, "b", "c" and "d" are just enough to push "a" out. Empty ids pass
    // twice in a row, because an event without an id cannot be told apart from another one.
    HubSseEventDeduplicator dedupe(3);
    EXPECT_TRUE(dedupe.shouldProcess("a"));
    EXPECT_FALSE(dedupe.shouldProcess("a"));
    EXPECT_TRUE(dedupe.shouldProcess(""));
    EXPECT_TRUE(dedupe.shouldProcess(""));
    for (const char* id : {"b", "c", "d"})
        EXPECT_TRUE(dedupe.shouldProcess(id));
    EXPECT_TRUE(dedupe.shouldProcess("a")); // pushed out of the window
}

// The reader gives the same blocks however the bytes are split.
TEST(HubSseResponseReader, SplitChunkedAndGarbageInput) {
    // The text holds characters of more than one byte, which dump() writes as plain UTF-8. A
    // reader that decoded each piece on its own would damage them wherever a cut falls inside one.
    const QByteArray euro = frameOf("e1", "kds.ticket", Json{{"note", "€ 2,50 ‘x’"}});
    // Ends after a header line without the empty line that closes the head, so that each case can
    // still add a header of its own.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
    // One piece of a chunked body: the size in hexadecimal, a line break, the bytes, and another
    // line break that is not counted in the size.
    auto chunk = [](const QByteArray& b) { return QByteArray::number(b.size(), 16) + "\r\n" + b + "\r\n"; };
    // The euro sign's three bytes split over two chunks.
    const qsizetype cut = euro.indexOf("\xe2\x82\xac") + 1;
    // The block count includes blocks without a data line; a status of 0 means that no code could
    // be read from the status line.
    struct Case {
        const char* name;
        QByteArray bytes;
        int blocks;
        int status;
    };
    // In the garbage case the comment and the rubbish line end in an empty line, so they count as
    // a block and the event is the second one. Under status 503 the same event bytes give no
    // block, since that body is not a stream. In the case with bytes after the last chunk, the
    // chunk of size 0 has already ended the body.
    const std::vector<Case> cases{
        {"plain", head + "\r\n" + euro + euro, 2, 200},
        {"chunked", head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(euro) + chunk(euro) + "0\r\n\r\n", 2,
         200},
        {"euro split over chunks",
         head + "Transfer-Encoding: chunked\r\n\r\n" + chunk(euro.left(cut)) + chunk(euro.mid(cut)) +
             "0\r\n\r\n",
         1, 200},
        {"bytes after the last chunk ignored",
         head + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + chunk(euro), 0, 200},
        {"garbage between blocks", head + "\r\n" + ": comment\nrubbish\n\n" + euro, 2, 200},
        {"status 503", "HTTP/1.1 503 Service Unavailable\r\n\r\n" + euro, 0, 503},
        {"no status code", "GARBAGE\r\n\r\n", 0, 0},
    };
    for (const Case& c : cases) {
        // Steps of 1, 2 and 7 bytes cut through line ends, chunk sizes and characters at changing
        // places. The last step, 1048576, is larger than any case and feeds it in one go. Each
        // round needs a new reader because it carries unfinished input from one feed to the next.
        for (const int step : {1, 2, 7, 1 << 20}) {
            HubSseResponseReader reader;
            std::vector<QString> blocks;
            for (qsizetype i = 0; i < c.bytes.size(); i += step) {
                auto got = reader.feed(c.bytes.mid(i, step));
                blocks.insert(blocks.end(), got.blocks.begin(), got.blocks.end());
            }
            EXPECT_EQ(reader.status(), c.status) << c.name;
            EXPECT_EQ(static_cast<int>(blocks.size()), c.blocks) << c.name << " step " << step;
            // Blocks without data, such as the rubbish one, have no envelope to parse and are
            // skipped here; the count above has already covered them.
            for (const QString& b : blocks) {
                if (!b.contains(QLatin1String("data:")))
                    continue;
                const auto parsed = parseHubSseBlock(b);
                ASSERT_TRUE(parsed) << c.name;
                const auto env = hubEventEnvelopeFromJson(Json::parse(parsed->data.toStdString()), {});
                ASSERT_TRUE(env) << c.name;
                EXPECT_EQ(env->payload.value("note", ""), "€ 2,50 ‘x’") << c.name << " step " << step;
            }
        }
    }
}

TEST(HubSseBlock, JoinsDataLinesAndIgnoresBlocksWithoutData) {
    EXPECT_FALSE(parseHubSseBlock("id: 4\nevent: x"));
    // Of two event lines the last one wins. The two data lines are joined with nothing between
    // them and the trailing spaces are dropped, so {"eventId": and "x"} become one JSON text.
    const auto block = parseHubSseBlock("id: 4\nevent: a\nevent: b\ndata: {\"eventId\":\ndata: \"x\"}  ");
    ASSERT_TRUE(block);
    EXPECT_EQ(block->id, QStringLiteral("4"));
    EXPECT_EQ(block->event, QStringLiteral("b"));
    EXPECT_EQ(block->data, QStringLiteral("{\"eventId\":\"x\"}"));
    // A field of the wrong type or a time that cannot be read refuses the whole envelope instead
    // of leaving that field empty.
    EXPECT_FALSE(hubEventEnvelopeFromJson(Json::parse(R"({"eventId":3})"), {}));
    EXPECT_FALSE(hubEventEnvelopeFromJson(Json::parse(R"({"occurredAt":"gisteren"})"), {}));
}

// A raw TCP peer that answers every connection with the given bytes, written in small pieces.
class RawPeer {
public:
    // The answer function gets the number of the connection, counted from 1, which lets a test
    // script a different reply for each reconnect. Listening on port 0 has the system choose a
    // free port, so tests must ask port() for it.
    explicit RawPeer(std::function<QByteArray(int)> answer) : _answer(std::move(answer)) {
        _server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket* s = _server.nextPendingConnection()) {
                const int n = ++connections;
                // The number n is copied into the handler, because connections goes on counting
                // while this socket still waits for its request. With the socket as context the
                // handler ends together with it.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, n] {
                    requests.append(s->readAll());
                    const QByteArray bytes = _answer(n);
                    // The small writes may be joined on their way, so they do not decide how the
                    // client gets its reads. The reader test above is the one that controls the
                    // cuts.
                    for (qsizetype i = 0; i < bytes.size(); i += 5)
                        s->write(bytes.mid(i, 5));
                    // Bytes still waiting to be written go out before the socket closes, so the
                    // client gets the full answer first.
                    if (closeAfterAnswer)
                        s->disconnectFromHost();
                });
            }
        });
    }
    quint16 port() const { return _server.serverPort(); }
    int connections = 0;
    // The requests of all connections one after another; a contains() check tells that a line was
    // sent, not on which connection.
    QByteArray requests;
    // Looked at when an answer is sent, so a test can set it after building the peer, as long as
    // it does so before the client connects.
    bool closeAfterAnswer = false;

private:
    std::function<QByteArray(int)> _answer;
    QTcpServer _server;
};

TEST(HubSseClientRaw, ReadsChunkedStreamDropsRepeatsAndRetriesOnStatus) {
    auto chunk = [](const QByteArray& b) { return QByteArray::number(b.size(), 16) + "\r\n" + b + "\r\n"; };
    // The first connection is turned away with 503 and every later one gets a stream, so the
    // events can only arrive if the client retries after a bad status.
    RawPeer peer([&](int n) -> QByteArray {
        if (n == 1)
            return "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\n\r\n";
        const QByteArray a = frameOf("e1", "kds.ticket", Json{{"note", "€"}, {"sequence", 1}});
        const QByteArray ping = frameOf("ping-1", "hub.ping", Json::object());
        // A new id with a sequence that "e1" has already used: the dedupe window would let it
        // pass, and only the sequence check can stop it.
        const QByteArray old = frameOf("e2", "kds.ticket", Json{{"sequence", 1}});
        return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk(a + ping) + chunk(a) +
               chunk(old);
    });
    Recorder rec;
    HubSseClient::Options options;
    options.deviceSecret = QStringLiteral("s3cr3t");
    // The space shows that the key is percent-encoded in the request line, where it has to appear
    // as k%201.
    options.kdsScreenKey = QStringLiteral("k 1");
    auto client = makeClient(peer.port(), rec, options);
    client->connect();
    ASSERT_TRUE(waitUntil([&] { return !rec.events.empty(); }));
    // A dropped event leaves nothing to wait for, so the later frames get time to arrive before
    // the events are counted.
    HubTestServer::settle();
    EXPECT_TRUE(rec.hasReason(QStringLiteral("status_503")));
    EXPECT_TRUE(rec.hasReason(QStringLiteral("sse_open")));
    ASSERT_EQ(rec.events.size(), 1u); // the repeat, the ping and the old sequence are dropped
    EXPECT_EQ(rec.events[0].payload.value("note", ""), "€");
    // A dropped event still moves the last id: "e2" was not delivered, yet a reconnect would go on
    // from there.
    EXPECT_EQ(client->lastEventId(), QStringLiteral("e2"));
    EXPECT_TRUE(peer.requests.contains("GET /hub/v1/events?kdsScreenKey=k%201 HTTP/1.1\r\n"));
    EXPECT_TRUE(peer.requests.contains(QByteArray("Host: 127.0.0.1:") + QByteArray::number(peer.port())));
    EXPECT_TRUE(peer.requests.contains("x-device-id: kassa-2\r\n"));
    // Signed over the request line's target; the secret itself is not sent.
    EXPECT_FALSE(peer.requests.contains("s3cr3t"));
    EXPECT_TRUE(peer.requests.contains("x-venquil-signature: "));
    client->disconnect();
    EXPECT_EQ(rec.reports.back().reason, QStringLiteral("stopped"));
}

// A hub with a new instance id numbers afresh: sequence and dedupe window start over; the same instance
// keeps them across reconnects.
TEST(HubSseClientRaw, NewHubInstanceResetsSequenceAndDedupe) {
    // Connections 1 and 2 come from the same hub instance, connection 3 from another, and later
    // ones are refused so that no more events arrive. The restart event is sent before "e1",
    // because the reset has to happen before that event is judged.
    RawPeer peer([&](int n) -> QByteArray {
        if (n > 3)
            return "HTTP/1.1 503 Service Unavailable\r\n\r\n";
        const char* instance = n == 3 ? "inst-b" : "inst-a";
        return "HTTP/1.1 200 OK\r\n\r\n" +
               frameOf(QStringLiteral("r%1").arg(n), "hub.restarted", Json{{"hubInstanceId", instance}}) +
               frameOf("e1", "order.changed", Json{{"sequence", 5}});
    });
    peer.closeAfterAnswer = true;
    Recorder rec;
    auto client = makeClient(peer.port(), rec, {});
    client->connect();
    // The client comes back only after a stream has ended, so a fifth connection means that the
    // three streams are over.
    ASSERT_TRUE(waitUntil([&] { return peer.connections >= 5; }));
    client->disconnect();
    std::vector<QString> orderEvents;
    for (const auto& e : rec.events)
        if (e.eventType == QLatin1String("order.changed"))
            orderEvents.push_back(e.eventId);
    // Connection 1 delivers e1, connection 2 (same instance) repeats it, connection 3 is a new instance.
    EXPECT_EQ(orderEvents, (std::vector<QString>{QStringLiteral("e1"), QStringLiteral("e1")}));
    // Reconnects name the last event seen.
    EXPECT_TRUE(peer.requests.contains("Last-Event-ID: e1\r\n"));
}

TEST(HubSseClientRaw, OversizedHeadOrEventClosesAndReconnects) {
    for (const bool inHead : {true, false}) {
        RawPeer peer([&](int) -> QByteArray {
            // 4096 bytes without a line end, against limits of 1024: neither the head nor the
            // event is ever complete. The peer leaves the connection open, so it has to be the
            // client that closes it.
            const QByteArray big(4096, 'x');
            return inHead ? "HTTP/1.1 200 OK\r\nX-Big: " + big : "HTTP/1.1 200 OK\r\n\r\ndata: " + big;
        });
        Recorder rec;
        HubSseClient::Options options;
        options.maxHeadBytes = 1024;
        options.maxEventBytes = 1024;
        auto client = makeClient(peer.port(), rec, options);
        client->connect();
        EXPECT_TRUE(waitUntil([&] { return peer.connections >= 2; })) << inHead;
        EXPECT_TRUE(rec.hasReason(QStringLiteral("stream_error:buffer_overflow"))) << inHead;
        client->disconnect();
    }
}

TEST(HubSseClientRaw, SilentStreamGoesStale) {
    // Sends a complete head and then nothing, so the stream opens properly and only the silence
    // can end it.
    RawPeer peer([](int) -> QByteArray { return "HTTP/1.1 200 OK\r\n\r\n"; });
    Recorder rec;
    HubSseClient::Options options;
    options.staleAfter = std::chrono::milliseconds(100);
    auto client = makeClient(peer.port(), rec, options);
    client->connect();
    ASSERT_TRUE(waitUntil([&] { return rec.hasReason(QStringLiteral("heartbeat_stale")); }));
    EXPECT_TRUE(waitUntil([&] { return peer.connections >= 2; }));
    client->disconnect();
}

// Refused connections: attempts are spaced by the minimum gap; reconnect-now skips a long wait and starts
// counting again.
TEST(HubSseClientRaw, RefusedConnectionsKeepTheGapAndReconnectNowStartsAtOnce) {
    // This client is built by hand, since makeClient would replace the gap and the backoff that
    // are under test here.
    Recorder rec;
    HubSseClient::Options options;
    options.log = [](const QString&) {};
    options.minReconnectGap = std::chrono::milliseconds(300);
    std::vector<qint64> waitsStarted;
    QElapsedTimer clock;
    clock.start();
    // The client asks for a wait after each failure, which makes this a clock for the refusals.
    // The first two waits are 0, so only the minimum gap can space the attempts. From the third on
    // it is a minute, which parks the client while its state is checked.
    options.backoffForAttempt = [&](int attempt) {
        waitsStarted.push_back(clock.elapsed());
        return attempt >= 3 ? 60000 : 0;
    };
    // Held for the whole test: a port only released would let another test process take it and accept.
    const venquil::testing::RefusingLoopbackPort refusing;
    ASSERT_NE(refusing.port(), 0);
    HubSseClient client(
        refusing.url(), QStringLiteral("kassa-2"), QStringLiteral("loc-1"),
        [&rec](const HubSseConnectionReport& r) { rec.reports.push_back(r); }, {}, QStringLiteral("tenant-1"),
        options);
    client.connect();
    ASSERT_TRUE(waitUntil([&] { return waitsStarted.size() >= 3; }));
    // Without the gap the three refusals would follow each other within milliseconds (timers may fire a
    // little early, hence the margin).
    EXPECT_GE(waitsStarted[2] - waitsStarted[0], 250);
    EXPECT_EQ(rec.reports.front().reason, QStringLiteral("sse_connecting"));
    EXPECT_TRUE(rec.reports.back().reason.startsWith(QLatin1String("connect_failed:")));
    EXPECT_EQ(client.reconnectAttempt(), 3);

    // Cleared so that front() below is the first report after the call. No event loop runs in
    // between, so that report has to come from within herverbindNu itself, with the counter back
    // from 3 to 0.
    rec.reports.clear();
    client.herverbindNu();
    ASSERT_FALSE(rec.reports.empty());
    EXPECT_EQ(rec.reports.front().reason, QStringLiteral("sse_connecting"));
    EXPECT_EQ(rec.reports.front().reconnectAttempt, 0);
    client.disconnect();
    EXPECT_EQ(rec.reports.back().reason, QStringLiteral("stopped"));
}

// A stream that lives several times its stale limit stays open on the real hub's pings, also while large
// events fill it (each more than one read of the client, so pings come in one read with an event's end or
// are cut across two).
TEST(HubSseClientHub, PingsKeepABusyStreamOpenPastItsStaleLimit) {
    HubTestServer::Config config;
    // About twenty pings fit in the stale limit of 1000 ms, so a few late ones do no harm, but
    // losing them for a whole second would.
    config.pingInterval = std::chrono::milliseconds(50);
    HubTestServer hub(config);
    const HubTestDevice kassa = hub.pairDevice(QStringLiteral("kassa-2"));
    Recorder rec;
    HubSseClient::Options options;
    options.deviceSecret = kassa.secret;
    options.staleAfter = std::chrono::milliseconds(1000);
    auto client = makeClient(hub.port(), rec, options);
    client->connect();
    ASSERT_TRUE(waitUntil([&] { return rec.hasReason(QStringLiteral("sse_open")); }));
    const auto bulky = [&] {
        return std::count_if(rec.events.begin(), rec.events.end(),
                             [](const auto& e) { return e.eventType == QLatin1String("test.bulky"); });
    };
    const std::string filler(150 * 1024, 'x');
    QElapsedTimer open;
    open.start();
    int sent = 0;
    // Runs for three stale limits, 3000 ms, so a client that missed the pings would have had time
    // to give up.
    while (open.elapsed() < 3 * options.staleAfter.count()) {
        hub.hub([&filler, sent](HubStateStore& store) {
            HubEventEnvelope e;
            e.eventId = QStringLiteral("bulky-%1").arg(sent);
            e.sourceDeviceId = QStringLiteral("kassa-3");
            e.eventType = QStringLiteral("test.bulky");
            e.occurredAt = QDateTime::currentDateTimeUtc();
            e.payload = Json{{"filler", filler}};
            store.broadcastEvent(e);
        });
        ++sent;
        // The result is ignored on purpose: a slow event only delays the next one by up to 100 ms,
        // and the check after the loop demands that all of them arrived.
        waitUntil([&] { return bulky() == sent; }, 100);
    }
    ASSERT_TRUE(waitUntil([&] { return bulky() == sent; }));
    EXPECT_FALSE(rec.hasReason(QStringLiteral("heartbeat_stale")));
    // Exactly one opening shows that the stream was not quietly replaced by a reconnect, which
    // would have added a second.
    EXPECT_EQ(std::count_if(rec.reports.begin(), rec.reports.end(),
                            [](const auto& r) { return r.reason == QLatin1String("sse_open"); }),
              1);
    EXPECT_TRUE(client->streamOpen());
    client->disconnect();
}

TEST(HubSseClientHub, ReceivesOtherDevicesEventAndSurvivesRestart) {
    HubTestServer hub;
    const HubTestDevice kassa = hub.pairDevice(QStringLiteral("kassa-2"));
    const HubTestDevice other = hub.pairDevice(QStringLiteral("kassa-3"));
    Recorder rec;
    HubSseClient::Options options;
    options.deviceSecret = kassa.secret;
    options.kdsScreenKey = QStringLiteral("k1");
    auto client = makeClient(hub.port(), rec, options);
    client->connect();
    ASSERT_TRUE(waitUntil([&] { return rec.hasReason(QStringLiteral("sse_open")); }));
    HubTestServer::settle();

    // Posts as the other register, so the event that comes back over the stream has a source that
    // is not the client itself.
    auto send = [&](const char* documentId) {
        const Json ticket{{"note", "€ 2,50"}};
        return hub.post(QStringLiteral("/hub/v1/kds/ticket"),
                        Json{{"screenKey", "k1"}, {"documentId", documentId}, {"ticket", ticket}}, &other);
    };
    EXPECT_EQ(send("d1").json().value("delivered", false), true); // the kitchen key reached the hub
    auto ticketCount = [&] {
        return std::count_if(rec.events.begin(), rec.events.end(),
                             [](const auto& e) { return e.eventType == QLatin1String("kds.ticket"); });
    };
    ASSERT_TRUE(waitUntil([&] { return ticketCount() == 1; }));
    const auto it = std::find_if(rec.events.begin(), rec.events.end(),
                                 [](const auto& e) { return e.eventType == QLatin1String("kds.ticket"); });
    EXPECT_EQ(it->sourceDeviceId, QStringLiteral("kassa-3"));
    EXPECT_EQ(it->payload["ticket"].value("note", ""), "€ 2,50");

    // Restart on the same port.
    const quint16 port = hub.port();
    hub.server().stop();
    ASSERT_TRUE(waitUntil([&] { return rec.hasReason(QStringLiteral("stream_done")); }));
    VenquilHubServer::Options serverOptions;
    serverOptions.bindAddress = QHostAddress::LocalHost;
    serverOptions.port = port;
    serverOptions.pingInterval = std::chrono::hours(1);
    serverOptions.clock = &hub.clock;
    serverOptions.log = [](const QString&) {};
    // Uses the same databases, store and identity as the stopped server, so to the client this is
    // the same hub coming back.
    VenquilHubServer second(hub.hubDatabase(), hub.store(), hub.registerDatabase(), hub.server().identity(),
                            serverOptions);
    bool started = false;
    // Named, so its captures outlive the coroutine's suspension.
    auto startSecond = [&]() -> QCoro::Task<void> {
        auto starting = second.start();
        const auto error = co_await starting;
        // start() gives an error or nothing; only nothing counts as started.
        started = !error;
    };
    // The task is kept in a variable while waitUntil runs the event loop that it needs to finish.
    auto startingSecond = startSecond();
    ASSERT_TRUE(waitUntil([&] { return started; }));
    // The first opening is still in the history, so hasReason would be true at once; the count has
    // to reach two.
    const auto opens = [&] {
        return std::count_if(rec.reports.begin(), rec.reports.end(),
                             [](const auto& r) { return r.reason == QLatin1String("sse_open"); });
    };
    ASSERT_TRUE(waitUntil([&] { return opens() >= 2; }));
    HubTestServer::settle();
    // The first server is stopped, so the second ticket enters through the store.
    hub.hub([](HubStateStore& store) {
        HubEventEnvelope e;
        e.eventId = QStringLiteral("after-restart");
        e.sourceDeviceId = QStringLiteral("kassa-3");
        e.eventType = QStringLiteral("kds.ticket");
        e.occurredAt = QDateTime::currentDateTimeUtc();
        e.payload = Json{{"ticket", Json{{"note", "€ 3,00"}}}};
        store.broadcastEvent(e);
    });
    ASSERT_TRUE(waitUntil([&] { return ticketCount() == 2; }));
    HubTestServer::settle();
    // insert() reports false for an id that is already there, so an event repeated after the
    // reconnect fails here under its own id.
    std::set<QString> ids;
    for (const auto& e : rec.events)
        EXPECT_TRUE(ids.insert(e.eventId).second) << e.eventId.toStdString();
    EXPECT_EQ(ticketCount(), 2);
    // The client goes first; otherwise it would take the stop for a lost stream and start to
    // reconnect.
    client->disconnect();
    second.stop();
}

} // namespace hub_sse_client_test
