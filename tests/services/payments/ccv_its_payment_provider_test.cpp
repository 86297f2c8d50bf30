/*
 * Runs the card payment provider against a scripted fake terminal, fake receipt printers and a
 * temporary database, all on this machine. A payment is started with the configuration read from
 * the database, goes to the terminal as one request, and is then polled with getStatus until its
 * outcome is handed out once. While it runs, the terminal can send device requests back to the
 * register's own port: display texts go to the attempt's stream and ticket lines go into the
 * receipt data. The remaining tests cover cancelling, repeating a ticket and printing terminal
 * receipts.
 */
#include "services/payments/ccv_its_payment_provider.h"

#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/fake_escpos_printer.h"
#include "support/fake_opi_terminal.h"
#include "support/loopback_wait.h"
#include "support/temp_database.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace venquil {
// Makes failed comparisons readable. The test library finds PrintTo through the namespace of the
// argument's type, so it has to stand in venquil. A dash means that the optional was empty.
void PrintTo(const PaymentProviderStatus& status, std::ostream* out) {
    *out << toString(status.kind).toStdString()
         << " reason=" << status.failureReason.value_or(QStringLiteral("-")).toStdString()
         << " reference=" << status.externalReference.value_or(QStringLiteral("-")).toStdString();
}
void PrintTo(const PaymentProviderResult& result, std::ostream* out) {
    *out << toString(result.status).toStdString()
         << " code=" << result.errorCode.value_or(QStringLiteral("-")).toStdString();
}
} // namespace venquil

namespace ccv_its_payment_provider_test {

using namespace std::chrono_literals;
using venquil::testing::closedLoopbackPort;
using venquil::testing::FakeEscPosPrinter;
using venquil::testing::FakeOpiDeviceRequest;
using venquil::testing::FakeOpiReceipt;
using venquil::testing::FakeOpiScript;
using venquil::testing::FakeOpiTerminal;
using venquil::testing::TempAppDatabase;

namespace {

const QString kLocation = QStringLiteral("loc-1");
const QString kWorkstation = QStringLiteral("KASSA-7");

// The payment limits of 10 s lie under the 15 s that the helpers below wait, so a client that
// times out by itself reports its own outcome before the test gives up.
CcvItsOpiClientOptions fastClientOptions() {
    CcvItsOpiClientOptions options;
    options.timings.connect = 2s;
    options.timings.t2 = 10s;
    options.timings.payment = 10s;
    options.timings.abort = 2s;
    options.timings.reprint = 2s;
    options.listenAddress = QHostAddress(QHostAddress::LocalHost);
    return options;
}

// The future's value once it has finished; throws what the future failed with.
template <typename T> T resultOf(QFuture<T> future) {
    // Blocking calls are made only once the future is finished, so a future that hangs ends in an
    // exception instead of a stuck test run.
    if (!FakeOpiTerminal::waitUntil([&] { return future.isFinished(); }, 15000))
        throw std::runtime_error("the future did not finish");
    // A void future has no result to return, but waitForFinished also rethrows a stored exception.
    if constexpr (std::is_void_v<T>)
        future.waitForFinished();
    else
        return future.result();
}

// The idempotency key follows from the id, so a-1 gives key-a-1, and the request id sent to the
// terminal is computed from that key. Tests use a new id for each new payment.
PaymentAttemptEntry attempt(const QString& id, qint64 amountCents = 1250) {
    PaymentAttemptEntry entry;
    entry.id = id;
    entry.amountCents = amountCents;
    entry.currency = QStringLiteral("EUR");
    entry.method = QStringLiteral("card");
    entry.provider = QStringLiteral("ccv_its");
    entry.status = QStringLiteral("in_progress");
    entry.idempotencyKey = QStringLiteral("key-") + id;
    return entry;
}

// The last two lists are the print data carried in the response itself. They end up in the receipt
// only for a ticket that the terminal did not send to a printer.
FakeOpiReceipt sampleReceipt() {
    return {QStringLiteral("A1B2C3"),     QStringLiteral("TID-0042"),
            QStringLiteral("MAESTRO"),    QStringLiteral("xxxxxxxxxxxx1234"),
            {QStringLiteral("PD KLANT")}, {QStringLiteral("PD HANDELAAR")}};
}

// The first four values must stay equal to those of sampleReceipt(), because tests compare the
// resulting JSON text as a whole.
OpiReceiptData receiptData(QStringList customerLines, QStringList merchantLines) {
    OpiReceiptData data;
    data.authCode = QStringLiteral("A1B2C3");
    data.terminalId = QStringLiteral("TID-0042");
    data.cardType = QStringLiteral("MAESTRO");
    data.maskedPan = QStringLiteral("xxxxxxxxxxxx1234");
    data.customerReceiptLines = std::move(customerLines);
    data.merchantReceiptLines = std::move(merchantLines);
    return data;
}

// Only the overall result differs from the declining script. The rest of the exchange stays the
// same.
FakeOpiScript withResult(const QString& overallResult) {
    FakeOpiScript script = FakeOpiScript::decline();
    script.overallResult = overallResult;
    return script;
}

// Takes the reason before the reference, while the struct holds them the other way round, so the
// two are swapped in the return. As both are optional strings, a mix-up would still compile.
PaymentProviderStatus status(PaymentProviderStatusKind kind, std::optional<QString> reason = std::nullopt,
                             std::optional<QString> reference = std::nullopt) {
    return {kind, std::move(reference), std::move(reason)};
}

// The answer for an attempt the provider does not know. It is the same before a start and after
// the outcome has been handed out.
const PaymentProviderStatus kNoPending =
    status(PaymentProviderStatusKind::unknown, QStringLiteral("ccv_its.no_pending_request"));
const PaymentProviderStatus kInProgress = status(PaymentProviderStatusKind::in_progress);
const PaymentProviderResult kStarted{PaymentProviderStartStatus::started, std::nullopt, std::nullopt};

class CcvItsPaymentProviderTest : public ::testing::Test {
protected:
    // The port is picked before the provider exists and goes to both sides: the terminal is told
    // here, the provider reads it as posListenPort from the stored configuration.
    CcvItsPaymentProviderTest()
        : listenPort(closedLoopbackPort()),
          provider(db.database(), kLocation, fastClientOptions(), clock, std::chrono::milliseconds(300)) {
        terminal.setRegisterPort(listenPort);
    }

