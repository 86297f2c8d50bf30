/*
 * Runs CcvItsOpiClient against a scripted terminal on loopback TCP and checks how exchanges end,
 * what goes over the wire and what is closed afterwards. client() builds a client whose
 * listenerOpened signal hands the listener's port to the fixture and to the fake terminal; pay()
 * then drives one card payment through the event loop and gathers the outcome in an Exchange. The
 * terminal's script has to be set before the exchange starts. Its request list and close counter
 * grow over the rows of a table, so rows compare with values taken beforehand. Frame assembly and
 * the stored configuration are tested directly, without a socket.
 */
#include "services/payments/opi_client.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/payments/opi_framing.h"
#include "support/fake_opi_terminal.h"
#include "support/loopback_wait.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace opi_client_test {

using namespace std::chrono_literals;
using venquil::testing::FakeOpiDeviceRequest;
using venquil::testing::FakeOpiReceipt;
using venquil::testing::FakeOpiReceivedRequest;
using venquil::testing::FakeOpiScript;
using venquil::testing::FakeOpiTerminal;
using venquil::testing::listensInThisProcess;
using venquil::testing::RefusingLoopbackPort;

namespace {

// Not a number, while the wire carries a numeric RequestID. Tests therefore compare with
// toNumericRequestId(kKey), not with this text.
const QString kKey = QStringLiteral("attempt-key-42");

// What one pay() call leaves behind. A response and an error exclude each other, because the error
// is set only when sending threw CcvItsConnectionException; other exception types are not turned
// into an error here.
struct Exchange {
    std::optional<OpiCardServiceResponse> response;
    std::optional<CcvItsConnectionException> error;
    std::vector<OpiDeviceRequest> deviceRequests;
    quint16 listenPort = 0;
    // Sampled inside the listenerOpened handler, so it tells whether the port was already
    // listening when the signal came, not some time later.
    bool listenedWhenOpened = false;
    qint64 elapsedMs = 0;
};

// Limits short enough that a hang ends in seconds. A test on one limit shortens that one and
// leaves the rest far longer, so it is clear which of them expired.
CcvItsOpiTimings fastTimings() {
    CcvItsOpiTimings timings;
    timings.connect = 2s;
    timings.t2 = 10s;
    timings.payment = 10s;
    timings.abort = 2s;
    timings.repeatLastMessage = 2s;
    timings.reprint = 2s;
    return timings;
}

class OpiClientTest : public ::testing::Test {
protected:
    // Port 0 for the listener lets the system pick a free one, so tests do not collide on a fixed
    // number; the real port is known only from listenerOpened. A given payPort replaces the fake
    // terminal's port, which is how a test aims at an address that refuses connections.
    CcvItsConfig config(std::optional<qint64> payPort = std::nullopt) const {
        CcvItsConfig config;
        config.terminalIp = QStringLiteral("127.0.0.1");
        config.payPort = payPort.value_or(terminal.port());
        config.posListenPort = 0;
        config.workStationId = QStringLiteral("KASSA-1");
        return config;
    }

    // The handler connected here captures the fixture, so a client belongs in a test body, where
    // it is destroyed before the fixture. Pass posListenPort to ask for a definite port instead of
    // a free one.
    std::unique_ptr<CcvItsOpiClient> client(CcvItsOpiTimings timings = fastTimings(),
                                            std::optional<qint64> payPort = std::nullopt,
                                            qint64 posListenPort = 0) {
        CcvItsOpiClientOptions options;
        options.timings = timings;
        options.listenAddress = QHostAddress(QHostAddress::LocalHost);
        CcvItsConfig settings = config(payPort);
        settings.posListenPort = posListenPort;
        auto result = std::make_unique<CcvItsOpiClient>(settings, options);
        // The terminal is the context object, so the connection ends with whichever of the two
        // goes first. No connection type is given: when both live on the emitting thread, Qt runs
        // the handler inside the emit, and the terminal knows where to send device requests before
        // the client's code continues.
        QObject::connect(result.get(), &CcvItsOpiClient::listenerOpened, &terminal, [this](quint16 port) {
            listenPort = port;
            listenedWhenOpened = listensInThisProcess(port);
            terminal.setRegisterPort(port);
        });
        return result;
    }

