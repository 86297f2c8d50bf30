#include "services/payments/ccv_its_startup_recovery_service.h"

#include "core/database/schema/runtime_tables.h"
#include "core/integrations/payments/payment_provider_registry.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/runtime/owner_guard.h"
#include "services/payments/payment_execution_service.h"
#include "services/runtime/task_outcome.h"
#include "support/fake_opi_terminal.h"
#include "support/loopback_wait.h"
#include "support/sales_fixtures.h"
#include "support/task_run.h"
#include "support/temp_database.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace venquil;

namespace ccv_its_startup_recovery_test {

using namespace std::chrono_literals;
using venquil::testing::closedLoopbackPort;
using venquil::testing::FakeOpiReceipt;
using venquil::testing::FakeOpiScript;
using venquil::testing::FakeOpiTerminal;
using venquil::testing::TempAppDatabase;

namespace {

const QString kLocation = QStringLiteral("loc-1");
const QString kDevice = QStringLiteral("device-7");
const QString kWorkstation = QStringLiteral("KASSA-7");
// A fixed start time makes the age order of seeded attempts depend on minutesLater alone.
const QDateTime kCreatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);

// Order id and idempotency key are built from the id, so "pa-1" gives "o-pa-1" and "key-pa-1". The
// defaults describe an attempt the recovery must pick up; minutesLater moves the creation time, so
// 2 gives 09:02.
PaymentAttemptEntry attempt(const QString& id, const QString& status = QStringLiteral("in_progress"),
                            const QString& provider = QStringLiteral("ccv_its"), int minutesLater = 0) {
    PaymentAttemptEntry entry;
    entry.id = id;
    entry.orderId = QStringLiteral("o-") + id;
    entry.amountCents = 1250;
    entry.currency = QStringLiteral("EUR");
    entry.method = QStringLiteral("card");
    entry.paymentMethodId = QStringLiteral("pin");
    entry.provider = provider;
    entry.status = status;
    entry.idempotencyKey = QStringLiteral("key-") + id;
    entry.createdAt = kCreatedAt.addSecs(60 * minutesLater);
    entry.updatedAt = entry.createdAt;
    return entry;
}

CcvItsConfig configFor(quint16 payPort) {
    CcvItsConfig config;
    config.terminalIp = QStringLiteral("127.0.0.1");
    config.payPort = payPort;
    config.workStationId = kWorkstation;
    config.posListenPort = 0;
    return config;
}

// The 300 ms repeat wait bounds the case where the terminal stays silent. The stop test replaces
// it with 30 s so that a timeout cannot be mistaken for a stop.
CcvItsOpiClientOptions fastOptions() {
    CcvItsOpiClientOptions options;
    options.timings.connect = 1s;
    options.timings.repeatLastMessage = 300ms;
    options.listenAddress = QHostAddress(QHostAddress::LocalHost);
    return options;
}

// Holds the same values as sampleReceiptJson(), so change both together. The second customer line
// starts with two blanks, which have to survive the trip through the XML answer into the stored
// JSON.
FakeOpiReceipt sampleReceipt() {
    return {QStringLiteral("A1B2C3"),
            QStringLiteral("TID-0042"),
            QStringLiteral("MAESTRO"),
            QStringLiteral("xxxxxxxxxxxx1234"),
            {QStringLiteral("KLANTTICKET"), QStringLiteral("  Bedrag EUR 12,50")},
            {QStringLiteral("HANDELAARSTICKET")}};
}

// The external reference expected on an approved attempt, built through the production serializer
// so the test does not fix the JSON layout itself.
QString sampleReceiptJson() {
    OpiReceiptData data;
    data.authCode = QStringLiteral("A1B2C3");
    data.terminalId = QStringLiteral("TID-0042");
    data.cardType = QStringLiteral("MAESTRO");
    data.maskedPan = QStringLiteral("xxxxxxxxxxxx1234");
    data.customerReceiptLines = {QStringLiteral("KLANTTICKET"), QStringLiteral("  Bedrag EUR 12,50")};
    data.merchantReceiptLines = {QStringLiteral("HANDELAARSTICKET")};
    return data.toJsonString();
}

// Repeats the "key-" prefix that attempt() puts in the idempotency key. If the two drift apart, an
// approved answer no longer matches its attempt and is treated as another transaction's.
QString requestIdOf(const QString& attemptId) {
    return CcvItsOpiMessages::toNumericRequestId(QStringLiteral("key-") + attemptId);
}

// The terminal's last CardServiceResponse, as RepeatLastMessage returns it, for the given RequestID.
QByteArray lastResponse(const QString& requestId, const QString& overallResult,
                        std::optional<FakeOpiReceipt> receipt = std::nullopt) {
    FakeOpiScript script;
    script.overallResult = overallResult;
    script.receipt = std::move(receipt);
    // The answer is built as the reply to a CardPayment, not to the RepeatLastMessage that fetches
    // it, and carries the payment's own RequestID.
    return FakeOpiTerminal::responseXml({QStringLiteral("CardPayment"), requestId, kWorkstation, QString()},
                                        script)
        .toUtf8();
}

// Starts from the script that never answers and adds the given response as its one channel-zero
// text.
FakeOpiScript repeats(const QByteArray& response) {
    FakeOpiScript script = FakeOpiScript::neverAnswer();
    script.channelZeroTexts = {response};
    return script;
}

// A terminal stand-in that holds each connection until the test lets it go: it records how many connections
// were open at once and answers (or hangs up) when told.
class HeldTerminal : public QObject {
public:
    HeldTerminal() {
        connect(&_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several pending sockets, so the queue is
            // drained each time.
            while (QTcpSocket* socket = _server.nextPendingConnection()) {
                // Sockets from nextPendingConnection() are children of the server; this moves
                // their ownership to the terminal object.
                socket->setParent(this);
                ++connections;
                // The peak is updated as each socket arrives, so an overlap stays visible in
                // maxOpen after both connections have ended.
                maxOpen = std::max(maxOpen, int(++_open));
                _held.push_back(socket);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    socket->readAll();
                    // The content is discarded: arriving data counts as a request, whatever it
                    // says.
                    ++requests;
                    // Using the socket as the timer's context drops the pending hang-up if the
                    // socket is destroyed first. The empty braces give an empty optional, meaning
                    // no answer is sent.
                    if (hangUpAfterMs)
                        QTimer::singleShot(*hangUpAfterMs, socket, [this, socket] { release(socket, {}); });
                });
            }
        });
        // Port 0 lets the system pick a free port, which port() then reports for the
        // configuration.
        _server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return _server.serverPort(); }

    // Answers every held connection with the text (none: hangs up) and closes it.
    void releaseAll(const std::optional<QByteArray>& text) {
        // Iterates over a copy because release() erases from _held, which would invalidate the
        // iterators of the loop.
        for (QTcpSocket* socket : std::vector<QTcpSocket*>(_held))
            release(socket, text);
    }

    // When unset, a connection stays open until releaseAll() is called or the other side ends it.
    std::optional<int> hangUpAfterMs;
    int connections = 0;
    int requests = 0;
    int maxOpen = 0;

