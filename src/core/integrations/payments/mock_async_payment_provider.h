#pragma once

#include "core/integrations/payments/payment_provider.h"

#include <QString>

#include <deque>
#include <map>

namespace venquil {

// A provider whose answers are scripted per attempt id ("future_provider"). The running system registers it
// with empty scripts; tests of the payment flow fill them.
class MockAsyncPaymentProvider final : public PaymentProvider {
public:
    static const QString& kProviderId() {
        static const QString value = QStringLiteral("future_provider");
        return value;
    }

    QString providerId() const override { return kProviderId(); }
    // Counts the call, then the scripted result of the attempt, or started without reference or code.
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) override;
    // Counts the call, then takes the next scripted status; the last one repeats. Without a script unknown.
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) override;
    QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) override;

    int startCallCount(const QString& attemptId) const;
    int statusCallCount(const QString& attemptId) const;

    std::map<QString, PaymentProviderResult> startResults;
    std::map<QString, std::deque<PaymentProviderStatus>> statusScripts;

private:
    std::map<QString, int> _startCalls;
    std::map<QString, int> _statusCalls;
};

} // namespace venquil
