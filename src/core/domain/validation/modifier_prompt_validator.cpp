/*
 * Checks the fields of prompt groups and their options, returning the first issue found or
 * nullopt. Names, sources and types are tested one by one, while the choice limits and the price
 * mode are judged in combination with other fields. The methods share no state and do not call
 * each other, so a caller has to run the ones it needs. A prompt type that names no known type is
 * not rejected by the choice check, which then applies its general rules.
 */
#include "core/domain/validation/modifier_prompt_validator.h"

#include "core/domain/sales/foundation_enums.h"
#include "core/domain/validation/product_role_validator.h"

namespace venquil {

namespace {

ValidationIssue invalidAmount(const QString& message) {
    return {QStringLiteral("validation.invalid_amount"), message};
}

} // namespace

// The label opens the message: "Condiment" gives "Condiment name is required."
std::optional<ValidationIssue> ModifierPromptValidator::validateRequiredName(const QString& name,
                                                                             const QString& label) {
    if (name.trimmed().isEmpty())
        return ValidationIssue{QStringLiteral("validation.required"),
                               label + QStringLiteral(" name is required.")};
    return std::nullopt;
}

std::optional<ValidationIssue> ModifierPromptValidator::validateSource(const QString& source) {
    if (isValidMasterdataSource(source))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_enum"),
                           QStringLiteral("Invalid source value.")};
}

std::optional<ValidationIssue> ModifierPromptValidator::validatePromptType(const QString& promptType) {
    if (isValidPromptType(promptType))
        return std::nullopt;
    return ValidationIssue{QStringLiteral("validation.invalid_enum"),
                           QStringLiteral("Invalid promptType value.")};
}

std::optional<ValidationIssue> ModifierPromptValidator::validateChoices(bool isRequired, qint64 maxChoices,
                                                                        qint64 minChoices,
                                                                        const QString& promptType) {
    // Tested first, so that a minimum of 2 with a maximum of 1 gets this message for whatever
    // prompt type.
    if (maxChoices < minChoices)
        return invalidAmount(QStringLiteral("minChoices must be <= maxChoices."));
    if (promptType == QLatin1String("text_note")) {
        if (minChoices != 0 || maxChoices != 0)
            return invalidAmount(
                QStringLiteral("text_note prompt groups must use minChoices = 0 and maxChoices = 0 "
                               "(POS ondersteunt in deze fase geen vrije-tekstnotitie)."));
        // Without this branch the general rule below would ask for minChoices >= 1, which the
        // limits just checked forbid for a text_note.
        if (isRequired)
            return invalidAmount(
                QStringLiteral("text_note cannot be required until the POS supports free-text notes."));
        return std::nullopt;
    }
    // Together with the first check this also keeps minChoices at 1 or lower.
    if (promptType == QLatin1String("single_choice") && maxChoices != 1)
        return invalidAmount(QStringLiteral("single_choice requires maxChoices = 1."));
    // The rule works one way: an optional group with minChoices 1 passes.
    if (isRequired && minChoices < 1)
        return invalidAmount(QStringLiteral("Required prompt group needs minChoices >= 1."));
    return std::nullopt;
}

std::optional<ValidationIssue>
ModifierPromptValidator::validatePromptOptionPriceMode(const std::optional<QString>& linkedProductId,
                                                       std::optional<qint64> priceCents,
                                                       const std::optional<QString>& priceMode) {
    // This has to come first: priceMode is dereferenced below, so an absent mode must not get past
    // this check.
    if (auto issue = ProductRoleValidator::validateModifierLinkPriceMode(priceMode))
        return issue;
    // An override price of 0, or an absent one, is free and needs no link, while 50 cents does.
    // With product_price the link is needed whatever priceCents holds.
    const bool needsLink = *priceMode == QLatin1String("product_price") ||
                           (*priceMode == QLatin1String("override_price") && priceCents.value_or(0) >= 1);
    // A blank id counts as no link. The product behind an id is not looked up here.
    if (needsLink && (!linkedProductId || linkedProductId->trimmed().isEmpty()))
        return ValidationIssue{
            QStringLiteral("validation.invalid_state"),
            QStringLiteral("Een betaalde extra moet aan een condiment-artikel gekoppeld zijn "
                           "(met eigen omzetgroep + BTW).")};
    return std::nullopt;
}

} // namespace venquil
