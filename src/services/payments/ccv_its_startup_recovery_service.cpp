/*
 * Lists the attempts still in progress for one provider and gives them their ending one by one.
 * The list and the terminal configuration are read once at the start; with a configuration an
 * attempt goes through recoverAttempt, without one straight to reconcile. Both write through the
 * payment service's recoverFromKnownResult, and recoverAttempt falls back to reconcile whenever it
 * gets no clear verdict. The awaits on outside work are tied to one lifetime, which stop ends.
 */
#include "services/payments/ccv_its_startup_recovery_service.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "services/payments/payment_execution_service.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

#include <optional>
#include <utility>

namespace venquil {

namespace {

// Serves both as the filter for the listing and as the first part of the command ids.
const QString& kProviderCcvIts() {
    static const QString value = QStringLiteral("ccv_its");
    return value;
}
const QString& kStepRecovery() {
    static const QString value = QStringLiteral("recovery");
    return value;
}
const QString& kStepReconcile() {
    static const QString value = QStringLiteral("reconcile");
    return value;
}

} // namespace

// The reference points into `result`, so the result must outlive it. A new alternative of the
// variant needs an `attempt` member too, or the visit no longer compiles.
const PaymentAttemptEntry& recoveredAttempt(const CcvItsRecoveryResult& result) {
    return std::visit([](const auto& kind) -> const PaymentAttemptEntry& { return kind.attempt; }, result);
}

// Database, payment service, clock and id source are kept as references and must outlive the
// service.
CcvItsStartupRecoveryService::CcvItsStartupRecoveryService(AppDatabase& database,
                                                           PaymentExecutionService& payments,
                                                           QString locationId, QString deviceId,
                                                           CcvItsOpiClientOptions opiOptions,
                                                           const Clock& clock, IdSource& ids)
    : _database(database), _payments(payments), _locationId(std::move(locationId)),
      _deviceId(std::move(deviceId)), _opiOptions(std::move(opiOptions)), _clock(clock), _ids(ids) {}

// The fresh id at the end keeps the commands of one attempt apart, also when a recovery falls back
// to reconciliation. Attempt "a1", step "reconcile" and new id "u7" give
// "ccv_its.reconcile.a1.u7".
CommandMetadata CcvItsStartupRecoveryService::meta(const PaymentAttemptEntry& attempt,
                                                   const QString& step) const {
    return CommandMetadata{kProviderCcvIts() + QLatin1Char('.') + step + QLatin1Char('.') + attempt.id +
                               QLatin1Char('.') + _ids.newId(),
                           _deviceId, _clock.nowUtc().toUTC(), std::nullopt, true};
}

void CcvItsStartupRecoveryService::stop() {
    // The lifetime ends first: the exchange that the client's stop ends resumes into a dead owner and
    // records nothing.
    _lifetime.end();
    // The pointer clears itself when the client is destroyed, so between two exchanges there is
    // nothing to stop here.
    if (_client)
        _client->stop();
}

QCoro::Task<std::vector<CcvItsRecoveryResult>> CcvItsStartupRecoveryService::recover() {
    auto listing = _database.run([](AppDatabase& d) {
        return PaymentAttemptRepository(d).listInProgressByProvider(kProviderCcvIts());
    });
    const std::vector<PaymentAttemptEntry> attempts = co_await guard(_lifetime, listing);
    std::vector<CcvItsRecoveryResult> results;
    if (attempts.empty())
        co_return results;

    // The location id is copied into the job, so the job does not depend on this object.
    auto reading = _database.run([locationId = _locationId](AppDatabase& d) {
        return LocalPosPresentationPrefsRepository(d).loadForLocation(locationId).pinCcvItsConfigJson;
    });
    const std::optional<QString> configJson = co_await guard(_lifetime, reading);
    const std::optional<CcvItsConfig> config = CcvItsConfig::tryParseJsonString(configJson);

    // One at a time: at most one exchange with the terminal is open.
    for (const PaymentAttemptEntry& attempt : attempts) {
        if (config) {
            // `_client` has room for one client; a second recovery running alongside would hide
            // the first one from stop. The configuration is passed as a copy because
            // recoverAttempt moves it into its client.
            auto recovering = recoverAttempt(attempt, *config);
            results.push_back(co_await guard(_lifetime, recovering));
        } else {
            auto reconciling = reconcile(attempt);
            results.push_back(co_await guard(_lifetime, reconciling));
        }
    }
    co_return results;
}

QCoro::Task<CcvItsRecoveryResult> CcvItsStartupRecoveryService::recoverAttempt(PaymentAttemptEntry attempt,
                                                                               CcvItsConfig config) {
    // Stays empty when the client cannot be created or the request fails, which leads to
    // reconciliation below. It is declared outside the block because the client is destroyed at
    // the block's end, before anything is recorded.
    std::optional<OpiCardServiceResponse> answer;
    {
        // The client lives until its answer is in.
        auto connecting =
            outcomeOf([&] { return std::make_unique<CcvItsOpiClient>(std::move(config), _opiOptions); });
        if (connecting) {
            _client = connecting.value().get();
            auto asking = asOutcome([&] { return connecting.value()->repeatLastMessage(); });
            const TaskOutcome<std::optional<OpiCardServiceResponse>> asked =
                co_await guard(_lifetime, asking);
            if (asked)
                answer = asked.value();
        }
    }

    // Only the attempt's own RequestID tells its outcome; a later transaction on the terminal hides it.
    const bool belongsToAttempt =
        answer && answer->requestId == CcvItsOpiMessages::toNumericRequestId(attempt.idempotencyKey);
    // Without an answer the first test already holds, so the second reads only an answer that
    // exists. An unavailable device gives no verdict on the payment, even under the matching id.
    if (!belongsToAttempt || answer->overallResult == OpiOverallResult::deviceUnavailable) {
        auto reconciling = reconcile(attempt);
        co_return co_await reconciling;
    }

    // Of the results that get this far, success completes the attempt and each other one is
    // recorded as declined.
    const bool approved = answer->overallResult == OpiOverallResult::success;
    auto recording = asOutcome([&] {
        if (approved) {
            std::optional<QString> reference;
            if (answer->receiptData)
                reference = answer->receiptData->toJsonString();
            return _payments.recoverFromKnownResult(attempt.id, meta(attempt, kStepRecovery()),
                                                    PaymentProviderStatusKind::completed, reference);
        }
        return _payments.recoverFromKnownResult(attempt.id, meta(attempt, kStepRecovery()),
                                                PaymentProviderStatusKind::failed, std::nullopt,
                                                payment_provider_codes::kDeclined());
    });
    const TaskOutcome<CommandResult<QString>> recorded = co_await guard(_lifetime, recording);
    // Recording can fail by an exception or by a failed command result; either way the attempt is
    // handed over under a new command id.
    if (!recorded || recorded->isFailure()) {
        auto reconciling = reconcile(attempt);
        co_return co_await reconciling;
    }
    // The attempt is moved only now, because the recording and the fallback above still read it.
    if (approved)
        co_return CcvItsRecoveryCompleted{std::move(attempt)};
    co_return CcvItsRecoveryFailed{std::move(attempt)};
}

QCoro::Task<CcvItsRecoveryResult> CcvItsStartupRecoveryService::reconcile(PaymentAttemptEntry attempt) {
    // A failure is reported as handed over all the same; an attempt left "in_progress" is tried again
    // next start.
    auto reconciling = asOutcome([&] {
        return _payments.recoverFromKnownResult(attempt.id, meta(attempt, kStepReconcile()),
                                                PaymentProviderStatusKind::unknown);
    });
    // The outcome is dropped, so a failed hand-over does not keep recover from going on to the
    // next attempt. An ended lifetime still breaks off here, through guard.
    co_await guard(_lifetime, reconciling);
    co_return CcvItsRecoveryReconciled{std::move(attempt)};
}

} // namespace venquil
