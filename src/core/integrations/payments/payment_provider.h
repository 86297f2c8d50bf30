#pragma once

// The interface every payment provider implements (manual, card terminal, cloud terminals, QR, the
// on-device payment app) and the two answers it gives. Core declares it; the providers that talk to a
// device or a service live in the services layer.

#include "core/domain/enum_names.h"
#include "core/domain/sales/order_entries.h"

#include <QFuture>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

// Outcome of starting a payment.
enum class PaymentProviderStartStatus { started, immediate_success, immediate_failure };
template <> struct EnumNames<PaymentProviderStartStatus> {
    static constexpr std::string_view typeName = "PaymentProviderStartStatus";
    static constexpr std::array<std::string_view, 3> names{"started", "immediate_success",
                                                           "immediate_failure"};
};

// State of a payment as the provider sees it.
enum class PaymentProviderStatusKind { in_progress, completed, failed, unknown };
template <> struct EnumNames<PaymentProviderStatusKind> {
    static constexpr std::string_view typeName = "PaymentProviderStatusKind";
    static constexpr std::array<std::string_view, 4> names{"in_progress", "completed", "failed", "unknown"};
};

// What `startPayment` answers. `errorCode` is a dotted failure code, used with immediate_failure only.
struct PaymentProviderResult {
    PaymentProviderStartStatus status = PaymentProviderStartStatus::started;
    std::optional<QString> externalReference;
    std::optional<QString> errorCode;

    bool operator==(const PaymentProviderResult&) const = default;
};

// What `getStatus` answers. With completed the reference (or receipt data) to store on the attempt; with
// failed the dotted reason to store; with unknown a diagnostic code callers ignore.
struct PaymentProviderStatus {
    PaymentProviderStatusKind kind = PaymentProviderStatusKind::unknown;
    std::optional<QString> externalReference;
    std::optional<QString> failureReason;

    bool operator==(const PaymentProviderStatus&) const = default;
};

// Failure codes the payment execution interprets; providers add their own, prefixed with their id.
namespace payment_provider_codes {
inline const QString& kDeclined() {
    static const QString value = QStringLiteral("provider.declined");
    return value;
}
inline const QString& kUncertainPrefix() {
    static const QString value = QStringLiteral("provider.uncertain");
    return value;
}
inline const QString& kTimeout() {
    static const QString value = QStringLiteral("provider.timeout");
    return value;
}
inline const QString& kUnreachable() {
    static const QString value = QStringLiteral("provider.unreachable");
    return value;
}
// The attempt names a provider this register has not registered.
inline const QString& kNotRegistered() {
    static const QString value = QStringLiteral("provider.not_registered");
    return value;
}
} // namespace payment_provider_codes

// A provider that carries out payment attempts. Every operation is called on the event loop and answers
// through a QFuture, so a provider that waits for a device or a service finishes the future later and a
// caller co_awaits it; providers that know the answer at once return a ready future. An operation may fail
// by throwing or by a future that carries an exception: the caller treats a failed start as
// "provider.unreachable", a failed status as unknown, and ignores a failed cancel.
class PaymentProvider {
public:
    virtual ~PaymentProvider() = default;

    // The registry key; equals the `provider` of the attempts this provider handles.
    virtual QString providerId() const = 0;

    // Starts the payment. A provider that needs the customer at a device answers started at once and works
    // on in the background; a repeated start of a payment still running must not start a second one.
    virtual QFuture<PaymentProviderResult> startPayment(const PaymentAttemptEntry& attempt) = 0;

    // Polled while the attempt is open (about every 2 seconds): answers from what the provider already
    // knows where it can.
    virtual QFuture<PaymentProviderStatus> getStatus(const PaymentAttemptEntry& attempt) = 0;

    // Best effort: asks the provider to stop the payment; never changes the attempt.
    virtual QFuture<void> cancelPayment(const PaymentAttemptEntry& attempt) = 0;
};

} // namespace venquil
