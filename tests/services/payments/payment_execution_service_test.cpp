/*
 * Runs PaymentExecutionService against a scripted provider and temporary databases, and checks the
 * returned result, the stored attempt and the recorded command ids. A test sets the provider's
 * answer, calls the service and reads the database directly. Tables use a new database and service
 * for each row, since the attempts share one id, but they keep the fixture's registry and
 * provider, so answers and call counters carry over unless a row sets them. The calls pass caller
 * id "cmd-1", from which the service derives a separate id for each command it runs.
 */
#include "services/payments/payment_execution_service.h"

#include "core/database/schema/runtime_tables.h"
#include "core/integrations/payments/payment_provider_registry.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "support/command_fixtures.h"
#include "support/sales_fixtures.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include "support/qstring_print.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace venquil {
// GoogleTest finds PrintTo through the namespace of the printed type, so these overloads must stay
// in venquil. They make a failed comparison show the result or error code instead of raw bytes.
[[maybe_unused]] static void PrintTo(const CommandResult<QString>& result, std::ostream* os) {
    if (result.isSuccess())
        *os << "success(" << result.value().toStdString() << ")";
    else
        *os << "failure(" << result.error().code.toStdString() << ": " << result.error().message.toStdString()
            << ")";
}
// Prints the kind and then the result, if there is one, through the overload above. The two parts
// vary independently: an unknown probe may or may not carry a failure.
[[maybe_unused]] static void PrintTo(const PaymentStatusProbe& probe, std::ostream* os) {
    *os << toString(probe.kind).toStdString() << ", ";
    if (probe.result)
        PrintTo(*probe.result, os);
    else
        *os << "no result";
}
} // namespace venquil

using namespace venquil;

namespace payment_execution_service_test {

using namespace venquil::testing;

namespace {

// The task is taken by value, so it lives in this coroutine's frame until it is done. The caller's
// out must live as long.
QCoro::Task<> settle(QCoro::Task<CommandResult<QString>> task, std::optional<CommandResult<QString>>& out) {
    out = co_await task;
}

// Runs the event loop until the command result is there (QCoro::waitFor wants a default-constructible value).
CommandResult<QString> resultOf(QCoro::Task<CommandResult<QString>> task) {
    // The optional stands in for the default-constructible value that waitFor needs, since the
    // result itself arrives through settle().
    std::optional<CommandResult<QString>> out;
    QCoro::waitFor(settle(std::move(task), out));
    return std::move(*out);
}

const QString kAttempt = QStringLiteral("pa-1");
const QString kProvider = QStringLiteral("multisafepay");
// A fixed time gives a stored attempt and a freshly built one the same timestamps, which lets
// tests compare whole entries.
const QDateTime kCreatedAt = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);

// How a scripted provider answers a call.
enum class Answer {
    ready,        // a finished future with the value
    later,        // a future finished from the event loop a moment later
    throws,       // the call itself throws
    failedFuture, // a future carrying an exception
    noValue       // a future that finishes without a value (its promise dropped)
};

// Only throws fails in the call itself, before there is a future. The other kinds return a future
// and differ in when and how it finishes, so the service has to handle both places.
template <typename T> QFuture<T> answerWith(Answer how, T value) {
    switch (how) {
    case Answer::ready:
        return QtFuture::makeReadyFuture(std::move(value));
    case Answer::later: {
        // QPromise can be moved but not copied, so the timer's lambda holds it through a shared
        // pointer. That also keeps it alive until the timer fires; a promise destroyed earlier
        // would cancel the future.
        auto promise = std::make_shared<QPromise<T>>();
        promise->start();
        // The 20 ms force the service to suspend and resume through the event loop, a path that a
        // ready future may skip.
        QTimer::singleShot(20, [promise, value] {
            promise->addResult(value);
            promise->finish();
        });
        return promise->future();
    }
    case Answer::throws:
        throw std::runtime_error("provider down");
    case Answer::failedFuture:
        return QtFuture::makeExceptionalFuture<T>(
            std::make_exception_ptr(std::runtime_error("provider down")));
    case Answer::noValue:
        break;
    }
    // Destroying a started promise that was not finished cancels its future and finishes it
    // without a result. Whoever awaits it wakes up and must not read a value.
    QPromise<T> dropped;
    dropped.start();
    return dropped.future();
}

// A void future has no value to delay or to leave out, so ready, later and noValue all become a
// finished future. Only the two error kinds differ.
QFuture<void> answerVoid(Answer how) {
    switch (how) {
    case Answer::ready:
    case Answer::later:
    case Answer::noValue:
        return QtFuture::makeReadyFuture();
    case Answer::throws:
        throw std::runtime_error("provider down");
    case Answer::failedFuture:
        break;
    }
    return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("provider down")));
}