private:
    void release(QTcpSocket* socket, const std::optional<QByteArray>& text) {
        // A socket that has already been let go is no longer in the list, so a second release does
        // nothing and _open is lowered once per socket.
        const auto held = std::find(_held.begin(), _held.end(), socket);
        if (held == _held.end())
            return;
        _held.erase(held);
        --_open;
        if (text) {
            socket->write(FakeOpiTerminal::frame(*text));
            socket->flush();
        }
        // Closes gracefully: Qt still sends bytes waiting in the write buffer before the
        // connection ends.
        socket->disconnectFromHost();
    }

    QTcpServer _server;
    std::vector<QTcpSocket*> _held;
    int _open = 0;
};

// The order has to match the alternatives of CcvItsRecoveryResult, since kindOf() casts the
// variant's index: 0 is completed, 1 failed, 2 reconciled. Reordering either side would change the
// meaning without a compile error.
enum class Kind { completed, failed, reconciled };

Kind kindOf(const CcvItsRecoveryResult& result) {
    return static_cast<Kind>(result.index());
}

class CcvItsStartupRecoveryTest : public ::testing::Test {
protected:
    void seed(const PaymentAttemptEntry& entry) {
        temp.run([entry](AppDatabase& d) { PaymentAttemptRepository(d).create(entry); });
    }
    // Writes the configuration through the same preferences row that holds the presentation modes;
    // the two modes passed along play no part in these tests. The text is stored as given, so a
    // test can also store something that is not JSON.
    void storeConfigJson(const QString& json) {
        temp.run([json](AppDatabase& d) {
            PinColumnWrites pin;
            pin.ccvItsConfigJson = json;
            LocalPosPresentationPrefsRepository(d).upsertPresentationModes(
                kLocation, VenquilPosProductScreenCategoryMode::omzetgroepen,
                VenquilPosProductTileVisualMode::colorOnly, pin);
        });
    }
    std::optional<PaymentAttemptEntry> stored(const QString& id) {
        return temp.run([id](AppDatabase& d) { return PaymentAttemptRepository(d).findById(id); });
    }
    // Sorted by rowid, so the newest command is at the back and the refusal test can check the
    // order of two commands.
    std::vector<schema::CommandExecution> commands() {
        return temp.run([](AppDatabase& d) {
            return schema::commandExecutionsTable().select(d.connection(), "ORDER BY rowid");
        });
    }
    // A coroutine so that the service lives in its frame until recover() has finished. Returning
    // service.recover() from a plain function would destroy the service while its task is still
    // running.
    QCoro::Task<std::vector<CcvItsRecoveryResult>> recovering() {
        CcvItsStartupRecoveryService service(temp.database(), payments, kLocation, kDevice, fastOptions());
        auto running = service.recover();
        co_return co_await running;
    }
    // Waits in a nested event loop, which lets sockets and timers living on the test's thread keep
    // working meanwhile.
    std::vector<CcvItsRecoveryResult> recover() { return QCoro::waitFor(recovering()); }

