/*
 * Tests which status changes a payment attempt may make. The first test walks through each pair of
 * known statuses and compares the result with a list of allowed changes. The second names single
 * cases and adds unknown statuses, which must give a different code from a known but forbidden
 * change.
 */
#include "core/domain/validation/payment_attempt_state_machine.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

namespace venquil::payment_attempt_state_machine_test {
namespace {

// Folds the optional issue into one string, with ok for an allowed change, so that verdict, code
// and message are checked together.
std::string describe(const std::optional<ValidationIssue>& issue) {
    return issue ? (issue->reasonCode + QStringLiteral(": ") + issue->message).toStdString() : "ok";
}

TEST(PaymentAttemptStateMachineTest, AllowsExactlyTheTableAndStayingPut) {
    const QStringList statuses = {"created", "in_progress", "authorized", "completed",
                                  "failed",  "cancelled",   "timeout",    "requires_reconciliation"};
    // Completed, failed and cancelled do not appear on the left, so they are final. An attempt
    // that timed out cannot go straight to completed; it has to pass through
    // requires_reconciliation.
    const QStringList allowed = {
        "created>in_progress",
        "created>completed",
        "created>failed",
        "created>timeout",
        "created>requires_reconciliation",
        "created>cancelled",
        "in_progress>authorized",
        "in_progress>completed",
        "in_progress>failed",
        "in_progress>timeout",
        "in_progress>requires_reconciliation",
        "in_progress>cancelled",
        "authorized>completed",
        "authorized>failed",
        "authorized>timeout",
        "authorized>requires_reconciliation",
        "authorized>cancelled",
        "timeout>requires_reconciliation",
        "timeout>failed",
        "requires_reconciliation>completed",
        "requires_reconciliation>failed",
    };
    for (const QString& from : statuses) {
        for (const QString& to : statuses) {
            // Repeating the current status is accepted, so reporting the same outcome twice does
            // no harm. Of the 64 pairs, 8 stay put and 21 are in the list, which leaves 35 to be
            // refused.
            const bool expectAllowed = from == to || allowed.contains(from + QLatin1Char('>') + to);
            const std::string expected =
                expectAllowed ? "ok"
                              : "payment.invalid_transition: Invalid payment attempt transition: " +
                                    from.toStdString() + " -> " + to.toStdString() + ".";
            EXPECT_EQ(describe(PaymentAttemptStateMachine::validateTransition(from, to)), expected);
        }
    }
}

TEST(PaymentAttemptStateMachineTest, NamedCases) {
    struct Case {
        const char* from;
        const char* to;
        std::string expected;
    };
    const std::string badStatus = "validation.invalid_enum: Invalid payment attempt status.";
    // Both names are checked before they are compared: done to done fails as an unknown status
    // although nothing would change. An unknown name on either side is enough, and neither case
    // nor spaces are corrected.
    const std::vector<Case> cases = {
        {"completed", "completed", "ok"},
        {"completed", "failed",
         "payment.invalid_transition: Invalid payment attempt transition: completed -> failed."},
        {"timeout", "completed",
         "payment.invalid_transition: Invalid payment attempt transition: timeout -> completed."},
        {"timeout", "requires_reconciliation", "ok"},
        {"requires_reconciliation", "completed", "ok"},
        {"completed", "done", badStatus},
        {"done", "done", badStatus},
        {"done", "failed", badStatus},
        {"Created", "in_progress", badStatus},
        {"created", " in_progress", badStatus},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(PaymentAttemptStateMachine::validateTransition(QString::fromLatin1(c.from),
                                                                          QString::fromLatin1(c.to))),
                  c.expected)
            << c.from << " -> " << c.to;
}

} // namespace
} // namespace venquil::payment_attempt_state_machine_test
