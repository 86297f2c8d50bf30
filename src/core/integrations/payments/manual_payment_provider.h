#pragma once

#include "core/integrations/payments/payment_provider.h"

namespace venquil {

// Payments the cashier settles by hand: cash, vouchers, payments on account, refunds, card payments on a
// stand-alone terminal, gift-card redemptions. Always done at once; keeps no state.
class ManualPaymentProvider final : public PaymentProvider {
public:
    static const QString& kProviderId() {
        static const QString value = QStringLiteral("manual");
        return value;
    }

    QString providerId() const override { return kProviderId(); }
    // immediate_success with the attempt's own reference, else "manual-" and the attempt id.
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) override;
    // completed with the same reference.
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) override;
    // Nothing to stop.
    QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) override;

    static QString referenceFor(const PaymentAttemptEntry& attempt);
};

} // namespace venquil