    // Declaration order matters: payments is constructed from temp and registry, so both must come
    // before it.
    TempAppDatabase temp;
    PaymentProviderRegistry registry;
    PaymentExecutionService payments{temp.database(), registry};
    FakeOpiTerminal terminal;
};

} // namespace

TEST_F(CcvItsStartupRecoveryTest, NothingInterruptedContactsNoTerminal) {
    storeConfigJson(configFor(terminal.port()).toJsonString());
    // The terminal would approve pa-1 if asked, so an attempt picked up by mistake would show as a
    // request and a changed status.
    terminal.setScript(
        QStringLiteral("RepeatLastMessage"),
        repeats(lastResponse(requestIdOf("pa-1"), QStringLiteral("Success"), sampleReceipt())));
    // Each seed misses one condition for recovery: the first two are this provider's but no longer
    // in progress, the third is in progress but belongs to another provider.
    seed(attempt("pa-1", QStringLiteral("timeout")));
    seed(attempt("pa-2", QStringLiteral("requires_reconciliation")));
    seed(attempt("pa-3", QStringLiteral("in_progress"), QStringLiteral("viva")));

    EXPECT_TRUE(recover().empty());

    EXPECT_TRUE(terminal.requests().empty());
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(stored("pa-1")->status, "timeout");
    EXPECT_EQ(stored("pa-3")->status, "in_progress");
}

