/*
 * Answers payment calls from scripts kept per attempt id, through futures that are already
 * finished, so a caller never waits. Start and status calls are counted before the script is
 * looked up, so unscripted attempts count too; a cancel neither counts nor touches a script.
 */
#include "core/integrations/payments/mock_async_payment_provider.h"

#include <QFuture>

namespace venquil {

namespace {
// Looks up with find, which adds no entry: an attempt that was never called gives 0 and the map
// stays as it was.
int countOf(const std::map<QString, int>& counts, const QString& attemptId) {
    const auto found = counts.find(attemptId);
    return found == counts.end() ? 0 : found->second;
}
} // namespace

QFuture<PaymentProviderResult> MockAsyncPaymentProvider::startPayment(const PaymentAttemptEntry& attempt) {
    ++_startCalls[attempt.id];
    const auto scripted = startResults.find(attempt.id);
    if (scripted != startResults.end())
        return QtFuture::makeReadyFuture(PaymentProviderResult(scripted->second));
    return QtFuture::makeReadyFuture(PaymentProviderResult{});
}

QFuture<PaymentProviderStatus> MockAsyncPaymentProvider::getStatus(const PaymentAttemptEntry& attempt) {
    ++_statusCalls[attempt.id];
    const auto script = statusScripts.find(attempt.id);
    if (script == statusScripts.end() || script->second.empty())
        return QtFuture::makeReadyFuture(PaymentProviderStatus{});
    PaymentProviderStatus next = script->second.front();
    // The last status stays in the queue. With in_progress, completed the first call removes
    // in_progress and later calls keep getting completed.
    if (script->second.size() > 1)
        script->second.pop_front();
    return QtFuture::makeReadyFuture(std::move(next));
}

QFuture<void> MockAsyncPaymentProvider::cancelPayment(const PaymentAttemptEntry&) {
    return QtFuture::makeReadyFuture();
}

int MockAsyncPaymentProvider::startCallCount(const QString& attemptId) const {
    return countOf(_startCalls, attemptId);
}

int MockAsyncPaymentProvider::statusCallCount(const QString& attemptId) const {
    return countOf(_statusCalls, attemptId);
}

} // namespace venquil
