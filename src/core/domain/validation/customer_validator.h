#pragma once

#include "core/commands/command_result.h"

#include <QString>

#include <optional>

namespace venquil {

// Shape checks of a customer.
class CustomerValidator {
public:
    static std::optional<ValidationIssue> validateName(const QString& name);
    // An absent or blank address passes; otherwise the trimmed address needs one "@", no whitespace and a dot
    // with text on both sides after the "@".
    static std::optional<ValidationIssue> validateEmail(const std::optional<QString>& email);
};

} // namespace venquil
