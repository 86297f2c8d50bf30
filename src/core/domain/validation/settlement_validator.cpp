/*
 * Checks the settlement fields of a sale one at a time, each method on its own and without state,
 * answering with nothing or with one issue. No method calls another, so a caller that wants the
 * full set of checks has to call each of them.
 */
#include "core/domain/validation/settlement_validator.h"

#include "core/domain/sales/foundation_enums.h"

namespace venquil {

std::optional<ValidationIssue>
SettlementValidator::validateDueDateNotBeforeSaleDate(const std::optional<QDateTime>& dueDate,
                                                      const QDateTime& saleDate) {
    // An absent due date passes, and so does one equal to the sale date. Whole date-times are
    // compared, so the time of day counts as well.
    if (dueDate && *dueDate < saleDate)
        return ValidationIssue{QStringLiteral("validation.invalid_date_range"),
                               QStringLiteral("Due date cannot be before sale date.")};
    return std::nullopt;
}

std::optional<ValidationIssue> SettlementValidator::validatePaymentStatus(const QString& status) {
    if (!isValidPaymentStatus(status))
        return ValidationIssue{QStringLiteral("validation.invalid_enum"),
                               QStringLiteral("Invalid payment status.")};
    return std::nullopt;
}

std::optional<ValidationIssue> SettlementValidator::validateSettlementType(const QString& settlementType) {
    if (!isValidSaleSettlementType(settlementType))
        return ValidationIssue{QStringLiteral("validation.invalid_enum"),
                               QStringLiteral("Invalid settlement type.")};
    return std::nullopt;
}

std::optional<ValidationIssue>
SettlementValidator::validateSettlementIntent(const std::optional<QString>& intent) {
    // Blankness is judged on the trimmed text, but a non-blank intent goes to the enumeration
    // check untrimmed.
    if (!intent || intent->trimmed().isEmpty() || isValidSettlementIntent(*intent))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_settlement_intent"),
                           QStringLiteral("Invalid settlement intent.")};
}

std::optional<ValidationIssue>
SettlementValidator::validateAccountSettlementRequiresCustomer(const std::optional<QString>& customerId,
                                                               const QString& settlementType) {
    // Only the exact type "account" needs a customer, and a blank customer id counts as none.
    // Another type passes even when it is unknown; refusing that is the work of
    // validateSettlementType.
    if (settlementType != QLatin1String("account") || (customerId && !customerId->trimmed().isEmpty()))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.required"),
                           QStringLiteral("Account settlement requires a customer.")};
}

} // namespace venquil
