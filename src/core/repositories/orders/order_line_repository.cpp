/*
 * Moves order lines between the stored OrderLine row and the OrderLineEntry that callers work
 * with. Reads select rows and pass them through orderLineToEntry; create writes a whole row built
 * by orderLineToRow, while the changing methods fill a companion with just the columns they mean
 * to touch. Nothing is cached between calls, and no method here opens a transaction, so steps that
 * must succeed or fail together need the caller's. A new column has to be added to both
 * translators, and to update if it may change later.
 */
#include "core/repositories/orders/order_line_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/repositories/catalogue/catalogue_row_readers.h"

namespace venquil {

using schema::OrderLine;

namespace {

// Fields are copied by name, so a field forgotten here keeps its default in the entry without any
// error. The one converted value is source, which storedSource reads back from its stored form; it
// is also given the table name and row id.
OrderLineEntry orderLineToEntry(const OrderLine& r) {
    OrderLineEntry e;
    e.id = r.id;
    e.tenantId = r.tenantId;
    e.locationId = r.locationId;
    e.orderId = r.orderId;
    e.parentOrderLineId = r.parentOrderLineId;
    e.productId = r.productId;
    e.lineType = r.lineType;
    e.name = r.name;
    e.quantity = r.quantity;
    e.unitPriceCents = r.unitPriceCents;
    e.priceDeltaCents = r.priceDeltaCents;
    e.totalCents = r.totalCents;
    e.taxRateId = r.taxRateId;
    e.taxRatePercentBasisPoints = r.taxRatePercentBasisPoints;
    e.revenueGroupId = r.revenueGroupId;
    e.reasonCode = r.reasonCode;
    e.reasonText = r.reasonText;
    e.appliedProductPriceId = r.appliedProductPriceId;
    e.appliedPriceType = r.appliedPriceType;
    e.isWeightLine = r.isWeightLine;
    e.kitchenAnnouncedAt = r.kitchenAnnouncedAt;
    e.stockBookedQty = r.stockBookedQty;
    e.version = r.version;
    e.source = catalogue_rows::storedSource(r.source, "order_lines", r.id);
    e.createdAt = r.createdAt;
    e.updatedAt = r.updatedAt;
    e.deletedAt = r.deletedAt;
    return e;
}

// The row is filled by position, so this order must match the declaration order of OrderLine
// exactly. Swapping two neighbours of the same type, such as unitPriceCents and priceDeltaCents,
// would still compile and store the amounts in each other's columns.
OrderLine orderLineToRow(const OrderLineEntry& e) {
    return OrderLine{e.id,
                     e.tenantId,
                     e.locationId,
                     e.orderId,
                     e.parentOrderLineId,
                     e.productId,
                     e.lineType,
                     e.name,
                     e.quantity,
                     e.unitPriceCents,
                     e.priceDeltaCents,
                     e.totalCents,
                     e.taxRateId,
                     e.taxRatePercentBasisPoints,
                     e.revenueGroupId,
                     e.reasonCode,
                     e.reasonText,
                     e.appliedProductPriceId,
                     e.appliedPriceType,
                     e.isWeightLine,
                     e.kitchenAnnouncedAt,
                     e.stockBookedQty,
                     e.version,
                     toString(e.source),
                     e.createdAt,
                     e.updatedAt,
                     e.deletedAt};
}

std::vector<OrderLineEntry> orderLineToEntries(const std::vector<OrderLine>& rows) {
    std::vector<OrderLineEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(orderLineToEntry(row));
    return out;
}

// Builds the SQL tail shared by both list methods. The placeholders come in a fixed order, the
// order id first and then the limit, and callers must bind their values to match. With
// includeDeleted false and limited true it gives "WHERE order_id = ? AND deleted_at IS NULL ORDER
// BY created_at ASC LIMIT ?". Lines with an equal created_at have no defined order among
// themselves.
std::string listTail(bool includeDeleted, bool limited) {
    return std::string("WHERE order_id = ?") + (includeDeleted ? "" : " AND deleted_at IS NULL") +
           " ORDER BY created_at ASC" + (limited ? " LIMIT ?" : "");
}

} // namespace

void OrderLineRepository::create(const OrderLineEntry& line) {
    schema::orderLinesTable().insert(_database.connection(), orderLineToRow(line));
}

void OrderLineRepository::update(const OrderLineEntry& line) {
    // Columns not set on the companion keep their stored value. The row count of the update is
    // dropped, so an id that matches no line passes silently.
    schema::OrderLinesCompanion c;
    c.set(&OrderLine::quantity, line.quantity)
        .set(&OrderLine::unitPriceCents, line.unitPriceCents)
        .set(&OrderLine::priceDeltaCents, line.priceDeltaCents)
        .set(&OrderLine::totalCents, line.totalCents)
        .set(&OrderLine::taxRateId, line.taxRateId)
        .set(&OrderLine::taxRatePercentBasisPoints, line.taxRatePercentBasisPoints)
        .set(&OrderLine::revenueGroupId, line.revenueGroupId)
        .set(&OrderLine::reasonCode, line.reasonCode)
        .set(&OrderLine::reasonText, line.reasonText)
        .set(&OrderLine::appliedProductPriceId, line.appliedProductPriceId)
        .set(&OrderLine::appliedPriceType, line.appliedPriceType)
        .set(&OrderLine::version, line.version)
        .set(&OrderLine::source, toString(line.source))
        .set(&OrderLine::updatedAt, line.updatedAt)
        .set(&OrderLine::deletedAt, line.deletedAt);
    // The kitchen stamp is set once and never cleared by a change.
    if (line.kitchenAnnouncedAt)
        c.set(&OrderLine::kitchenAnnouncedAt, line.kitchenAnnouncedAt);
    schema::orderLinesTable().update(_database.connection(), c, "id = ?", line.id);
}

std::optional<OrderLineEntry> OrderLineRepository::findById(const QString& id) {
    const auto row = schema::orderLinesTable().selectOne(_database.connection(), "WHERE id = ?", id);
    if (!row)
        return std::nullopt;
    return orderLineToEntry(*row);
}

void OrderLineRepository::softDelete(const OrderLineEntry& line) {
    // Other edits in the record, such as a changed quantity, are not saved here. The deletion time
    // comes from the record too, so the caller must have filled deletedAt for the line to count as
    // deleted.
    schema::OrderLinesCompanion c;
    c.set(&OrderLine::version, line.version)
        .set(&OrderLine::source, toString(line.source))
        .set(&OrderLine::updatedAt, line.updatedAt)
        .set(&OrderLine::deletedAt, line.deletedAt);
    schema::orderLinesTable().update(_database.connection(), c, "id = ?", line.id);
}

void OrderLineRepository::setStockBookedQty(const QString& id, qint64 stockBookedQty) {
    schema::OrderLinesCompanion c;
    // The given quantity replaces the stored one and is not added to it: with 2 booked and 3
    // passed, the column holds 3. Since update leaves this column out, saving an older copy of the
    // line cannot undo a booking.
    c.set(&OrderLine::stockBookedQty, stockBookedQty);
    schema::orderLinesTable().update(_database.connection(), c, "id = ?", id);
}

QStringList OrderLineRepository::moveToOrder(const QString& fromOrderId, const QString& toOrderId,
                                             const QDateTime& at) {
    QStringList moved;
    // The full list is read before the first row changes, so changing order_id cannot disturb the
    // loop. The unlimited list is used because listByOrder would by default leave lines beyond the
    // 200th on the old order. Deleted lines stay there as well.
    for (OrderLineEntry line : listAllByOrder(fromOrderId)) {
        schema::OrderLinesCompanion c;
        // The new version is counted from the version just read, so a line at 3 is stored as 4.
        // The source column is not touched. Each line gets its own UPDATE, so a failure halfway
        // undoes the earlier ones only if the caller has a transaction open.
        c.set(&OrderLine::orderId, toOrderId)
            .set(&OrderLine::version, line.version + 1)
            .set(&OrderLine::updatedAt, at);
        schema::orderLinesTable().update(_database.connection(), c, "id = ?", line.id);
        moved.append(line.id);
    }
    return moved;
}

std::vector<OrderLineEntry> OrderLineRepository::listByOrder(const QString& orderId, bool includeDeleted,
                                                             qint64 limit) {
    return orderLineToEntries(schema::orderLinesTable().select(
        _database.connection(), listTail(includeDeleted, true), orderId, limit));
}

std::vector<OrderLineEntry> OrderLineRepository::listAllByOrder(const QString& orderId, bool includeDeleted) {
    return orderLineToEntries(
        schema::orderLinesTable().select(_database.connection(), listTail(includeDeleted, false), orderId));
}

} // namespace venquil