    // Blocks until the exchange is over, while the event loop keeps serving the client, the
    // listener and the fake terminal. The by-reference captures below are sound only because
    // waitFor returns after the coroutine has finished.
    Exchange pay(CcvItsOpiClient& client, qint64 amountCents = 1250) {
        Exchange exchange;
        OpiCardServiceRequest request{kKey, QStringLiteral("KASSA-1"), OpiRequestType::cardPayment,
                                      amountCents};
        QElapsedTimer clock;
        clock.start();
        // A lambda coroutine reads its captures from the closure object, not from its own frame.
        // Keeping the lambda in a named variable makes it outlive the suspended coroutine; calling
        // a temporary lambda would leave the captures dangling after the first co_await.
        auto run = [&]() -> QCoro::Task<> {
            try {
                exchange.response = co_await client.sendCardServiceRequest(
                    request, [&](const OpiDeviceRequest& r) { exchange.deviceRequests.push_back(r); });
            } catch (const CcvItsConnectionException& error) {
                exchange.error = error;
            }
        };
        QCoro::waitFor(run());
        exchange.elapsedMs = clock.elapsed();
        // The fixture fields hold the port of the latest listener opened by any client, so they
        // are copied before a next client overwrites them.
        exchange.listenPort = listenPort;
        exchange.listenedWhenOpened = listenedWhenOpened;
        return exchange;
    }

    FakeOpiTerminal terminal;
    quint16 listenPort = 0;
    bool listenedWhenOpened = false;
};

// The receipt as the terminal sends it. The two leading spaces in the second customer line are
// deliberate data: indentation on a receipt has to survive framing and parsing.
FakeOpiReceipt sampleReceipt() {
    return {QStringLiteral("A1B2C3"),
            QStringLiteral("TID-0042"),
            QStringLiteral("MAESTRO"),
            QStringLiteral("xxxxxxxxxxxx1234"),
            {QStringLiteral("KLANTTICKET"), QStringLiteral("  Bedrag EUR 12,50")},
            {QStringLiteral("HANDELAARSTICKET")}};
}

// The same receipt as the client must report it. Change it together with sampleReceipt(), field by
// field, or the approvals in this file stop matching.
OpiReceiptData sampleReceiptData() {
    OpiReceiptData data;
    data.authCode = QStringLiteral("A1B2C3");
    data.terminalId = QStringLiteral("TID-0042");
    data.cardType = QStringLiteral("MAESTRO");
    data.maskedPan = QStringLiteral("xxxxxxxxxxxx1234");
    data.customerReceiptLines = {QStringLiteral("KLANTTICKET"), QStringLiteral("  Bedrag EUR 12,50")};
    data.merchantReceiptLines = {QStringLiteral("HANDELAARSTICKET")};
    return data;
}

// A device request meant for the payment connection rather than for the listener, which is where
// device requests from a script's deviceRequests list are answered.
QByteArray channelZeroDeviceRequest() {
    return FakeOpiTerminal::deviceRequestXml(
               {QStringLiteral("CashierDisplay"), {QStringLiteral("Even geduld")}, QStringLiteral("5")})
        .toUtf8();
}

// A device request wrapped in `depth` levels of elements around `text`.
QByteArray deeplyNested(int depth, const QByteArray& text = QByteArray()) {
    // Depth 2 gives <DeviceRequest RequestID="9"><a><a>text</a></a></DeviceRequest>. The tags
    // balance at each depth, so a reader that drops the message does so for its nesting and not
    // for a syntax error. Each level costs 7 bytes, which makes 100 000 levels about 700 KB.
    return "<DeviceRequest RequestID=\"9\">" + QByteArray("<a>").repeated(depth) + text +
           QByteArray("</a>").repeated(depth) + "</DeviceRequest>";
}

// A message whose DTD declares one 4 000-character entity that `element` inside the root refers to 20 000
// times: 62 KB on the wire, 80 million characters once expanded.
QByteArray entityFlood(const QByteArray& root, const QByteArray& rootAttributes, const QByteArray& element) {
    // The 20 000 references take 3 bytes each, 60 000 bytes, and the entity text adds 4 000; the
    // tags account for little. The size on the wire alone therefore does not give the message
    // away.
    return "<!DOCTYPE " + root + " [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]><" + root + " " +
           rootAttributes + "><" + element + ">" + QByteArray("&e;").repeated(20000) + "</" + element +
           "></" + root + ">";
}

} // namespace

