/*
 * Turns the yes-or-no enumeration checks of the sales domain into validation issues: nothing for
 * an accepted text, otherwise the shared code "validation.invalid_enum" with a message that tells
 * the two fields apart. Which texts are accepted is decided by the functions of
 * foundation_enums.h.
 */
#include "core/domain/validation/order_type_channel_validator.h"

#include "core/domain/sales/foundation_enums.h"

namespace venquil {

std::optional<ValidationIssue> OrderTypeChannelValidator::validateOrderType(const QString& orderType) {
    if (isValidOrderType(orderType))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_enum"), QStringLiteral("Invalid order type.")};
}

std::optional<ValidationIssue> OrderTypeChannelValidator::validateSalesChannel(const QString& salesChannel) {
    if (isValidSalesChannel(salesChannel))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_enum"),
                           QStringLiteral("Invalid sales channel.")};
}

} // namespace venquil
