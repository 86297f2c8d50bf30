/*
 * Takes a stored payment attempt to its provider and records what the provider answers as commands
 * on the database worker. Starting, probing and recovering turn an answer into one of four
 * recordings (in progress, completed, failed, requires reconciliation), each with metadata derived
 * for that step. An answer to a start that leaves the outcome open goes to reconciliation rather
 * than to failed, because start refuses a failed attempt. A probe leaves an undecided attempt as
 * it is, while checkStatus hands it over for reconciliation. Cancelling only asks the provider and
 * records nothing itself.
 */
#include "services/payments/payment_execution_service.h"
#include "core/runtime/owner_guard.h"

#include "core/commands/command_idempotency_repository.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/integrations/payments/payment_provider_registry.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/use_cases/payments/payment_attempt_commands.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>
#include <QFuture>

#include <stdexcept>
#include <utility>

namespace venquil {

namespace {

// The step names serve childMeta only and tell apart the outcomes that one caller's command can
// lead to. Each string is built on first use, so no static initialiser elsewhere can read it too
// early.
const QString& kStepInProgress() {
    static const QString value = QStringLiteral("in_progress");
    return value;
}
const QString& kStepComplete() {
    static const QString value = QStringLiteral("complete");
    return value;
}
const QString& kStepStartUncertain() {
    static const QString value = QStringLiteral("start_uncertain");
    return value;
}
// Used both for a missing provider and for a start the provider refused. One run of start takes at
// most one of these paths, so the shared name does not occur twice within it.
const QString& kStepFailed() {
    static const QString value = QStringLiteral("failed");
    return value;
}
const QString& kStepFailedError() {
    static const QString value = QStringLiteral("failed_error");
    return value;
}
const QString& kStepStatusComplete() {
    static const QString value = QStringLiteral("status_complete");
    return value;
}
const QString& kStepStatusFailed() {
    static const QString value = QStringLiteral("status_failed");
    return value;
}
const QString& kStepStatusInProgress() {
    static const QString value = QStringLiteral("status_in_progress");
    return value;
}
const QString& kStepStatusUnknown() {
    static const QString value = QStringLiteral("status_unknown");
    return value;
}
const QString& kStepRecoveryComplete() {
    static const QString value = QStringLiteral("recovery_complete");
    return value;
}
const QString& kStepRecoveryFailed() {
    static const QString value = QStringLiteral("recovery_failed");
    return value;
}
const QString& kStepRecoveryReconcile() {
    static const QString value = QStringLiteral("recovery_reconcile");
    return value;
}

const QString& kStatusCreated() {
    static const QString value = QStringLiteral("created");
    return value;
}
// Same text as kStepInProgress but another role: this one is compared with the status stored on
// the attempt, so the two must stay separate when either is changed.
const QString& kStatusInProgress() {
    static const QString value = QStringLiteral("in_progress");
    return value;
}
const QString& kStatusCompleted() {
    static const QString value = QStringLiteral("completed");
    return value;
}
const QString& kStatusCancelled() {
    static const QString value = QStringLiteral("cancelled");
    return value;
}
const QString& kStatusFailed() {
    static const QString value = QStringLiteral("failed");
    return value;
}
// The target status handed to the reconcile command. An attempt that has it cannot be started:
// start refuses it as an unexpected status.
const QString& kRequiresReconciliation() {
    static const QString value = QStringLiteral("requires_reconciliation");
    return value;
}

CommandError attemptNotFound() {
    return {QStringLiteral("payment.attempt_not_found"), QStringLiteral("Betaalpoging niet gevonden.")};
}

// A final status and an unexpected one share this code and differ only in the message, so a caller
// cannot tell them apart by code.
CommandError startNotAllowed(const QString& message) {
    return {QStringLiteral("payment.start_not_allowed"), message};
}

CommandError providerNotRegistered(const QString& providerId) {
    return {payment_provider_codes::kNotRegistered(),
            QStringLiteral("Betaalmethode \"%1\" is op deze kassa niet beschikbaar.").arg(providerId)};
}

// Waits for a provider's answer. A future that carries an exception rethrows it; one that ends without a
// value (cancelled, its promise dropped) counts as a failed call too.
template <typename T> QCoro::Task<T> providerAnswer(QFuture<T> future) {
    // Waits through a QFuture<void> on the same shared state, which needs no value to be present.
    // That leaves room to check resultCount before result() is called, which requires at least one
    // result.
    QFuture<void> settled(future);
    co_await settled;
    if (future.resultCount() < 1)
        throw std::runtime_error("payment provider finished without an answer");
    co_return future.result();
}

// One command through the bus on the database worker, in its own transaction. `execute(database, bus,
// command)` builds the executor there and runs it.
template <typename Command, typename Execute>
QCoro::Task<CommandResult<QString>> runOnBus(AppDatabase& database, Command command, Execute execute) {
    // The command and the callable move into the closure because they are used later, on the
    // worker. The repositories and the bus are locals of that closure, so `execute` must be done
    // with them when it returns.
    auto running =
        database.run([command = std::move(command), execute = std::move(execute)](AppDatabase& d) mutable {
            RuntimeTransactionRepository transactions(d);
            CommandIdempotencyRepository idempotency(d);
            RuntimeCommandHandler bus(transactions, idempotency);
            return execute(d, bus, command);
        });
    co_return co_await running;
}

// Shared by all four recording methods, so none of them can write outside a transaction or without
// the idempotency requirement.
constexpr RunOptions kRecording{.runInTransaction = true, .requireIdempotency = true};

} // namespace

PaymentExecutionService::PaymentExecutionService(AppDatabase& database,
                                                 const PaymentProviderRegistry& registry, IdSource& ids)
    : _database(database), _registry(registry), _ids(ids) {}

// Each recording made for a caller's command gets its metadata here, from the step name and the
// attempt id. A new outcome needs a step name of its own, or its metadata would be derived from
// the same inputs as another outcome's.
CommandMetadata PaymentExecutionService::childMeta(const CommandMetadata& metadata, const QString& step,
                                                   const QString& attemptId) const {
    return metadata.derived(step, attemptId, _ids);
}

// The repository is created inside the closure, on the database the worker passes in, and does not
// leave it. An unknown id gives an empty optional, which the callers must check before using the
// entry.
QCoro::Task<std::optional<PaymentAttemptEntry>> PaymentExecutionService::findAttempt(QString attemptId) {
    auto finding = _database.run(
        [attemptId](AppDatabase& d) { return PaymentAttemptRepository(d).findById(attemptId); });
    co_return co_await finding;
}

// Used when a provider has started the payment and when a probe finds a created attempt already
// running. The closure holds a pointer to the id source instead of this service, so the id source
// must stay alive until the command has run.
QCoro::Task<CommandResult<QString>> PaymentExecutionService::runInProgress(QString attemptId,
                                                                           std::optional<QString> reference,
                                                                           CommandMetadata metadata) {
    IdSource* ids = &_ids;
    auto running =
        runOnBus(_database, MarkPaymentInProgressCommand{std::move(metadata), attemptId, reference},
                 [ids](AppDatabase& d, RuntimeCommandHandler& bus, const auto& command) {
                     MarkPaymentInProgressCommandExecutor executor(d, *ids);
                     return bus.run(command, executor, kRecording);
                 });
    co_return co_await running;
}

// The single route to completed in this service: immediate success at the start, a completed probe
// and a known completed result all end here, each under its own step name.
QCoro::Task<CommandResult<QString>> PaymentExecutionService::runComplete(QString attemptId,
                                                                         std::optional<QString> reference,
                                                                         CommandMetadata metadata) {
    IdSource* ids = &_ids;
    auto running = runOnBus(_database, MarkPaymentCompletedCommand{std::move(metadata), attemptId, reference},
                            [ids](AppDatabase& d, RuntimeCommandHandler& bus, const auto& command) {
                                MarkPaymentCompletedCommandExecutor executor(d, *ids);
                                return bus.run(command, executor, kRecording);
                            });
    co_return co_await running;
}

// The reason is a provider code such as kDeclined where the provider gave none. Only start passes
// markAsTimeout, and it does so by comparing the code with kTimeout.
QCoro::Task<CommandResult<QString>> PaymentExecutionService::runFailed(QString attemptId, QString reason,
                                                                       CommandMetadata metadata,
                                                                       bool markAsTimeout) {
    IdSource* ids = &_ids;
    auto running =
        runOnBus(_database, MarkPaymentFailedCommand{std::move(metadata), attemptId, reason, markAsTimeout},
                 [ids](AppDatabase& d, RuntimeCommandHandler& bus, const auto& command) {
                     MarkPaymentFailedCommandExecutor executor(d, *ids);
                     return bus.run(command, executor, kRecording);
                 });
    co_return co_await running;
}

QCoro::Task<CommandResult<QString>>
PaymentExecutionService::runReconcileRequired(QString attemptId, CommandMetadata metadata,
                                              std::optional<QString> externalReference) {
    IdSource* ids = &_ids;
    auto running = runOnBus(_database,
                            ReconcilePaymentAttemptCommand{std::move(metadata), attemptId,
                                                           kRequiresReconciliation(), externalReference},
                            [ids](AppDatabase& d, RuntimeCommandHandler& bus, const auto& command) {
                                // The reconcile executor is built over the completion executor, so
                                // that one has to be declared first and live as long as the run.
                                MarkPaymentCompletedCommandExecutor completion(d, *ids);
                                ReconcilePaymentAttemptCommandExecutor executor(d, completion, *ids);
                                return bus.run(command, executor, kRecording);
                            });
    co_return co_await running;
}

QCoro::Task<CommandResult<QString>> PaymentExecutionService::start(QString attemptId,
                                                                   CommandMetadata metadata) {
    auto finding = findAttempt(attemptId);
    const std::optional<PaymentAttemptEntry> attempt = co_await guard(_lifetime, finding);
    if (!attempt)
        co_return CommandResult<QString>::failure(attemptNotFound());

    const QString& status = attempt->status;
    // Final statuses are refused before the provider is resolved, so a repeated start of, say, a
    // completed attempt neither contacts the terminal side nor writes anything.
    if (status == kStatusCompleted() || status == kStatusCancelled() || status == kStatusFailed()) {
        co_return CommandResult<QString>::failure(startNotAllowed(
            QStringLiteral("Deze betaalpoging staat al op \"%1\" en kan niet opnieuw gestart worden.")
                .arg(status)));
    }
    // From here on the status is created or in_progress. An in_progress attempt whose reference is
    // missing or blank, such as "  ", passes the check below and goes to the provider.
    if (status != kStatusCreated() && status != kStatusInProgress()) {
        co_return CommandResult<QString>::failure(startNotAllowed(
            QStringLiteral("Deze betaalpoging kan nu niet gestart worden (onverwachte status).")));
    }
    // Already running with the provider's reference: starting again would risk a second payment.
    if (status == kStatusInProgress() && attempt->externalReference &&
        !attempt->externalReference->trimmed().isEmpty())
        co_return CommandResult<QString>::success(attempt->id);

    PaymentProvider* provider = _registry.resolve(attempt->provider);
    if (!provider) {
        // The attempt is recorded as failed before the error is returned, so it does not stay open
        // on a provider that cannot be resolved. The caller gets the not-registered error, not the
        // result of this recording.
        auto recording = runFailed(attempt->id, payment_provider_codes::kNotRegistered(),
                                   childMeta(metadata, kStepFailed(), attempt->id));
        co_await guard(_lifetime, recording);
        co_return CommandResult<QString>::failure(providerNotRegistered(attempt->provider));
    }

    // startPayment is called inside the callable, so an exception thrown while making the call is
    // raised under asOutcome just like one that arrives through the future.
    auto answering = asOutcome([&] {
        auto starting = provider->startPayment(*attempt);
        return providerAnswer(std::move(starting));
    });
    const TaskOutcome<PaymentProviderResult> result = co_await guard(_lifetime, answering);
    // No answer at all: the provider threw, or its future ended without a value. This is recorded
    // as failed, so a provider that cannot tell whether the payment began has to answer with an
    // uncertain code instead of throwing.
    if (!result) {
        auto recording = runFailed(attempt->id, payment_provider_codes::kUnreachable(),
                                   childMeta(metadata, kStepFailedError(), attempt->id));
        co_return co_await recording;
    }

    // The two success cases return from inside the switch; whatever leaves it is handled as a
    // failure below. A new start status without a case here would therefore be recorded as a
    // failed or uncertain payment.
    switch (result->status) {
    case PaymentProviderStartStatus::started: {
        auto recording = runInProgress(attempt->id, result->externalReference,
                                       childMeta(metadata, kStepInProgress(), attempt->id));
        co_return co_await recording;
    }
    case PaymentProviderStartStatus::immediate_success: {
        auto recording = runComplete(attempt->id, result->externalReference,
                                     childMeta(metadata, kStepComplete(), attempt->id));
        co_return co_await recording;
    }
    case PaymentProviderStartStatus::immediate_failure:
        break;
    }
    const QString code = result->errorCode.value_or(payment_provider_codes::kDeclined());
    // Must come before runFailed: an uncertain code means the payment may exist at the provider,
    // and failed would close the attempt. The reference is passed along so the payment can be
    // looked up during reconciliation.
    if (code.startsWith(payment_provider_codes::kUncertainPrefix())) {
        auto recording = runReconcileRequired(
            attempt->id, childMeta(metadata, kStepStartUncertain(), attempt->id), result->externalReference);
        co_return co_await recording;
    }
    // Reached only for codes without the uncertain prefix. With kTimeout the last argument is
    // true; with kDeclined, also the value used when the provider gave no code, it is false.
    auto recording = runFailed(attempt->id, code, childMeta(metadata, kStepFailed(), attempt->id),
                               code == payment_provider_codes::kTimeout());
    co_return co_await recording;
}

// Asks the provider and records a decided answer. Exceptions are not handled here but pass to
// probeStatus, which runs this under asOutcome. The attempt is taken by value, so it stays valid
// across the awaits.
QCoro::Task<PaymentStatusProbe> PaymentExecutionService::probeWithProvider(PaymentProvider* provider,
                                                                           PaymentAttemptEntry attempt,
                                                                           CommandMetadata metadata) {
    auto asking = provider->getStatus(attempt);
    auto answering = providerAnswer(std::move(asking));
    const PaymentProviderStatus status = co_await guard(_lifetime, answering);

    switch (status.kind) {
    case PaymentProviderStatusKind::completed: {
        auto recording = runComplete(attempt.id, status.externalReference,
                                     childMeta(metadata, kStepStatusComplete(), attempt.id));
        // The probe carries the command's own result, so a recording that is refused reaches the
        // caller as a failure next to the kind the provider reported.
        CommandResult<QString> recorded = co_await guard(_lifetime, recording);
        co_return PaymentStatusProbe{status.kind, std::move(recorded)};
    }
    case PaymentProviderStatusKind::failed: {
        auto recording =
            runFailed(attempt.id, status.failureReason.value_or(payment_provider_codes::kDeclined()),
                      childMeta(metadata, kStepStatusFailed(), attempt.id));
        CommandResult<QString> recorded = co_await guard(_lifetime, recording);
        co_return PaymentStatusProbe{status.kind, std::move(recorded)};
    }
    // Nothing is written and the probe has no result. That absence is the signal checkStatus acts
    // on, so an undecided probe must not be given a success result.
    case PaymentProviderStatusKind::unknown:
        co_return PaymentStatusProbe{};
    case PaymentProviderStatusKind::in_progress:
        break;
    }
    // Only a created attempt needs the move to in_progress. For one already in_progress the same
    // answer writes nothing and returns success with the attempt's id, so repeated probes of a
    // running payment add no commands.
    if (attempt.status == kStatusCreated()) {
        auto recording = runInProgress(attempt.id, status.externalReference,
                                       childMeta(metadata, kStepStatusInProgress(), attempt.id));
        CommandResult<QString> recorded = co_await guard(_lifetime, recording);
        co_return PaymentStatusProbe{status.kind, std::move(recorded)};
    }
    co_return PaymentStatusProbe{status.kind, CommandResult<QString>::success(attempt.id)};
}

// Can be repeated while a payment runs, as an undecided answer changes nothing. A missing attempt
// does get a result, a failure, which keeps checkStatus from trying to reconcile an id that does
// not exist.
QCoro::Task<PaymentStatusProbe> PaymentExecutionService::probeStatus(QString attemptId,
                                                                     CommandMetadata metadata) {
    auto finding = findAttempt(attemptId);
    const std::optional<PaymentAttemptEntry> attempt = co_await guard(_lifetime, finding);
    if (!attempt)
        co_return PaymentStatusProbe{PaymentProviderStatusKind::unknown,
                                     CommandResult<QString>::failure(attemptNotFound())};

    // A provider this register does not have cannot tell; the final check hands the attempt to an operator.
    PaymentProvider* provider = _registry.resolve(attempt->provider);
    if (!provider)
        co_return PaymentStatusProbe{};

    // Covers the provider call and the recording after it: an exception from either becomes an
    // empty probe, the same as an unknown status, and the attempt is left for a later probe or the
    // final check.
    auto probing = asOutcome([&] { return probeWithProvider(provider, *attempt, metadata); });
    const TaskOutcome<PaymentStatusProbe> probe = co_await guard(_lifetime, probing);
    co_return probe ? probe.value() : PaymentStatusProbe{};
}

// Any result from the probe is returned as it stands, including a failure and the success for a
// payment still running. Only a probe without a result moves the attempt to
// requires_reconciliation.
QCoro::Task<CommandResult<QString>> PaymentExecutionService::checkStatus(QString attemptId,
                                                                         CommandMetadata metadata) {
    auto probing = probeStatus(attemptId, metadata);
    const PaymentStatusProbe probe = co_await guard(_lifetime, probing);
    if (probe.result)
        co_return *probe.result;
    auto reconciling = runReconcileRequired(attemptId, childMeta(metadata, kStepStatusUnknown(), attemptId));
    co_return co_await reconciling;
}

// Records an outcome the caller already has, without asking the provider or loading the attempt
// first. Whether the attempt exists and may change is therefore left to the command run.
QCoro::Task<CommandResult<QString>> PaymentExecutionService::recoverFromKnownResult(
    QString attemptId, CommandMetadata metadata, PaymentProviderStatusKind kind,
    std::optional<QString> externalReference, std::optional<QString> failureReason) {
    switch (kind) {
    case PaymentProviderStatusKind::completed: {
        auto recording = runComplete(attemptId, externalReference,
                                     childMeta(metadata, kStepRecoveryComplete(), attemptId));
        co_return co_await recording;
    }
    case PaymentProviderStatusKind::failed: {
        auto recording = runFailed(attemptId, failureReason.value_or(payment_provider_codes::kDeclined()),
                                   childMeta(metadata, kStepRecoveryFailed(), attemptId));
        co_return co_await recording;
    }
    // Neither kind settles the payment, so both go to reconciliation. Unlike in a probe,
    // in_progress is not accepted as a success here.
    case PaymentProviderStatusKind::in_progress:
    case PaymentProviderStatusKind::unknown:
        break;
    }
    auto reconciling =
        runReconcileRequired(attemptId, childMeta(metadata, kStepRecoveryReconcile(), attemptId));
    co_return co_await reconciling;
}

QCoro::Task<> PaymentExecutionService::cancelElectronicPaymentAttempt(QString attemptId) {
    // Best effort: a failure is left alone, the next probe reports how the payment ended.
    auto finding = asOutcome(findAttempt(attemptId));
    const TaskOutcome<std::optional<PaymentAttemptEntry>> attempt = co_await guard(_lifetime, finding);
    // Two checks in one: the lookup must have succeeded and must have found an attempt. A lookup
    // error, an unknown id and an unregistered provider all end as a null provider, and the method
    // returns quietly.
    const auto resolving = outcomeOf([&]() -> PaymentProvider* {
        return attempt && attempt.value() ? _registry.resolve(attempt.value()->provider) : nullptr;
    });
    PaymentProvider* provider = resolving ? resolving.value() : nullptr;
    if (provider) {
        // A non-null provider implies that the attempt was found, which makes the dereference
        // valid. The outcome is dropped on purpose, and no status is written, because the payment
        // may still complete despite the cancel request.
        auto cancelling = asOutcome([&] { return provider->cancelPayment(*attempt.value()); });
        co_await guard(_lifetime, cancelling);
    }
}

} // namespace venquil