// How an exchange ends, for each way the terminal behaves on the payment connection.
TEST_F(OpiClientTest, PaymentOutcomes) {
    // A row sets either error or result. The check dereferences result whenever error is empty, so
    // a row with neither would be undefined behaviour. An empty receipt is checked too: the
    // response must then carry no receipt data.
    struct Case {
        const char* name;
        FakeOpiScript script;
        CcvItsOpiTimings timings;
        std::optional<OpiOverallResult> result;
        std::optional<OpiReceiptData> receipt;
        std::optional<QString> error;
        // Lower bounds sit slightly under the limit being tested, 280 for 300 ms and 380 for 400
        // ms, to allow for a timer that fires a little early. They show that the client really
        // waited instead of failing at once.
        qint64 minMs = 0;
        qint64 maxMs = 5000;
        bool strayLogged = false;
    };
    auto timings = [](std::chrono::milliseconds t2, std::chrono::milliseconds payment) {
        CcvItsOpiTimings t = fastTimings();
        t.t2 = t2;
        t.payment = payment;
        return t;
    };
    // Silence after a device request must give another error text than silence from the start, so
    // the client has to remember that it saw one.
    FakeOpiScript silentAfterDeviceRequest = FakeOpiScript::neverAnswer();
    silentAfterDeviceRequest.channelZeroTexts = {channelZeroDeviceRequest()};
    // An empty frame and a frame of spaces say nothing. If they counted as a message, the row
    // would not end with the plain T2 text.
    FakeOpiScript silentAfterEmptyFrames = FakeOpiScript::neverAnswer();
    silentAfterEmptyFrames.channelZeroTexts = {QByteArray(), QByteArray("   ")};
    // "Aborted" is neither success nor failure. It must come back as a response with an unknown
    // result, not as an error.
    FakeOpiScript unknownResult = FakeOpiScript::decline();
    unknownResult.overallResult = QStringLiteral("Aborted");
    // An approval for another request (RequestID 999) comes first on the payment connection.
    FakeOpiReceivedRequest otherRequest;
    otherRequest.kind = QStringLiteral("CardPayment");
    otherRequest.requestId = QStringLiteral("999");
    otherRequest.workstationId = QStringLiteral("KASSA-1");
    // An approval with a full receipt, so taking it by mistake would show as success where the
    // rows below expect a decline or a timeout.
    const QByteArray strayApproval =
        FakeOpiTerminal::responseXml(otherRequest, FakeOpiScript::approve(sampleReceipt())).toUtf8();
    FakeOpiScript declineAfterStray = FakeOpiScript::decline();
    declineAfterStray.channelZeroTexts = {strayApproval};
    // Without a real answer after the stray one, the client must go on waiting until the payment
    // limit instead of settling for what it received.
    FakeOpiScript silentAfterStray = FakeOpiScript::neverAnswer();
    silentAfterStray.channelZeroTexts = {strayApproval};

    // The expected texts speak of 50 and 300 seconds although these rows run with 300 and 400 ms:
    // the wording is fixed and does not follow the timings. The dropped connection gets limits of
    // 50 and 300 seconds but at most 2 seconds to end, so only the close itself can finish that
    // row.
    const std::vector<Case> cases = {
        {"approved with receipt data", FakeOpiScript::approve(sampleReceipt()), fastTimings(),
         OpiOverallResult::success, sampleReceiptData(), std::nullopt},
        {"declined", FakeOpiScript::decline(), fastTimings(), OpiOverallResult::failure, std::nullopt,
         std::nullopt},
        {"aborted on the terminal", unknownResult, fastTimings(), OpiOverallResult::unknown, std::nullopt,
         std::nullopt},
        {"silent terminal hits T2", FakeOpiScript::neverAnswer(), timings(300ms, 10s), std::nullopt,
         std::nullopt, QStringLiteral("T2 timeout (50s): geen bericht van terminal — resultaat onbekend"),
         280, 3000},
        {"silence after a device request on channel 0", silentAfterDeviceRequest, timings(300ms, 10s),
         std::nullopt, std::nullopt, QStringLiteral("T2 timeout na DeviceRequest op Channel 0"), 280, 3000},
        {"empty frames do not restart T2", silentAfterEmptyFrames, timings(300ms, 10s), std::nullopt,
         std::nullopt, QStringLiteral("T2 timeout (50s): geen bericht van terminal — resultaat onbekend"),
         280, 3000},
        {"no response within the payment limit", FakeOpiScript::neverAnswer(), timings(10s, 400ms),
         std::nullopt, std::nullopt, QStringLiteral("Timeout: geen respons van terminal binnen 300 seconden"),
         380, 3000},
        {"connection dropped mid-payment", FakeOpiScript::dropConnection(), timings(50s, 300s), std::nullopt,
         std::nullopt, QStringLiteral("Terminal sloot de verbinding zonder CardServiceResponse"), 0, 2000},
        {"an approval for another request is passed over", declineAfterStray, fastTimings(),
         OpiOverallResult::failure, std::nullopt, std::nullopt, 0, 5000, true},
        {"only an approval for another request: the payment limit ends the wait", silentAfterStray,
         timings(10s, 400ms), std::nullopt, std::nullopt,
         QStringLiteral("Timeout: geen respons van terminal binnen 300 seconden"), 380, 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        terminal.setPaymentScript(c.script);
        // The log is shared by the rows. Without clearing it, the stray line of one row would
        // still be found in the next.
        PilotDiag::clearForTests();
        const int closedBefore = terminal.closedByRegister();
        const std::size_t requestsBefore = terminal.requests().size();
        auto opi = client(c.timings);
        const Exchange exchange = pay(*opi);

        // Exactly one request per payment: a client that silently sent it again would fail here.
        // The assertion also guards the back() call below.
        ASSERT_EQ(terminal.requests().size(), requestsBefore + 1);
        const auto& sent = terminal.requests().back();
        EXPECT_EQ(sent.kind, "CardPayment");
        EXPECT_EQ(sent.requestId, CcvItsOpiMessages::toNumericRequestId(kKey));
        EXPECT_EQ(sent.workstationId, "KASSA-1");
        // The request is given in cents and written in euros with two decimals: 1250 becomes
        // 12.50.
        EXPECT_TRUE(sent.xml.contains("<TotalAmount Currency=\"EUR\">12.50</TotalAmount>"));

        if (c.error) {
            ASSERT_TRUE(exchange.error.has_value());
            EXPECT_EQ(exchange.error->message(), *c.error);
            // Without a cause the text is only prefix and message. An error that has a cause ends
            // with a closing bracket, as the test for an unreachable terminal expects.
            EXPECT_EQ(exchange.error->toString(), "CcvItsConnectionException: " + *c.error);
            EXPECT_FALSE(exchange.response.has_value());
        } else {
            ASSERT_TRUE(exchange.response.has_value())
                << (exchange.error ? exchange.error->toString().toStdString() : "");
            EXPECT_EQ(exchange.response->overallResult, *c.result);
            EXPECT_EQ(exchange.response->requestId, CcvItsOpiMessages::toNumericRequestId(kKey));
            EXPECT_EQ(exchange.response->receiptData, c.receipt);
        }
        EXPECT_GE(exchange.elapsedMs, c.minMs);
        EXPECT_LE(exchange.elapsedMs, c.maxMs);
        const auto lines = PilotDiag::recent();
        // Compared in both directions: the line must be there in the two rows with a stray
        // approval and absent in the others.
        EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                              [&](const PilotDiagEntry& line) {
                                  return line.message ==
                                         "[CcvItsOpiClient] antwoord voor een ander verzoek genegeerd: "
                                         "RequestID=999 verwacht=" +
                                             CcvItsOpiMessages::toNumericRequestId(kKey) +
                                             " RequestType=CardPayment";
                              }),
                  c.strayLogged);
        // Nothing survives the exchange: the payment connection and the listener are closed.
        EXPECT_TRUE(
            FakeOpiTerminal::waitUntil([&] { return terminal.closedByRegister() == closedBefore + 1; }));
        EXPECT_NE(exchange.listenPort, 0);
        EXPECT_TRUE(exchange.listenedWhenOpened);
        EXPECT_FALSE(listensInThisProcess(exchange.listenPort));
    }
}

