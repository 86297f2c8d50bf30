/*
 * Stores order headers and reads them back, turning rows into OrderFoundationEntry on the way out
 * and filling a companion on the way in. create and update share setHeaderColumns, so a column
 * added there is written by both; what they treat differently, namely the id, the creation time
 * and the table bill number, is set outside it. Each method runs a single statement and keeps no
 * state of its own, so an order that is read, changed and written back is protected only by the
 * caller's transaction.
 */
#include "core/repositories/orders/order_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/orders_tables.h"
#include "core/repositories/catalogue/catalogue_row_readers.h"

namespace venquil {

using schema::OrdersFoundationData;

namespace {

// Copies by name, so a column missed here silently stays at its default in the entry. If such an
// entry were then passed to update, that default would overwrite the stored value for any column
// setHeaderColumns writes. A new column therefore belongs in both functions.
OrderFoundationEntry orderToEntry(const OrdersFoundationData& r) {
    OrderFoundationEntry e;
    e.id = r.id;
    e.tenantId = r.tenantId;
    e.locationId = r.locationId;
    e.orderType = r.orderType;
    e.salesChannel = r.salesChannel;
    e.status = r.status;
    e.tableId = r.tableId;
    e.customerId = r.customerId;
    e.customerName = r.customerName;
    e.requestedAt = r.requestedAt;
    e.deliveryAddress = r.deliveryAddress;
    e.isExternal = r.isExternal;
    e.externalOrderId = r.externalOrderId;
    e.externalSource = r.externalSource;
    e.invoiceRequested = r.invoiceRequested;
    e.invoiceNumber = r.invoiceNumber;
    e.createdByUserId = r.createdByUserId;
    e.ownerUserId = r.ownerUserId;
    e.orderNumber = r.orderNumber;
    e.billPrintedAt = r.billPrintedAt;
    e.tableBillNumber = r.tableBillNumber;
    e.version = r.version;
    e.source = catalogue_rows::storedSource(r.source, "orders", r.id);
    e.createdAt = r.createdAt;
    e.updatedAt = r.updatedAt;
    e.deletedAt = r.deletedAt;
    return e;
}

// Keeps the order of the rows, so the sorting done by the query reaches the caller unchanged; no
// rows give an empty list.
std::vector<OrderFoundationEntry> orderToEntries(const std::vector<OrdersFoundationData>& rows) {
    std::vector<OrderFoundationEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(orderToEntry(row));
    return out;
}

// The columns from tenant_id to owner_user_id, which create and update both write as given.
void setHeaderColumns(schema::OrdersFoundationCompanion& c, const OrderFoundationEntry& e) {
    using R = OrdersFoundationData;
    // The order number, bill print time, version, source, update time and deletion time are
    // written here as well. The id, created_at and table_bill_number are left out on purpose of
    // the split: the first two must not change in an update, and the third is written there only
    // when it has a value.
    c.set(&R::tenantId, e.tenantId)
        .set(&R::locationId, e.locationId)
        .set(&R::orderType, e.orderType)
        .set(&R::salesChannel, e.salesChannel)
        .set(&R::status, e.status)
        .set(&R::tableId, e.tableId)
        .set(&R::customerId, e.customerId)
        .set(&R::customerName, e.customerName)
        .set(&R::requestedAt, e.requestedAt)
        .set(&R::deliveryAddress, e.deliveryAddress)
        .set(&R::isExternal, e.isExternal)
        .set(&R::externalOrderId, e.externalOrderId)
        .set(&R::externalSource, e.externalSource)
        .set(&R::invoiceRequested, e.invoiceRequested)
        .set(&R::invoiceNumber, e.invoiceNumber)
        .set(&R::createdByUserId, e.createdByUserId)
        .set(&R::ownerUserId, e.ownerUserId)
        .set(&R::orderNumber, e.orderNumber)
        .set(&R::billPrintedAt, e.billPrintedAt)
        .set(&R::version, e.version)
        .set(&R::source, toString(e.source))
        .set(&R::updatedAt, e.updatedAt)
        .set(&R::deletedAt, e.deletedAt);
}

} // namespace

std::optional<OrderFoundationEntry> OrderFoundationRepository::findById(const QString& id) {
    // There is no filter on deleted_at, so a caller that wants only live orders must check
    // deletedAt on the result.
    const auto row = schema::ordersFoundationTable().selectOne(_database.connection(), "WHERE id = ?", id);
    if (!row)
        return std::nullopt;
    return orderToEntry(*row);
}

void OrderFoundationRepository::create(const OrderFoundationEntry& entry) {
    using R = OrdersFoundationData;
    // A companion is used instead of a whole row, so a column that is not set here, such as
    // service_mode, is left out of what create supplies.
    schema::OrdersFoundationCompanion c;
    c.set(&R::id, entry.id);
    setHeaderColumns(c, entry);
    // Unlike in update, the bill number is set without a check, since a new row has no earlier
    // value to keep; an empty one is stored as null.
    c.set(&R::tableBillNumber, entry.tableBillNumber).set(&R::createdAt, entry.createdAt);
    schema::ordersFoundationTable().insert(_database.connection(), c);
}

void OrderFoundationRepository::update(const OrderFoundationEntry& entry) {
    schema::OrdersFoundationCompanion c;
    setHeaderColumns(c, entry);
    // A change that does not know the bill number keeps the stored one.
    if (entry.tableBillNumber)
        c.set(&OrdersFoundationData::tableBillNumber, entry.tableBillNumber);
    // An entry read earlier writes all its header values back, including those the caller did not
    // mean to change. If two callers both read version 4 and save in turn, the second save
    // replaces the first one's values, because the condition compares the id alone.
    schema::ordersFoundationTable().update(_database.connection(), c, "id = ?", entry.id);
}

std::vector<OrderFoundationEntry> OrderFoundationRepository::listByStatus(const QString& tenantId,
                                                                          const QString& locationId,
                                                                          const QString& status,
                                                                          qint64 limit) {
    // The values are bound in the order of the placeholders. The first three are all strings, so
    // swapping two of them would compile and simply find the wrong rows or none. The limit is
    // applied after sorting, so the orders cut off are those updated longest ago.
    return orderToEntries(schema::ordersFoundationTable().select(
        _database.connection(),
        "WHERE tenant_id = ? AND location_id = ? AND status = ? AND deleted_at IS NULL "
        "ORDER BY updated_at DESC LIMIT ?",
        tenantId, locationId, status, limit));
}

std::vector<OrderFoundationEntry>
OrderFoundationRepository::listLatest(const QString& tenantId, const QString& locationId, qint64 limit) {
    // Deleted orders take up places within the limit: with a limit of 50 and 10 deleted orders
    // among the latest 50, the caller gets 40 live ones, even if older live orders exist.
    return orderToEntries(schema::ordersFoundationTable().select(
        _database.connection(), "WHERE tenant_id = ? AND location_id = ? ORDER BY updated_at DESC LIMIT ?",
        tenantId, locationId, limit));
}

} // namespace venquil
