#pragma once

// Settles card payments on the terminal that were interrupted by a stop of the program: at start-up each
// attempt still "in_progress" is compared with the terminal's last transaction result (RepeatLastMessage)
// and recorded when that result is its own; otherwise it goes to reconciliation, where an operator decides.

#include "core/commands/command_metadata.h"
#include "core/domain/sales/order_entries.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"
#include "services/payments/opi_client.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>

#include <variant>
#include <vector>

namespace venquil {

class AppDatabase;
class PaymentExecutionService;

// The terminal approved the payment; the attempt is now "completed".
struct CcvItsRecoveryCompleted {
    PaymentAttemptEntry attempt; // as listed, before the recovery
    bool operator==(const CcvItsRecoveryCompleted&) const = default;
};

// The terminal refused the payment; the attempt is now "failed" with "provider.declined".
struct CcvItsRecoveryFailed {
    PaymentAttemptEntry attempt;
    bool operator==(const CcvItsRecoveryFailed&) const = default;
};

// No usable answer; the attempt was handed to reconciliation.
struct CcvItsRecoveryReconciled {
    PaymentAttemptEntry attempt;
    bool operator==(const CcvItsRecoveryReconciled&) const = default;
};

using CcvItsRecoveryResult =
    std::variant<CcvItsRecoveryCompleted, CcvItsRecoveryFailed, CcvItsRecoveryReconciled>;

// The attempt a result is about, as it was listed.
const PaymentAttemptEntry& recoveredAttempt(const CcvItsRecoveryResult& result);

// The results of the recovery run when the program started, kept until the sales page takes them over (it
// finalizes the orders paid in full and tells the operator).
struct CcvItsStartupRecoveryResults {
    std::vector<CcvItsRecoveryResult> results;
};

class CcvItsStartupRecoveryService {
public:
    // `opiOptions` are handed to the terminal client (its time limits: 5 s to connect, 30 s for the answer).
    CcvItsStartupRecoveryService(AppDatabase& database, PaymentExecutionService& payments, QString locationId,
                                 QString deviceId, CcvItsOpiClientOptions opiOptions = {},
                                 const Clock& clock = SystemClock::instance(),
                                 IdSource& ids = UuidIdSource::instance());

    // Handles every interrupted attempt of the terminal, oldest first and strictly one after another; the
    // results follow the same order. Without interrupted attempts nothing else is read or contacted.
    QCoro::Task<std::vector<CcvItsRecoveryResult>> recover();

    // For the program's end: a running recovery ends at once, without waiting for the terminal, and records
    // nothing more (an attempt not yet settled stays "in_progress" and is tried again at the next start); a
    // later `recover` fails at once. The ended recovery fails with OwnerGone.
    void stop();
    bool stopped() const { return !_lifetime.alive(); }

private:
    QCoro::Task<CcvItsRecoveryResult> recoverAttempt(PaymentAttemptEntry attempt, CcvItsConfig config);
    // Hands the attempt to reconciliation; whatever that gives, the result is reconciled.
    QCoro::Task<CcvItsRecoveryResult> reconcile(PaymentAttemptEntry attempt);
    // "ccv_its.<step>.<attempt id>.<fresh UUID>", this device, now, no acting user, system owner.
    CommandMetadata meta(const PaymentAttemptEntry& attempt, const QString& step) const;

    AppDatabase& _database;
    PaymentExecutionService& _payments;
    QString _locationId;
    QString _deviceId;
    CcvItsOpiClientOptions _opiOptions;
    const Clock& _clock;
    IdSource& _ids;
    // The terminal client of the exchange under way, if any.
    QPointer<CcvItsOpiClient> _client;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