// How the terminal's last message settles one interrupted attempt.
TEST_F(CcvItsStartupRecoveryTest, LastMessageSettlesTheInterruptedAttempt) {
    struct Case {
        const char* name;
        FakeOpiScript script;
        Kind kind;
        QString status;
        std::optional<QString> reference;
        std::optional<QString> reason;
        QString commandPrefix; // of the recorded command, derived from the recovery's own metadata
    };
    // The RequestID decides whether the repeated message is about this attempt. The case with
    // pa-9's id is an approval too, yet must not complete pa-1.
    const QString own = requestIdOf("pa-1");
    // A matching Success completes the attempt, with blanks and letter case ignored; Failure and
    // Aborted fail it as declined. Anything that leaves the outcome open goes to reconciliation
    // with neither reference nor reason. An approval without a receipt still stores a reference,
    // the JSON of an empty OpiReceiptData.
    const std::vector<Case> cases = {
        {"approved",
         repeats(lastResponse(own, QStringLiteral("Success"), sampleReceipt())),
         Kind::completed,
         "completed",
         sampleReceiptJson(),
         {},
         "ccv_its.recovery.pa-1."},
        {"approved with blanks around the result",
         repeats(lastResponse(own, QStringLiteral(" success "))),
         Kind::completed,
         "completed",
         OpiReceiptData{}.toJsonString(),
         {},
         "ccv_its.recovery.pa-1."},
        {"another transaction ran since",
         repeats(lastResponse(requestIdOf("pa-9"), QStringLiteral("Success"), sampleReceipt())),
         Kind::reconciled,
         "requires_reconciliation",
         {},
         {},
         "ccv_its.reconcile.pa-1."},
        {"declined",
         repeats(lastResponse(own, QStringLiteral("Failure"))),
         Kind::failed,
         "failed",
         {},
         "provider.declined",
         "ccv_its.recovery.pa-1."},
        {"aborted",
         repeats(lastResponse(own, QStringLiteral("Aborted"))),
         Kind::failed,
         "failed",
         {},
         "provider.declined",
         "ccv_its.recovery.pa-1."},
        {"device unavailable",
         repeats(lastResponse(own, QStringLiteral("DeviceUnavailable"))),
         Kind::reconciled,
         "requires_reconciliation",
         {},
         {},
         "ccv_its.reconcile.pa-1."},
        {"no answer in time",
         FakeOpiScript::neverAnswer(),
         Kind::reconciled,
         "requires_reconciliation",
         {},
         {},
         "ccv_its.reconcile.pa-1."},
    };
    storeConfigJson(configFor(terminal.port()).toJsonString());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reuses the id pa-1, so the old row must go first. Commands and terminal
        // requests pile up across cases, which is why they are compared with counts taken
        // beforehand.
        temp.run([](AppDatabase& d) { d.connection().execute("DELETE FROM payment_attempts"); });
        const std::size_t requestsBefore = terminal.requests().size();
        const std::size_t commandsBefore = commands().size();
        terminal.setScript(QStringLiteral("RepeatLastMessage"), c.script);
        const PaymentAttemptEntry interrupted = attempt("pa-1");
        seed(interrupted);

        const auto results = recover();

        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(kindOf(results[0]), c.kind);
        // The result carries the attempt as it was before settlement, still in progress; the new
        // status is found in the database.
        EXPECT_EQ(recoveredAttempt(results[0]), interrupted);
        const auto after = stored("pa-1");
        EXPECT_EQ(after->status, c.status);
        EXPECT_EQ(after->externalReference, c.reference);
        EXPECT_EQ(after->failureReason, c.reason);
        ASSERT_EQ(terminal.requests().size(), requestsBefore + 1);
        EXPECT_EQ(terminal.requests().back().kind, "RepeatLastMessage");
        EXPECT_EQ(terminal.requests().back().workstationId, kWorkstation);
        const auto recorded = commands();
        ASSERT_EQ(recorded.size(), commandsBefore + 1);
        // Only the prefix is compared, because the id continues after the last dot.
        EXPECT_TRUE(recorded.back().commandId.startsWith(c.commandPrefix))
            << recorded.back().commandId.toStdString();
        EXPECT_EQ(recorded.back().sourceDeviceId, kDevice);
        // This is the outcome of recording, not of the payment: it reads success for declined and
        // reconciled attempts too.
        EXPECT_EQ(recorded.back().status, "success");

        // Handled once: a second start finds nothing to do.
        EXPECT_TRUE(recover().empty());
        EXPECT_EQ(terminal.requests().size(), requestsBefore + 1);
    }
}

