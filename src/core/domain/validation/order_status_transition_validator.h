#pragma once

#include "core/commands/command_result.h"

#include <QString>

#include <optional>

namespace venquil {

// Which order status may follow which. Staying in the same status is not a transition and is refused.
class OrderStatusTransitionValidator {
public:
    static std::optional<ValidationIssue> validate(const QString& currentStatus,
                                                   const QString& requestedStatus);
};

} // namespace venquil
