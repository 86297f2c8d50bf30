#pragma once

#include "core/commands/command_result.h"

#include <QString>

#include <optional>

namespace venquil {

// Product roles ("normal", "condiment", "both", "hidden") and the price modes of a condiment link
// ("product_price", "override_price", "free").
class ProductRoleValidator {
public:
    static std::optional<ValidationIssue> validateProductRole(const QString& productRole);
    // Condiment, both and hidden products may be linked as an option of another product.
    static bool canActAsModifierProduct(const QString& productRole);
    // Normal and both products are sold from the main product grid.
    static bool canAppearOnMainProductGrid(const QString& productRole);
    static std::optional<ValidationIssue>
    validateModifierLinkPriceMode(const std::optional<QString>& priceMode);
    static std::optional<ValidationIssue> validateModifierProductRole(const QString& productRole);
};

} // namespace venquil