TEST_F(OpiClientTest, UnreachableTerminalFailsWithItsAddressAndClosesTheListener) {
    // Lives until the end of the test, past the payment that relies on the port refusing
    // connections.
    const RefusingLoopbackPort refusing;
    const quint16 unused = refusing.port();
    auto opi = client(fastTimings(), unused);
    const Exchange exchange = pay(*opi);
    ASSERT_TRUE(exchange.error.has_value());
    EXPECT_EQ(exchange.error->message(),
              QStringLiteral("Kan terminal niet bereiken op 127.0.0.1:%1").arg(unused));
    EXPECT_TRUE(exchange.error->cause().has_value());
    EXPECT_TRUE(exchange.error->toString().endsWith(")"));
    // The listener was opened although the terminal could not be reached, and it must be closed
    // again on this path too. There is no wait after pay() here.
    EXPECT_FALSE(listensInThisProcess(exchange.listenPort));
}

TEST_F(OpiClientTest, DeviceRequestsAreSeenAndAnsweredWithTheirOwnRequestId) {
    FakeOpiScript script = FakeOpiScript::approve(sampleReceipt());
    // The display text comes in three lines, one of them empty, and must be reported as the single
    // text "Plaats kaart" without outer spaces. The printer lines are kept apart and keep their
    // indentation.
    script.deviceRequests = {
        {QStringLiteral("CashierDisplay"),
         {QStringLiteral("  Plaats "), QString(), QStringLiteral("kaart  ")},
         QStringLiteral("11")},
        {QStringLiteral("Printer"),
         {QStringLiteral("KLANTTICKET"), QStringLiteral("  Bedrag EUR 12,50")},
         QStringLiteral("12")},
    };
    terminal.setPaymentScript(script);
    auto opi = client();
    const Exchange exchange = pay(*opi);

    ASSERT_TRUE(exchange.response.has_value());
    EXPECT_EQ(exchange.response->overallResult, OpiOverallResult::success);
    ASSERT_EQ(exchange.deviceRequests.size(), 2u);
    EXPECT_EQ(exchange.deviceRequests[0].displayText, QStringLiteral("Plaats kaart"));
    EXPECT_EQ(exchange.deviceRequests[1].outDeviceTarget, "Printer");
    EXPECT_EQ(exchange.deviceRequests[1].printLines,
              QStringList({QStringLiteral("KLANTTICKET"), QStringLiteral("  Bedrag EUR 12,50")}));

    // What the terminal got back on the listener, in the order of its requests. The ids 11 and 12
    // must be echoed, not the id of the payment that is running.
    const QStringList& answers = terminal.deviceResponses();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_TRUE(answers[0].startsWith("<DeviceResponse WorkstationID=\"KASSA-1\" RequestID=\"11\""));
    EXPECT_TRUE(answers[0].contains("OverallResult=\"Success\""));
    // Only the answer to the printer request names an output with its result; the one for the
    // cashier display carries none.
    EXPECT_FALSE(answers[0].contains("<Output"));
    EXPECT_TRUE(answers[1].contains("RequestID=\"12\""));
    EXPECT_TRUE(answers[1].contains("<Output OutDeviceTarget=\"Printer\" OutResult=\"Success\"></Output>"));
}