// A provider over the real interface whose answers each test sets.
class ScriptedProvider final : public PaymentProvider {
public:
    // The id that attemptWith() writes into an attempt by default, which is how the registry leads
    // the service to this object.
    QString providerId() const override { return kProvider; }
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry&) override {
        // Counted before answering, so a call that throws counts as well.
        ++startCalls;
        return answerWith(startAnswer, startResult);
    }
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry&) override {
        ++statusCalls;
        return answerWith(statusAnswer, status);
    }
    QFuture<void> cancelPayment(const PaymentAttemptEntry&) override {
        ++cancelCalls;
        return answerVoid(cancelAnswer);
    }

    // Set by a test before it calls the service. The result values matter only for the answers
    // ready and later; the other kinds do not deliver them.
    Answer startAnswer = Answer::ready;
    PaymentProviderResult startResult;
    Answer statusAnswer = Answer::ready;
    PaymentProviderStatus status;
    Answer cancelAnswer = Answer::ready;
    int startCalls = 0;
    int statusCalls = 0;
    int cancelCalls = 0;
};

// Equal arguments give equal entries, so tests use it both to seed the database and as the
// expected content afterwards. The id is the same each time, which limits a database to one such
// attempt.
PaymentAttemptEntry attemptWith(const QString& status, std::optional<QString> reference = std::nullopt,
                                const QString& provider = kProvider) {
    PaymentAttemptEntry entry;
    entry.id = kAttempt;
    entry.orderId = QStringLiteral("o-1");
    entry.amountCents = 1500;
    entry.currency = QStringLiteral("EUR");
    entry.method = QStringLiteral("card");
    entry.paymentMethodId = QStringLiteral("pin");
    entry.provider = provider;
    entry.status = status;
    entry.externalReference = std::move(reference);
    entry.idempotencyKey = QStringLiteral("key-pa-1");
    entry.createdAt = kCreatedAt;
    entry.updatedAt = kCreatedAt;
    return entry;
}

// An omitted reference or code means the provider gave none, which is not the same as an empty
// text.
PaymentProviderResult startResult(PaymentProviderStartStatus status, std::optional<QString> reference = {},
                                  std::optional<QString> code = {}) {
    return {status, std::move(reference), std::move(code)};
}

PaymentProviderStatus providerStatus(PaymentProviderStatusKind kind, std::optional<QString> reference = {},
                                     std::optional<QString> reason = {}) {
    return {kind, std::move(reference), std::move(reason)};
}

// Success carries the attempt's id and says nothing about payment: a declined payment that was
// recorded properly is a success too.
CommandResult<QString> succeeded() {
    return CommandResult<QString>::success(kAttempt);
}

CommandResult<QString> failedWith(const QString& code, const QString& message) {
    return CommandResult<QString>::failure(CommandError{code, message});
}

// Reads through the repository and not through the service, so it shows what was really stored.
std::optional<PaymentAttemptEntry> storedIn(TempAppDatabase& temp) {
    return temp.run([](AppDatabase& d) { return PaymentAttemptRepository(d).findById(kAttempt); });
}

// The command ids the bus has recorded, in the order run.
std::vector<QString> commandIdsIn(TempAppDatabase& temp) {
    return temp.run([](AppDatabase& d) {
        std::vector<QString> ids;
        // The ids end in a random UUID, so sorting by their text would not give the order in which
        // the commands ran.
        for (const auto& row : schema::commandExecutionsTable().select(d.connection(), "ORDER BY rowid"))
            ids.push_back(row.commandId);
        return ids;
    });
}

class PaymentExecutionServiceTest : public ::testing::Test {
protected:
    // The service member already exists when this body runs and was given a registry that was
    // still empty; the provider is added to it afterwards. The fixture keeps its own pointer so
    // that tests can change the answers later.
    PaymentExecutionServiceTest() {
        provider = std::make_shared<ScriptedProvider>();
        registry.registerProvider(provider);
    }