    // Points at the fake terminal unless another port is given. Tests pass a closed port to get a
    // terminal that cannot be reached.
    QString configJson(std::optional<quint16> payPort = std::nullopt) const {
        return QStringLiteral(
                   R"({"terminalIp":"127.0.0.1","payPort":%1,"workStationId":"%2","posListenPort":%3})")
            .arg(payPort.value_or(terminal.port()))
            .arg(kWorkstation)
            .arg(listenPort);
    }
    // Without a value the preferences row is still written, only with no configuration in it. That
    // is a different case from having no row at all.
    void storeConfig(const std::optional<QString>& json) {
        db.run([json](AppDatabase& d) {
            PinColumnWrites pin;
            pin.ccvItsConfigJson = ColumnWrite<QString>::store(json);
            LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
                kLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                VenquilPosProductTileVisualMode::colorOnly, pin);
        });
    }
    void configure(std::optional<quint16> payPort = std::nullopt) { storeConfig(configJson(payPort)); }

    // All targets get the same timestamp, so time cannot decide which receipt printer comes first.
    void addTarget(const QString& id, const QString& type, const QString& host, qint64 port,
                   std::optional<QString> spoolerName = std::nullopt) {
        db.run([=](AppDatabase& d) {
            PrintTargetRepository(d).upsert(
                {id, type, host, port, spoolerName, QDateTime::fromSecsSinceEpoch(1'800'000'000)});
        });
    }
    // Works on the list that listAll returned, so deleting does not disturb the loop.
    void removeTargets() {
        db.run([](AppDatabase& d) {
            PrintTargetRepository targets(d);
            for (const auto& target : targets.listAll())
                targets.deleteById(target.targetId);
        });
    }

    PaymentProviderStatus statusOf(const PaymentAttemptEntry& entry) {
        return resultOf(provider.getStatus(entry));
    }
    // Polls like the checkout until the attempt is no longer in progress.
    PaymentProviderStatus outcomeOf(const PaymentAttemptEntry& entry) {
        // The outcome is reported once, so polling stops at the first answer that is not in progress.
        std::optional<PaymentProviderStatus> outcome;
        FakeOpiTerminal::waitUntil(
            [&] {
                // Once an outcome is in, the provider is not asked again. A further poll would get
                // the answer for an unknown attempt and overwrite the real one.
                if (!outcome) {
                    const auto polled = statusOf(entry);
                    if (polled.kind != PaymentProviderStatusKind::in_progress)
                        outcome = polled;
                }
                return outcome.has_value();
            },
            15000);
        // On a timeout the caller gets the in-progress value, so its comparison fails with a
        // readable status.
        return outcome.value_or(kInProgress);
    }
    // Filters by kind and keeps the order of arrival, so an index refers to the n-th request of
    // that kind.
    std::vector<venquil::testing::FakeOpiReceivedRequest> requestsOfKind(const QString& kind) const {
        std::vector<venquil::testing::FakeOpiReceivedRequest> found;
        for (const auto& request : terminal.requests())
            if (request.kind == kind)
                found.push_back(request);
        return found;
    }
    // Waits for at least this many. A test that allows no more than that has to check the exact
    // number itself.
    bool waitForRequests(const QString& kind, std::size_t count) {
        return FakeOpiTerminal::waitUntil([&] { return requestsOfKind(kind).size() >= count; });
    }

    // The database, the clock and the port are declared before the provider, whose construction
    // uses them, and they are destroyed after it.
    TempAppDatabase db;
    // The time stands still until a test moves it. The ids of ticket reprints are derived from it,
    // so they can be predicted.
    FixedClock clock{QDateTime(QDate(2026, 12, 15), QTime(9, 30), Qt::UTC)};
    FakeOpiTerminal terminal;
    quint16 listenPort;
    CcvItsPaymentProvider provider;
};

} // namespace

TEST_F(CcvItsPaymentProviderTest, WithoutAUsableConfigurationNothingIsSentToTheTerminal) {
    struct Case {
        const char* name;
        std::optional<QString> json; // none: no preferences row
        bool write;
    };
    // The first case depends on its place: the row is absent only until a later case has written
    // it. The cases after it each overwrite the stored value.
    const std::vector<Case> cases = {
        {"no preferences row", std::nullopt, false},
        {"no configuration stored", std::nullopt, true},
        {"blank terminal address", QStringLiteral(R"({"terminalIp":"  "})"), true},
        {"port given as text", QStringLiteral(R"({"terminalIp":"127.0.0.1","payPort":"4100"})"), true},
        {"no JSON", QStringLiteral("terminalIp=127.0.0.1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.write)
            storeConfig(c.json);
        // The case name makes the id unique, so no case can meet an attempt left by an earlier
        // one.
        const auto entry = attempt(QStringLiteral("a-%1").arg(c.name));
        // A missing configuration is reported by the start itself, unlike an unreachable terminal,
        // which is accepted as started and shows up only when polled.
        EXPECT_EQ(resultOf(provider.startPayment(entry)),
                  (PaymentProviderResult{PaymentProviderStartStatus::immediate_failure, std::nullopt,
                                         QStringLiteral("ccv_its.not_configured")}));
        EXPECT_EQ(statusOf(entry), kNoPending);
        EXPECT_EQ(provider.statusStreamForAttempt(entry.id), nullptr);
        // Cancelling and reprinting without a configuration do nothing: no exception, and an empty
        // list for the reprint.
        EXPECT_NO_THROW(resultOf(provider.cancelPayment(entry)));
        EXPECT_EQ(resultOf(provider.sendTicketReprint()), QStringList());
    }
    EXPECT_TRUE(terminal.requests().empty());

    // The configuration is read again at the next start.
    configure();
    terminal.setPaymentScript(FakeOpiScript::decline());
    const auto entry = attempt(QStringLiteral("a-configured"));
    EXPECT_EQ(resultOf(provider.startPayment(entry)), kStarted);
    EXPECT_EQ(outcomeOf(entry),
              status(PaymentProviderStatusKind::failed, QStringLiteral("provider.declined")));
    ASSERT_EQ(terminal.requests().size(), 1u);
    EXPECT_EQ(terminal.requests()[0].workstationId, kWorkstation);
}

TEST_F(CcvItsPaymentProviderTest, RepeatedStartsSendOneCardServiceRequest) {
    configure();
    // The request stays open without an answer, so the payment is certain to be running when it is
    // started again.
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    const auto entry = attempt(QStringLiteral("a-1"));

    // Both starts are under way before either has read the configuration.
    auto first = provider.startPayment(entry);
    // Started before the result of the first call is awaited. The second must join the payment
    // under way and report started, not send a request of its own.
    auto second = provider.startPayment(entry);
    EXPECT_EQ(resultOf(first), kStarted);
    EXPECT_EQ(resultOf(second), kStarted);
    ASSERT_TRUE(waitForRequests(QStringLiteral("CardPayment"), 1));
    // And once the exchange runs.
    EXPECT_EQ(resultOf(provider.startPayment(entry)), kStarted);
    // The condition never holds, so this simply waits 200 ms to give a second request the time to
    // arrive.
    FakeOpiTerminal::waitUntil([] { return false; }, 200);

    const auto payments = requestsOfKind(QStringLiteral("CardPayment"));
    ASSERT_EQ(payments.size(), 1u);
    // The id can be computed from the idempotency key alone, so the same attempt leads to the same
    // request id.
    EXPECT_EQ(payments[0].requestId, CcvItsOpiMessages::toNumericRequestId(QStringLiteral("key-a-1")));
    EXPECT_EQ(payments[0].workstationId, kWorkstation);
    // The 1250 cents of the attempt go out as 12.50 with two decimals.
    EXPECT_TRUE(payments[0].xml.contains(R"(<TotalAmount Currency="EUR">12.50</TotalAmount>)"));

    // The return value counts the requests answered, so 1 confirms again that a single one was
    // open.
    EXPECT_EQ(terminal.answerHeldRequests(FakeOpiScript::decline()), 1);
    EXPECT_EQ(outcomeOf(entry),
              status(PaymentProviderStatusKind::failed, QStringLiteral("provider.declined")));
}

TEST_F(CcvItsPaymentProviderTest, StatusBeforeDuringAndAfterAPayment) {
    configure();
    const auto entry = attempt(QStringLiteral("a-1"));
    EXPECT_EQ(statusOf(entry), kNoPending);

    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    EXPECT_EQ(resultOf(provider.startPayment(entry)), kStarted);
    ASSERT_TRUE(waitForRequests(QStringLiteral("CardPayment"), 1));
    // The customer has not presented a card yet.
    EXPECT_EQ(statusOf(entry), kInProgress);
    // Asked twice because only a final outcome is used up by asking. In progress can be read
    // repeatedly.
    EXPECT_EQ(statusOf(entry), kInProgress);

    EXPECT_EQ(terminal.answerHeldRequests(FakeOpiScript::approve(sampleReceipt())), 1);
    // No device requests were sent here, so both tickets come from the print data of the response.
    const auto reference =
        receiptData({QStringLiteral("PD KLANT")}, {QStringLiteral("PD HANDELAAR")}).toJsonString();
    EXPECT_EQ(outcomeOf(entry), status(PaymentProviderStatusKind::completed, std::nullopt, reference));
    EXPECT_TRUE(reference.startsWith(R"({"provider":"ccv_its",)"));
    // Reported once.
    EXPECT_EQ(statusOf(entry), kNoPending);
}

TEST_F(CcvItsPaymentProviderTest, TicketLinesOfDeviceRequestsBecomeTheReceiptData) {
    struct Case {
        const char* name;
        std::vector<FakeOpiDeviceRequest> deviceRequests;
        QStringList customerLines;
        QStringList merchantLines;
    };
    // Sent along in two cases to show that display texts do not end up on a receipt.
    const FakeOpiDeviceRequest display{
        QStringLiteral("CashierDisplay"), {QStringLiteral("Pin uw kaart")}, QStringLiteral("1")};
    // The leading spaces of the second line align the ticket and must reach the receipt unchanged,
    // whereas display texts are trimmed.
    const FakeOpiDeviceRequest customerTicket{QStringLiteral("Printer"),
                                              {QStringLiteral("KLANTTICKET"), QStringLiteral("  EUR 12,50")},
                                              QStringLiteral("2")};
    const FakeOpiDeviceRequest merchantTicket{
        QStringLiteral("JournalPrinter"), {QStringLiteral("HANDELAAR")}, QStringLiteral("3")};
    // The source is chosen for each ticket separately. In the middle case the customer lines come
    // from the printer request, while the merchant lines, which were never printed, come from the
    // response.
    const std::vector<Case> cases = {
        {"both tickets printed by the terminal",
         {display, customerTicket, merchantTicket},
         {QStringLiteral("KLANTTICKET"), QStringLiteral("  EUR 12,50")},
         {QStringLiteral("HANDELAAR")}},
        {"only the customer ticket printed",
         {customerTicket},
         {QStringLiteral("KLANTTICKET"), QStringLiteral("  EUR 12,50")},
         {QStringLiteral("PD HANDELAAR")}},
        {"nothing printed: the response's own print data",
         {display},
         {QStringLiteral("PD KLANT")},
         {QStringLiteral("PD HANDELAAR")}},
    };
    configure();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOpiScript script = FakeOpiScript::approve(sampleReceipt());
        script.deviceRequests = c.deviceRequests;
        terminal.setPaymentScript(script);
        // The counter gives each case its own attempt on the shared provider.
        const auto entry = attempt(QStringLiteral("a-%1").arg(++n));
        EXPECT_EQ(resultOf(provider.startPayment(entry)), kStarted);
        EXPECT_EQ(outcomeOf(entry), status(PaymentProviderStatusKind::completed, std::nullopt,
                                           receiptData(c.customerLines, c.merchantLines).toJsonString()));
    }
}

TEST_F(CcvItsPaymentProviderTest, OutcomesAreMappedAndReportedOnce) {
    struct Case {
        const char* name;
        FakeOpiScript script;
        bool reachable;
        PaymentProviderStatus expected;
    };
    const auto failed = [](const char* reason) {
        return status(PaymentProviderStatusKind::failed, QString::fromLatin1(reason));
    };
    // Without an answer from the terminal the status is unknown instead of failed, because the
    // register cannot tell how the payment ended.
    const PaymentProviderStatus unreachable =
        status(PaymentProviderStatusKind::unknown, QStringLiteral("provider.unreachable"));
    // Two results keep a reason of their own, the unavailable device and the request for the last
    // ticket. The other negative answers, including an abort and a validation error, all read as
    // declined.
    const std::vector<Case> cases = {
        {"declined", withResult(QStringLiteral("Failure")), true, failed("provider.declined")},
        {"terminal unavailable", withResult(QStringLiteral("DeviceUnavailable")), true,
         failed("ccv_its.device_unavailable")},
        {"terminal asks for its last ticket", withResult(QStringLiteral("PrintLastTicket")), true,
         failed("ccv_its.print_last_ticket")},
        {"aborted on the terminal", withResult(QStringLiteral("Aborted")), true, failed("provider.declined")},
        {"validation error", withResult(QStringLiteral("ValidationError")), true,
         failed("provider.declined")},
        {"connection dropped without a response", FakeOpiScript::dropConnection(), true, unreachable},
        {"terminal unreachable", FakeOpiScript::decline(), false, unreachable},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration is written again for each case, since the unreachable one stores a
        // closed port.
        if (c.reachable)
            configure();
        else
            configure(closedLoopbackPort());
        terminal.setPaymentScript(c.script);
        const auto entry = attempt(QStringLiteral("a-%1").arg(++n));
        // The start also succeeds for the unreachable terminal: connecting happens after it, and
        // its failure reaches the caller through polling.
        EXPECT_EQ(resultOf(provider.startPayment(entry)), kStarted);
        EXPECT_EQ(outcomeOf(entry), c.expected);
        // The first poll that gave the outcome also removed the attempt.
        EXPECT_EQ(statusOf(entry), kNoPending);
    }
}

TEST_F(CcvItsPaymentProviderTest, CancelSendsAnAbortAndTheAttemptWaitsForThePaymentsOwnAnswer) {
    configure();
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    // Aborts get a script of their own, so they are answered at once while the payment itself
    // stays open.
    terminal.setScript(QStringLiteral("AbortRequest"), withResult(QStringLiteral("Success")));
    const auto entry = attempt(QStringLiteral("a-1"));
    EXPECT_EQ(resultOf(provider.startPayment(entry)), kStarted);
    ASSERT_TRUE(waitForRequests(QStringLiteral("CardPayment"), 1));

    EXPECT_NO_THROW(resultOf(provider.cancelPayment(entry)));
    const auto aborts = requestsOfKind(QStringLiteral("AbortRequest"));
    ASSERT_EQ(aborts.size(), 1u);
    // The abort carries the id of the payment it is meant for.
    EXPECT_EQ(aborts[0].requestId, requestsOfKind(QStringLiteral("CardPayment"))[0].requestId);
    EXPECT_EQ(aborts[0].workstationId, kWorkstation);
    // An accepted abort decides nothing yet. The attempt stays open until the terminal answers the
    // payment request, because the card may still have been charged.
    EXPECT_EQ(statusOf(entry), kInProgress);

    // Now the held payment request gets its answer, and that answer settles the attempt.
    EXPECT_EQ(terminal.answerHeldRequests(withResult(QStringLiteral("Aborted"))), 1);
    EXPECT_EQ(outcomeOf(entry),
              status(PaymentProviderStatusKind::failed, QStringLiteral("provider.declined")));

    // A terminal that cannot be reached for the abort raises nothing.
    configure(closedLoopbackPort());
    EXPECT_NO_THROW(resultOf(provider.cancelPayment(entry)));
}

TEST_F(CcvItsPaymentProviderTest, DisplayTextsGoToTheAttemptsStreamUntilTheOutcomeIsReported) {
    configure();
    terminal.setPaymentScript(FakeOpiScript::neverAnswer());
    const auto entry = attempt(QStringLiteral("a-1"));
    EXPECT_EQ(provider.statusStreamForAttempt(entry.id), nullptr);
    EXPECT_EQ(resultOf(provider.startPayment(entry)), kStarted);
    // The stream exists as soon as the start has returned. The slots are connected before the
    // terminal sends its first text, so none is missed.
    const auto stream = provider.statusStreamForAttempt(entry.id);
    ASSERT_NE(stream, nullptr);
    QStringList texts;
    int closings = 0;
    QObject::connect(stream.get(), &CcvItsDisplayTextStream::textAdded,
                     [&](const QString& t) { texts << t; });
    QObject::connect(stream.get(), &CcvItsDisplayTextStream::closed, [&] { ++closings; });
    ASSERT_TRUE(waitForRequests(QStringLiteral("CardPayment"), 1));

    // One display for each rule: outer spaces are trimmed, a blank text is dropped, and several
    // lines are joined with a space, so Bedrag and 12,50 become one text.
    const std::vector<QStringList> displays = {{QStringLiteral("  Pin uw kaart  ")},
                                               {QStringLiteral("   ")},
                                               {QStringLiteral("Bedrag"), QStringLiteral("12,50")}};
    for (const QStringList& lines : displays) {
        // The number of responses is taken before sending, so the wait below is for the answer to
        // this request and not to an earlier one. That also keeps the texts in order.
        const auto answered = terminal.deviceResponses().size();
        terminal.sendDeviceRequest({QStringLiteral("CashierDisplay"), lines, QStringLiteral("9")});
        ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return terminal.deviceResponses().size() > answered; }));
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Pin uw kaart"), QStringLiteral("Bedrag 12,50")}));

    terminal.answerHeldRequests(FakeOpiScript::approve(sampleReceipt()));
    EXPECT_EQ(outcomeOf(entry).kind, PaymentProviderStatusKind::completed);
    // Handing out the outcome closes the stream, and the provider lets go of it. The test still
    // holds its own pointer and can go on using it.
    EXPECT_TRUE(stream->isClosed());
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(provider.statusStreamForAttempt(entry.id), nullptr);
    // A closed stream ignores late texts, and closing it again gives no second signal, so both
    // counts stay as they were.
    stream->add(QStringLiteral("Te laat"));
    stream->close();
    EXPECT_EQ(texts.size(), 2);
    EXPECT_EQ(closings, 1);
}

TEST_F(CcvItsPaymentProviderTest, TicketReprintReturnsThePrinterLinesUnderItsOwnRequestId) {
    configure();
    FakeOpiScript script = withResult(QStringLiteral("Success"));
    // The display text is left out of the result. The lines of both printers are joined in order
    // of arrival, customer ticket first.
    script.deviceRequests = {
        {QStringLiteral("CashierDisplay"), {QStringLiteral("Bon wordt herhaald")}, QStringLiteral("1")},
        {QStringLiteral("Printer"),
         {QStringLiteral("KLANTTICKET"), QStringLiteral("  EUR 12,50")},
         QStringLiteral("2")},
        {QStringLiteral("JournalPrinter"), {QStringLiteral("HANDELAAR")}, QStringLiteral("3")},
    };
    terminal.setScript(QStringLiteral("TicketReprint"), script);

    const QDateTime first = clock.nowUtc();
    const QStringList expected{QStringLiteral("KLANTTICKET"), QStringLiteral("  EUR 12,50"),
                               QStringLiteral("HANDELAAR")};
    EXPECT_EQ(resultOf(provider.sendTicketReprint()), expected);
    // One millisecond is enough for a new id. With the clock standing still, both reprints would
    // carry the same one.
    clock.set(first.addMSecs(1));
    EXPECT_EQ(resultOf(provider.sendTicketReprint()), expected);

    const auto reprints = requestsOfKind(QStringLiteral("TicketReprint"));
    ASSERT_EQ(reprints.size(), 2u);
    EXPECT_NE(reprints[0].requestId, reprints[1].requestId);
    for (std::size_t i = 0; i < reprints.size(); ++i) {
        // The index doubles as the offset in milliseconds: reprint 0 was sent at the first moment
        // and reprint 1 a millisecond later.
        const QDateTime at = first.addMSecs(qint64(i));
        EXPECT_EQ(reprints[i].requestId, CcvItsOpiMessages::toNumericRequestId(
                                             QStringLiteral("reprint-%1").arg(at.toMSecsSinceEpoch())));
        bool numeric = false;
        const qint64 id = reprints[i].requestId.toLongLong(&numeric);
        EXPECT_TRUE(numeric);
        // The id has to be a positive number of at most eight digits, although the milliseconds it
        // is made from have thirteen.
        EXPECT_GE(id, 1);
        EXPECT_LE(id, 99999999);
        EXPECT_EQ(reprints[i].workstationId, kWorkstation);
    }

    // A terminal that cannot be reached fails the reprint; the caller swallows it.
    configure(closedLoopbackPort());
    // Unlike a payment, a reprint has no status to poll, so the failed connection comes out of the
    // future as an exception.
    EXPECT_THROW(resultOf(provider.sendTicketReprint()), CcvItsConnectionException);
}

TEST_F(CcvItsPaymentProviderTest, PrintsTheTerminalReceiptOnTheFirstReceiptTarget) {
    FakeEscPosPrinter first;
    FakeEscPosPrinter other;
    // Stored in this order, the targets show that the id decides and not the insertion: a-bon wins
    // from b-bon. The kitchen printer sorts before both but is passed over for its type.
    addTarget(QStringLiteral("b-bon"), QStringLiteral("receipt"), other.host(), other.port());
    addTarget(QStringLiteral("a-bon"), QStringLiteral("receipt"), first.host(), first.port());
    addTarget(QStringLiteral("0-keuken"), QStringLiteral("order_ticket"), other.host(), other.port());

    EXPECT_NO_THROW(resultOf(
        provider.printTerminalReceipt({QStringLiteral("KLANTTICKET"), QString::fromUtf8("Café €")})));
    ASSERT_TRUE(first.waitForJobs(1));
    // The length is given because the bytes end in a zero. Without it the array would stop before
    // that byte.
    QByteArray expected("\x1b\x40\x1b\x61\x00", 5);
    // Each line ends in a line feed, and the accented letter and the euro sign go out as UTF-8.
    expected += QString::fromUtf8("KLANTTICKET\nCafé €\n").toUtf8();
    expected += QByteArray("\n\n\n\x1d\x56\x01", 6);
    EXPECT_EQ(first.jobs(), (std::vector<QByteArray>{expected}));
    // Leaves 100 ms for a stray connection, so the zero below is not just a matter of looking too
    // early.
    FakeOpiTerminal::waitUntil([] { return false; }, 100);
    EXPECT_EQ(other.connectionCount(), 0);
}

TEST_F(CcvItsPaymentProviderTest, ReceiptPrintFailuresStaySilent) {
    struct Case {
        const char* name;
        FakeEscPosPrinter::Mode mode;
        bool spooler; // a spooler printer without host instead of the fake printer
        // False leaves the database without a receipt printer, so only the kitchen printer is
        // stored.
        bool target;
    };
    const std::vector<Case> cases = {
        {"no receipt printer", FakeEscPosPrinter::Mode::accept, false, false},
        {"spooler printer without host", FakeEscPosPrinter::Mode::accept, true, true},
        {"connection refused", FakeEscPosPrinter::Mode::refuse, false, true},
        {"printer hangs up", FakeEscPosPrinter::Mode::hangUp, false, true},
        {"connect never completes", FakeEscPosPrinter::Mode::stall, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The database is shared by the cases, so the targets of the previous one have to go
        // first.
        removeTargets();
        FakeEscPosPrinter printer;
        FakeEscPosPrinter backup;
        printer.setMode(c.mode);
        if (c.spooler)
            addTarget(QStringLiteral("a-bon"), QStringLiteral("receipt"), QString(), 0,
                      QStringLiteral("EPSON TM-T20"));
        else if (c.target)
            addTarget(QStringLiteral("a-bon"), QStringLiteral("receipt"), printer.host(), printer.port());
        // Not a fallback: only the first receipt printer is tried.
        if (c.target)
            addTarget(QStringLiteral("z-bon"), QStringLiteral("receipt"), backup.host(), backup.port());
        // Shares its address with the second receipt printer, so the single check on backup covers
        // both a wrong type and a wrong fallback.
        addTarget(QStringLiteral("0-keuken"), QStringLiteral("order_ticket"), backup.host(), backup.port());

        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_NO_THROW(resultOf(provider.printTerminalReceipt({QStringLiteral("KLANTTICKET")})));
        // This limit matters for the stalled printer, where only a time limit in the provider can
        // end the wait for a connection.
        EXPECT_LT(elapsed.elapsed(), 3000);
        EXPECT_TRUE(printer.jobs().empty());
        EXPECT_EQ(backup.connectionCount(), 0);
    }
}

} // namespace ccv_its_payment_provider_test
