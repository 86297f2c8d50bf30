/*
 * Moves products between table rows, `ProductEntry` objects and JSON snapshots. Reads build a
 * WHERE text, bind its parameters in matching order and turn the rows into entries through
 * `productToEntry`. Entry writes go through `productValuesOf`, which lists the columns `create`
 * and `update` share, while `upsertFromSnapshot` fills its own column set and leaves out what the
 * snapshot does not carry. The record number has a separate path, `assignRecordNrIfFree`, because
 * entry writes never touch it. The repository holds no state beyond the database reference.
 */
#include "core/repositories/catalogue/product_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/catalogue_row_readers.h"

#include <cmath>

namespace venquil {

namespace {

using schema::Product;

// Shared by `findById` and the three lists. The entry gets no sort order, while
// `giftCardLinkedProductId` and `recordNr` are read here but not written back by
// `productValuesOf`, so changing them on an entry and calling `update` has no effect.
ProductEntry productToEntry(const Product& row) {
    ProductEntry e;
    e.id = row.id;
    e.tenantId = row.tenantId;
    e.locationId = row.locationId;
    e.name = row.name;
    e.sku = row.sku;
    e.taxRateId = row.taxRateId;
    e.revenueGroupId = row.revenueGroupId;
    e.productType = row.productType;
    e.imageUrl = row.imageUrl;
    e.accentColorArgb = row.accentColorArgb;
    e.descriptionShort = row.descriptionShort;
    e.descriptionLong = row.descriptionLong;
    e.isAvailableOnline = row.isAvailableOnline;
    e.onlinePriceCents = row.onlinePriceCents;
    e.kioskPriceCents = row.kioskPriceCents;
    e.productRole = row.productRole;
    e.showOnMainGrid = row.showOnMainGrid;
    e.allowOpenPrice = row.allowOpenPrice;
    e.noDiscount = row.noDiscount;
    e.isWeightBased = row.isWeightBased;
    e.shelfLabel = row.shelfLabel;
    e.contentAmount = row.contentAmount;
    e.contentUnit = row.contentUnit;
    e.giftCardLinkedProductId = row.giftCardLinkedProductId;
    e.isActive = row.isActive;
    e.recordNr = row.recordNr;
    e.version = row.version;
    // The one conversion that can refuse a row: a text that names no source throws. `findById`
    // lets that reach its caller, the lists drop the row through `mapSkippingUnreadable`.
    e.source = catalogue_rows::storedSource(row.source, "products", row.id);
    e.createdAt = row.createdAt;
    e.updatedAt = row.updatedAt;
    e.deletedAt = row.deletedAt;
    return e;
}

// Every column an entry write sets: all but id, gift_card_linked_product_id, sort_order and record_nr.
schema::ProductsCompanion productValuesOf(const ProductEntry& e) {
    // The whole set is written whether or not a field changed. An entry built from scratch instead
    // of loaded first therefore overwrites stored values with its defaults on `update`. A new
    // column that entries may edit has to be added both here and in `productToEntry`.
    schema::ProductsCompanion v;
    v.set(&Product::tenantId, e.tenantId)
        .set(&Product::locationId, e.locationId)
        .set(&Product::name, e.name)
        .set(&Product::sku, e.sku)
        .set(&Product::taxRateId, e.taxRateId)
        .set(&Product::revenueGroupId, e.revenueGroupId)
        .set(&Product::productType, e.productType)
        .set(&Product::imageUrl, e.imageUrl)
        .set(&Product::descriptionShort, e.descriptionShort)
        .set(&Product::descriptionLong, e.descriptionLong)
        .set(&Product::isAvailableOnline, e.isAvailableOnline)
        .set(&Product::onlinePriceCents, e.onlinePriceCents)
        .set(&Product::kioskPriceCents, e.kioskPriceCents)
        .set(&Product::accentColorArgb, e.accentColorArgb)
        .set(&Product::productRole, e.productRole)
        .set(&Product::showOnMainGrid, e.showOnMainGrid)
        .set(&Product::allowOpenPrice, e.allowOpenPrice)
        .set(&Product::noDiscount, e.noDiscount)
        .set(&Product::isWeightBased, e.isWeightBased)
        .set(&Product::shelfLabel, e.shelfLabel)
        .set(&Product::contentAmount, e.contentAmount)
        .set(&Product::contentUnit, e.contentUnit)
        .set(&Product::isActive, e.isActive)
        .set(&Product::version, e.version)
        .set(&Product::source, toString(e.source))
        .set(&Product::createdAt, e.createdAt)
        .set(&Product::updatedAt, e.updatedAt)
        .set(&Product::deletedAt, e.deletedAt);
    return v;
}

// A key holding null counts as present. That lets callers tell "clear the value" from "not sent",
// and it guards the `at` calls, which throw on a missing key.
bool hasKey(const Json& map, const char* key) {
    return map.is_object() && map.contains(key);
}

// Sets the shelf-label flag of `values` from the snapshot: a flag, or a clear (null); nothing when the key is
// missing or holds another kind. (Written without a nested optional, which GCC at -O3 took for
// uninitialised.)
void setShelfLabelFromSnapshot(schema::ProductsCompanion& values, const Json& map) {
    if (!hasKey(map, "shelfLabel"))
        return;
    // The kind is tested before `get<bool>`, which throws on anything but a boolean. A text such
    // as "yes" thus leaves the column unset instead of failing the whole snapshot.
    const Json& v = map.at("shelfLabel");
    if (v.is_null())
        values.set(&Product::shelfLabel, std::optional<bool>());
    else if (v.is_boolean())
        values.set(&Product::shelfLabel, std::optional<bool>(v.get<bool>()));
}

// Amount and unit belong together: both empty is valid, one without the other is not. 1 and
// 1000000 are both accepted, 0 is not, and the unit must match in lower case, so 500 with "g"
// passes and 500 with "G" fails.
bool isValidContent(const std::optional<qint64>& amount, const std::optional<QString>& unit) {
    if (!amount && !unit)
        return true;
    if (!amount || !unit)
        return false;
    return *amount >= 1 && *amount <= 1000000 &&
           (*unit == QLatin1String("g") || *unit == QLatin1String("ml") || *unit == QLatin1String("st"));
}

// Both members empty means the stored pair is to be cleared. An absent `Content` means it is to be
// left alone.
struct Content {
    std::optional<qint64> amount;
    std::optional<QString> unit;
};

// The content pair when both keys are present and together valid (both null clears); otherwise nothing.
std::optional<Content> contentFromSnapshot(const Json& map) {
    if (!hasKey(map, "contentAmount") || !hasKey(map, "contentUnit"))
        return std::nullopt;
    const Json& a = map.at("contentAmount");
    const Json& u = map.at("contentUnit");
    // Returns an engaged optional with empty members, so `upsertFromSnapshot` writes NULL to both
    // columns. A null on one side only falls through and ends in nullopt.
    if (a.is_null() && u.is_null())
        return Content{};
    Content c;
    // Covers signed and unsigned JSON integers. An unsigned number above 1000000 gets no amount,
    // which keeps values too large for `qint64` out of the conversion; a negative one is converted
    // and then refused by `isValidContent`.
    if (a.is_number_integer()) {
        if (!a.is_number_unsigned() || a.get<std::uint64_t>() <= 1000000u)
            c.amount = a.get<qint64>();
    } else if (a.is_number_float()) {
        const double d = a.get<double>();
        // Takes a float only when it is a whole number: 500.0 becomes 500, 500.5 leaves the amount
        // empty. The finite test and the 1e15 bound come before the cast because casting a double
        // outside the range of `qint64` is undefined behaviour.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 1e15)
            c.amount = static_cast<qint64>(d);
    }
    if (u.is_string())
        c.unit = QString::fromStdString(u.get<std::string>());
    // The two presence tests are needed besides `isValidContent`, which accepts an empty pair.
    // Without them an amount sent as text and a unit sent as a number would both stay empty, pass
    // as valid and clear the stored content.
    if (c.amount && c.unit && isValidContent(c.amount, c.unit))
        return c;
    return std::nullopt;
}

} // namespace

std::optional<ProductEntry> ProductRepository::findById(const QString& id) {
    const auto row = schema::productsTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return productToEntry(*row);
}

std::vector<ProductEntry> ProductRepository::listActive(const QString& tenantId,
                                                        const std::optional<QString>& locationId, int limit,
                                                        bool includeInactive, ProductListOrdering ordering) {
    // The parentheses around the location test matter: AND binds tighter than OR, so without them
    // products without location would come back for other tenants too.
    std::string where = "WHERE \"tenant_id\" = ?";
    where +=
        locationId ? " AND (\"location_id\" = ? OR \"location_id\" IS NULL)" : " AND \"location_id\" IS NULL";
    if (!includeInactive)
        where += " AND \"is_active\" = 1 AND \"deleted_at\" IS NULL";
    // The ordering has to follow the last condition and precede LIMIT. Sorting by `updated_at` has
    // no second key, so products with equal times come in no fixed order; the other two orderings
    // fall back to the name.
    switch (ordering) {
    case ProductListOrdering::updatedAtDescending:
        where += " ORDER BY \"updated_at\" DESC";
        break;
    case ProductListOrdering::createdAtAscending:
        where += " ORDER BY \"created_at\" ASC, \"name\" ASC";
        break;
    case ProductListOrdering::sortOrderAscending:
        where += " ORDER BY \"sort_order\" ASC, \"name\" ASC";
        break;
    }
    where += " LIMIT ?";
    const qint64 max = limit;
    auto& db = _database.connection();
    // The text holds a location placeholder only when a location was given, so each branch binds
    // its own number of values: tenant, location, limit or tenant, limit. A new placeholder must
    // be bound in both branches at the same position.
    const auto rows = locationId ? schema::productsTable().select(db, where, tenantId, *locationId, max)
                                 : schema::productsTable().select(db, where, tenantId, max);
    return catalogue_rows::mapSkippingUnreadable<ProductEntry>(
        rows, "products", [](const auto& row) { return productToEntry(row); });
}

std::vector<ProductEntry> ProductRepository::search(const QString& tenantId,
                                                    const std::optional<QString>& locationId,
                                                    const QString& query, int limit, bool includeInactive) {
    // An empty or blank query ends up as "%%", which matches every name, so the search then lists
    // all products that pass the other conditions.
    QString pattern = query.trimmed().toLower();
    // The backslash is escaped first; done later, it would double the backslashes just added for %
    // and _. A query of 50% becomes 50\% here and %50\%% with the outer wildcards, so it finds a
    // literal percent sign.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    pattern = QLatin1Char('%') + pattern + QLatin1Char('%');
    // The pattern is bound once as a numbered parameter that all four comparisons share.
    const std::string p = locationId ? "?3" : "?2";
    const std::string like = " LIKE " + p + " ESCAPE '\\'";
    // Barcodes and revenue groups are tested with EXISTS rather than joined, so a product with
    // several matching barcodes is returned once. Deleted barcodes are ignored, whereas the group
    // name counts whatever the state of the group. The outer parentheses keep the OR chain from
    // bypassing the tenant, location and active conditions.
    std::string where = "WHERE \"tenant_id\" = ?1";
    where += locationId ? " AND (\"location_id\" = ?2 OR \"location_id\" IS NULL)"
                        : " AND \"location_id\" IS NULL";
    if (!includeInactive)
        where += " AND \"is_active\" = 1 AND \"deleted_at\" IS NULL";
    where +=
        " AND (lower(\"name\")" + like + " OR lower(coalesce(\"sku\", ''))" + like +
        " OR EXISTS (SELECT 1 FROM \"product_barcodes\" b WHERE b.\"product_id\" = \"products\".\"id\" "
        "AND b.\"deleted_at\" IS NULL AND lower(b.\"barcode\")" +
        like +
        ") OR EXISTS (SELECT 1 FROM \"revenue_groups\" g WHERE g.\"id\" = \"products\".\"revenue_group_id\" "
        "AND lower(g.\"name\")" +
        like + "))";
    where += std::string(" ORDER BY \"sort_order\" ASC, \"name\" ASC LIMIT ") + (locationId ? "?4" : "?3");
    const qint64 max = limit;
    auto& db = _database.connection();
    const auto rows = locationId
                          ? schema::productsTable().select(db, where, tenantId, *locationId, pattern, max)
                          : schema::productsTable().select(db, where, tenantId, pattern, max);
    return catalogue_rows::mapSkippingUnreadable<ProductEntry>(
        rows, "products", [](const auto& row) { return productToEntry(row); });
}

std::vector<ProductEntry> ProductRepository::listShownOnMainGrid(const QString& tenantId,
                                                                 const QString& locationId) {
    // Takes no limit, unlike the other two lists, so the grid receives every marked product. The
    // location is required here, hence the fixed text with one set of bindings.
    const auto rows = schema::productsTable().select(
        _database.connection(),
        "WHERE \"tenant_id\" = ? AND \"show_on_main_grid\" = 1 "
        "AND (\"location_id\" = ? OR \"location_id\" IS NULL) "
        "AND \"is_active\" = 1 AND \"deleted_at\" IS NULL ORDER BY \"updated_at\" DESC",
        tenantId, locationId);
    return catalogue_rows::mapSkippingUnreadable<ProductEntry>(
        rows, "products", [](const auto& row) { return productToEntry(row); });
}

void ProductRepository::create(const ProductEntry& entry) {
    auto values = productValuesOf(entry);
    // The id is added only here because `productValuesOf` serves `update` as well, where the id
    // selects the row and must not change.
    values.set(&Product::id, entry.id);
    schema::productsTable().insert(_database.connection(), values);
}

void ProductRepository::update(const ProductEntry& entry) {
    schema::productsTable().update(_database.connection(), productValuesOf(entry), "\"id\" = ?", entry.id);
}

bool ProductRepository::assignRecordNrIfFree(const QString& id, qint64 recordNr) {
    // 0 marks a product without a number, so it cannot be handed out as one.
    if (recordNr < 1)
        return false;
    // Test and write form one statement, so no other write can take the number in between. The
    // inner query does not look at `deleted_at`: a soft-deleted product still holds its number. If
    // another product of the tenant has 7, assigning 7 yields false and 8 yields true; a later
    // call with 9 yields false, since the product now has 8. An unknown id also yields false.
    return _database.connection().execute(
               "UPDATE \"products\" SET \"record_nr\" = ?2 WHERE \"id\" = ?1 AND \"record_nr\" = 0 AND NOT "
               "EXISTS (SELECT 1 FROM \"products\" AS \"other\" WHERE \"other\".\"tenant_id\" = "
               "\"products\".\"tenant_id\" AND \"other\".\"record_nr\" = ?2 AND \"other\".\"id\" <> ?1)",
               id, recordNr) > 0;
}

void ProductRepository::upsertFromSnapshot(const Json& s) {
    using C = MasterdataSnapshotCodec;
    schema::ProductsCompanion v;
    setShelfLabelFromSnapshot(v, s);
    // Skipped for an incomplete or invalid pair, which leaves both content columns out of the
    // write. They are set together or not at all, so a snapshot cannot combine a new amount with
    // an old unit.
    if (const auto content = contentFromSnapshot(s)) {
        v.set(&Product::contentAmount, content->amount);
        v.set(&Product::contentUnit, content->unit);
    }
    v.set(&Product::id, C::stringField(s, "id"))
        .set(&Product::tenantId, C::stringField(s, "tenantId"))
        .set(&Product::locationId, C::stringFieldOrNull(s, "locationId"))
        .set(&Product::name, C::stringField(s, "name"))
        .set(&Product::sku, C::stringFieldOrNull(s, "sku"))
        .set(&Product::taxRateId, C::stringField(s, "taxRateId"))
        .set(&Product::revenueGroupId, C::stringField(s, "revenueGroupId"))
        .set(&Product::productType, C::stringField(s, "productType"))
        .set(&Product::imageUrl, C::stringFieldOrNull(s, "imageUrl"))
        .set(&Product::descriptionShort, C::stringFieldOrNull(s, "descriptionShort"))
        .set(&Product::descriptionLong, C::stringFieldOrNull(s, "descriptionLong"))
        .set(&Product::isAvailableOnline, C::boolFieldOr(s, "isAvailableOnline", false))
        .set(&Product::accentColorArgb, C::intFieldOrNull(s, "accentColorArgb"));
    // Channel prices, the gift-card link and the sort order are written only when sent: a missing key
    // keeps what is stored (a back-office snapshot carries no gift-card link or sort order).
    if (hasKey(s, "onlinePriceCents"))
        v.set(&Product::onlinePriceCents, C::intFieldOrNull(s, "onlinePriceCents"));
    if (hasKey(s, "kioskPriceCents"))
        v.set(&Product::kioskPriceCents, C::intFieldOrNull(s, "kioskPriceCents"));
    // These columns are part of every snapshot write, so a fallback replaces the stored value,
    // unlike the columns guarded by `hasKey`. The grid flag falls back to true, the other flags to
    // false.
    v.set(&Product::productRole, C::stringFieldOr(s, "productRole", QStringLiteral("normal")))
        .set(&Product::showOnMainGrid, C::boolFieldOr(s, "showOnMainGrid", true))
        .set(&Product::isActive, C::boolField(s, "isActive"))
        .set(&Product::allowOpenPrice, C::boolFieldOr(s, "allowOpenPrice", false))
        .set(&Product::noDiscount, C::boolFieldOr(s, "noDiscount", false))
        .set(&Product::isWeightBased, C::boolFieldOr(s, "isWeightBased", false));
    if (hasKey(s, "giftCardLinkedProductId"))
        v.set(&Product::giftCardLinkedProductId, C::stringFieldOrNull(s, "giftCardLinkedProductId"));
    if (hasKey(s, "sortOrder"))
        v.set(&Product::sortOrder, C::intFieldOr(s, "sortOrder", 0));
    v.set(&Product::version, C::intField(s, "version"))
        .set(&Product::source, C::sourceNameFieldOr(s, "source", QStringLiteral("local")))
        .set(&Product::createdAt, C::dateTimeField(s, "createdAt"))
        .set(&Product::updatedAt, C::dateTimeField(s, "updatedAt"))
        .set(&Product::deletedAt, C::dateTimeFieldOrNull(s, "deletedAt"));
    // The only database call of the method, made once all fields have been read into `v`; a reader
    // that throws therefore leaves the row as it was.
    schema::productsTable().upsert(_database.connection(), v);
}

} // namespace venquil
