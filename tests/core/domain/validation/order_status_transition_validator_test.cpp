/*
 * Tests which status changes an order may make by trying each pair of statuses against a list of
 * allowed ones. A pair outside the list must be refused with the transition code.
 */
#include "core/domain/validation/order_status_transition_validator.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace venquil::order_status_transition_validator_test {
namespace {

TEST(OrderStatusTransitionValidatorTest, AllowsExactlyTheTransitionsOfTheTable) {
    // Open with a capital and unknown are no real statuses; they show that names are matched
    // exactly and that strangers are refused on either side.
    const QStringList statuses = {"open",        "parked", "finalized", "cancelled",
                                  "transferred", "Open",   "unknown"};
    // Finalized, cancelled and transferred have no way out. A parked order cannot be finalized
    // directly and has to be opened again first.
    const QStringList allowed = {"open>parked", "open>cancelled",   "open>finalized",    "open>transferred",
                                 "parked>open", "parked>cancelled", "parked>transferred"};
    for (const QString& from : statuses) {
        for (const QString& to : statuses) {
            const std::optional<ValidationIssue> issue = OrderStatusTransitionValidator::validate(from, to);
            const bool expectAllowed = allowed.contains(from + QLatin1Char('>') + to);
            EXPECT_EQ(!issue.has_value(), expectAllowed) << from.toStdString() << " -> " << to.toStdString();
            if (issue) {
                EXPECT_EQ(issue->reasonCode, QStringLiteral("validation.invalid_status_transition"));
            }
        }
    }
}

// Staying in the same status is not a silent success, so a caller must not ask for a change that
// changes nothing.
TEST(OrderStatusTransitionValidatorTest, SameStatusIsRefusedWithBothNamesInTheMessage) {
    const std::optional<ValidationIssue> issue =
        OrderStatusTransitionValidator::validate(QStringLiteral("open"), QStringLiteral("open"));
    ASSERT_TRUE(issue);
    EXPECT_EQ(issue->message, QStringLiteral("Order transition open -> open is not allowed."));
}

} // namespace
} // namespace venquil::order_status_transition_validator_test