    void seed(const PaymentAttemptEntry& entry) {
        temp.run([entry](AppDatabase& d) { PaymentAttemptRepository(d).create(entry); });
    }
    std::optional<PaymentAttemptEntry> stored() { return storedIn(temp); }
    std::vector<QString> commandIds() { return commandIdsIn(temp); }
    // Every attempt, command and audit row: equal before and after means nothing was written.
    QString fingerprint() {
        return temp.run([](AppDatabase& d) {
            QString text = orderTablesFingerprint(d);
            for (const auto& row : schema::commandExecutionsTable().select(d.connection(), "ORDER BY rowid"))
                text += row.commandId + QLatin1Char('\n');
            // An attempt that is not there adds nothing to the text, and a missing reference shows
            // as a dash.
            if (auto attempt = PaymentAttemptRepository(d).findById(kAttempt))
                text += attempt->status + attempt->externalReference.value_or("-");
            return text;
        });
    }

    // All three helpers pass the same caller id, as a caller does that repeats a step. probe() can
    // use waitFor directly because PaymentStatusProbe is default-constructible.
    CommandResult<QString> start() { return resultOf(service.start(kAttempt, metadataFor("cmd-1"))); }
    PaymentStatusProbe probe() { return QCoro::waitFor(service.probeStatus(kAttempt, metadataFor("cmd-1"))); }
    CommandResult<QString> check() { return resultOf(service.checkStatus(kAttempt, metadataFor("cmd-1"))); }

    TempAppDatabase temp;
    PaymentProviderRegistry registry;
    std::shared_ptr<ScriptedProvider> provider;
    // Must stay the last member: it is built from temp and registry, and as the last one it is
    // also destroyed before them.
    PaymentExecutionService service{temp.database(), registry};
};

// A sub-step command id: "<caller's id>.<step>.<attempt id>.<fresh UUID v4>".
void expectStepId(const QString& commandId, const QString& step) {
    const QString prefix = QStringLiteral("cmd-1.") + step + QStringLiteral(".pa-1.");
    ASSERT_TRUE(commandId.startsWith(prefix)) << commandId.toStdString();
    // Text that is not a UUID gives a null QUuid, so a missing or mangled last part is caught
    // here. The version check then rules out ids that are built from a name or a time.
    const QUuid uuid(commandId.mid(prefix.size()));
    EXPECT_FALSE(uuid.isNull()) << commandId.toStdString();
    EXPECT_EQ(uuid.version(), QUuid::Random) << commandId.toStdString();
}

} // namespace

// Statuses that may not be started are refused before the provider is asked, and nothing is written.
TEST_F(PaymentExecutionServiceTest, StartRefusesFinishedAndUnexpectedStatuses) {
    // Refusals come in two wordings: finished attempts are told which status they have, the
    // remaining ones get this general sentence. The error code is the same for both.
    const QString onverwacht =
        QStringLiteral("Deze betaalpoging kan nu niet gestart worden (onverwachte status).");
    struct Case {
        QString status;
        QString message;
    };
    const std::vector<Case> cases = {
        {"completed", "Deze betaalpoging staat al op \"completed\" en kan niet opnieuw gestart worden."},
        {"cancelled", "Deze betaalpoging staat al op \"cancelled\" en kan niet opnieuw gestart worden."},
        {"failed", "Deze betaalpoging staat al op \"failed\" en kan niet opnieuw gestart worden."},
        {"timeout", onverwacht},
        {"requires_reconciliation", onverwacht},
        {"authorized", onverwacht},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        TempAppDatabase local;
        PaymentExecutionService localService(local.database(), registry);
        local.run([&c](AppDatabase& d) { PaymentAttemptRepository(d).create(attemptWith(c.status)); });
        // The provider is shared by the rows, so a row checks that the count did not move and not
        // that it is zero.
        const int callsBefore = provider->startCalls;

        const auto result = resultOf(localService.start(kAttempt, metadataFor("cmd-1")));

        EXPECT_EQ(result, failedWith("payment.start_not_allowed", c.message));
        EXPECT_EQ(provider->startCalls, callsBefore);
        // Compares the whole entry, so a refusal that changed another field would be noticed as
        // well as a changed status.
        EXPECT_EQ(storedIn(local), attemptWith(c.status));
    }
}

TEST_F(PaymentExecutionServiceTest, StartOfAMissingAttemptFailsAndWritesNothing) {
    // Taken before the call; equal text afterwards means that neither an attempt nor a command
    // record was written for the refused start.
    const QString before = fingerprint();
    EXPECT_EQ(start(), failedWith("payment.attempt_not_found", "Betaalpoging niet gevonden."));
    EXPECT_EQ(provider->startCalls, 0);
    EXPECT_EQ(fingerprint(), before);
}

