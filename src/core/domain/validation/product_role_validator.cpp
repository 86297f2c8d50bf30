/*
 * Holds the rules for product roles and for the price mode of a condiment link, as exact text
 * comparisons without state. The validate methods answer with nothing or with a
 * "validation.invalid_state" issue carrying a Dutch message; the two predicates answer plain
 * questions about a role, and the link check builds on one of them.
 */
#include "core/domain/validation/product_role_validator.h"

namespace venquil {

namespace {

ValidationIssue productRoleValidatorInvalidState(const QString& message) {
    return {QStringLiteral("validation.invalid_state"), message};
}

} // namespace

std::optional<ValidationIssue> ProductRoleValidator::validateProductRole(const QString& productRole) {
    // Trimming serves only this emptiness test. The comparison below uses the text as given, so "
    // normal " is reported as unknown.
    if (productRole.trimmed().isEmpty())
        return productRoleValidatorInvalidState(QStringLiteral("Productrol is verplicht."));
    if (productRole == QLatin1String("normal") || productRole == QLatin1String("condiment") ||
        productRole == QLatin1String("both") || productRole == QLatin1String("hidden"))
        return std::nullopt;
    return productRoleValidatorInvalidState(QStringLiteral("Onbekende productrol: ") + productRole);
}

// "both" satisfies this predicate and the grid one, while an unknown role satisfies neither.
bool ProductRoleValidator::canActAsModifierProduct(const QString& productRole) {
    return productRole == QLatin1String("condiment") || productRole == QLatin1String("both") ||
           productRole == QLatin1String("hidden");
}

bool ProductRoleValidator::canAppearOnMainProductGrid(const QString& productRole) {
    return productRole == QLatin1String("normal") || productRole == QLatin1String("both");
}

std::optional<ValidationIssue>
ProductRoleValidator::validateModifierLinkPriceMode(const std::optional<QString>& priceMode) {
    // An absent mode and a blank one get the same message; there is no default price mode.
    if (!priceMode || priceMode->trimmed().isEmpty())
        return productRoleValidatorInvalidState(
            QStringLiteral("Prijsmodus voor condimentkoppeling is verplicht."));
    if (*priceMode == QLatin1String("product_price") || *priceMode == QLatin1String("override_price") ||
        *priceMode == QLatin1String("free"))
        return std::nullopt;
    return productRoleValidatorInvalidState(QStringLiteral("Onbekende prijsmodus: ") + *priceMode);
}

std::optional<ValidationIssue> ProductRoleValidator::validateModifierProductRole(const QString& productRole) {
    // Of the known roles only "normal" is refused. Empty and unknown texts are refused too, and
    // the message shows the role as it was given.
    if (canActAsModifierProduct(productRole))
        return std::nullopt;
    return productRoleValidatorInvalidState(
        QStringLiteral(
            "Alleen producten met rol condiment, both of hidden mogen als condiment gekoppeld worden (nu: ") +
        productRole + QStringLiteral(")."));
}

} // namespace venquil
