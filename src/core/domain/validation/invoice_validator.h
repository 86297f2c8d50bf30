#pragma once

#include "core/commands/command_result.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// Shape checks of an invoice.
class InvoiceValidator {
public:
    static std::optional<ValidationIssue> validateCustomerId(const QString& customerId);
    // Equal dates pass.
    static std::optional<ValidationIssue> validateDueDateRange(const QDateTime& invoiceDate,
                                                               const QDateTime& dueDate);
};

} // namespace venquil
