/*
 * Tests which line types an order line may have and which of them must come with a reason. The two
 * checks are separate: the reason check does not itself refuse an unknown type.
 */
#include "core/domain/validation/order_line_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::order_line_validator_test {
namespace {

// Gives ok for an accepted input, or the code and message in one string to compare at once.
std::string describe(const std::optional<ValidationIssue>& issue) {
    return issue ? (issue->reasonCode + QStringLiteral(": ") + issue->message).toStdString() : "ok";
}

TEST(OrderLineValidatorTest, LineTypes) {
    for (const char* type : {"product", "modifier", "note", "discount", "correction", "deposit", "gift_card",
                             "waste", "own_use", "representation"})
        EXPECT_EQ(describe(OrderLineValidator::validateLineType(QString::fromLatin1(type))), "ok") << type;
    // Names are not trimmed or folded to lower case, so a trailing space or a capital makes a type
    // invalid.
    for (const char* type : {"Product", "product ", "", "refund"})
        EXPECT_EQ(describe(OrderLineValidator::validateLineType(QString::fromLatin1(type))),
                  "validation.invalid_enum: Invalid lineType.")
            << type;
}

TEST(OrderLineValidatorTest, ReasonFields) {
    const std::string required =
        "validation.required: reasonCode or reasonText is required for this line type.";
    struct Case {
        const char* type;
        std::optional<QString> code;
        std::optional<QString> text;
        std::string expected;
    };
    // Waste, own_use, representation and correction need a code or a text, and either one is
    // enough. Blank strings count as missing, so two spaces as code and one as text still fail. A
    // discount needs no reason. Waste with a capital passes because it does not match the type
    // that needs one; refusing the spelling is left to the line type check.
    const std::vector<Case> cases = {
        {"waste", std::nullopt, QStringLiteral("gevallen"), "ok"},
        {"waste", QStringLiteral("broken"), std::nullopt, "ok"},
        {"waste", std::nullopt, std::nullopt, required},
        {"waste", QStringLiteral("  "), QStringLiteral(" "), required},
        {"own_use", std::nullopt, std::nullopt, required},
        {"representation", QString(), std::nullopt, required},
        {"correction", std::nullopt, std::nullopt, required},
        {"discount", std::nullopt, std::nullopt, "ok"},
        {"product", std::nullopt, std::nullopt, "ok"},
        {"Waste", std::nullopt, std::nullopt, "ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            describe(OrderLineValidator::validateReasonFields(QString::fromLatin1(c.type), c.code, c.text)),
            c.expected)
            << c.type;
}

} // namespace
} // namespace venquil::order_line_validator_test
