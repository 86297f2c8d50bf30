#pragma once

// QR payments: asks the MultiSafepay routes of the cloud customer API for a QR order and hands back the
// payment address the sales screen shows as a QR code while the payment is polled. Runs on the event loop
// and keeps no per-attempt state.

#include "core/integrations/payments/payment_provider.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_api_http.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QNetworkAccessManager;

namespace venquil {

class MultisafepayQrPaymentProvider : public PaymentProvider {
public:
    static constexpr int kStartTimeoutMs = 25000;
    static constexpr int kStatusTimeoutMs = 20000;
    static constexpr int kCancelTimeoutMs = 15000;
    static constexpr const char* kGateway = "IDEALQR";
    static constexpr int kSecondsActive = 300;

    MultisafepayQrPaymentProvider(PosDeviceIdentity identity, std::optional<QString> baseUrl,
                                  QNetworkAccessManager& network)
        : _identity(std::move(identity)), _baseUrl(std::move(baseUrl)), _network(network) {}

    QString providerId() const override { return QStringLiteral("multisafepay_qr"); }
    // A start that gets no HTTP answer fails (the future carries CustomerApiTransportError): the QR order
    // either exists with its address or the attempt fails.
    QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) override;
    // A poll that gets no HTTP answer fails too; the caller counts it as unknown.
    QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) override;
    QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) override;

    // The attempt's order id (its idempotency key without one), trimmed and cut to 50 characters.
    static QString merchantOrderIdFor(const PaymentAttemptEntry& attempt);

private:
    QCoro::Task<PaymentProviderResult> start(PaymentAttemptEntry attempt);
    QCoro::Task<PaymentProviderStatus> status(PaymentAttemptEntry attempt);
    QCoro::Task<void> cancel(PaymentAttemptEntry attempt);

    PosDeviceIdentity _identity;
    std::optional<QString> _baseUrl;
    QNetworkAccessManager& _network;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
