/*
 * Runs MspEventStreamClient against a local fake server that plays scripted pieces of an HTTP
 * event stream. Most tests go through runWait, which starts one wait, collects the fallback
 * reasons the client reports and measures the time. A final order status gives an outcome with its
 * status and transaction id. A stream that fails, ends or takes too long gives unknown plus one
 * reason, while a refused request and an abort give unknown without a reason.
 */
#include "services/payments/msp_event_stream_client.h"
#include "support/fake_event_stream.h"
#include "support/loopback_wait.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace venquil;

namespace msp_event_stream_client_test {

using namespace std::chrono_literals;
using venquil::testing::closedLoopbackPort;
using venquil::testing::FakeEventStream;
using venquil::testing::FakeEventStreamScript;

namespace {

const QString kOrderId = QStringLiteral("order-1-a1b2c3d4");

struct Wait {
    MspEventOutcome outcome;
    QStringList fallbacks;
    qint64 elapsedMs = 0;
};

// Runs one complete wait with a client of its own. The optional meanwhile callback gets the client
// after the wait has started and before the event loop runs, which lets a test plan an abort.
Wait runWait(const QUrl& url, std::chrono::milliseconds overall = 3s, QString token = QStringLiteral("tok-1"),
             QString orderId = kOrderId, std::function<void(MspEventStreamClient&)> meanwhile = {},
             std::chrono::milliseconds connectTimeout = MspEventStreamClient::kDefaultConnectTimeout) {
    // Declared before the client, so it outlives the callback that writes to it by reference.
    Wait wait;
    MspEventStreamClient client([&wait](const QString& reason) { wait.fallbacks << reason; }, connectTimeout);
    QElapsedTimer clock;
    clock.start();
    // A QCoro task starts at the call and runs to its first suspension, so the clock has to be
    // running already at this point.
    auto waiting = client.awaitOutcome(token, orderId, overall, url);
    if (meanwhile)
        meanwhile(client);
    wait.outcome = QCoro::waitFor(waiting);
    wait.elapsedMs = clock.elapsed();
    return wait;
}

// Joins the JSON by hand without escaping, so status and order id must not contain quotes or
// backslashes.
QByteArray orderEvent(const QByteArray& status, const QByteArray& orderId = kOrderId.toLatin1()) {
    return R"({"order_id":")" + orderId + R"(","financial_status":")" + status +
           R"(","transaction_id":"tx-9"})";
}

// The status expected here is the cleaned one: an event that says "Expired" has to come back as
// "expired".
MspEventOutcome settled(MspEventOutcomeKind kind, const QString& status) {
    return {kind, status, QStringLiteral("tx-9")};
}

} // namespace

