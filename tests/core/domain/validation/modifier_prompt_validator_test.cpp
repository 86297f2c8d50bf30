/*
 * Tests the rules for prompt groups and their options: required names, permitted sources and
 * prompt types, the allowed number of choices, and when a priced option needs a linked product.
 * Each table row holds the input and the full expected text, so a changed code or wording fails as
 * well as a changed verdict. Where an input breaks several rules, the expected text also fixes
 * which one is reported first.
 */
#include "core/domain/validation/modifier_prompt_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::modifier_prompt_validator_test {
namespace {

// Turns a result into one string, either ok or the code and message joined by a colon, so that
// accepted and refused cases fit in the same table column.
std::string describe(const std::optional<ValidationIssue>& issue) {
    return issue ? (issue->reasonCode + QStringLiteral(": ") + issue->message).toStdString() : "ok";
}

// The label is put in front of the fixed wording, so one check serves groups, order lines and
// other named things. A name of only spaces or a tab counts as empty.
TEST(ModifierPromptValidatorTest, RequiredNameCarriesTheLabel) {
    struct Case {
        const char* name;
        const char* label;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Sauzen", "Prompt group", "ok"},
        {"", "Prompt group", "validation.required: Prompt group name is required."},
        {"   ", "Order line", "validation.required: Order line name is required."},
        {"", "Gift card line", "validation.required: Gift card line name is required."},
        {"\t", "Condiment", "validation.required: Condiment name is required."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(ModifierPromptValidator::validateRequiredName(QString::fromLatin1(c.name),
                                                                         QString::fromLatin1(c.label))),
                  c.expected)
            << c.label;
}

TEST(ModifierPromptValidatorTest, SourceAndPromptType) {
    struct Case {
        // Both checks share this signature, so a pointer to the one under test lets a single table
        // cover them. The values are matched exactly: Local is refused although local is accepted.
        std::optional<ValidationIssue> (*check)(const QString&);
        const char* text;
        std::string expected;
    };
    const std::string badSource = "validation.invalid_enum: Invalid source value.";
    const std::string badType = "validation.invalid_enum: Invalid promptType value.";
    const std::vector<Case> cases = {
        {&ModifierPromptValidator::validateSource, "local", "ok"},
        {&ModifierPromptValidator::validateSource, "cloud", "ok"},
        {&ModifierPromptValidator::validateSource, "system", "ok"},
        {&ModifierPromptValidator::validateSource, "Local", badSource},
        {&ModifierPromptValidator::validateSource, "synced", badSource},
        {&ModifierPromptValidator::validatePromptType, "single_choice", "ok"},
        {&ModifierPromptValidator::validatePromptType, "multi_choice", "ok"},
        {&ModifierPromptValidator::validatePromptType, "text_note", "ok"},
        {&ModifierPromptValidator::validatePromptType, "text", badType},
        {&ModifierPromptValidator::validatePromptType, "", badType},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.check(QString::fromLatin1(c.text))), c.expected) << c.text;
}

TEST(ModifierPromptValidatorTest, Choices) {
    struct Case {
        bool required;
        // Here max stands before min, in the order the validator takes them. Both are qint64, so
        // swapping them in a row would still compile.
        qint64 max;
        qint64 min;
        const char* type;
        std::string expected;
    };
    const std::string textNoteCounts =
        "validation.invalid_amount: text_note prompt groups must use minChoices = 0 and maxChoices = 0 (POS "
        "ondersteunt in deze fase geen vrije-tekstnotitie).";
    // The rows show the order of the rules. The comparison of min with max comes first, so a
    // text_note with min 2 and max 1 gets that message and not the one about counts. The limits of
    // the type follow, and the required flag comes last: a required single_choice with max 2 and
    // min 0 is told about maxChoices. A required text_note is refused even with both counts at 0.
    const std::vector<Case> cases = {
        {false, 0, 0, "text_note", "ok"},
        {true, 0, 0, "text_note",
         "validation.invalid_amount: text_note cannot be required until the POS supports free-text notes."},
        {false, 1, 0, "text_note", textNoteCounts},
        {true, 1, 1, "text_note", textNoteCounts},
        {false, 1, 2, "text_note", "validation.invalid_amount: minChoices must be <= maxChoices."},
        {false, 2, 3, "multi_choice", "validation.invalid_amount: minChoices must be <= maxChoices."},
        {true, 3, 0, "multi_choice",
         "validation.invalid_amount: Required prompt group needs minChoices >= 1."},
        {true, 3, 1, "multi_choice", "ok"},
        {false, 3, 0, "multi_choice", "ok"},
        {false, 1, 0, "single_choice", "ok"},
        {true, 1, 1, "single_choice", "ok"},
        {true, 1, 0, "single_choice",
         "validation.invalid_amount: Required prompt group needs minChoices >= 1."},
        {false, 2, 0, "single_choice", "validation.invalid_amount: single_choice requires maxChoices = 1."},
        {true, 2, 0, "single_choice", "validation.invalid_amount: single_choice requires maxChoices = 1."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(ModifierPromptValidator::validateChoices(c.required, c.max, c.min,
                                                                    QString::fromLatin1(c.type))),
                  c.expected)
            << c.type << " required " << c.required << " min " << c.min << " max " << c.max;
}

// An override price needs a linked product only when it is above zero; 0, -10 and no price at all
// pass without one. The product_price mode needs the link even when no price is given, and free
// never asks for it in these rows, not even with a price of 50.
TEST(ModifierPromptValidatorTest, PromptOptionPriceMode) {
    const std::string needsLink =
        "validation.invalid_state: Een betaalde extra moet aan een condiment-artikel "
        "gekoppeld zijn (met eigen omzetgroep + BTW).";
    struct Case {
        std::optional<QString> linkedProductId;
        std::optional<qint64> price;
        std::optional<QString> mode;
        std::string expected;
    };
    const QString product = QStringLiteral("product-7");
    // A linked id of one space counts as no link. A missing or blank mode is reported as required,
    // while an unknown one such as Free is quoted back in the message.
    const std::vector<Case> cases = {
        {std::nullopt, 0, QStringLiteral("override_price"), "ok"},
        {std::nullopt, std::nullopt, QStringLiteral("override_price"), "ok"},
        {std::nullopt, -10, QStringLiteral("override_price"), "ok"},
        {std::nullopt, 50, QStringLiteral("override_price"), needsLink},
        {QStringLiteral(" "), 1, QStringLiteral("override_price"), needsLink},
        {product, 50, QStringLiteral("override_price"), "ok"},
        {std::nullopt, std::nullopt, QStringLiteral("product_price"), needsLink},
        {product, std::nullopt, QStringLiteral("product_price"), "ok"},
        {std::nullopt, 50, QStringLiteral("free"), "ok"},
        {product, 50, QStringLiteral("Free"), "validation.invalid_state: Onbekende prijsmodus: Free"},
        {product, 50, std::nullopt,
         "validation.invalid_state: Prijsmodus voor condimentkoppeling is verplicht."},
        {product, 50, QStringLiteral("  "),
         "validation.invalid_state: Prijsmodus voor condimentkoppeling is verplicht."},
    };
    // A missing price is printed as -999 on failure, which no row uses as a real price.
    for (const Case& c : cases)
        EXPECT_EQ(describe(ModifierPromptValidator::validatePromptOptionPriceMode(c.linkedProductId, c.price,
                                                                                  c.mode)),
                  c.expected)
            << c.mode.value_or(QStringLiteral("<none>")).toStdString() << " " << c.price.value_or(-999);
}

} // namespace
} // namespace venquil::modifier_prompt_validator_test
