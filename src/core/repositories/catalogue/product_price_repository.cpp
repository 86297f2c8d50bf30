/*
 * Moves prices between `product_prices` and the domain entry, with one field-by-field mapper for
 * each direction. The list reads first make sure the indexes are there, then filter and sort in
 * SQL and drop rows they can't map; findById maps its single row without that net. The entry-based
 * writes take versions, times and deletion marks as the caller set them, since nothing here reads
 * a clock. A snapshot skips the entry and is decoded straight into a row.
 */
#include "core/repositories/catalogue/product_price_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/sql/json_id_list.h"
#include "core/database/sql/sql_value.h"
#include "core/database/store_indexes.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/catalogue_row_readers.h"

namespace venquil {

namespace {

using schema::ProductPrice;

// Copies each column as it is except source, where the stored text has to become an enum value. A
// new column belongs here, in productPriceToRow, in the set list of update and in
// upsertFromSnapshot, or it is lost on one of those paths.
ProductPriceEntry productPriceToEntry(const ProductPrice& row) {
    ProductPriceEntry e;
    e.id = row.id;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.productId = row.productId;
    e.priceListId = row.priceListId;
    e.priceType = row.priceType;
    e.priceCents = row.priceCents;
    e.currencyCode = row.currencyCode;
    e.validFrom = row.validFrom;
    e.validTo = row.validTo;
    e.isDefault = row.isDefault;
    e.isActive = row.isActive;
    e.version = row.version;
    // The one conversion here that can fail on stored data. The table name and row id go along so
    // that a bad value can be traced to its row.
    e.source = catalogue_rows::storedSource(row.source, "product_prices", row.id);
    e.createdAt = row.createdAt;
    e.updatedAt = row.updatedAt;
    e.deletedAt = row.deletedAt;
    return e;
}

// The reverse of productPriceToEntry; source goes back to its text form through toString. Times
// are passed on as the entry holds them, and storedRow is the one that brings them to their stored
// form.
ProductPrice productPriceToRow(const ProductPriceEntry& e) {
    ProductPrice r;
    r.id = e.id;
    r.tenantId = e.tenantId;
    r.locationId = e.locationId;
    r.productId = e.productId;
    r.priceListId = e.priceListId;
    r.priceType = e.priceType;
    r.priceCents = e.priceCents;
    r.currencyCode = e.currencyCode;
    r.validFrom = e.validFrom;
    r.validTo = e.validTo;
    r.isDefault = e.isDefault;
    r.isActive = e.isActive;
    r.version = e.version;
    r.source = toString(e.source);
    r.createdAt = e.createdAt;
    r.updatedAt = e.updatedAt;
    r.deletedAt = e.deletedAt;
    return r;
}

} // namespace

// Called by both list reads before their query. The lookup by id and the writes do without it.
void ProductPriceRepository::ensureIndexes() {
    db::ensureIndexesOnce(_database.connection(), "ProductPriceRepository",
                          schema::ensureProductPriceIndexes);
}

// The LIMIT counts rows before unreadable ones are dropped, so the result can be shorter than the
// limit although more prices exist. With limit 3 and five active prices of which the second is
// unreadable, two come back.
std::vector<ProductPriceEntry> ProductPriceRepository::listActive(const QString& productId, int limit) {
    ensureIndexes();
    const auto rows = schema::productPricesTable().select(
        _database.connection(),
        "WHERE \"product_id\" = ? AND \"is_active\" = 1 AND \"deleted_at\" IS NULL "
        "ORDER BY \"is_default\" DESC, \"price_type\" ASC LIMIT ?",
        productId, static_cast<qint64>(limit));
    return catalogue_rows::mapSkippingUnreadable<ProductPriceEntry>(
        rows, "product_prices", [](const auto& row) { return productPriceToEntry(row); });
}

QHash<QString, std::vector<ProductPriceEntry>>
ProductPriceRepository::listActiveOf(const QStringList& productIds, int limit) {
    // The statement has no LIMIT, because that would cut the combined result and not each
    // product's share. Sorting by product first leaves the order within a product the same as in
    // listActive.
    ensureIndexes();
    const auto rows = schema::productPricesTable().select(
        _database.connection(),
        std::string("WHERE \"product_id\"") + sql::kInJsonIds +
            " AND \"is_active\" = 1 AND \"deleted_at\" IS NULL "
            "ORDER BY \"product_id\", \"is_default\" DESC, \"price_type\" ASC",
        sql::jsonIdList(productIds));
    QHash<QString, std::vector<ProductPriceEntry>> byProduct;
    for (ProductPriceEntry& entry : catalogue_rows::mapSkippingUnreadable<ProductPriceEntry>(
             rows, "product_prices", [](const auto& row) { return productPriceToEntry(row); })) {
        // The list is created at a product's first price, which is why a product without rows gets
        // no key. The reference is used only within this pass, as a later insert into the hash may
        // move the lists. The product id is read before the entry is moved from. With limit 2 and
        // rows A1, A2, A3, B1 the result is A: A1, A2 and B: B1.
        std::vector<ProductPriceEntry>& list = byProduct[entry.productId];
        if (std::ssize(list) < limit)
            list.push_back(std::move(entry));
    }
    return byProduct;
}

// Goes by id alone and maps directly, so a source that can't be read reaches the caller as an
// exception and is not skipped as in the lists.
std::optional<ProductPriceEntry> ProductPriceRepository::findById(const QString& id) {
    const auto row = schema::productPricesTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return productPriceToEntry(*row);
}

// Only the five times differ from what productPriceToRow gives: each passes through asStored to
// take the form a read would return. A new time column needs the same step, or the row would
// differ from the one read back.
schema::ProductPrice ProductPriceRepository::storedRow(const ProductPriceEntry& entry) {
    ProductPrice row = productPriceToRow(entry);
    row.validFrom = sql::asStored(row.validFrom);
    row.validTo = sql::asStored(row.validTo);
    row.createdAt = sql::asStored(row.createdAt);
    row.updatedAt = sql::asStored(row.updatedAt);
    row.deletedAt = sql::asStored(row.deletedAt);
    return row;
}

void ProductPriceRepository::create(const ProductPriceEntry& entry) {
    schema::productPricesTable().insert(_database.connection(), productPriceToRow(entry));
}

void ProductPriceRepository::update(const ProductPriceEntry& entry) {
    // Every column but the key.
    schema::ProductPricesCompanion v;
    // Goes through the row mapper so that source is already text. created_at is among the columns
    // written, so the entry must carry the original creation time; one built from scratch would
    // replace it.
    const ProductPrice r = productPriceToRow(entry);
    v.set(&ProductPrice::tenantId, r.tenantId)
        .set(&ProductPrice::locationId, r.locationId)
        .set(&ProductPrice::productId, r.productId)
        .set(&ProductPrice::priceListId, r.priceListId)
        .set(&ProductPrice::priceType, r.priceType)
        .set(&ProductPrice::priceCents, r.priceCents)
        .set(&ProductPrice::currencyCode, r.currencyCode)
        .set(&ProductPrice::validFrom, r.validFrom)
        .set(&ProductPrice::validTo, r.validTo)
        .set(&ProductPrice::isDefault, r.isDefault)
        .set(&ProductPrice::isActive, r.isActive)
        .set(&ProductPrice::version, r.version)
        .set(&ProductPrice::source, r.source)
        .set(&ProductPrice::createdAt, r.createdAt)
        .set(&ProductPrice::updatedAt, r.updatedAt)
        .set(&ProductPrice::deletedAt, r.deletedAt);
    schema::productPricesTable().update(_database.connection(), v, "\"id\" = ?", entry.id);
}

// is_active becomes 0 whatever the entry says, but deleted_at is taken from the entry. The caller
// must therefore fill in deletedAt first; if it is empty, the price ends up inactive without being
// marked as deleted. The list reads leave it out in both cases.
void ProductPriceRepository::softDelete(const ProductPriceEntry& entry) {
    schema::ProductPricesCompanion v;
    v.set(&ProductPrice::isActive, false)
        .set(&ProductPrice::version, entry.version)
        .set(&ProductPrice::source, toString(entry.source))
        .set(&ProductPrice::updatedAt, entry.updatedAt)
        .set(&ProductPrice::deletedAt, entry.deletedAt);
    schema::productPricesTable().update(_database.connection(), v, "\"id\" = ?", entry.id);
}

void ProductPriceRepository::upsertFromSnapshot(const Json& s) {
    using C = MasterdataSnapshotCodec;
    // All fields are decoded into a local row before the table is touched, so a decoding error
    // that throws leaves the stored price as it was.
    ProductPrice r;
    r.id = C::stringField(s, "id");
    r.tenantId = C::stringField(s, "tenantId");
    r.locationId = C::stringFieldOrNull(s, "locationId");
    r.productId = C::stringField(s, "productId");
    r.priceListId = C::stringFieldOrNull(s, "priceListId");
    r.priceType = C::stringField(s, "priceType");
    r.priceCents = C::intField(s, "priceCents");
    // Currency and source have fallbacks, EUR and local, so a snapshot without them still gives a
    // complete row.
    r.currencyCode = C::stringFieldOr(s, "currencyCode", QStringLiteral("EUR"));
    r.validFrom = C::dateTimeFieldOrNull(s, "validFrom");
    r.validTo = C::dateTimeFieldOrNull(s, "validTo");
    r.isDefault = C::boolField(s, "isDefault");
    r.isActive = C::boolField(s, "isActive");
    r.version = C::intField(s, "version");
    r.source = C::sourceNameFieldOr(s, "source", QStringLiteral("local"));
    r.createdAt = C::dateTimeField(s, "createdAt");
    r.updatedAt = C::dateTimeField(s, "updatedAt");
    r.deletedAt = C::dateTimeFieldOrNull(s, "deletedAt");
    // Writes the full row, so an optional field that decoded to null, such as validTo, also clears
    // the value stored earlier.
    schema::productPricesTable().upsert(_database.connection(), r);
}

} // namespace venquil
