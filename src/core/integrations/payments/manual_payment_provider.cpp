/*
 * Answers each payment call at once with a ready future and contacts nothing. Starting and
 * querying take their reference from the same helper, so both report the same one as long as the
 * attempt's id and external reference stay unchanged.
 */
#include "core/integrations/payments/manual_payment_provider.h"

#include <QFuture>

namespace venquil {

QString ManualPaymentProvider::referenceFor(const PaymentAttemptEntry& attempt) {
    // Only presence counts, so even an empty reference is kept. Without one, id "a1" gives
    // "manual-a1".
    if (attempt.externalReference)
        return *attempt.externalReference;
    return QStringLiteral("manual-") + attempt.id;
}

QFuture<PaymentProviderResult> ManualPaymentProvider::startPayment(const PaymentAttemptEntry& attempt) {
    return QtFuture::makeReadyFuture(PaymentProviderResult{PaymentProviderStartStatus::immediate_success,
                                                           referenceFor(attempt), std::nullopt});
}

QFuture<PaymentProviderStatus> ManualPaymentProvider::getStatus(const PaymentAttemptEntry& attempt) {
    return QtFuture::makeReadyFuture(
        PaymentProviderStatus{PaymentProviderStatusKind::completed, referenceFor(attempt), std::nullopt});
}

QFuture<void> ManualPaymentProvider::cancelPayment(const PaymentAttemptEntry&) {
    return QtFuture::makeReadyFuture();
}

} // namespace venquil
