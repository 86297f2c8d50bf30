#pragma once

#include "core/commands/command_result.h"

#include <QString>

#include <optional>

namespace venquil {

// Shape checks of an order line.
class OrderLineValidator {
public:
    static std::optional<ValidationIssue> validateLineType(const QString& lineType);
    // Waste, own use, representation and correction lines need a reason code or a reason text.
    static std::optional<ValidationIssue> validateReasonFields(const QString& lineType,
                                                               const std::optional<QString>& reasonCode,
                                                               const std::optional<QString>& reasonText);
};

} // namespace venquil
