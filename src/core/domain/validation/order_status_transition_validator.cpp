/*
 * Decides whether an order may move between two statuses by looking the current one up in a fixed
 * successor table; it answers with nothing when the move is listed and with an issue otherwise.
 * Texts are compared exactly, case and spaces included.
 */
#include "core/domain/validation/order_status_transition_validator.h"

#include <QStringList>

namespace venquil {

namespace {

QStringList allowedAfter(const QString& status) {
    if (status == QLatin1String("open"))
        return {QStringLiteral("parked"), QStringLiteral("cancelled"), QStringLiteral("finalized"),
                QStringLiteral("transferred")};
    // "finalized" is not listed here: a parked order has to go back to "open" first.
    if (status == QLatin1String("parked"))
        return {QStringLiteral("open"), QStringLiteral("cancelled"), QStringLiteral("transferred")};
    // Cancelled, finalized, transferred and unknown statuses have no successors, so every move out
    // of them is refused.
    return {};
}

} // namespace

std::optional<ValidationIssue> OrderStatusTransitionValidator::validate(const QString& currentStatus,
                                                                        const QString& requestedStatus) {
    if (allowedAfter(currentStatus).contains(requestedStatus))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_status_transition"),
                           QStringLiteral("Order transition ") + currentStatus + QStringLiteral(" -> ") +
                               requestedStatus + QStringLiteral(" is not allowed.")};
}

} // namespace venquil
