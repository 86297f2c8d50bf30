/*
 * Tests the accepted names for order types and sales channels. Both checks have the same
 * signature, so one table holds a pointer to the check, the text to pass and the message expected
 * when it is refused.
 */
#include "core/domain/validation/order_type_channel_validator.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::order_type_channel_validator_test {
namespace {

TEST(OrderTypeChannelValidatorTest, OrderTypesAndSalesChannels) {
    struct Case {
        std::optional<ValidationIssue> (*check)(const QString&);
        const char* text;
        std::optional<QString> expectedMessage;
    };
    const QString badType = QStringLiteral("Invalid order type.");
    const QString badChannel = QStringLiteral("Invalid sales channel.");
    // The two lists are separate: pos is a valid sales channel but is refused as an order type.
    // Matching is exact, so a capital, a leading space or an empty text is refused.
    const std::vector<Case> cases = {
        {&OrderTypeChannelValidator::validateOrderType, "direct_sale", std::nullopt},
        {&OrderTypeChannelValidator::validateOrderType, "takeaway", std::nullopt},
        {&OrderTypeChannelValidator::validateOrderType, "delivery", std::nullopt},
        {&OrderTypeChannelValidator::validateOrderType, "table", std::nullopt},
        {&OrderTypeChannelValidator::validateOrderType, "invoice", std::nullopt},
        {&OrderTypeChannelValidator::validateOrderType, "Direct_sale", badType},
        {&OrderTypeChannelValidator::validateOrderType, " direct_sale", badType},
        {&OrderTypeChannelValidator::validateOrderType, "pos", badType},
        {&OrderTypeChannelValidator::validateSalesChannel, "pos", std::nullopt},
        {&OrderTypeChannelValidator::validateSalesChannel, "webshop", std::nullopt},
        {&OrderTypeChannelValidator::validateSalesChannel, "kiosk", std::nullopt},
        {&OrderTypeChannelValidator::validateSalesChannel, "handheld", std::nullopt},
        {&OrderTypeChannelValidator::validateSalesChannel, "POS", badChannel},
        {&OrderTypeChannelValidator::validateSalesChannel, "", badChannel},
    };
    for (const Case& c : cases) {
        const std::optional<ValidationIssue> issue = c.check(QString::fromLatin1(c.text));
        // An expected message is present exactly when the input must be refused. Asserting that
        // both sides agree guarantees that expectedMessage holds a value when it is dereferenced
        // below. A mismatch ends the test at that row.
        ASSERT_EQ(issue.has_value(), c.expectedMessage.has_value()) << c.text;
        if (issue) {
            EXPECT_EQ(issue->reasonCode, QStringLiteral("validation.invalid_enum"));
            EXPECT_EQ(issue->message, *c.expectedMessage);
        }
    }
}

} // namespace
} // namespace venquil::order_type_channel_validator_test