// Every answer of the provider at start ends in one recorded outcome of a "created" attempt.
TEST_F(PaymentExecutionServiceTest, StartRecordsTheProviderAnswer) {
    using S = PaymentProviderStartStatus;
    // step is the middle part of the recorded command's id and tells which branch of the service
    // wrote the outcome. status and step do not map one to one: a timeout is stored by the step
    // "failed".
    struct Case {
        const char* name;
        Answer answer;
        PaymentProviderResult result;
        QString status;
        std::optional<QString> reference;
        std::optional<QString> reason;
        QString step;
    };
    // A failure code decides the status. Exactly "provider.timeout" gives timeout, while
    // "provider.timeout:terminal" is an ordinary failure. "provider.uncertain" gives
    // reconciliation with or without a detail after the colon, keeps the reference and stores no
    // failure reason. Other codes are stored as they are, and a missing one becomes
    // "provider.declined". A call or future that yields no result is recorded as
    // "provider.unreachable", under a step of its own.
    const std::vector<Case> cases = {
        {"started",
         Answer::ready,
         startResult(S::started, "ref-1"),
         "in_progress",
         "ref-1",
         {},
         "in_progress"},
        {"started later",
         Answer::later,
         startResult(S::started, "ref-2"),
         "in_progress",
         "ref-2",
         {},
         "in_progress"},
        {"started without reference",
         Answer::ready,
         startResult(S::started),
         "in_progress",
         {},
         {},
         "in_progress"},
        {"immediate success",
         Answer::ready,
         startResult(S::immediate_success, "paid-1"),
         "completed",
         "paid-1",
         {},
         "complete"},
        {"immediate success later",
         Answer::later,
         startResult(S::immediate_success),
         "completed",
         {},
         {},
         "complete"},
        {"declined",
         Answer::ready,
         startResult(S::immediate_failure, {}, "provider.declined"),
         "failed",
         {},
         "provider.declined",
         "failed"},
        {"failure without code",
         Answer::ready,
         startResult(S::immediate_failure),
         "failed",
         {},
         "provider.declined",
         "failed"},
        {"timeout",
         Answer::ready,
         startResult(S::immediate_failure, {}, "provider.timeout"),
         "timeout",
         {},
         "provider.timeout",
         "failed"},
        {"unreachable",
         Answer::ready,
         startResult(S::immediate_failure, {}, "provider.unreachable"),
         "failed",
         {},
         "provider.unreachable",
         "failed"},
        {"provider's own code",
         Answer::ready,
         startResult(S::immediate_failure, {}, "ccv_its.not_configured"),
         "failed",
         {},
         "ccv_its.not_configured",
         "failed"},
        {"timeout with detail is no time-out",
         Answer::ready,
         startResult(S::immediate_failure, {}, "provider.timeout:terminal"),
         "failed",
         {},
         "provider.timeout:terminal",
         "failed"},
        {"uncertain",
         Answer::ready,
         startResult(S::immediate_failure, "ref-u", "provider.uncertain"),
         "requires_reconciliation",
         "ref-u",
         {},
         "start_uncertain"},
        {"uncertain with detail",
         Answer::ready,
         startResult(S::immediate_failure, "ref-v", "provider.uncertain:no_answer"),
         "requires_reconciliation",
         "ref-v",
         {},
         "start_uncertain"},
        {"start throws", Answer::throws, {}, "failed", {}, "provider.unreachable", "failed_error"},
        {"future carries an error",
         Answer::failedFuture,
         {},
         "failed",
         {},
         "provider.unreachable",
         "failed_error"},
        {"future without value", Answer::noValue, {}, "failed", {}, "provider.unreachable", "failed_error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase local;
        PaymentExecutionService localService(local.database(), registry);
        local.run([](AppDatabase& d) { PaymentAttemptRepository(d).create(attemptWith("created")); });
        provider->startAnswer = c.answer;
        provider->startResult = c.result;

        const auto result = resultOf(localService.start(kAttempt, metadataFor("cmd-1")));

        // Success for each row, including declined and unreachable ones: it says that the outcome
        // was recorded. The payment's fate is in the attempt's status.
        EXPECT_EQ(result, succeeded());
        const auto attempt = storedIn(local);
        ASSERT_TRUE(attempt.has_value());
        EXPECT_EQ(attempt->status, c.status);
        EXPECT_EQ(attempt->externalReference, c.reference);
        EXPECT_EQ(attempt->failureReason, c.reason);
        const auto ids = commandIdsIn(local);
        // One start leaves one command. A second would mean that an outcome was written on top of
        // another.
        ASSERT_EQ(ids.size(), 1u);
        expectStepId(ids[0], c.step);
    }
}

// A running attempt with a reference is not started twice; without one (or a blank one) the provider is
// asked again.
TEST_F(PaymentExecutionServiceTest, RestartOfARunningAttempt) {
    // referenceAfter tells a reference that was kept from one that the provider gave anew.
    struct Case {
        const char* name;
        std::optional<QString> reference;
        int providerCalls;
        std::optional<QString> referenceAfter;
    };
    // The reference is the evidence that the provider already knows the payment, and asking again
    // could charge twice. A reference of only spaces is no such evidence and is replaced by the
    // new one.
    const std::vector<Case> cases = {
        {"with reference", QStringLiteral("abc"), 0, QStringLiteral("abc")},
        {"blank reference", QStringLiteral("  "), 1, QStringLiteral("ref-new")},
        {"no reference", std::nullopt, 1, QStringLiteral("ref-new")},
    };
    provider->startResult = startResult(PaymentProviderStartStatus::started, "ref-new");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase local;
        PaymentExecutionService localService(local.database(), registry);
        local.run([&c](AppDatabase& d) {
            PaymentAttemptRepository(d).create(attemptWith("in_progress", c.reference));
        });
        // Reset for each row so that the expected number of calls is absolute.
        provider->startCalls = 0;

        EXPECT_EQ(resultOf(localService.start(kAttempt, metadataFor("cmd-1"))), succeeded());

        EXPECT_EQ(provider->startCalls, c.providerCalls);
        const auto attempt = storedIn(local);
        EXPECT_EQ(attempt->status, "in_progress");
        EXPECT_EQ(attempt->externalReference, c.referenceAfter);
    }
}

