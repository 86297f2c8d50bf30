#pragma once

#include "core/commands/command_result.h"

#include <QString>

#include <optional>

namespace venquil {

// The allowed steps of a payment attempt between its statuses. Staying in the same status is always allowed;
// "completed", "failed" and "cancelled" are final.
class PaymentAttemptStateMachine {
public:
    static std::optional<ValidationIssue> validateTransition(const QString& currentStatus,
                                                             const QString& requestedStatus);
};

} // namespace venquil
