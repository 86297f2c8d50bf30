#pragma once

// Subtotal, VAT and total of an order's lines, and the VAT of one line. The one place where an order line's
// VAT is worked out: the totals, the tax summary by rate and every sale document use it.

#include "core/domain/sales/order_entries.h"

#include <QString>
#include <QtGlobal>

#include <vector>

namespace venquil {

struct OrderTotalsComputation {
    qint64 subtotalCents = 0; // sum of the net line totals
    qint64 taxCents = 0;      // sum of the line VAT
    qint64 totalCents = 0;    // subtotal + tax
    QString currencyCode = QStringLiteral("EUR");

    bool operator==(const OrderTotalsComputation&) const = default;
};

// The VAT of one line. Its totalCents is the net amount; when it equals round(quantity × unit price) the
// line was priced without VAT and the VAT is added on the net amount, otherwise the catalogue price held
// the VAT and the VAT contained in round(quantity × unit price) is taken. 0 without a positive rate.
qint64 orderLineTaxCents(const OrderLineEntry& line);

// Stateless; one constant instance serves everybody.
class OrderTotalsCalculator {
public:
    // Lines with a deletion time are skipped; an empty list gives 0, 0, 0.
    OrderTotalsComputation calculate(const std::vector<OrderLineEntry>& lines) const;

    static const OrderTotalsCalculator& instance();
};

} // namespace venquil