TEST_F(CcvItsStartupRecoveryTest, WithoutConfigurationEveryAttemptIsReconciledWithoutConnecting) {
    struct Case {
        const char* name;
        std::optional<QString> json;
    };
    CcvItsConfig blankAddress = configFor(terminal.port());
    // An address of blanks alone must count as no address.
    blankAddress.terminalIp = QStringLiteral("  ");
    // "no preferences" has to stay first: the loop clears attempts but not preferences, so a
    // configuration stored by one case remains for the next.
    const std::vector<Case> cases = {
        {"no preferences", std::nullopt},
        {"no terminal address", blankAddress.toJsonString()},
        {"not JSON", QStringLiteral("{terminalIp")},
    };
    // Set to approve pa-1, so any contact with the terminal would show up as a completed attempt.
    terminal.setScript(QStringLiteral("RepeatLastMessage"),
                       repeats(lastResponse(requestIdOf("pa-1"), QStringLiteral("Success"))));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        temp.run([](AppDatabase& d) { d.connection().execute("DELETE FROM payment_attempts"); });
        if (c.json)
            storeConfigJson(*c.json);
        seed(attempt("pa-1"));
        seed(attempt("pa-2", QStringLiteral("in_progress"), QStringLiteral("ccv_its"), 1));

        const auto results = recover();

        ASSERT_EQ(results.size(), 2u);
        for (const auto& result : results)
            EXPECT_EQ(kindOf(result), Kind::reconciled);
        EXPECT_EQ(stored("pa-1")->status, "requires_reconciliation");
        EXPECT_EQ(stored("pa-2")->status, "requires_reconciliation");
        EXPECT_TRUE(terminal.requests().empty());
    }
}

// Terminal switched off: every attempt is handed over after its own, quickly refused, connection attempt.
TEST_F(CcvItsStartupRecoveryTest, UnreachableTerminalReconcilesEveryAttemptOldestFirst) {
    storeConfigJson(configFor(closedLoopbackPort()).toJsonString());
    // Inserted as c, a, b with creation times 09:02, 09:00 and 09:01, so the expected order a, b,
    // c cannot come from insertion order.
    seed(attempt("pa-c", QStringLiteral("in_progress"), QStringLiteral("ccv_its"), 2));
    seed(attempt("pa-a", QStringLiteral("in_progress"), QStringLiteral("ccv_its"), 0));
    seed(attempt("pa-b", QStringLiteral("in_progress"), QStringLiteral("ccv_its"), 1));
    QElapsedTimer clock;
    clock.start();

    const auto results = recover();

    // Three connection attempts that each ran into the 1 s connect timeout would take at least
    // 3000 ms, so staying below that shows the refusals were noticed early.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(results.size(), 3u);
    const std::vector<QString> expectedOrder = {"pa-a", "pa-b", "pa-c"};
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(kindOf(results[i]), Kind::reconciled);
        EXPECT_EQ(recoveredAttempt(results[i]).id, expectedOrder[i]);
        EXPECT_EQ(stored(expectedOrder[i])->status, "requires_reconciliation");
    }
}

// The terminal takes each request and hangs up without an answer: every attempt is handed over, and the next
// connection opens only after the previous one has ended.
TEST_F(CcvItsStartupRecoveryTest, AttemptsAreHandledOneAfterAnotherEachOnItsOwnConnection) {
    HeldTerminal held;
    // Well below the 300 ms repeat wait, so the hang-up ends each request, not the timeout.
    held.hangUpAfterMs = 50;
    storeConfigJson(configFor(held.port()).toJsonString());
    for (int i = 0; i < 3; ++i)
        seed(attempt(QStringLiteral("pa-%1").arg(i), QStringLiteral("in_progress"), QStringLiteral("ccv_its"),
                     i));

    const auto results = recover();

    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(held.connections, 3);
    EXPECT_EQ(held.requests, 3);
    // Three connections with a peak of one: no new connection arrived while an earlier one was
    // still held.
    EXPECT_EQ(held.maxOpen, 1);
    for (const auto& result : results) {
        EXPECT_EQ(kindOf(result), Kind::reconciled);
        EXPECT_EQ(stored(recoveredAttempt(result).id)->status, "requires_reconciliation");
    }
}

