/*
 * Tests what a product's role allows it to do and which price modes a modifier link accepts. Each
 * role goes through four checks: whether it is valid, whether it may act as a modifier, whether it
 * may appear on the main grid, and whether linking it as a modifier is refused with a message.
 */
#include "core/domain/validation/product_role_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::product_role_validator_test {
namespace {

// Puts code and message in one string, or ok when there is no issue, for comparison with a table
// column.
std::string describe(const std::optional<ValidationIssue>& issue) {
    return issue ? (issue->reasonCode + QStringLiteral(": ") + issue->message).toStdString() : "ok";
}

TEST(ProductRoleValidatorTest, RolesAndWhereTheyMayAppear) {
    struct Case {
        const char* role;
        std::string validation;
        bool modifier;
        bool grid;
    };
    // Both is the one role allowed in both places. A hidden product stays off the grid but can
    // still be linked as a modifier. Blank or unknown roles are allowed nowhere.
    const std::vector<Case> cases = {
        {"normal", "ok", false, true},
        {"condiment", "ok", true, false},
        {"both", "ok", true, true},
        {"hidden", "ok", true, false},
        {"", "validation.invalid_state: Productrol is verplicht.", false, false},
        {"  ", "validation.invalid_state: Productrol is verplicht.", false, false},
        // The unknown role is quoted untrimmed: two spaces stand before normal.
        {" normal", "validation.invalid_state: Onbekende productrol:  normal", false, false},
        {"Normal", "validation.invalid_state: Onbekende productrol: Normal", false, false},
    };
    for (const Case& c : cases) {
        const QString role = QString::fromLatin1(c.role);
        EXPECT_EQ(describe(ProductRoleValidator::validateProductRole(role)), c.validation) << c.role;
        EXPECT_EQ(ProductRoleValidator::canActAsModifierProduct(role), c.modifier) << c.role;
        EXPECT_EQ(ProductRoleValidator::canAppearOnMainProductGrid(role), c.grid) << c.role;
        // The link check has to agree with canActAsModifierProduct, so its expected result follows
        // from the same column. A blank or unknown role gets this message too, not the one about a
        // missing or unknown role, and the role is quoted as it was passed in.
        EXPECT_EQ(describe(ProductRoleValidator::validateModifierProductRole(role)),
                  c.modifier
                      ? "ok"
                      : "validation.invalid_state: Alleen producten met rol condiment, both of hidden mogen "
                        "als condiment gekoppeld worden (nu: " +
                            std::string(c.role) + ").")
            << c.role;
    }
}

TEST(ProductRoleValidatorTest, ModifierLinkPriceMode) {
    struct Case {
        std::optional<QString> mode;
        std::string expected;
    };
    const std::string required = "validation.invalid_state: Prijsmodus voor condimentkoppeling is verplicht.";
    // A mode of only spaces counts as missing, but a real mode is not trimmed: free with a
    // trailing space is unknown, and the message quotes it with that space.
    const std::vector<Case> cases = {
        {QStringLiteral("product_price"), "ok"},
        {QStringLiteral("override_price"), "ok"},
        {QStringLiteral("free"), "ok"},
        {std::nullopt, required},
        {QString(), required},
        {QStringLiteral(" "), required},
        {QStringLiteral("Free"), "validation.invalid_state: Onbekende prijsmodus: Free"},
        {QStringLiteral("free "), "validation.invalid_state: Onbekende prijsmodus: free "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(ProductRoleValidator::validateModifierLinkPriceMode(c.mode)), c.expected)
            << c.mode.value_or(QStringLiteral("<none>")).toStdString();
}

} // namespace
} // namespace venquil::product_role_validator_test
