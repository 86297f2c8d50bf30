#pragma once

#include "core/commands/command_result.h"

#include <QString>

#include <optional>

namespace venquil {

// The order type and sales channel texts of an order.
class OrderTypeChannelValidator {
public:
    static std::optional<ValidationIssue> validateOrderType(const QString& orderType);
    static std::optional<ValidationIssue> validateSalesChannel(const QString& salesChannel);
};

} // namespace venquil
