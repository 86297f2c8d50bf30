#pragma once

// Checks of the settlement fields of a sale. Enumeration texts are compared exactly.

#include "core/commands/command_result.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

class SettlementValidator {
public:
    static std::optional<ValidationIssue>
    validateDueDateNotBeforeSaleDate(const std::optional<QDateTime>& dueDate, const QDateTime& saleDate);
    static std::optional<ValidationIssue> validatePaymentStatus(const QString& status);
    static std::optional<ValidationIssue> validateSettlementType(const QString& settlementType);
    // An absent or blank intent passes.
    static std::optional<ValidationIssue> validateSettlementIntent(const std::optional<QString>& intent);
    static std::optional<ValidationIssue>
    validateAccountSettlementRequiresCustomer(const std::optional<QString>& customerId,
                                              const QString& settlementType);
};

} // namespace venquil