// The response reaches the client in awkward pieces; each arrangement must still give the response.
TEST_F(OpiClientTest, ResponseFramingOverTheWire) {
    struct Case {
        const char* name;
        FakeOpiScript::Delivery delivery;
        QList<QByteArray> before;
    };
    // Each row ends in the same approval, with the texts in before sent ahead of it on the payment
    // connection. The nested row with text adds 460 800 bytes to 14 000 bytes of tags. The entity
    // flood carries the right RequestID and "Success", so accepting it would end the payment with
    // the wrong receipt.
    const std::vector<Case> cases = {
        {"length split over two reads", FakeOpiScript::Delivery::splitLength, {}},
        {"device request and response in one read",
         FakeOpiScript::Delivery::coalesced,
         {channelZeroDeviceRequest()}},
        {"empty and blank frames before the response",
         FakeOpiScript::Delivery::coalesced,
         {QByteArray(), QByteArray("  \r\n ")}},
        {"a frame that is not XML is dropped", FakeOpiScript::Delivery::separate, {QByteArray("kapot <xml")}},
        {"invalid UTF-8 is replaced, not fatal",
         FakeOpiScript::Delivery::separate,
         {QByteArray("\xff\xfe<x")}},
        {"100 000 nested elements are dropped", FakeOpiScript::Delivery::separate, {deeplyNested(100000)}},
        {"2 000 nested elements around 450 KB of text are dropped",
         FakeOpiScript::Delivery::coalesced,
         {deeplyNested(2000, QByteArray(450 * 1024, 'x'))}},
        {"a response with an entity flood is dropped",
         FakeOpiScript::Delivery::separate,
         {entityFlood("CardServiceResponse",
                      "RequestID=\"" + CcvItsOpiMessages::toNumericRequestId(kKey).toUtf8() +
                          "\" OverallResult=\"Success\"",
                      "Terminal")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOpiScript script = FakeOpiScript::approve(sampleReceipt());
        script.delivery = c.delivery;
        script.channelZeroTexts = c.before;
        terminal.setPaymentScript(script);
        auto opi = client();
        const Exchange exchange = pay(*opi);
        ASSERT_TRUE(exchange.response.has_value())
            << (exchange.error ? exchange.error->toString().toStdString() : "");
        // Comparing the receipt shows that the real approval ended the exchange and not one of the
        // frames before it.
        EXPECT_EQ(exchange.response->receiptData, sampleReceiptData());
    }
}

// A frame is a four-byte length, most significant byte first, followed by that many bytes of
// UTF-8. The first part checks how frames come out of arbitrary chunks, the rest the limits on one
// frame and on the buffer.
TEST(OpiFrameReaderTest, AssemblesFramesFromChunks) {
    const QByteArray first = FakeOpiTerminal::frame("<a/>");
    // The accented letter takes two bytes, so this text of five characters has length 6. A reader
    // that counted characters would cut it short.
    const QByteArray second = FakeOpiTerminal::frame("<bé/>");
    struct Case {
        const char* name;
        QList<QByteArray> chunks;
        QStringList frames; // after all chunks
        qsizetype leftOver;
    };
    // "<a/>" makes a frame of 8 bytes. Its first 6 hold the length and 2 of the 4 payload bytes,
    // so nothing comes out and all 6 stay buffered.
    const std::vector<Case> cases = {
        {"one frame", {first}, {"<a/>"}, 0},
        {"two frames in one chunk", {first + second}, {"<a/>", QStringLiteral("<bé/>")}, 0},
        {"length split", {first.left(2), first.mid(2)}, {"<a/>"}, 0},
        {"length larger than the bytes received waits", {first.left(6)}, {}, 6},
        {"zero-length frame", {FakeOpiTerminal::frame(""), first}, {"", "<a/>"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpiFrameReader reader;
        QStringList frames;
        for (const QByteArray& chunk : c.chunks) {
            reader.append(chunk);
            // Drains the reader after each chunk, since one chunk may complete several frames. The
            // loop tests whether there is a frame, not whether it has content, so a zero-length
            // frame is delivered and does not stop it.
            while (const auto frame = reader.takeFrame())
                frames << OpiFrameReader::decode(*frame);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(reader.bufferedBytes(), c.leftOver);
    }
    OpiFrameReader hostile;
    // Announces 2 147 483 647 bytes while only 4 follow. The length alone must mark the frame as
    // oversized, without waiting for the rest.
    hostile.append(QByteArray::fromHex("7fffffff") + "<a/>");
    EXPECT_TRUE(hostile.oversized());
    EXPECT_FALSE(hostile.takeFrame().has_value());
    // One character, two bytes: the length field counts encoded bytes.
    EXPECT_EQ(OpiFrameReader::encode(QStringLiteral("é")), QByteArray::fromHex("00000002c3a9"));

    // What a connection may hold unread is capped: bytes beyond it are refused, not buffered.
    OpiFrameReader flooded;
    EXPECT_TRUE(
        flooded.append(FakeOpiTerminal::frame(QByteArray(OpiFrameReader::kMaxFrameBytes, ' ')).left(100)));
    // 100 bytes are waiting, a header and 96 bytes of an unfinished frame. Another
    // kMaxBufferedBytes would pass the cap by 100, so the chunk is refused whole and the count
    // stays at 100. The last append fills the buffer exactly to the cap, which is still allowed.
    EXPECT_FALSE(flooded.append(QByteArray(OpiFrameReader::kMaxBufferedBytes, ' ')));
    EXPECT_EQ(flooded.bufferedBytes(), 100);
    EXPECT_TRUE(flooded.append(QByteArray(OpiFrameReader::kMaxBufferedBytes - 100, ' ')));
}

// Lines for "Printer" and "JournalPrinter" are collected, while the text for the cashier display
// between them is left out.
TEST_F(OpiClientTest, TicketReprintCollectsPrinterLinesInArrivalOrder) {
    FakeOpiScript script = FakeOpiScript::approve(sampleReceipt());
    script.deviceRequests = {
        {QStringLiteral("Printer"),
         {QStringLiteral("KLANT 1"), QStringLiteral("KLANT 2")},
         QStringLiteral("1")},
        {QStringLiteral("CashierDisplay"), {QStringLiteral("Bon wordt geprint")}, QStringLiteral("2")},
        {QStringLiteral("JournalPrinter"), {QStringLiteral("JOURNAAL")}, QStringLiteral("3")},
    };
    struct Case {
        const char* name;
        FakeOpiScript::Outcome outcome;
    };
    for (const Case& c : std::vector<Case>{{"answered", FakeOpiScript::Outcome::answer},
                                           {"never answered", FakeOpiScript::Outcome::neverAnswer}}) {
        SCOPED_TRACE(c.name);
        script.outcome = c.outcome;
        terminal.setScript(QStringLiteral("TicketReprint"), script);
        CcvItsOpiTimings timings = fastTimings();
        // Bounds the row in which the terminal does not answer. The lines printed before that
        // limit must be returned all the same, so a missing response does not lose the ticket.
        timings.reprint = 500ms;
        auto opi = client(timings);
        QStringList lines;
        auto run = [&]() -> QCoro::Task<> { lines = co_await opi->sendTicketReprint(QStringLiteral("777")); };
        QCoro::waitFor(run());
        EXPECT_EQ(lines, QStringList({"KLANT 1", "KLANT 2", "JOURNAAL"}));
        EXPECT_EQ(terminal.requests().back().kind, "TicketReprint");
        EXPECT_EQ(terminal.requests().back().requestId, "777");
    }
}

TEST_F(OpiClientTest, AbortAndRepeatUseTheirOwnConnection) {
    terminal.setScript(QStringLiteral("RepeatLastMessage"), FakeOpiScript::decline());
    CcvItsOpiTimings timings = fastTimings();
    // The abort gets no answer, so this limit is what lets the coroutine reach
    // repeatLastMessage(). The repeat succeeding on the same client shows that an abort that timed
    // out does no harm to later calls.
    timings.abort = 300ms;
    auto opi = client(timings);
    std::optional<OpiCardServiceResponse> repeated;
    auto run = [&]() -> QCoro::Task<> {
        co_await opi->sendAbortRequest(kKey, QStringLiteral("KASSA-1")); // never answered: swallowed
        repeated = co_await opi->repeatLastMessage();
    };
    QCoro::waitFor(run());

    ASSERT_EQ(terminal.requests().size(), 2u);
    EXPECT_EQ(terminal.requests()[0].kind, "AbortRequest");
    // An abort carries the numeric id derived from the payment's key, the same one the payment
    // itself would be sent with.
    EXPECT_EQ(terminal.requests()[0].requestId, CcvItsOpiMessages::toNumericRequestId(kKey));
    EXPECT_EQ(terminal.requests()[1].kind, "RepeatLastMessage");
    ASSERT_TRUE(repeated.has_value());
    EXPECT_EQ(repeated->overallResult, OpiOverallResult::failure);

    // Unreachable: no response rather than an error.
    const RefusingLoopbackPort refusing;
    auto unreachable = client(fastTimings(), refusing.port());
    // repeated still holds the decline from above, so finding it empty afterwards proves that this
    // call returned no response.
    auto again = [&]() -> QCoro::Task<> { repeated = co_await unreachable->repeatLastMessage(); };
    QCoro::waitFor(again());
    EXPECT_FALSE(repeated.has_value());
}

// What the listen port answers to frames that are not ordinary device requests.
TEST_F(OpiClientTest, ListenerAnswersOddFramesOrClosesWithoutAnswer) {
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    CcvItsOpiTimings timings = fastTimings();
    // The payment only serves to keep the listener open. All rows must be through within this
    // second, because the test checks afterwards that the payment is still running.
    timings.payment = 1s;
    auto opi = client(timings);
    bool done = false;
    auto runPayment = [&]() -> QCoro::Task<> {
        try {
            co_await opi->sendCardServiceRequest(
                {kKey, QStringLiteral("KASSA-1"), OpiRequestType::cardPayment, 500});
        } catch (const CcvItsConnectionException&) {
        }
        done = true;
    };
    // QCoro tasks start running when called, so the payment proceeds in the background whenever
    // waitUntil turns the event loop.
    auto running = runPayment();
    ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return terminal.requests().size() == 1; }));

    // A document that can be parsed but is no device request gets this one fixed answer; the
    // RequestID 9 it came with is not echoed. Text that is blank or refused by the parser gets no
    // answer at all.
    const QString emptyAnswer = CcvItsOpiMessages::buildDeviceResponse(QString(), QString(), "KASSA-1");
    struct Case {
        const char* name;
        QByteArray text;
        std::optional<QString> answer;
    };
    const std::vector<Case> cases = {
        {"unknown root element", "<Unknown RequestID=\"9\"/>", emptyAnswer},
        {"a card service response", "<CardServiceResponse RequestID=\"9\" OverallResult=\"Success\"/>",
         emptyAnswer},
        {"not XML", "kapot <", std::nullopt},
        {"100 000 nested elements", deeplyNested(100000), std::nullopt},
        {"an entity flood", entityFlood("DeviceRequest", "RequestID=\"9\"", "Output"), std::nullopt},
        {"blank text", "   ", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket raw;
        QByteArray received;
        bool closed = false;
        QObject::connect(&raw, &QTcpSocket::readyRead, [&] { received += raw.readAll(); });
        QObject::connect(&raw, &QTcpSocket::disconnected, [&] { closed = true; });
        // One frame per connection, written as soon as the connection stands.
        QObject::connect(&raw, &QTcpSocket::connected, [&] { raw.write(FakeOpiTerminal::frame(c.text)); });
        raw.connectToHost(QHostAddress::LocalHost, listenPort);
        // Waits for the client to close, which it must do within two seconds whether or not it
        // answered.
        ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return closed; }, 2000));
        OpiFrameReader reader;
        reader.append(received);
        const auto frame = reader.takeFrame();
        if (c.answer) {
            ASSERT_TRUE(frame.has_value());
            EXPECT_EQ(OpiFrameReader::decode(*frame), *c.answer);
        } else {
            EXPECT_TRUE(received.isEmpty());
        }
    }
    EXPECT_FALSE(done) << "odd frames on the listener leave the payment running";
    // Waiting for the end is also needed for the coroutine's sake: it refers to locals of this
    // test, which must not go away while it is suspended.
    EXPECT_TRUE(FakeOpiTerminal::waitUntil([&] { return done; }, 5000));
}

