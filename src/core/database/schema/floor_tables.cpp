/*
 * Describes the customer, floor-plan and open-order tables by binding column names to struct
 * members. Each function creates its table once, as a function-local static, and returns the same
 * object on later calls, which is why floorSchemaTables can keep plain pointers. The one reference
 * declared here runs from open_table_states to tables; other ids, such as sectionId or
 * priceListId, are plain values. No timestamp has an SQL default, so writers supply createdAt,
 * openedAt and updatedAt themselves.
 */
#include "core/database/schema/floor_tables.h"

namespace venquil::schema {

using db::col;

// Only id is the key, so this definition lets two customers share a customerNumber or email. A
// soft-deleted customer keeps its row and with it its id, so inserting the same id again conflicts
// with that row; bringing the customer back means updating it.
const db::Table<Customer>& customersTable() {
    using R = Customer;
    // allowAccountSales and recordNr fall back to 0 when an insert omits them, matching the
    // initial values in the struct. isActive, version and source have no SQL default, and a fresh
    // Customer starts inactive with version 0, so code that creates a customer has to set isActive
    // on purpose.
    static const db::Table<R> table("customers", "customers", "Customer",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("customerNumber", &R::customerNumber),
                                        col("name", &R::name),
                                        col("email", &R::email),
                                        col("phone", &R::phone),
                                        col("billingName", &R::billingName),
                                        col("billingAddress", &R::billingAddress),
                                        col("vatNumber", &R::vatNumber),
                                        col("defaultPaymentTermDays", &R::defaultPaymentTermDays),
                                        col("allowAccountSales", &R::allowAccountSales, {.defaultSql = "0"}),
                                        col("creditLimitCents", &R::creditLimitCents),
                                        col("invoiceEmail", &R::invoiceEmail),
                                        col("locationId", &R::locationId),
                                        col("recordNr", &R::recordNr, {.defaultSql = "0"}),
                                        col("firstName", &R::firstName),
                                        col("lastName", &R::lastName),
                                        col("companyName", &R::companyName),
                                        col("street", &R::street),
                                        col("houseNumber", &R::houseNumber),
                                        col("postalCode", &R::postalCode),
                                        col("city", &R::city),
                                        col("note", &R::note),
                                        col("allergens", &R::allergens),
                                        col("priceListId", &R::priceListId),
                                        col("discountPercentBps", &R::discountPercentBps),
                                        col("isActive", &R::isActive),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// The SQL table is called tables, although the first name given is floorTables; hand-written SQL
// and the reference in openTableStatesTable have to use tables. Nothing here ties sectionId to
// table_sections, so a floor table can name a section that has no row, and readers must cope with
// that.
const db::Table<FloorTable>& floorTablesTable() {
    using R = FloorTable;
    // Position and size are optional and have no default, so a table can exist without a place on
    // the plan, while rotation, shape and sort order do have one. The 'rect' default helps only an
    // insert that omits planShape: a fresh FloorTable holds an empty shape, which is not replaced
    // once it is written out.
    static const db::Table<R> table("floorTables", "tables", "FloorTable",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("label", &R::label),
                                        col("floor", &R::floor),
                                        col("sectionId", &R::sectionId),
                                        col("capacity", &R::capacity),
                                        col("planX", &R::planX),
                                        col("planY", &R::planY),
                                        col("planWidth", &R::planWidth),
                                        col("planHeight", &R::planHeight),
                                        col("planRotation", &R::planRotation, {.defaultSql = "0"}),
                                        col("planShape", &R::planShape, {.defaultSql = "'rect'"}),
                                        col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
                                        col("isActive", &R::isActive),
                                        col("version", &R::version),
                                        col("source", &R::source),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// Unlike a floor table, a section may have no locationId. The definition also sets no limit on
// isDefault, so keeping a single default section per location is up to whoever writes the rows.
const db::Table<FloorTableSection>& floorTableSectionsTable() {
    using R = FloorTableSection;
    // The SQL defaults repeat the initial values in FloorTableSection: 1200 by 800, active, not
    // default, sort order 0. Change both sides together, or a section inserted with columns left
    // out will differ from one built as an object.
    static const db::Table<R> table("floorTableSections", "table_sections", "FloorTableSection",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("name", &R::name),
                                        col("isDefault", &R::isDefault, {.defaultSql = "0"}),
                                        col("planWidth", &R::planWidth, {.defaultSql = "1200"}),
                                        col("planHeight", &R::planHeight, {.defaultSql = "800"}),
                                        col("sortOrder", &R::sortOrder, {.defaultSql = "0"}),
                                        col("isActive", &R::isActive, {.defaultSql = "1"}),
                                        col("recordNr", &R::recordNr, {.defaultSql = "0"}),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                        col("deletedAt", &R::deletedAt),
                                    },
                                    {"id"});
    return table;
}

// With table_id as the key, a floor table has at most one row however many bills are open on it:
// bills A and B on one table are two entries in activeOrderIdsJson, not two rows. Adding or
// removing a bill thus means rewriting that list.
const db::Table<OpenTableState>& openTableStatesTable() {
    using R = OpenTableState;
    // The reference is SQL text, so it uses the SQL name tables and the compiler cannot check it.
    // It needs the floor table row to exist first; soft deletion keeps that row and leaves the
    // reference intact. No column has a default, so an insert must give them all.
    static const db::Table<R> table("openTableStates", "open_table_states", "OpenTableState",
                                    {
                                        col("tableId", &R::tableId, {.references = "tables (id)"}),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("status", &R::status),
                                        col("activeOrderIdsJson", &R::activeOrderIdsJson),
                                        col("openedAt", &R::openedAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"table_id"});
    return table;
}

// Keyed by order_id alone: a snapshot of the same order with another snapshotType or
// sourceDeviceId takes the place of the stored one or conflicts with it, but cannot stand beside
// it.
const db::Table<RemoteOrderSnapshot>& remoteOrderSnapshotsTable() {
    using R = RemoteOrderSnapshot;
    // tableId is optional and, unlike in open_table_states, declares no reference, so a snapshot
    // can be stored even when its floor table has no row here.
    static const db::Table<R> table("remoteOrderSnapshots", "remote_order_snapshots", "RemoteOrderSnapshot",
                                    {
                                        col("orderId", &R::orderId),
                                        col("snapshotType", &R::snapshotType),
                                        col("tableId", &R::tableId),
                                        col("locationId", &R::locationId),
                                        col("sourceDeviceId", &R::sourceDeviceId),
                                        col("orderNumber", &R::orderNumber),
                                        col("payloadJson", &R::payloadJson),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"order_id"});
    return table;
}

} // namespace venquil::schema
