/*
 * Checks that an invoice has a customer id that is not blank and that its due date does not
 * precede its invoice date.
 */
#include "core/domain/validation/invoice_validator.h"

namespace venquil {

std::optional<ValidationIssue> InvoiceValidator::validateCustomerId(const QString& customerId) {
    if (customerId.trimmed().isEmpty())
        return ValidationIssue{QStringLiteral("validation.required"),
                               QStringLiteral("Invoice customer is required.")};
    return std::nullopt;
}

std::optional<ValidationIssue> InvoiceValidator::validateDueDateRange(const QDateTime& invoiceDate,
                                                                      const QDateTime& dueDate) {
    // The time of day counts: due at 00:00 on the day of an invoice made at 14:00 is rejected.
    if (dueDate < invoiceDate)
        return ValidationIssue{QStringLiteral("validation.invalid_date_range"),
                               QStringLiteral("Invoice due date cannot be before invoice date.")};
    return std::nullopt;
}

} // namespace venquil
