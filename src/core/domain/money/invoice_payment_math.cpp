/*
 * Decides whether a payment may be booked on an invoice. The checks run from status to amount to
 * open balance, and the first that fails gives the reason code.
 */
#include "core/domain/money/invoice_payment_math.h"

namespace venquil {

bool isAfboekbaar(const QString& status) {
    return status != QLatin1String("paid") && status != QLatin1String("cancelled") &&
           status != QLatin1String("draft");
}

std::optional<QString> weigergrond(qint64 amountCents, qint64 paidCents, const QString& status,
                                   qint64 totalCents) {
    // Status goes first, so a cancelled invoice reports that even when the amount is 0.
    if (!isAfboekbaar(status)) {
        return status == QLatin1String("cancelled") ? QStringLiteral("invoice.cancelled")
                                                    : QStringLiteral("invoice.already_paid");
    }
    if (amountCents < 1)
        return QStringLiteral("validation.invalid_amount");
    // An overpaid invoice has nothing open.
    const qint64 openCents = paidCents >= totalCents ? 0 : totalCents - paidCents;
    // Without this check a fully paid invoice with an open status would report
    // amount_exceeds_open.
    if (openCents == 0)
        return QStringLiteral("invoice.already_paid");
    // With total 1000 and paid 400, 600 is open: 600 passes and 601 is refused.
    if (amountCents > openCents)
        return QStringLiteral("invoice.amount_exceeds_open");
    return std::nullopt;
}

} // namespace venquil
