/*
 * Runs settlement checks over small tables of inputs and compares each outcome with the exact text
 * expected. A check hands back either nothing or one issue; describe turns both into a string, so
 * a single comparison covers the reason code, the message and the absence of an issue. The cases
 * sit at the edges of the rules: equal moments, other letter case, stray blanks and absent values.
 * The tests share no state and can run in any order.
 */
#include "core/domain/validation/settlement_validator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::settlement_validator_test {
namespace {

// Joins code and message as "code: message", so a change to either one fails the comparison. An
// absent issue becomes "ok", which cannot be mistaken for a joined text because it has no colon.
std::string describe(const std::optional<ValidationIssue>& issue) {
    return issue ? (issue->reasonCode + QStringLiteral(": ") + issue->message).toStdString() : "ok";
}

TEST(SettlementValidatorTest, DueDateNotBeforeSaleDate) {
    // The other moments are derived from this one, which puts the limit at a single second: the
    // sale moment itself passes and 1'699'999'999 is refused.
    const QDateTime sale = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Case {
        const char* what;
        std::optional<QDateTime> due;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no due date", std::nullopt, "ok"},
        {"same moment", sale, "ok"},
        {"later", sale.addDays(14), "ok"},
        {"one second before", sale.addSecs(-1),
         "validation.invalid_date_range: Due date cannot be before sale date."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(SettlementValidator::validateDueDateNotBeforeSaleDate(c.due, sale)), c.expected)
            << c.what;
}

TEST(SettlementValidatorTest, EnumerationTextsAreComparedExactly) {
    struct Case {
        // A plain function pointer lets both enumeration checks share one table, since they have
        // the same signature.
        std::optional<ValidationIssue> (*check)(const QString&);
        const char* text;
        std::string expected;
    };
    const std::string badStatus = "validation.invalid_enum: Invalid payment status.";
    const std::string badType = "validation.invalid_enum: Invalid settlement type.";
    const std::vector<Case> cases = {
        {&SettlementValidator::validatePaymentStatus, "paid", "ok"},
        {&SettlementValidator::validatePaymentStatus, "partially_paid", "ok"},
        {&SettlementValidator::validatePaymentStatus, "unpaid", "ok"},
        {&SettlementValidator::validatePaymentStatus, "refunded", "ok"},
        {&SettlementValidator::validatePaymentStatus, "Paid", badStatus},
        {&SettlementValidator::validatePaymentStatus, " paid", badStatus},
        {&SettlementValidator::validatePaymentStatus, "", badStatus},
        {&SettlementValidator::validateSettlementType, "immediate", "ok"},
        {&SettlementValidator::validateSettlementType, "account", "ok"},
        {&SettlementValidator::validateSettlementType, "account ", badType},
        {&SettlementValidator::validateSettlementType, "", badType},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.check(QString::fromLatin1(c.text))), c.expected) << c.text;
}

TEST(SettlementValidatorTest, SettlementIntentMayBeAbsentOrBlank) {
    const std::string bad = "validation.invalid_settlement_intent: Invalid settlement intent.";
    struct Case {
        std::optional<QString> intent;
        std::string expected;
    };
    // Blank and padded texts part ways here: three spaces count as no intent and pass, while "
    // account" is refused because the text is not trimmed before it is compared.
    const std::vector<Case> cases = {
        {std::nullopt, "ok"},
        {QString(), "ok"},
        {QStringLiteral("   "), "ok"},
        {QStringLiteral("immediate"), "ok"},
        {QStringLiteral("account"), "ok"},
        {QStringLiteral(" account"), bad},
        {QStringLiteral("Account"), bad},
        {QStringLiteral("later"), bad},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(SettlementValidator::validateSettlementIntent(c.intent)), c.expected)
            << c.intent.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(SettlementValidatorTest, AccountSettlementRequiresACustomer) {
    const std::string bad = "validation.required: Account settlement requires a customer.";
    struct Case {
        std::optional<QString> customerId;
        const char* settlementType;
        std::string expected;
    };
    // A customer id of only blanks counts as no customer. The last row shows that the rule applies
    // to the exact text "account": with "Account" a missing customer raises no issue here.
    const std::vector<Case> cases = {
        {QStringLiteral("customer-1"), "account", "ok"},
        {std::nullopt, "account", bad},
        {QStringLiteral("  "), "account", bad},
        {std::nullopt, "immediate", "ok"},
        {std::nullopt, "Account", "ok"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(SettlementValidator::validateAccountSettlementRequiresCustomer(
                      c.customerId, QString::fromLatin1(c.settlementType))),
                  c.expected)
            << c.settlementType;
}

} // namespace
} // namespace venquil::settlement_validator_test