// Case and surrounding spaces do not matter. An empty value means the status settles nothing and
// the wait goes on; declined belongs to that group, unlike cancelled, void, expired and failed.
TEST(MspEventStreamClientTest, Classification) {
    const std::vector<std::pair<QString, std::optional<MspEventOutcomeKind>>> cases = {
        {QStringLiteral("completed"), MspEventOutcomeKind::completed},
        {QStringLiteral(" Completed "), MspEventOutcomeKind::completed},
        {QStringLiteral("cancelled"), MspEventOutcomeKind::failed},
        {QStringLiteral("canceled"), MspEventOutcomeKind::failed},
        {QStringLiteral("VOID"), MspEventOutcomeKind::failed},
        {QStringLiteral("expired"), MspEventOutcomeKind::failed},
        {QStringLiteral("failed"), MspEventOutcomeKind::failed},
        {QStringLiteral("declined"), std::nullopt},
        {QStringLiteral("initialized"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& [status, kind] : cases) {
        SCOPED_TRACE(status.toStdString());
        EXPECT_EQ(MspEventStreamClient::classificeer(status), kind);
    }
}

// How a wait ends for each way the stream answers.
TEST(MspEventStreamClientTest, StreamOutcomes) {
    struct Case {
        const char* name;
        std::vector<QByteArray> pieces;
        bool closeAfter;
        MspEventOutcome outcome;
        QStringList fallbacks;
        QString orderId = kOrderId;
    };
    const QByteArray completedEvent = FakeEventStream::event("session.order", orderEvent("completed"));
    // HTTP writes chunk sizes in hexadecimal, hence base 16; the text is built by hand so that it
    // can be cut in the middle.
    const QByteArray sizeLine = QByteArray::number(completedEvent.size(), 16);
    // Neither data line is valid JSON alone; they form one object after joining. The first data
    // line ends in CR LF and the others in LF, so both line endings have to be accepted within one
    // block.
    const QByteArray twoDataLines =
        "event: session.order\ndata: {\"order_id\":\"" + kOrderId.toLatin1() +
        "\",\r\ndata: \"financial_status\":\"completed\",\"transaction_id\":\"tx-9\"}"
        "\n\n";
    // In the split-chunk case the first packet ends after one digit of the size, so the reader
    // must wait for the line end before using it. The event is then cut at 12 and at 12 + 20 = 32,
    // which sends each byte once. The numeric case compares 42 with " 42 " and also uses the
    // camel-case key names. In the last case a completed event follows the closing chunk and must
    // not be read, so the result is stream_done.
    const std::vector<Case> cases = {
        {"401 answer", {FakeEventStream::headers(401)}, false, MspEventOutcome::unknown(), {"http_401"}},
        {"headers and the first block in one packet",
         {FakeEventStream::headers() + completedEvent},
         false,
         settled(MspEventOutcomeKind::completed, "completed"),
         {}},
        {"chunk-size line and chunk data split across packets",
         {FakeEventStream::headers(200, true) + sizeLine.left(1),
          sizeLine.mid(1) + "\r\n" + completedEvent.left(12), completedEvent.mid(12, 20),
          completedEvent.mid(32) + "\r\n"},
         false,
         settled(MspEventOutcomeKind::completed, "completed"),
         {}},
        {"a block split over two chunks",
         {FakeEventStream::headers(200, true), FakeEventStream::chunk(completedEvent.left(30)),
          FakeEventStream::chunk(completedEvent.mid(30))},
         false,
         settled(MspEventOutcomeKind::completed, "completed"),
         {}},
        {"data over two data lines is joined",
         {FakeEventStream::headers(), twoDataLines},
         false,
         settled(MspEventOutcomeKind::completed, "completed"),
         {}},
        {"another event name is ignored, a block without a name is taken",
         {FakeEventStream::headers(), FakeEventStream::event("session.other", orderEvent("completed")),
          FakeEventStream::event("", orderEvent("Expired"))},
         false,
         settled(MspEventOutcomeKind::failed, "expired"),
         {}},
        {"a numeric order id matches its text",
         {FakeEventStream::headers(),
          FakeEventStream::event("session.order",
                                 R"({"orderId":42,"financialStatus":"void","transactionId":7})")},
         false,
         {MspEventOutcomeKind::failed, QStringLiteral("void"), QStringLiteral("7")},
         {},
         QStringLiteral(" 42 ")},
        {"declined keeps waiting, Completed completes",
         {FakeEventStream::headers(), FakeEventStream::event("session.order", orderEvent("declined")),
          FakeEventStream::event("session.order", orderEvent("Completed"))},
         false,
         settled(MspEventOutcomeKind::completed, "completed"),
         {}},
        {"other orders, bad data and comments are ignored until the stream ends",
         {FakeEventStream::headers(), ": keep-alive\n\n",
          FakeEventStream::event("session.order", orderEvent("completed", "order-2")), "data: {not json\n\n",
          "event: session.order\nid: 5\n\n",
          FakeEventStream::event("session.order", R"({"order_id":")" + kOrderId.toLatin1() + "\"}")},
         true,
         MspEventOutcome::unknown(),
         {"stream_done"}},
        {"the last chunk ends the body",
         {FakeEventStream::headers(200, true), FakeEventStream::lastChunk(),
          FakeEventStream::chunk(completedEvent)},
         true,
         MspEventOutcome::unknown(),
         {"stream_done"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEventStream stream;
        stream.setScript(FakeEventStreamScript{c.pieces, 40, c.closeAfter});
        // Without closeAfter the server leaves the connection open, so a missed event would show
        // up as an overall_timeout fallback after 2 s. Streams that close themselves get more
        // room, as they must end by the close and not by the limit.
        const Wait wait =
            runWait(QUrl(stream.url()), c.closeAfter ? 5s : 2s, QStringLiteral("tok-1"), c.orderId);
        EXPECT_EQ(wait.outcome, c.outcome);
        EXPECT_EQ(wait.fallbacks, c.fallbacks);
        // One connection per wait: the client does not reconnect after an error or the end of the
        // stream.
        EXPECT_EQ(stream.connectionCount(), 1);
    }
}

// A server that never finishes what it started, or sends events no reader can use: the client holds a
// bounded amount, ends with "stream_error" past it, and ignores unusable events without crashing.
TEST(MspEventStreamClientTest, HostileStreamsAreCappedOrIgnored) {
    struct Case {
        const char* name;
        std::vector<QByteArray> pieces;
        MspEventOutcome outcome;
        QStringList fallbacks;
    };
    const QByteArray completed = FakeEventStream::event("session.order", orderEvent("completed"));
    // Balanced brackets in the place of the order id, so the depth and not a syntax error makes
    // this event unusable.
    const QByteArray deepData =
        QByteArray("{\"order_id\":") + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    // Each oversized piece goes just past its limit: "data: " adds 6 characters to a text that
    // already fills kMaxEventTextChars. The endless chunk announces 7fffffff, or 2147483647 bytes,
    // so the cap has to work on what is held and cannot wait for the chunk to be complete. The
    // last case puts a good event after three unusable ones, which shows that the client keeps
    // reading; 1e400 is beyond the range of a double.
    const std::vector<Case> cases = {
        {"headers without end",
         {"HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(MspEventStreamClient::kMaxHeaderBytes + 10, 'a')},
         MspEventOutcome::unknown(),
         {"stream_error"}},
        {"a chunk-size line without end",
         {FakeEventStream::headers(200, true), QByteArray(MspEventStreamClient::kMaxSizeLineChars + 10, '0')},
         MspEventOutcome::unknown(),
         {"stream_error"}},
        {"body text without a blank line",
         {FakeEventStream::headers(), "data: " + QByteArray(MspEventStreamClient::kMaxEventTextChars, 'x')},
         MspEventOutcome::unknown(),
         {"stream_error"}},
        {"one endless chunk",
         {FakeEventStream::headers(200, true),
          "7fffffff\r\ndata: " + QByteArray(MspEventStreamClient::kMaxEventTextChars + 10, 'x')},
         MspEventOutcome::unknown(),
         {"stream_error"}},
        {"100 000 nested lists, a list as order id and an unreadable number are ignored",
         {FakeEventStream::headers(), FakeEventStream::event("session.order", deepData),
          FakeEventStream::event("session.order", R"({"order_id":["x"],"financial_status":"completed"})"),
          FakeEventStream::event("session.order", R"({"order_id":1e400,"financial_status":"completed"})"),
          completed},
         settled(MspEventOutcomeKind::completed, "completed"),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEventStream stream;
        stream.setScript(FakeEventStreamScript{c.pieces, 40, false});
        const Wait wait = runWait(QUrl(stream.url()), 3s);
        EXPECT_EQ(wait.outcome, c.outcome);
        // The reason tells a cap from a time-out: a client that merely kept buffering would report
        // overall_timeout after 3 s.
        EXPECT_EQ(wait.fallbacks, c.fallbacks);
    }
}

TEST(MspEventStreamClientTest, SendsOneGetWithTheTrimmedToken) {
    FakeEventStream stream;
    stream.setScript({{FakeEventStream::headers(204)}});
    const Wait wait = runWait(QUrl(stream.url(QStringLiteral("/v1/events/a%20b?session=s-1&x=2"))), 2s,
                              QStringLiteral("  secret-token-1 \t"));
    // Although 204 is a success code, it brings no stream and is reported like a refusal.
    EXPECT_EQ(wait.fallbacks, QStringList{"http_204"});
    ASSERT_EQ(stream.requests().size(), 1u);
    const auto& request = stream.requests().front();
    EXPECT_EQ(request.requestLine, "GET /v1/events/a%20b?session=s-1&x=2 HTTP/1.1");
    // Compared as a list, so order, spelling and number of the headers are fixed. Host carries no
    // port, and the token goes out trimmed and without a scheme word in front.
    const QList<QPair<QString, QString>> expected = {
        {"Host", "127.0.0.1"},           {"Authorization", "secret-token-1"},
        {"Accept", "text/event-stream"}, {"Cache-Control", "no-cache"},
        {"Connection", "close"},
    };
    EXPECT_EQ(request.headerLines, expected);

    FakeEventStream bare;
    bare.setScript({{FakeEventStream::headers(204)}});
    // An address without a path must still give a valid request line, so the client asks for "/".
    runWait(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(bare.port())));
    ASSERT_EQ(bare.requests().size(), 1u);
    EXPECT_EQ(bare.requests().front().requestLine, "GET / HTTP/1.1");
}

// Addresses and tokens the client refuses end at once: no connection, no fallback report.
TEST(MspEventStreamClientTest, RefusedRequestsEndAtOnce) {
    FakeEventStream stream;
    const struct {
        const char* name;
        QString url;
        QString token;
    } cases[] = {
        {"plain http to a host that is not loopback", QStringLiteral("http://192.0.2.1/events"), "tok-1"},
        {"plain http to a named host", QStringLiteral("http://events.example.invalid/events"), "tok-1"},
        {"another scheme", QStringLiteral("ftp://127.0.0.1:%1/events").arg(stream.port()), "tok-1"},
        {"no host", QStringLiteral("/events"), "tok-1"},
        {"blank token", stream.url(), "  \t "},
        {"token with a line break", stream.url(), "tok-1\r\nX-Other: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList fallbacks;
        MspEventStreamClient client([&fallbacks](const QString& reason) { fallbacks << reason; });
        auto waiting = client.awaitOutcome(c.token, kOrderId, 2s, QUrl(c.url));
        EXPECT_TRUE(waiting.isReady()); // decided before any event-loop turn, so before any connect
        EXPECT_EQ(QCoro::waitFor(waiting), MspEventOutcome::unknown());
        EXPECT_TRUE(fallbacks.isEmpty());
    }
    EXPECT_EQ(stream.connectionCount(), 0);
}

TEST(MspEventStreamClientTest, ConnectFailures) {
    const Wait refused =
        runWait(QUrl(QStringLiteral("http://127.0.0.1:%1/events").arg(closedLoopbackPort())));
    EXPECT_EQ(refused.outcome, MspEventOutcome::unknown());
    EXPECT_EQ(refused.fallbacks, QStringList{"connect_failed"});

    // A TLS handshake that never completes runs into the connect time-out. The first TLS use loads the
    // TLS backend and the system's CA certificates, which takes seconds in a sanitizer build: done before
    // the clock starts, so only the handshake is timed.
    [[maybe_unused]] const auto caCertificates = QSslConfiguration::systemCaCertificates();
    // Listens but never answers: the system completes the TCP connection, after which the client
    // waits for a TLS reply that does not come.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const Wait silentTls =
        runWait(QUrl(QStringLiteral("https://127.0.0.1:%1/events").arg(silent.serverPort())), 5s,
                QStringLiteral("tok-1"), kOrderId, {}, 300ms);
    EXPECT_EQ(silentTls.outcome, MspEventOutcome::unknown());
    EXPECT_EQ(silentTls.fallbacks, QStringList{"connect_failed"});
    // The overall limit is 5 s and the connect limit 300 ms, so ending within 3 s shows that the
    // connect limit did it.
    EXPECT_LT(silentTls.elapsedMs, 3000);
}

TEST(MspEventStreamClientTest, OverallTimeoutClosesTheStream) {
    FakeEventStream stream;
    // A declined event settles nothing, so the wait runs on to its limit even though an event was
    // received.
    stream.setScript(
        {{FakeEventStream::headers(), FakeEventStream::event("session.order", orderEvent("declined"))}});
    const Wait wait = runWait(QUrl(stream.url()), 400ms);
    EXPECT_EQ(wait.outcome, MspEventOutcome::unknown());
    EXPECT_EQ(wait.fallbacks, QStringList{"overall_timeout"});
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(wait.elapsedMs, 360);
    EXPECT_LT(wait.elapsedMs, 3000);
    // The server notices the close a little later than the client's wait ends, so the count is
    // polled.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stream.closedByClient() == 1; }, 2000));
}

TEST(MspEventStreamClientTest, AbortEndsWithoutFallback) {
    FakeEventStream stream;
    // Sends the headers and no chunk, which leaves the client waiting in an open stream when the
    // abort comes.
    stream.setScript({{FakeEventStream::headers(200, true)}});
    const Wait wait =
        runWait(QUrl(stream.url()), 5s, QStringLiteral("tok-1"), kOrderId,
                [](MspEventStreamClient& c) { QTimer::singleShot(200, &c, [&c] { c.abort(); }); });
    EXPECT_EQ(wait.outcome, MspEventOutcome::unknown());
    EXPECT_TRUE(wait.fallbacks.isEmpty());
    EXPECT_LT(wait.elapsedMs, 3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return stream.closedByClient() == 1; }, 2000));
}

} // namespace msp_event_stream_client_test
