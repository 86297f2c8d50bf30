/*
 * Tests that an invoice names a customer and does not fall due before it is issued. As elsewhere,
 * an empty optional means the input is accepted.
 */
#include "core/domain/validation/invoice_validator.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::invoice_validator_test {
namespace {

TEST(InvoiceValidatorTest, CustomerIsRequired) {
    EXPECT_FALSE(InvoiceValidator::validateCustomerId(QStringLiteral("customer-1")));
    for (const char* blank : {"", "  "}) {
        const std::optional<ValidationIssue> issue =
            InvoiceValidator::validateCustomerId(QString::fromLatin1(blank));
        // The assert ends the test here when there is no issue, because the next line dereferences
        // the optional.
        ASSERT_TRUE(issue);
        EXPECT_EQ(*issue, (ValidationIssue{"validation.required", "Invoice customer is required."}));
    }
}

TEST(InvoiceValidatorTest, DueDateNotBeforeInvoiceDate) {
    // A fixed moment in UTC keeps the day steps below independent of the clock, time zone and
    // daylight saving of the machine.
    const QDateTime invoiceDate = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    struct Case {
        QDateTime due;
        bool valid;
    };
    // Equal moments are allowed. One second earlier on the same day is already refused, so the
    // time of day counts and not just the date.
    const std::vector<Case> cases = {
        {invoiceDate, true},
        {invoiceDate.addDays(30), true},
        {invoiceDate.addSecs(-1), false},
        {invoiceDate.addDays(-1), false},
    };
    for (const Case& c : cases) {
        const std::optional<ValidationIssue> issue =
            InvoiceValidator::validateDueDateRange(invoiceDate, c.due);
        EXPECT_EQ(!issue.has_value(), c.valid) << c.due.toString(Qt::ISODate).toStdString();
        if (issue) {
            EXPECT_EQ(*issue, (ValidationIssue{"validation.invalid_date_range",
                                               "Invoice due date cannot be before invoice date."}));
        }
    }
}

} // namespace
} // namespace venquil::invoice_validator_test
