#pragma once

// The six commands that change a payment attempt: create, mark in progress, mark completed, mark failed (or
// timed out), cancel and reconcile. Each runs through the command bus in its own transaction, checks the
// status change against the attempt state machine and appends its audit events. None talks to a provider.
// Every executor succeeds with the attempt id; a refusal is returned with its code and message and leaves
// the attempt unchanged.

#include "core/commands/runtime_command_executor.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;
struct PaymentAttemptEntry;

struct CreatePaymentAttemptCommand {
    CommandMetadata metadata;
    QString attemptId; // the new attempt's id
    QString orderId;
    qint64 amountCents = 0; // negative for refunds
    QString currency;       // stored as "EUR" whatever it holds
    QString method;
    std::optional<QString> paymentMethodId;
    QString provider;
    QString idempotencyKey;
};

struct MarkPaymentInProgressCommand {
    CommandMetadata metadata;
    QString attemptId;
    std::optional<QString> externalReference;
};

struct MarkPaymentCompletedCommand {
    CommandMetadata metadata;
    QString attemptId;
    std::optional<QString> externalReference;
};

struct MarkPaymentFailedCommand {
    CommandMetadata metadata;
    QString attemptId;
    QString failureReason;
    bool markAsTimeout = false;
};

struct CancelPaymentAttemptCommand {
    CommandMetadata metadata;
    QString attemptId;
};

// targetStatus: "requires_reconciliation", "completed" or "failed".
struct ReconcilePaymentAttemptCommand {
    CommandMetadata metadata;
    QString attemptId;
    QString targetStatus;
    std::optional<QString> externalReference;
};

// Seller required. Idempotent on the idempotency key: a repeated create answers the first attempt's id and
// writes nothing, even when its other fields differ.
class CreatePaymentAttemptCommandExecutor final
    : public RuntimeCommandExecutor<CreatePaymentAttemptCommand, QString> {
public:
    explicit CreatePaymentAttemptCommandExecutor(AppDatabase& database,
                                                 IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const CreatePaymentAttemptCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class MarkPaymentInProgressCommandExecutor final
    : public RuntimeCommandExecutor<MarkPaymentInProgressCommand, QString> {
public:
    explicit MarkPaymentInProgressCommandExecutor(AppDatabase& database,
                                                  IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const MarkPaymentInProgressCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

// Seller required. Records the expected total of the order or sale and the completed total including this
// attempt; a difference between them does not stop the command.
class MarkPaymentCompletedCommandExecutor final
    : public RuntimeCommandExecutor<MarkPaymentCompletedCommand, QString> {
public:
    explicit MarkPaymentCompletedCommandExecutor(AppDatabase& database,
                                                 IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const MarkPaymentCompletedCommand& command) override;

private:
    qint64 resolveExpectedTotal(const PaymentAttemptEntry& attempt);
    qint64 resolveCompletedTotalExcluding(const PaymentAttemptEntry& attempt);

    AppDatabase& _database;
    IdSource& _ids;
};

// With markAsTimeout the attempt goes to "timeout" instead of "failed".
class MarkPaymentFailedCommandExecutor final
    : public RuntimeCommandExecutor<MarkPaymentFailedCommand, QString> {
public:
    explicit MarkPaymentFailedCommandExecutor(AppDatabase& database, IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const MarkPaymentFailedCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

class CancelPaymentAttemptCommandExecutor final
    : public RuntimeCommandExecutor<CancelPaymentAttemptCommand, QString> {
public:
    explicit CancelPaymentAttemptCommandExecutor(AppDatabase& database,
                                                 IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const CancelPaymentAttemptCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

// First moves the attempt to "requires_reconciliation" (unless it is there already), then resolves it to the
// target: completion runs the given completion executor in the same transaction (its seller rule applies
// and is checked before anything is written), failure stores the reason "reconciled_failed".
class ReconcilePaymentAttemptCommandExecutor final
    : public RuntimeCommandExecutor<ReconcilePaymentAttemptCommand, QString> {
public:
    ReconcilePaymentAttemptCommandExecutor(AppDatabase& database,
                                           MarkPaymentCompletedCommandExecutor& completion,
                                           IdSource& ids = UuidIdSource::instance())
        : _database(database), _completion(completion), _ids(ids) {}
    CommandResult<QString> execute(const ReconcilePaymentAttemptCommand& command) override;

private:
    AppDatabase& _database;
    MarkPaymentCompletedCommandExecutor& _completion;
    IdSource& _ids;
};

} // namespace venquil