// The program ends while the terminal holds the request without answering: the stop ends the recovery at
// once, long before the terminal's 30-second wait, records nothing and leaves the attempt in progress for the
// next start; a recovery asked for after the stop fails at once without contacting the terminal.
TEST_F(CcvItsStartupRecoveryTest, AStopEndsTheRecoveryWithoutWaitingForTheTerminalAndRecordsNothing) {
    HeldTerminal held;
    storeConfigJson(configFor(held.port()).toJsonString());
    seed(attempt("pa-1"));
    CcvItsOpiClientOptions options = fastOptions();
    options.timings.repeatLastMessage = 30s;
    // Built here instead of through recovering(), because the test needs the service itself to
    // call stop() and to ask for a second recovery.
    CcvItsStartupRecoveryService service(temp.database(), payments, kLocation, kDevice, options);
    std::optional<TaskOutcome<std::vector<CcvItsRecoveryResult>>> ended;
    // The lambda is kept in a named variable because its coroutine reaches the captures through
    // the closure object, which must outlive the suspended task. asOutcome turns the way the
    // recovery ends into a value the test can inspect.
    auto driving = [&]() -> QCoro::Task<void> {
        auto running = asOutcome([&] { return service.recover(); });
        ended.emplace(co_await running);
    };
    QCoro::Task<void> driver = driving();
    // Stopping before the request has arrived would test a different moment, so the test first
    // waits until the terminal holds it.
    ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return held.requests == 1; }));

    service.stop();
    // The 10 s limit is shorter than the 30 s terminal wait, so an end within it must come from
    // the stop.
    ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return ended.has_value(); }, 10000));

    EXPECT_TRUE(ended->holds<OwnerGone>()) << ended->errorMessage().toStdString();
    EXPECT_EQ(held.requests, 1); // asked once, never answered
    EXPECT_EQ(stored("pa-1")->status, "in_progress");
    EXPECT_TRUE(commands().empty());

    const auto again = venquil::testing::runToEnd(service.recover());
    EXPECT_TRUE(again.holds<OwnerGone>());
    // Still the one connection from the first recovery: the second call did not reach the
    // terminal.
    EXPECT_EQ(held.connections, 1);
    EXPECT_EQ(stored("pa-1")->status, "in_progress");
}

// The attempt changed while the terminal was being asked (the operator cancelled it): recording the answer is
// refused, the fallback hand-over is refused too, and the result still says reconciled.
TEST_F(CcvItsStartupRecoveryTest, RefusedRecordingFallsBackToReconciliation) {
    HeldTerminal held;
    storeConfigJson(configFor(held.port()).toJsonString());
    seed(attempt("pa-1"));

    // Started but not yet awaited, so the attempt can be changed while the request is pending.
    auto running = recovering();
    ASSERT_TRUE(FakeOpiTerminal::waitUntil([&] { return held.requests == 1; }));
    // Writes the status directly in SQL, which leaves no command behind; the two commands counted
    // below therefore both come from the recovery.
    temp.run([](AppDatabase& d) {
        d.connection().execute("UPDATE payment_attempts SET status = 'cancelled' WHERE id = 'pa-1'");
    });
    // An approval with the matching RequestID, so the recovery first tries to complete the attempt
    // and meets the cancelled status.
    held.releaseAll(lastResponse(requestIdOf("pa-1"), QStringLiteral("Success"), sampleReceipt()));
    const auto results = QCoro::waitFor(std::move(running));

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(kindOf(results[0]), Kind::reconciled);
    EXPECT_EQ(stored("pa-1")->status, "cancelled");
    const auto recorded = commands();
    // Refused commands are recorded too, in the order tried: first the completion, then the
    // hand-over, each with the transition error.
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_TRUE(recorded[0].commandId.startsWith("ccv_its.recovery.pa-1."));
    EXPECT_EQ(recorded[0].errorCode, "payment.invalid_transition");
    EXPECT_TRUE(recorded[1].commandId.startsWith("ccv_its.reconcile.pa-1."));
    EXPECT_EQ(recorded[1].errorCode, "payment.invalid_transition");
}

} // namespace ccv_its_startup_recovery_test
