// The attempts a checkout covers: the order's own, and those of the bill's other orders that no sale has
// taken yet, oldest first.

#include "app/pos_shell/checkout/checkout_bill_attempts.h"

#include "core/database/app_database.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/money/payment_attempt_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace checkout_bill_attempts_test {

// Base time in UTC for the attempts. Tests give offsets in seconds, which makes the expected order
// readable from the numbers.
const QDateTime kBillAttemptsStart = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// Stores a completed cash attempt of 100 cents. Amount, status and method are the same for each
// one, so order, sale and time are what can change the outcome. The idempotency key is derived
// from the id, so different ids also give different keys.
void storeBillAttempt(AppDatabase& d, const QString& id, const QString& orderId, int second,
                      std::optional<QString> saleId = std::nullopt) {
    PaymentAttemptEntry attempt;
    attempt.id = id;
    attempt.orderId = orderId;
    attempt.saleId = std::move(saleId);
    attempt.amountCents = 100;
    attempt.currency = QStringLiteral("EUR");
    attempt.method = QStringLiteral("cash");
    attempt.provider = QStringLiteral("manual");
    attempt.status = QStringLiteral("completed");
    attempt.idempotencyKey = id + QStringLiteral("-key");
    attempt.createdAt = attempt.updatedAt = kBillAttemptsStart.addSecs(second);
    PaymentAttemptRepository(d).create(attempt);
}

// Keeps the order of the views, so one comparison checks both which attempts were chosen and how
// they were sorted.
QStringList idsOf(const QList<PosPaymentAttemptView>& views) {
    QStringList ids;
    for (const PosPaymentAttemptView& view : views)
        ids.append(view.id);
    return ids;
}

TEST(CheckoutBillAttempts, TheOtherOrdersOfTheBillAddTheirAttemptsWithoutASale) {
    venquil::testing::TempAppDatabase temp;
    temp.run([](AppDatabase& d) {
        // Stored before the earlier attempt on purpose: insertion order alone would put "a-late"
        // ahead of "a-early".
        storeBillAttempt(d, QStringLiteral("a-late"), QStringLiteral("order-a"), 30);
        storeBillAttempt(d, QStringLiteral("a-early"), QStringLiteral("order-a"), 10);
        // A payment of the own order counts even when a sale already took it.
        storeBillAttempt(d, QStringLiteral("a-sold"), QStringLiteral("order-a"), 5, QStringLiteral("sale-1"));
        storeBillAttempt(d, QStringLiteral("b-open"), QStringLiteral("order-b"), 20);
        storeBillAttempt(d, QStringLiteral("b-sold"), QStringLiteral("order-b"), 15,
                         QStringLiteral("sale-2"));
        // The oldest attempt of all, on an order outside the bill. If it slipped through, it would
        // come first in the results.
        storeBillAttempt(d, QStringLiteral("c-other"), QStringLiteral("order-c"), 1);

        // With no bill orders given, the order's own attempts remain, at seconds 5, 10 and 30.
        EXPECT_EQ(idsOf(loadCheckoutBillAttempts(d, QStringLiteral("order-a"), {})),
                  (QStringList{"a-sold", "a-early", "a-late"}));
        // The own order is also in the bill's list here, and its attempts must still appear once,
        // including the sold one. "b-open" at second 20 falls between 10 and 30, so the orders are
        // merged by time and not appended one after another. "b-sold" drops out because it has a
        // sale.
        EXPECT_EQ(idsOf(loadCheckoutBillAttempts(
                      d, QStringLiteral("order-a"),
                      {QStringLiteral("order-a"), QStringLiteral("order-b"), QStringLiteral("order-none")})),
                  (QStringList{"a-sold", "a-early", "b-open", "a-late"}));
        EXPECT_EQ(idsOf(loadCheckoutBillAttempts(d, QStringLiteral("order-none"), {})), QStringList());
    });
}

} // namespace checkout_bill_attempts_test