// What a probe records for each provider answer and attempt status.
TEST_F(PaymentExecutionServiceTest, ProbeRecordsWhatTheProviderReports) {
    using K = PaymentProviderStatusKind;
    // The text names both statuses, so it belongs to one row only: a completed report for an
    // attempt stored as failed.
    const QString invalid = QStringLiteral("Invalid payment attempt transition: failed -> completed.");
    // expected holds the kind and the result of the command that recorded it. For an unknown kind
    // there is no command, and so no result.
    struct Case {
        const char* name;
        QString statusBefore;
        Answer answer;
        PaymentProviderStatus status;
        PaymentStatusProbe expected;
        QString statusAfter;
        std::optional<QString> referenceAfter;
        std::optional<QString> reasonAfter;
        std::optional<QString> step; // the recorded command's step, none when nothing ran
    };
    // A reference from the provider replaces ref-0 when the payment completes; without one ref-0
    // stays. A report that the payment is running moves only the created attempt forward: a
    // running one ignores the new reference, and a timed-out one stays as it is. Unlike at start,
    // "provider.timeout" counts as a plain failure here. An exception or a future without a value
    // decides nothing, so the attempt is left alone and the probe reports unknown.
    const std::vector<Case> cases = {
        {"completed",
         "in_progress",
         Answer::ready,
         providerStatus(K::completed, "rcpt-1"),
         {K::completed, succeeded()},
         "completed",
         "rcpt-1",
         {},
         "status_complete"},
        {"completed later",
         "in_progress",
         Answer::later,
         providerStatus(K::completed),
         {K::completed, succeeded()},
         "completed",
         "ref-0",
         {},
         "status_complete"},
        {"failed with reason",
         "in_progress",
         Answer::ready,
         providerStatus(K::failed, {}, "ccv_its.device_unavailable"),
         {K::failed, succeeded()},
         "failed",
         "ref-0",
         "ccv_its.device_unavailable",
         "status_failed"},
        {"failed without reason",
         "in_progress",
         Answer::ready,
         providerStatus(K::failed),
         {K::failed, succeeded()},
         "failed",
         "ref-0",
         "provider.declined",
         "status_failed"},
        {"failed as provider.timeout is no time-out",
         "in_progress",
         Answer::ready,
         providerStatus(K::failed, {}, "provider.timeout"),
         {K::failed, succeeded()},
         "failed",
         "ref-0",
         "provider.timeout",
         "status_failed"},
        {"still running",
         "in_progress",
         Answer::ready,
         providerStatus(K::in_progress, "ignored"),
         {K::in_progress, succeeded()},
         "in_progress",
         "ref-0",
         {},
         {}},
        {"running for a created attempt",
         "created",
         Answer::ready,
         providerStatus(K::in_progress, "ref-9"),
         {K::in_progress, succeeded()},
         "in_progress",
         "ref-9",
         {},
         "status_in_progress"},
        {"running for a timed-out attempt",
         "timeout",
         Answer::ready,
         providerStatus(K::in_progress),
         {K::in_progress, succeeded()},
         "timeout",
         "ref-0",
         {},
         {}},
        {"unknown",
         "in_progress",
         Answer::ready,
         providerStatus(K::unknown, {}, "ccv_its.no_pending_request"),
         {K::unknown, std::nullopt},
         "in_progress",
         "ref-0",
         {},
         {}},
        {"completed again",
         "completed",
         Answer::ready,
         providerStatus(K::completed),
         {K::completed, succeeded()},
         "completed",
         "ref-0",
         {},
         "status_complete"},
        {"completed for a failed attempt",
         "failed",
         Answer::ready,
         providerStatus(K::completed),
         {K::completed, failedWith("payment.invalid_transition", invalid)},
         "failed",
         "ref-0",
         {},
         "status_complete"},
        {"status throws",
         "in_progress",
         Answer::throws,
         {},
         {K::unknown, std::nullopt},
         "in_progress",
         "ref-0",
         {},
         {}},
        {"future carries an error",
         "in_progress",
         Answer::failedFuture,
         {},
         {K::unknown, std::nullopt},
         "in_progress",
         "ref-0",
         {},
         {}},
        {"future without value",
         "in_progress",
         Answer::noValue,
         {},
         {K::unknown, std::nullopt},
         "in_progress",
         "ref-0",
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase local;
        PaymentExecutionService localService(local.database(), registry);
        local.run([&c](AppDatabase& d) {
            // Each row starts with ref-0, so a kept reference can be told from a replaced or a
            // lost one.
            PaymentAttemptRepository(d).create(attemptWith(c.statusBefore, QStringLiteral("ref-0")));
        });
        // Both fields are set for each row because the provider is shared; otherwise a row would
        // inherit the previous answer.
        provider->statusAnswer = c.answer;
        provider->status = c.status;

        const auto probe = QCoro::waitFor(localService.probeStatus(kAttempt, metadataFor("cmd-1")));

        EXPECT_EQ(probe, c.expected);
        const auto attempt = storedIn(local);
        EXPECT_EQ(attempt->status, c.statusAfter);
        EXPECT_EQ(attempt->externalReference, c.referenceAfter);
        EXPECT_EQ(attempt->failureReason, c.reasonAfter);
        const auto ids = commandIdsIn(local);
        // A refused command is recorded too: the completed report for a failed attempt has a step
        // although the attempt does not change. Rows without a step must have left no command at
        // all.
        if (c.step) {
            ASSERT_EQ(ids.size(), 1u);
            expectStepId(ids[0], *c.step);
        } else {
            EXPECT_TRUE(ids.empty());
        }
    }
}

TEST_F(PaymentExecutionServiceTest, MissingAttemptProbesUnknownWithTheFailureAndCheckWritesNothing) {
    // Unlike an unknown answer from the provider, a missing attempt comes with this failure in the
    // probe. checkStatus() must pass it on instead of trying to hand a payment that does not exist
    // to reconciliation.
    const auto notFound = failedWith("payment.attempt_not_found", "Betaalpoging niet gevonden.");
    const QString before = fingerprint();

    EXPECT_EQ(probe(), (PaymentStatusProbe{PaymentProviderStatusKind::unknown, notFound}));
    EXPECT_EQ(check(), notFound);

    // Without an attempt there is nothing to ask about, so neither call may reach the provider.
    EXPECT_EQ(provider->statusCalls, 0);
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(PaymentExecutionServiceTest, CheckStatusHandsAnUndecidedPaymentToReconciliation) {
    seed(attemptWith("in_progress", QStringLiteral("ref-0")));
    // An unknown answer makes the probe itself write nothing. The change checked below therefore
    // comes from the step that checkStatus() adds after it.
    provider->status = providerStatus(PaymentProviderStatusKind::unknown);

    EXPECT_EQ(check(), succeeded());

    const auto attempt = stored();
    EXPECT_EQ(attempt->status, "requires_reconciliation");
    EXPECT_EQ(attempt->externalReference, "ref-0");
    const auto ids = commandIds();
    // A single command, the hand-over, since the undecided probe recorded none.
    ASSERT_EQ(ids.size(), 1u);
    expectStepId(ids[0], "status_unknown");
    // The audit trail must hold this one event and nothing else, so an extra event from the probe
    // would fail the test too.
    std::vector<QString> types;
    for (const auto& event : temp.run([](AppDatabase& d) { return auditEventsOf(d); }))
        types.push_back(event.type);
    EXPECT_EQ(types, std::vector<QString>{"payment.reconciliation_required"});
}

TEST_F(PaymentExecutionServiceTest, CheckStatusReturnsTheProbeResultWhenTheProviderKnows) {
    seed(attemptWith("in_progress"));
    // A decided answer: the probe records it, and checkStatus() returns that result without a
    // reconciliation step of its own, as the single command id below shows.
    provider->status = providerStatus(PaymentProviderStatusKind::failed, {}, "provider.declined");

    EXPECT_EQ(check(), succeeded());

    EXPECT_EQ(stored()->status, "failed");
    const auto ids = commandIds();
    ASSERT_EQ(ids.size(), 1u);
    expectStepId(ids[0], "status_failed");
}

// The polling loop probes every 2 s with the same caller metadata; the bus must never see a repeated id.
TEST_F(PaymentExecutionServiceTest, RepeatedProbesGetDistinctSubStepIds) {
    seed(attemptWith("in_progress"));
    provider->status = providerStatus(PaymentProviderStatusKind::completed, "rcpt-1");

    EXPECT_EQ(probe(), (PaymentStatusProbe{PaymentProviderStatusKind::completed, succeeded()}));
    // The attempt is already completed by now. Completing it again succeeds and runs a second
    // command, which needs an id that the bus has not seen.
    EXPECT_EQ(probe(), (PaymentStatusProbe{PaymentProviderStatusKind::completed, succeeded()}));

    const auto ids = commandIds();
    ASSERT_EQ(ids.size(), 2u);
    // Caller id, step and attempt are the same in both, so only the UUID at the end keeps them
    // apart.
    EXPECT_NE(ids[0], ids[1]);
    expectStepId(ids[0], "status_complete");
    expectStepId(ids[1], "status_complete");
}

TEST_F(PaymentExecutionServiceTest, RecoverFromKnownResult) {
    using K = PaymentProviderStatusKind;
    // kind, reference and reason are the caller's own knowledge about the payment, passed in place
    // of a provider's answer.
    struct Case {
        const char* name;
        K kind;
        std::optional<QString> reference;
        std::optional<QString> reason;
        QString statusAfter;
        std::optional<QString> referenceAfter;
        std::optional<QString> reasonAfter;
        QString step;
    };
    // Only completed and failed settle the attempt. Unknown and in progress both end in
    // reconciliation, and the reference given with the unknown row is dropped: ref-0 stays. A
    // failure without a reason gets the same "provider.declined" as at start and in a probe.
    const std::vector<Case> cases = {
        {"completed with reference",
         K::completed,
         "receipt",
         {},
         "completed",
         "receipt",
         {},
         "recovery_complete"},
        {"completed keeps the reference",
         K::completed,
         {},
         {},
         "completed",
         "ref-0",
         {},
         "recovery_complete"},
        {"failed with the operator's reason",
         K::failed,
         {},
         "operator.marked_not_paid",
         "failed",
         "ref-0",
         "operator.marked_not_paid",
         "recovery_failed"},
        {"failed without reason",
         K::failed,
         {},
         {},
         "failed",
         "ref-0",
         "provider.declined",
         "recovery_failed"},
        {"unknown", K::unknown, "dropped", {}, "requires_reconciliation", "ref-0", {}, "recovery_reconcile"},
        {"in progress", K::in_progress, {}, {}, "requires_reconciliation", "ref-0", {}, "recovery_reconcile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempAppDatabase local;
        PaymentExecutionService localService(local.database(), registry);
        local.run([](AppDatabase& d) {
            PaymentAttemptRepository(d).create(attemptWith("in_progress", QStringLiteral("ref-0")));
        });

        // The attempt is in progress, so both outcomes and the hand-over are allowed transitions,
        // and each row records its own step name.
        const auto result = resultOf(localService.recoverFromKnownResult(kAttempt, metadataFor("cmd-1"),
                                                                         c.kind, c.reference, c.reason));

        EXPECT_EQ(result, succeeded());
        const auto attempt = storedIn(local);
        EXPECT_EQ(attempt->status, c.statusAfter);
        EXPECT_EQ(attempt->externalReference, c.referenceAfter);
        EXPECT_EQ(attempt->failureReason, c.reasonAfter);
        const auto ids = commandIdsIn(local);
        ASSERT_EQ(ids.size(), 1u);
        expectStepId(ids[0], c.step);
    }
    // The provider is shared by all rows, so one sum of zero covers the whole table: recovery
    // relies on what it is told and does not ask.
    EXPECT_EQ(provider->startCalls + provider->statusCalls + provider->cancelCalls, 0);
}

// Refusals of the commands come back unchanged.
TEST_F(PaymentExecutionServiceTest, RecoverReturnsTheCommandsRefusal) {
    // A cancelled attempt may not become completed. The service must hand back the command's code
    // and message and not wrap them or report success.
    seed(attemptWith("cancelled"));
    EXPECT_EQ(resultOf(service.recoverFromKnownResult(kAttempt, metadataFor("cmd-1"),
                                                      PaymentProviderStatusKind::completed)),
              failedWith("payment.invalid_transition",
                         "Invalid payment attempt transition: cancelled -> completed."));
    EXPECT_EQ(stored()->status, "cancelled");
}

// The service has to take an exception from the call as well as one carried by the future, and to
// return normally in both cases.
TEST_F(PaymentExecutionServiceTest, CancelAsksTheProviderAndSwallowsItsErrors) {
    for (const Answer answer : {Answer::ready, Answer::throws, Answer::failedFuture}) {
        // Shows the position in the enum: 0 for ready, 2 for throws, 3 for failedFuture.
        SCOPED_TRACE(int(answer));
        TempAppDatabase local;
        PaymentExecutionService localService(local.database(), registry);
        local.run([](AppDatabase& d) { PaymentAttemptRepository(d).create(attemptWith("in_progress")); });
        provider->cancelAnswer = answer;
        provider->cancelCalls = 0;

        QCoro::waitFor(localService.cancelElectronicPaymentAttempt(kAttempt));

        EXPECT_EQ(provider->cancelCalls, 1);
        // Cancelling is only a request to the provider. The attempt stays in progress even when
        // the provider accepts it, and its final status has to come from another step.
        EXPECT_EQ(storedIn(local), attemptWith("in_progress"));
    }

    provider->cancelCalls = 0;
    // An attempt that does not exist ends the call quietly, without an exception and without
    // asking the provider.
    QCoro::waitFor(service.cancelElectronicPaymentAttempt(QStringLiteral("missing")));
    EXPECT_EQ(provider->cancelCalls, 0);
}

// An attempt of a provider this register does not have is never settled as paid: the start records it
// failed, probes stay unknown and the final check hands it to an operator.
TEST_F(PaymentExecutionServiceTest, UnregisteredProviderNeverPays) {
    // Only kProvider is registered, so none of these ids is found. The refusal quotes the id
    // exactly as stored, including capitals and the leading space.
    for (const QString& providerId :
         {QStringLiteral("viva"), QStringLiteral("MANUAL"), QStringLiteral(" manual")}) {
        SCOPED_TRACE(providerId.toStdString());
        TempAppDatabase local;
        PaymentExecutionService localService(local.database(), registry);
        local.run([providerId](AppDatabase& d) {
            PaymentAttemptRepository(d).create(attemptWith("created", std::nullopt, providerId));
        });
        // Reads the database again on each call, so the checks below follow the attempt from
        // created to failed.
        const auto attempt = [&local] { return storedIn(local); };

        // Probing and cancelling first: nothing to ask, nothing recorded.
        EXPECT_EQ(QCoro::waitFor(localService.probeStatus(kAttempt, metadataFor("cmd-1"))),
                  PaymentStatusProbe{});
        QCoro::waitFor(localService.cancelElectronicPaymentAttempt(kAttempt));
        // Still created, so the start that follows is judged from a status that may be started.
        EXPECT_EQ(attempt()->status, "created");

        // Unlike a payment that the provider declined, this start returns a failure, so the caller
        // can show why. The attempt is still recorded as failed and does not stay open.
        EXPECT_EQ(
            resultOf(localService.start(kAttempt, metadataFor("cmd-1"))),
            failedWith(
                "provider.not_registered",
                QStringLiteral("Betaalmethode \"%1\" is op deze kassa niet beschikbaar.").arg(providerId)));
        EXPECT_EQ(attempt()->status, "failed");
        EXPECT_EQ(attempt()->failureReason, "provider.not_registered");
    }

    // Left running (as after a restart without the provider): the final check ends in reconciliation.
    seed(attemptWith("in_progress", std::nullopt, QStringLiteral("viva")));
    // The probe finds no provider and reports unknown without a result, which checkStatus() treats
    // like an undecided payment: the attempt goes to reconciliation and the call succeeds.
    EXPECT_EQ(check(), succeeded());
    EXPECT_EQ(stored()->status, "requires_reconciliation");
    // The provider that is registered must not be asked about attempts that belong to another one.
    EXPECT_EQ(provider->startCalls + provider->statusCalls + provider->cancelCalls, 0);
}

} // namespace payment_execution_service_test
