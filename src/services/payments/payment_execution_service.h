#pragma once

// The one place where a payment attempt meets its provider. Every provider answer becomes one of the payment
// attempt commands, run through the command bus in its own transaction on the database worker, so each
// outcome is recorded once with its audit trail. Runs on the event loop; provider calls are awaited there.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/domain/sales/order_entries.h"
#include "core/integrations/payments/payment_provider.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
class PaymentProviderRegistry;

// The answer of `probeStatus`: what the provider reported (or unknown) and, unless the answer was unknown,
// the result of the command that recorded it (a plain success with the attempt id when nothing had to be
// recorded, a failure when the attempt does not exist).
struct PaymentStatusProbe {
    PaymentProviderStatusKind kind = PaymentProviderStatusKind::unknown;
    std::optional<CommandResult<QString>> result;

    bool operator==(const PaymentStatusProbe&) const = default;
};

class PaymentExecutionService {
public:
    // `ids` makes the fresh part of every sub-step command id and the audit event ids.
    PaymentExecutionService(AppDatabase& database, const PaymentProviderRegistry& registry,
                            IdSource& ids = UuidIdSource::instance());

    // Starts the attempt with its provider and records the answer; success carries the attempt id. A
    // running attempt that already has a reference is not started again. An attempt whose provider is not
    // registered on this register is recorded as failed ("provider.not_registered") and never paid.
    QCoro::Task<CommandResult<QString>> start(QString attemptId, CommandMetadata metadata);

    // Asks the provider how the payment stands and records a completed or failed answer (and in_progress
    // for an attempt still "created"). Errors of the provider give an unknown probe without result.
    QCoro::Task<PaymentStatusProbe> probeStatus(QString attemptId, CommandMetadata metadata);

    // A last probe; when it ends without a result the attempt goes to "requires_reconciliation".
    QCoro::Task<CommandResult<QString>> checkStatus(QString attemptId, CommandMetadata metadata);

    // Records an outcome known from elsewhere (the operator's verdict, the terminal's last message):
    // completed, failed (reason "provider.declined" when none is given), any other kind hands the attempt
    // to reconciliation.
    QCoro::Task<CommandResult<QString>>
    recoverFromKnownResult(QString attemptId, CommandMetadata metadata, PaymentProviderStatusKind kind,
                           std::optional<QString> externalReference = std::nullopt,
                           std::optional<QString> failureReason = std::nullopt);

    // Asks the attempt's provider to stop the payment; the attempt itself is not changed and every error is
    // swallowed.
    QCoro::Task<> cancelElectronicPaymentAttempt(QString attemptId);

private:
    // The metadata of a step run for the caller's command: "<command id>.<step>.<attempt id>.<fresh UUID>",
    // everything else copied.
    CommandMetadata childMeta(const CommandMetadata& metadata, const QString& step,
                              const QString& attemptId) const;

    QCoro::Task<std::optional<PaymentAttemptEntry>> findAttempt(QString attemptId);

    QCoro::Task<CommandResult<QString>> runInProgress(QString attemptId, std::optional<QString> reference,
                                                      CommandMetadata metadata);
    QCoro::Task<CommandResult<QString>> runComplete(QString attemptId, std::optional<QString> reference,
                                                    CommandMetadata metadata);
    QCoro::Task<CommandResult<QString>> runFailed(QString attemptId, QString reason, CommandMetadata metadata,
                                                  bool markAsTimeout = false);
    QCoro::Task<CommandResult<QString>>
    runReconcileRequired(QString attemptId, CommandMetadata metadata,
                         std::optional<QString> externalReference = std::nullopt);

    // Asks the provider and records its answer; throws what the provider throws.
    QCoro::Task<PaymentStatusProbe> probeWithProvider(PaymentProvider* provider, PaymentAttemptEntry attempt,
                                                      CommandMetadata metadata);

    AppDatabase& _database;
    const PaymentProviderRegistry& _registry;
    IdSource& _ids;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
