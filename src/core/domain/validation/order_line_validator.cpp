/*
 * Checks an order line's type and the reason that some types require. The two checks are separate:
 * the reason check lets an unknown type pass, so the type has to be validated by its own method.
 */
#include "core/domain/validation/order_line_validator.h"

#include "core/domain/sales/foundation_enums.h"

namespace venquil {

namespace {

bool orderLineValidatorIsBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

} // namespace

std::optional<ValidationIssue> OrderLineValidator::validateLineType(const QString& lineType) {
    if (isValidOrderLineType(lineType))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_enum"), QStringLiteral("Invalid lineType.")};
}

std::optional<ValidationIssue>
OrderLineValidator::validateReasonFields(const QString& lineType, const std::optional<QString>& reasonCode,
                                         const std::optional<QString>& reasonText) {
    // For these four types one of the two fields is enough: "waste" with a blank code and the text
    // "broken" passes. Other types pass with or without a reason.
    const bool needsReason = lineType == QLatin1String("waste") || lineType == QLatin1String("own_use") ||
                             lineType == QLatin1String("representation") ||
                             lineType == QLatin1String("correction");
    if (needsReason && orderLineValidatorIsBlank(reasonCode) && orderLineValidatorIsBlank(reasonText))
        return ValidationIssue{QStringLiteral("validation.required"),
                               QStringLiteral("reasonCode or reasonText is required for this line type.")};
    return std::nullopt;
}

} // namespace venquil
