/*
 * Checks a customer's name and email independently of each other, returning an issue on failure
 * and nullopt on a pass.
 */
#include "core/domain/validation/customer_validator.h"

#include <QRegularExpression>

namespace venquil {

std::optional<ValidationIssue> CustomerValidator::validateName(const QString& name) {
    if (name.trimmed().isEmpty())
        return ValidationIssue{QStringLiteral("validation.required"),
                               QStringLiteral("Customer name is required.")};
    return std::nullopt;
}

std::optional<ValidationIssue> CustomerValidator::validateEmail(const std::optional<QString>& email) {
    if (!email)
        return std::nullopt;
    // Trimming serves the check alone: the caller's text keeps its outer blanks and must be
    // trimmed separately if it is stored.
    const QString address = email->trimmed();
    if (address.isEmpty())
        return std::nullopt;
    // Unicode properties so that \s also covers non-ASCII whitespace such as a no-break space.
    static const QRegularExpression pattern(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (pattern.match(address).hasMatch())
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_format"),
                           QStringLiteral("Invalid email format.")};
}

} // namespace venquil
