/*
 * Checks the rules that decide whether a payment can be booked on an invoice. The status check is
 * tried by itself first; the refusal check then weighs amount, sum already paid, status and total
 * together and gives a reason code, or nothing when the payment may go ahead. Amounts are whole
 * cents, so the limits are tested one cent apart.
 */
#include "core/domain/money/invoice_payment_math.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace venquil::invoice_payment_math_test {
namespace {

TEST(InvoicePaymentMathTest, PaymentMethodsInOrder) {
    QStringList names;
    for (const FactuurBetaalwijze value : allValues<FactuurBetaalwijze>())
        names.append(toString(value));
    // QStringList compares element by element, so a changed order fails here just like a changed
    // name.
    EXPECT_EQ(names, (QStringList{"contant", "pin", "bank"}));
}

TEST(InvoicePaymentMathTest, OnlyPaidCancelledAndDraftInvoicesAreClosed) {
    for (const char* status : {"paid", "cancelled", "draft"})
        EXPECT_FALSE(isAfboekbaar(QString::fromLatin1(status))) << status;
    // The closed names match by exact case: "Paid" still accepts payments, and so does an empty
    // status.
    for (const char* status : {"issued", "open", "partially_paid", "", "Paid"})
        EXPECT_TRUE(isAfboekbaar(QString::fromLatin1(status))) << status;
}

TEST(InvoicePaymentMathTest, RefusalReasons) {
    struct Case {
        const char* what;
        qint64 amount;
        qint64 paid;
        const char* status;
        qint64 total;
        std::optional<QString> expected;
    };
    // The open amount is total minus paid: 1000 - 400 leaves 600, so 600 passes and 601 is
    // refused. Status goes before amount, since zero on a cancelled invoice reports the
    // cancellation.
    const std::vector<Case> cases = {
        {"settles the open amount", 600, 400, "issued", 1000, std::nullopt},
        {"part of the open amount", 100, 400, "issued", 1000, std::nullopt},
        {"one cent too much", 601, 400, "issued", 1000, QStringLiteral("invoice.amount_exceeds_open")},
        {"zero amount", 0, 0, "issued", 1000, QStringLiteral("validation.invalid_amount")},
        {"negative amount", -5, 0, "issued", 1000, QStringLiteral("validation.invalid_amount")},
        {"draft", 100, 0, "draft", 1000, QStringLiteral("invoice.already_paid")},
        {"paid", 100, 1000, "paid", 1000, QStringLiteral("invoice.already_paid")},
        {"cancelled", 100, 0, "cancelled", 1000, QStringLiteral("invoice.cancelled")},
        {"cancelled before amount check", 0, 0, "cancelled", 1000, QStringLiteral("invoice.cancelled")},
        {"fully paid, not yet marked", 100, 1000, "issued", 1000, QStringLiteral("invoice.already_paid")},
        {"overpaid, not yet marked", 100, 1200, "issued", 1000, QStringLiteral("invoice.already_paid")},
    };
    for (const Case& c : cases) {
        const std::optional<QString> reason =
            weigergrond(c.amount, c.paid, QString::fromLatin1(c.status), c.total);
        EXPECT_EQ(reason.value_or(QStringLiteral("<none>")).toStdString(),
                  c.expected.value_or(QStringLiteral("<none>")).toStdString())
            << c.what;
    }
}

} // namespace
} // namespace venquil::invoice_payment_math_test
