/*
 * Keeps the print category and printer roles of a product in one row, looked up by product id. The
 * roles are a list in the entry but JSON text in the table, so reading and writing each pass them
 * through the role key codec.
 */
#include "core/repositories/printing/product_print_routing_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/printing/printer_role_keys.h"

namespace venquil {

using schema::ProductPrintRoutingData;

std::optional<ProductPrintRoutingEntry>
ProductPrintRoutingRepository::findByProductId(const QString& productId) {
    const auto row = schema::productPrintRoutingTable().selectOne(_database.connection(),
                                                                  "WHERE \"product_id\" = ?", productId);
    if (!row)
        return std::nullopt;
    // The entry takes the time before the roles, whereas the row in upsert takes the roles before
    // the time; both lists are positional.
    return ProductPrintRoutingEntry{row->productId, row->printCategoryId, row->updatedAt,
                                    coercePrinterRoleKeys(row->printerRoleKeysJson)};
}

void ProductPrintRoutingRepository::upsert(const ProductPrintRoutingEntry& entry) {
    const ProductPrintRoutingData row{entry.productId, entry.printCategoryId,
                                      encodePrinterRoleKeys(entry.printerRoleKeys), entry.updatedAt};
    schema::productPrintRoutingTable().upsert(_database.connection(), row);
}

void ProductPrintRoutingRepository::deleteByProductId(const QString& productId) {
    schema::productPrintRoutingTable().deleteWhere(_database.connection(), "\"product_id\" = ?", productId);
}

} // namespace venquil
