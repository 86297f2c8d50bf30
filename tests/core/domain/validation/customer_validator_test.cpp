/*
 * Tests the checks on a customer's name and email address. Each check returns an empty optional
 * when the input is acceptable and otherwise an issue with a code and a message, and both are
 * compared in full.
 */
#include "core/domain/validation/customer_validator.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::customer_validator_test {
namespace {

// Spaces, tabs and line breaks alone do not make a name.
TEST(CustomerValidatorTest, NameIsRequired) {
    EXPECT_FALSE(CustomerValidator::validateName(QStringLiteral("Jansen")));
    for (const char* blank : {"", "   ", "\t\n"}) {
        const std::optional<ValidationIssue> issue =
            CustomerValidator::validateName(QString::fromLatin1(blank));
        ASSERT_TRUE(issue);
        EXPECT_EQ(*issue, (ValidationIssue{"validation.required", "Customer name is required."}));
    }
}

// The address is optional, so a missing or blank one passes, and spaces around it are ignored.
// Otherwise it needs exactly one @ and a dot in the domain with text on both sides. Whitespace
// inside is refused, including a non-breaking space. The row with a line break makes sure the
// whole text is matched and not just its first line.
TEST(CustomerValidatorTest, EmailFormat) {
    struct Case {
        std::optional<QString> email;
        bool valid;
    };
    const std::vector<Case> cases = {
        {std::nullopt, true},
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral("info@voorbeeld.nl"), true},
        {QStringLiteral("  info@voorbeeld.nl  "), true},
        {QStringLiteral("a.b@c.d.e"), true},
        {QStringLiteral("Info@Voorbeeld.NL"), true},
        {QStringLiteral("info@voorbeeld"), false},
        {QStringLiteral("in fo@voorbeeld.nl"), false},
        {QStringLiteral("info@voor beeld.nl"), false},
        {QStringLiteral("info@@voorbeeld.nl"), false},
        {QStringLiteral("info@voorbeeld."), false},
        {QStringLiteral("info@.nl"), false},
        {QStringLiteral("@voorbeeld.nl"), false},
        {QStringLiteral("info.voorbeeld.nl"), false},
        {QStringLiteral("info@voorbeeld.nl\nx@y.z"), false},
        {QString::fromUtf8("info@voor\u00a0beeld.nl"), false},
    };
    for (const Case& c : cases) {
        const std::optional<ValidationIssue> issue = CustomerValidator::validateEmail(c.email);
        EXPECT_EQ(!issue.has_value(), c.valid) << c.email.value_or(QStringLiteral("<none>")).toStdString();
        if (issue) {
            EXPECT_EQ(*issue, (ValidationIssue{"validation.invalid_format", "Invalid email format."}));
        }
    }
}

} // namespace
} // namespace venquil::customer_validator_test
