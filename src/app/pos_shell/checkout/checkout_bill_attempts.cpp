/*
 * Merges the payment attempts of several orders into one list by creation time and converts the
 * merged rows to the views the checkout works with.
 */
#include "app/pos_shell/checkout/checkout_bill_attempts.h"

#include "core/domain/sales/order_entries.h"
#include "core/repositories/money/payment_attempt_repository.h"

#include <algorithm>
#include <vector>

namespace venquil {

QList<PosPaymentAttemptView> loadCheckoutBillAttempts(AppDatabase& database, const QString& orderId,
                                                      const QStringList& otherBillOrderIds) {
    PaymentAttemptRepository attempts(database);
    std::vector<PaymentAttemptEntry> entries = attempts.listByOrderId(orderId);
    for (const QString& other : otherBillOrderIds) {
        // Without this skip the order's own attempts without a sale would be listed twice and
        // their amounts counted double.
        if (other == orderId)
            continue;
        for (PaymentAttemptEntry& entry : attempts.listByOrderId(other))
            if (!entry.saleId)
                entries.push_back(std::move(entry));
    }
    // Attempts of other orders were appended at the end, so one made at 10:01 still has to move
    // ahead of an own attempt of 10:05.
    std::stable_sort(
        entries.begin(), entries.end(),
        [](const PaymentAttemptEntry& a, const PaymentAttemptEntry& b) { return a.createdAt < b.createdAt; });
    QList<PosPaymentAttemptView> views;
    views.reserve(static_cast<qsizetype>(entries.size()));
    for (const PaymentAttemptEntry& entry : entries)
        views.append(posPaymentAttemptViewFromEntry(entry));
    return views;
}

} // namespace venquil
