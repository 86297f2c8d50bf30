/*
 * Builds fixed order records for the sales tests and stores them through the repositories. Each
 * builder returns a plain value that a test can alter before passing it to seedOrder. Orders and
 * lines share tenant t1 and location l1, so they belong together unless a test changes them.
 * Timestamps are second offsets from one base time, which lets a test control recency without a
 * running clock.
 */
#pragma once

// Records and seeding shared by the parked-order, tables-overview and park / resume / cancel tests.

#include "core/database/app_database.h"
#include "core/domain/sales/order_entries.h"
#include "core/repositories/orders/order_line_repository.h"
#include "core/repositories/orders/order_repository.h"

#include <QDateTime>

namespace venquil::parked_testing {

// 1 March 2026, 12:00 UTC (13:00 in Amsterdam): a whole second, so stored times compare equal.
inline QDateTime baseTime() {
    return QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
}

// The offset moves updatedAt alone; createdAt stays at the base time, so two orders can differ in
// recency only.
inline OrderFoundationEntry directSale(const QString& id, const QString& status = QStringLiteral("parked"),
                                       qint64 updatedOffsetSeconds = 0) {
    OrderFoundationEntry e;
    e.id = id;
    e.tenantId = QStringLiteral("t1");
    e.locationId = QStringLiteral("l1");
    e.orderType = QStringLiteral("direct_sale");
    e.salesChannel = QStringLiteral("pos");
    e.status = status;
    e.createdByUserId = QStringLiteral("u1");
    e.ownerUserId = QStringLiteral("u1");
    e.version = 1;
    e.createdAt = baseTime();
    e.updatedAt = baseTime().addSecs(updatedOffsetSeconds);
    return e;
}

// A product line of `quantity` at `unitPriceCents` exclusive of VAT (net total = gross) at 21 %.
inline OrderLineEntry productLine(const QString& id, const QString& orderId, double quantity,
                                  qint64 unitPriceCents, qint64 createdOffsetSeconds = 0) {
    OrderLineEntry l;
    l.id = id;
    l.tenantId = QStringLiteral("t1");
    l.locationId = QStringLiteral("l1");
    l.orderId = orderId;
    l.productId = QStringLiteral("p-") + id;
    l.lineType = QStringLiteral("product");
    l.name = QStringLiteral("Koffie");
    l.quantity = quantity;
    l.unitPriceCents = unitPriceCents;
    // The cast drops any fraction of a cent: 2 at 250 gives 500, while 1.5 at 25 would give 37.
    l.totalCents = static_cast<qint64>(quantity * static_cast<double>(unitPriceCents));
    l.taxRateId = QStringLiteral("btw-hoog");
    l.taxRatePercentBasisPoints = 2100;
    l.version = 1;
    l.createdAt = baseTime().addSecs(createdOffsetSeconds);
    l.updatedAt = l.createdAt;
    return l;
}

inline void seedOrder(AppDatabase& d, const OrderFoundationEntry& order,
                      const std::vector<OrderLineEntry>& lines = {}) {
    OrderFoundationRepository(d).create(order);
    OrderLineRepository repo(d);
    for (const OrderLineEntry& line : lines)
        repo.create(line);
}

// A query without a value becomes -1, which no real count equals, so an expected 0 cannot pass by
// accident. The table name is joined into the SQL text, so pass a literal.
inline qint64 countRows(AppDatabase& d, const std::string& table) {
    return d.connection().queryScalar<qint64>("SELECT COUNT(*) FROM " + table).value_or(-1);
}

} // namespace venquil::parked_testing
