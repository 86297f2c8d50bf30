#pragma once

#include "core/commands/command_result.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace venquil {

// Checks of prompt groups (the choices offered with a product) and their options.
class ModifierPromptValidator {
public:
    // label names the thing: "Prompt group", "Order line", "Gift card line", "Condiment".
    static std::optional<ValidationIssue> validateRequiredName(const QString& name, const QString& label);
    static std::optional<ValidationIssue> validateSource(const QString& source);
    static std::optional<ValidationIssue> validatePromptType(const QString& promptType);
    static std::optional<ValidationIssue> validateChoices(bool isRequired, qint64 maxChoices,
                                                          qint64 minChoices, const QString& promptType);
    // A paid option must be linked to a condiment product, which carries its revenue group and VAT.
    static std::optional<ValidationIssue>
    validatePromptOptionPriceMode(const std::optional<QString>& linkedProductId,
                                  std::optional<qint64> priceCents, const std::optional<QString>& priceMode);
};

} // namespace venquil
