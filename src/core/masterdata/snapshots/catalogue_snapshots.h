#pragma once

// Snapshots of the catalogue: "product", "product_price" and "product_barcode".

#include <QtGlobal>

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

struct ProductEntry;
namespace schema {
struct Product;
struct ProductBarcode;
struct ProductPrice;
} // namespace schema

// A product with its sort order (a products column the entry does not hold). The gift-card link and the
// sort order are carried so that a receiving register stores them too; the link is null when there is none.
Json productSnapshot(const ProductEntry& product, qint64 sortOrder);
// The same keys from a stored products row; a stored source that names no MasterdataSource gives "local".
Json productSnapshot(const schema::Product& row);
// A stored product_prices row; its source text is written as stored.
Json productPriceSnapshot(const schema::ProductPrice& row);
// A stored product_barcodes row; it carries no version and no source.
Json productBarcodeSnapshot(const schema::ProductBarcode& row);

} // namespace venquil
