#pragma once

#include "core/domain/catalogue/product_barcode_entry.h"
#include "core/json/qt_json.h"

#include <map>
#include <vector>

namespace venquil {

class AppDatabase;
namespace schema {
struct ProductBarcode;
}

// The barcodes of `product_barcodes`. Synchronous; call inside a database job. The table has no version
// column: entries read back with version 1 and a written version is not kept.
class ProductBarcodeRepository {
public:
    static constexpr int kListLimit = 10;

    explicit ProductBarcodeRepository(AppDatabase& database) : _database(database) {}

    // The product's live barcodes of every location, at most 10: primary ones first, then by code.
    std::vector<ProductBarcodeEntry> listActive(const QString& productId);
    // listActive of many products in one statement; a product without barcodes has no entry.
    std::map<QString, std::vector<ProductBarcodeEntry>>
    listActiveForProducts(const std::vector<QString>& productIds);
    // Inserts all ten columns. An existing id, or a live code the tenant already has for the location,
    // fails with the constraint error.
    void create(const ProductBarcodeEntry& entry);
    // The row `create(entry)` stores, as a read gives it back: for a snapshot of what was just written
    // without reading it again.
    static schema::ProductBarcode storedRow(const ProductBarcodeEntry& entry);
    // Rewrites every column but id and created_at; the caller passes updatedAt. An unknown id changes
    // nothing.
    void update(const ProductBarcodeEntry& entry);
    // Inserts or overwrites all ten columns from one "product_barcode" master-data snapshot.
    void upsertFromSnapshot(const Json& snapshot);

private:
    void ensureIndexes();

    AppDatabase& _database;
};

} // namespace venquil