// A second exchange may open the listen port while another one holds it.
TEST_F(OpiClientTest, SecondExchangeSharesTheListenPort) {
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    CcvItsOpiTimings slow = fastTimings();
    // Long enough for the second payment to run from start to finish while the first still waits.
    slow.payment = 1500ms;
    auto first = client(slow);
    bool firstDone = false;
    std::optional<CcvItsConnectionException> firstError;
    auto runFirst = [&]() -> QCoro::Task<> {
        try {
            co_await first->sendCardServiceRequest(
                {kKey, QStringLiteral("KASSA-1"), OpiRequestType::cardPayment, 500});
        } catch (const CcvItsConnectionException& error) {
            firstError = error;
        }
        firstDone = true;
    };
    auto running = runFirst();
    // The first request must have reached the terminal before the script changes below; otherwise
    // the first payment could be declined instead of timing out.
    ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return terminal.requests().size() == 1; }));
    // Taken now, because the second client's listenerOpened overwrites listenPort.
    const quint16 held = listenPort;

    terminal.setPaymentScript(FakeOpiScript::decline());
    auto second = client(fastTimings(), std::nullopt, held);
    const Exchange exchange = pay(*second);
    ASSERT_TRUE(exchange.response.has_value())
        << (exchange.error ? exchange.error->toString().toStdString() : "");
    EXPECT_EQ(exchange.listenPort, held);
    // The first payment is still open after the second has ended, so both held the port at the
    // same time.
    EXPECT_FALSE(firstDone);

    ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return firstDone; }));
    ASSERT_TRUE(firstError.has_value());
    EXPECT_EQ(firstError->message(), "Timeout: geen respons van terminal binnen 300 seconden");
}

