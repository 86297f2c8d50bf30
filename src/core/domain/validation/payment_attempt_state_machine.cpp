/*
 * Judges a requested status change of a payment attempt: both texts are parsed into enum values
 * first, and the pair is then looked up in a switch over the current status. Text that does not
 * parse and a step that is not allowed give different issue codes, so a caller can tell them
 * apart.
 */
#include "core/domain/validation/payment_attempt_state_machine.h"

#include "core/domain/sales/foundation_enums.h"

#include <initializer_list>

namespace venquil {

namespace {

using Status = PaymentAttemptStatus;

bool isAllowed(Status from, Status to) {
    auto oneOf = [to](std::initializer_list<Status> allowed) {
        for (const Status status : allowed) {
            if (status == to)
                return true;
        }
        return false;
    };
    // There is no default branch, so a compiler can warn when a new status gets no case. Steps
    // only go forward: created to authorized is refused because authorized is reached through
    // in_progress.
    switch (from) {
    case Status::created:
        return oneOf({Status::in_progress, Status::completed, Status::failed, Status::timeout,
                      Status::requires_reconciliation, Status::cancelled});
    case Status::in_progress:
        return oneOf({Status::authorized, Status::completed, Status::failed, Status::timeout,
                      Status::requires_reconciliation, Status::cancelled});
    case Status::authorized:
        return oneOf({Status::completed, Status::failed, Status::timeout, Status::requires_reconciliation,
                      Status::cancelled});
    // A timed-out attempt cannot become completed directly; it has to pass through
    // requires_reconciliation.
    case Status::timeout:
        return oneOf({Status::requires_reconciliation, Status::failed});
    case Status::requires_reconciliation:
        return oneOf({Status::completed, Status::failed});
    case Status::completed:
    case Status::failed:
    case Status::cancelled:
        return false;
    }
    // Reached only by a value that matches no case; it is refused.
    return false;
}

} // namespace

std::optional<ValidationIssue>
PaymentAttemptStateMachine::validateTransition(const QString& currentStatus, const QString& requestedStatus) {
    const std::optional<Status> from = parsePaymentAttemptStatus(currentStatus);
    const std::optional<Status> to = parsePaymentAttemptStatus(requestedStatus);
    if (!from || !to)
        return ValidationIssue{QStringLiteral("validation.invalid_enum"),
                               QStringLiteral("Invalid payment attempt status.")};
    // The equality test comes first because the table lists no status as its own successor;
    // completed to completed passes here, while completed to failed is refused.
    if (*from == *to || isAllowed(*from, *to))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("payment.invalid_transition"),
                           QStringLiteral("Invalid payment attempt transition: ") + currentStatus +
                               QStringLiteral(" -> ") + requestedStatus + QStringLiteral(".")};
}

} // namespace venquil
