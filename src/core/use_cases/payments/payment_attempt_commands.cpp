#include "core/use_cases/payments/payment_attempt_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/domain/sales/foundation_enums.h"
#include "core/domain/sales/order_entries.h"
#include "core/domain/validation/payment_attempt_state_machine.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "core/repositories/money/sales_repository.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

namespace venquil {

namespace {

const QString& kCreated() {
    static const QString value = QStringLiteral("created");
    return value;
}
const QString& kPaymentAttemptInProgress() {
    static const QString value = QStringLiteral("in_progress");
    return value;
}
const QString& kPaymentAttemptCompleted() {
    static const QString value = QStringLiteral("completed");
    return value;
}
const QString& kFailed() {
    static const QString value = QStringLiteral("failed");
    return value;
}
const QString& kAttemptCancelled() {
    static const QString value = QStringLiteral("cancelled");
    return value;
}
const QString& kTimeout() {
    static const QString value = QStringLiteral("timeout");
    return value;
}
const QString& kRequiresReconciliation() {
    static const QString value = QStringLiteral("requires_reconciliation");
    return value;
}
const QString& kReconciledFailed() {
    static const QString value = QStringLiteral("reconciled_failed");
    return value;
}

CommandResult<QString> refused(const ValidationIssue& issue) {
    return CommandResult<QString>::failure(CommandError::fromIssue(issue));
}

CommandResult<QString> refused(const char* code, const char* message) {
    return refused(ValidationIssue{QString::fromUtf8(code), QString::fromUtf8(message)});
}

CommandResult<QString> attemptNotFound() {
    return refused("payment.attempt_not_found", "Payment attempt not found.");
}

// The shared list of providers lacks the QR provider's id, which attempts of QR payments carry.
bool isKnownProvider(const QString& provider) {
    return isValidPaymentAttemptProvider(provider) || provider == QStringLiteral("multisafepay_qr");
}

Json paymentAttemptOptionalText(const std::optional<QString>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Appends one audit event of the attempt; a null snapshot leaves the key out.
void appendAttemptEvent(AppDatabase& database, IdSource& ids, const CommandMetadata& metadata,
                        const QString& type, const QString& attemptId, std::optional<Json> snapshot) {
    Json payload = Json::object();
    payload["entityType"] = "payment_attempt";
    payload["entityId"] = attemptId;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    if (snapshot)
        payload["snapshot"] = std::move(*snapshot);
    AuditRepository(database).append(
        AuditEvent{ids.newId(), type, metadata.createdAt, std::nullopt, std::move(payload)});
}

} // namespace

CommandResult<QString>
CreatePaymentAttemptCommandExecutor::execute(const CreatePaymentAttemptCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return refused(*issue);
    if (command.method.trimmed().isEmpty())
        return refused("payment_method_missing", "Kies eerst een geldige betaalwijze.");
    if (command.amountCents == 0)
        return refused("validation.invalid_value", "amountCents must not be 0.");
    if (!isValidPaymentAttemptMethod(command.method))
        return refused("validation.invalid_enum", "Invalid payment attempt method.");
    if (!isKnownProvider(command.provider))
        return refused("validation.invalid_enum", "Invalid payment attempt provider.");

    PaymentAttemptRepository attempts(_database);
    if (auto existing = attempts.findByIdempotencyKey(command.idempotencyKey))
        return CommandResult<QString>::success(existing->id);

    PaymentAttemptEntry attempt;
    attempt.id = command.attemptId;
    attempt.orderId = command.orderId;
    attempt.amountCents = command.amountCents;
    attempt.currency = QStringLiteral("EUR");
    attempt.method = command.method;
    attempt.paymentMethodId = command.paymentMethodId;
    attempt.provider = command.provider;
    attempt.status = kCreated();
    attempt.idempotencyKey = command.idempotencyKey;
    attempt.createdAt = metadata.createdAt;
    attempt.updatedAt = metadata.createdAt;
    attempts.create(attempt);

    Json snapshot = Json::object();
    snapshot["orderId"] = paymentAttemptOptionalText(attempt.orderId);
    snapshot["saleId"] = nullptr;
    snapshot["amountCents"] = attempt.amountCents;
    snapshot["currency"] = attempt.currency;
    snapshot["method"] = attempt.method;
    snapshot["paymentMethodId"] = paymentAttemptOptionalText(attempt.paymentMethodId);
    snapshot["provider"] = attempt.provider;
    snapshot["status"] = attempt.status;
    snapshot["idempotencyKey"] = attempt.idempotencyKey;
    appendAttemptEvent(_database, _ids, metadata, QStringLiteral("payment.created"), attempt.id,
                       std::move(snapshot));
    return CommandResult<QString>::success(attempt.id);
}

CommandResult<QString>
MarkPaymentInProgressCommandExecutor::execute(const MarkPaymentInProgressCommand& command) {
    PaymentAttemptRepository attempts(_database);
    auto attempt = attempts.findById(command.attemptId);
    if (!attempt)
        return attemptNotFound();
    if (auto issue =
            PaymentAttemptStateMachine::validateTransition(attempt->status, kPaymentAttemptInProgress()))
        return refused(*issue);

    attempt->status = kPaymentAttemptInProgress();
    if (command.externalReference)
        attempt->externalReference = command.externalReference;
    attempt->updatedAt = command.metadata.createdAt;
    attempts.update(*attempt);

    Json snapshot = Json::object();
    snapshot["status"] = attempt->status;
    snapshot["externalReference"] = paymentAttemptOptionalText(attempt->externalReference);
    appendAttemptEvent(_database, _ids, command.metadata, QStringLiteral("payment.in_progress"), attempt->id,
                       std::move(snapshot));
    return CommandResult<QString>::success(attempt->id);
}

qint64 MarkPaymentCompletedCommandExecutor::resolveExpectedTotal(const PaymentAttemptEntry& attempt) {
    if (attempt.saleId) {
        if (auto sale = SalesRepository(_database).findById(*attempt.saleId))
            return sale->totalCents;
    }
    if (attempt.orderId) {
        const auto lines = OrderLineRepository(_database).listAllByOrder(*attempt.orderId);
        return OrderTotalsCalculator::instance().calculate(lines).totalCents;
    }
    return attempt.amountCents;
}

qint64
MarkPaymentCompletedCommandExecutor::resolveCompletedTotalExcluding(const PaymentAttemptEntry& attempt) {
    PaymentAttemptRepository attempts(_database);
    std::vector<PaymentAttemptEntry> completed;
    if (attempt.saleId)
        completed = attempts.listBySaleIdAndStatus(*attempt.saleId, kPaymentAttemptCompleted());
    else if (attempt.orderId)
        completed = attempts.listByOrderIdAndStatus(*attempt.orderId, kPaymentAttemptCompleted());
    qint64 total = 0;
    for (const auto& other : completed) {
        if (other.id != attempt.id)
            total += other.amountCents;
    }
    return total;
}

CommandResult<QString>
MarkPaymentCompletedCommandExecutor::execute(const MarkPaymentCompletedCommand& command) {
    if (auto issue = PosSaleMutationActorGuard::checkSellerActor(command.metadata))
        return refused(*issue);
    PaymentAttemptRepository attempts(_database);
    auto attempt = attempts.findById(command.attemptId);
    if (!attempt)
        return attemptNotFound();
    if (auto issue =
            PaymentAttemptStateMachine::validateTransition(attempt->status, kPaymentAttemptCompleted()))
        return refused(*issue);

    const qint64 expectedTotal = resolveExpectedTotal(*attempt);
    const qint64 completedTotal = attempt->amountCents + resolveCompletedTotalExcluding(*attempt);

    attempt->status = kPaymentAttemptCompleted();
    if (command.externalReference)
        attempt->externalReference = command.externalReference;
    attempt->updatedAt = command.metadata.createdAt;
    attempts.update(*attempt);

    Json snapshot = Json::object();
    snapshot["status"] = attempt->status;
    snapshot["amountCents"] = attempt->amountCents;
    snapshot["expectedTotalCents"] = expectedTotal;
    snapshot["completedTotalCents"] = completedTotal;
    snapshot["externalReference"] = paymentAttemptOptionalText(attempt->externalReference);
    appendAttemptEvent(_database, _ids, command.metadata, QStringLiteral("payment.completed"), attempt->id,
                       std::move(snapshot));
    return CommandResult<QString>::success(attempt->id);
}

CommandResult<QString> MarkPaymentFailedCommandExecutor::execute(const MarkPaymentFailedCommand& command) {
    PaymentAttemptRepository attempts(_database);
    auto attempt = attempts.findById(command.attemptId);
    if (!attempt)
        return attemptNotFound();
    const QString target = command.markAsTimeout ? kTimeout() : kFailed();
    if (auto issue = PaymentAttemptStateMachine::validateTransition(attempt->status, target))
        return refused(*issue);

    attempt->status = target;
    attempt->failureReason = command.failureReason;
    attempt->updatedAt = command.metadata.createdAt;
    attempts.update(*attempt);

    Json snapshot = Json::object();
    snapshot["status"] = attempt->status;
    snapshot["failureReason"] = command.failureReason;
    appendAttemptEvent(_database, _ids, command.metadata, QStringLiteral("payment.failed"), attempt->id,
                       std::move(snapshot));
    return CommandResult<QString>::success(attempt->id);
}

CommandResult<QString>
CancelPaymentAttemptCommandExecutor::execute(const CancelPaymentAttemptCommand& command) {
    PaymentAttemptRepository attempts(_database);
    auto attempt = attempts.findById(command.attemptId);
    if (!attempt)
        return attemptNotFound();
    if (auto issue = PaymentAttemptStateMachine::validateTransition(attempt->status, kAttemptCancelled()))
        return refused(*issue);

    attempt->status = kAttemptCancelled();
    attempt->updatedAt = command.metadata.createdAt;
    attempts.update(*attempt);

    Json snapshot = Json::object();
    snapshot["status"] = attempt->status;
    appendAttemptEvent(_database, _ids, command.metadata, QStringLiteral("payment.cancelled"), attempt->id,
                       std::move(snapshot));
    return CommandResult<QString>::success(attempt->id);
}

CommandResult<QString>
ReconcilePaymentAttemptCommandExecutor::execute(const ReconcilePaymentAttemptCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    const QString& target = command.targetStatus;
    if (target != kPaymentAttemptCompleted() && target != kFailed() && target != kRequiresReconciliation())
        return refused("validation.invalid_value",
                       "Reconcile can only resolve to requires_reconciliation, completed or failed.");

    PaymentAttemptRepository attempts(_database);
    auto attempt = attempts.findById(command.attemptId);
    if (!attempt)
        return attemptNotFound();
    const bool needsMove = attempt->status != kRequiresReconciliation();
    if (needsMove) {
        if (auto issue =
                PaymentAttemptStateMachine::validateTransition(attempt->status, kRequiresReconciliation()))
            return refused(*issue);
    }
    // The completion's own seller rule, checked before anything is written so a refusal leaves the attempt
    // as it was.
    if (target == kPaymentAttemptCompleted()) {
        if (auto issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
            return refused(*issue);
    }

    if (needsMove) {
        attempt->status = kRequiresReconciliation();
        if (command.externalReference)
            attempt->externalReference = command.externalReference;
        attempt->updatedAt = metadata.createdAt;
        attempts.update(*attempt);
        appendAttemptEvent(_database, _ids, metadata, QStringLiteral("payment.reconciliation_required"),
                           attempt->id, std::nullopt);
    }

    if (target == kPaymentAttemptCompleted()) {
        const auto completed =
            _completion.execute(MarkPaymentCompletedCommand{metadata, attempt->id, std::nullopt});
        if (completed.isFailure())
            return CommandResult<QString>::failure(
                CommandError{completed.error().code, completed.error().message});
        Json snapshot = Json::object();
        snapshot["resolvedTo"] = kPaymentAttemptCompleted();
        appendAttemptEvent(_database, _ids, metadata, QStringLiteral("payment.reconciled"), attempt->id,
                           std::move(snapshot));
    } else if (target == kFailed()) {
        PaymentAttemptEntry current = attempts.findById(attempt->id).value_or(*attempt);
        if (auto issue = PaymentAttemptStateMachine::validateTransition(current.status, kFailed()))
            return refused(*issue);
        current.status = kFailed();
        current.failureReason = kReconciledFailed();
        current.updatedAt = metadata.createdAt;
        attempts.update(current);
        Json snapshot = Json::object();
        snapshot["resolvedTo"] = kFailed();
        snapshot["failureReason"] = kReconciledFailed();
        appendAttemptEvent(_database, _ids, metadata, QStringLiteral("payment.reconciled"), attempt->id,
                           std::move(snapshot));
    }
    return CommandResult<QString>::success(attempt->id);
}

} // namespace venquil