// tryParseJsonString() reports unusable input as an empty optional, whereas fromJson() throws; the
// last line covers the latter with a text where a boolean belongs.
TEST(CcvItsConfigTest, ParsesTheStoredJson) {
    struct Case {
        const char* name;
        std::optional<QString> text;
        std::optional<CcvItsConfig> expected;
    };
    CcvItsConfig defaults;
    defaults.terminalIp = QStringLiteral("192.168.1.50");
    CcvItsConfig full = defaults;
    full.payPort = 5100;
    // An empty id in the stored text must replace the default POS-001. Only an absent key falls
    // back to the default.
    full.workStationId = QString();
    full.posListenPort = 5102;
    full.refundEnabled = true;
    const std::vector<Case> cases = {
        {"only the address", QStringLiteral(R"({"terminalIp":"192.168.1.50"})"), defaults},
        {"empty workstation id stays empty",
         QStringLiteral(
             R"({"terminalIp":"192.168.1.50","payPort":5100,"workStationId":"","posListenPort":5102,"refundEnabled":true})"),
         full},
        {"empty address is not configured", QStringLiteral(R"({"terminalIp":"  "})"), std::nullopt},
        {"port as text is rejected", QStringLiteral(R"({"terminalIp":"10.0.0.2","payPort":"4100"})"),
         std::nullopt},
        {"not an object", QStringLiteral("[1,2]"), std::nullopt},
        {"not JSON", QStringLiteral("{terminalIp"), std::nullopt},
        {"blank text", QStringLiteral("  "), std::nullopt},
        {"missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CcvItsConfig::tryParseJsonString(c.text), c.expected);
    }
    // Compared as text, so key order and the absence of spaces are part of what is checked.
    EXPECT_EQ(defaults.toJsonString(),
              R"({"terminalIp":"192.168.1.50","payPort":4100,"adminPort":4101,"workStationId":"POS-001",)"
              R"("posListenPort":4102,"adminDevicePort":4103,"refundEnabled":false})");
    EXPECT_THROW(CcvItsConfig::fromJson(Json{{"refundEnabled", "ja"}}), CcvItsConfigException);
}

} // namespace opi_client_test
