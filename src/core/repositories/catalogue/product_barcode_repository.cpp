/*
 * Reads and writes product barcodes, converting between the entry used by callers and the table
 * row. Removal is a date in deleted_at: such rows stay in the table, and both list methods leave
 * them out. Rows come in either from an entry, through create and update, or from a JSON snapshot
 * that is inserted or overwritten by id. Each of these writes first makes sure the table's indexes
 * exist.
 */
#include "core/repositories/catalogue/product_barcode_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/sql/sql_value.h"
#include "core/database/store_indexes.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/catalogue_row_readers.h"

namespace venquil {

namespace {

using schema::ProductBarcode;

ProductBarcodeEntry productBarcodeToEntry(const ProductBarcode& row) {
    ProductBarcodeEntry e;
    e.id = row.id;
    e.productId = row.productId;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.barcode = row.barcode;
    e.barcodeType = row.barcodeType;
    e.isPrimary = row.isPrimary;
    e.version = 1; // no column: every read is version 1
    e.createdAt = row.createdAt;
    e.updatedAt = row.updatedAt;
    e.deletedAt = row.deletedAt;
    return e;
}

// Positional, in the row's field order, where tenant and location come before the product. The ids
// are texts, so a swapped pair would compile and store wrong data. The entry's version has no
// place here and is dropped.
ProductBarcode productBarcodeToRow(const ProductBarcodeEntry& e) {
    return ProductBarcode{e.id,          e.tenantId,  e.locationId, e.productId, e.barcode,
                          e.barcodeType, e.isPrimary, e.createdAt,  e.updatedAt, e.deletedAt};
}

} // namespace

void ProductBarcodeRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "ProductBarcodeRepository",
                          schema::ensureProductBarcodeIndexes);
}

std::vector<ProductBarcodeEntry> ProductBarcodeRepository::listActive(const QString& productId) {
    // SQLite sorts true (1) above false (0), so the descending order puts primary barcodes first
    // and the limit cuts off others before them.
    const auto rows =
        schema::productBarcodesTable().select(_database.connection(),
                                              "WHERE \"product_id\" = ? AND \"deleted_at\" IS NULL ORDER BY "
                                              "\"is_primary\" DESC, \"barcode\" ASC LIMIT ?",
                                              productId, static_cast<qint64>(kListLimit));
    std::vector<ProductBarcodeEntry> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(productBarcodeToEntry(row));
    return out;
}

std::map<QString, std::vector<ProductBarcodeEntry>>
ProductBarcodeRepository::listActiveForProducts(const std::vector<QString>& productIds) {
    std::map<QString, std::vector<ProductBarcodeEntry>> out;
    if (productIds.empty())
        return out;
    // The ids travel as one JSON text that json_each unpacks, so the statement keeps two
    // placeholders however many products are asked for. A repeated id does not repeat rows,
    // because it is used in an IN test.
    Json ids = Json::array();
    for (const QString& id : productIds)
        ids.push_back(id.toStdString());
    // The limit has to count per product, which ROW_NUMBER does: of two products with 14 and 2
    // live barcodes, 10 and 2 rows come back, where a plain LIMIT would cap the total. The inner
    // ordering decides which rows survive and the outer one their order in each list, so both must
    // match listActive.
    const auto rows = schema::productBarcodesTable().select(
        _database.connection(),
        "WHERE \"id\" IN (SELECT \"id\" FROM (SELECT \"id\", ROW_NUMBER() OVER (PARTITION BY \"product_id\" "
        "ORDER BY \"is_primary\" DESC, \"barcode\" ASC) AS \"n\" FROM \"product_barcodes\" "
        "WHERE \"product_id\" IN (SELECT \"value\" FROM json_each(?)) AND \"deleted_at\" IS NULL) "
        "WHERE \"n\" <= ?) ORDER BY \"product_id\", \"is_primary\" DESC, \"barcode\" ASC",
        QString::fromStdString(ids.dump()), static_cast<qint64>(kListLimit));
    for (const auto& row : rows)
        out[row.productId].push_back(productBarcodeToEntry(row));
    return out;
}

schema::ProductBarcode ProductBarcodeRepository::storedRow(const ProductBarcodeEntry& entry) {
    // Touches no database: it maps the entry as create does and then brings the three times into
    // their stored form. A change to the mapping must go through productBarcodeToRow to keep both
    // alike.
    ProductBarcode row = productBarcodeToRow(entry);
    row.createdAt = sql::asStored(row.createdAt);
    row.updatedAt = sql::asStored(row.updatedAt);
    row.deletedAt = sql::asStored(row.deletedAt);
    return row;
}

void ProductBarcodeRepository::create(const ProductBarcodeEntry& entry) {
    ensureIndexes();
    schema::productBarcodesTable().insert(_database.connection(), productBarcodeToRow(entry));
}

void ProductBarcodeRepository::update(const ProductBarcodeEntry& e) {
    ensureIndexes();
    // Just the columns set here are written. That includes deletedAt: an entry with a date takes
    // the barcode out of the lists, and one without a date makes a removed barcode live again.
    schema::ProductBarcodesCompanion v;
    v.set(&ProductBarcode::tenantId, e.tenantId)
        .set(&ProductBarcode::locationId, e.locationId)
        .set(&ProductBarcode::productId, e.productId)
        .set(&ProductBarcode::barcode, e.barcode)
        .set(&ProductBarcode::barcodeType, e.barcodeType)
        .set(&ProductBarcode::isPrimary, e.isPrimary)
        .set(&ProductBarcode::updatedAt, e.updatedAt)
        .set(&ProductBarcode::deletedAt, e.deletedAt);
    schema::productBarcodesTable().update(_database.connection(), v, "\"id\" = ?", e.id);
}

void ProductBarcodeRepository::upsertFromSnapshot(const Json& s) {
    using C = MasterdataSnapshotCodec;
    // The whole row is read before the first database call, so an unreadable snapshot leaves the
    // table as it was. A removal arrives as a row with deletedAt filled in, not as a delete.
    ProductBarcode row;
    row.id = C::stringField(s, "id");
    row.tenantId = C::stringField(s, "tenantId");
    row.locationId = C::stringFieldOrNull(s, "locationId");
    row.productId = C::stringField(s, "productId");
    row.barcode = C::stringField(s, "barcode");
    row.barcodeType = C::stringField(s, "barcodeType");
    row.isPrimary = C::boolField(s, "isPrimary");
    row.createdAt = C::dateTimeField(s, "createdAt");
    row.updatedAt = C::dateTimeField(s, "updatedAt");
    row.deletedAt = C::dateTimeFieldOrNull(s, "deletedAt");
    ensureIndexes();
    schema::productBarcodesTable().upsert(_database.connection(), row);
}

} // namespace venquil
