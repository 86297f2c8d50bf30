/*
 * Builds the JSON snapshots of products, prices and barcodes by writing their keys one after
 * another into an ordered object, so the order of the statements is the order of the keys. A
 * stored product row is first copied into a ProductEntry and then takes the same path as an entry,
 * whereas prices and barcodes are written straight from their rows. The id, version and change
 * time written here are what masterdataSnapshotKey later reads back.
 */
#include "core/masterdata/snapshots/catalogue_snapshots.h"

#include "core/database/schema/catalogue_tables.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

namespace venquil {

// Optional values are handled in two ways: whenSet leaves the key out when there is no value,
// always writes the key with null. Changing one for the other changes which keys a reader finds.
// The entry's recordNr is not written.
Json productSnapshot(const ProductEntry& p, qint64 sortOrder) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = p.id;
    s["tenantId"] = p.tenantId;
    whenSet(s, "locationId", p.locationId);
    s["name"] = p.name;
    whenSet(s, "sku", p.sku);
    s["taxRateId"] = p.taxRateId;
    s["revenueGroupId"] = p.revenueGroupId;
    s["productType"] = p.productType;
    whenSet(s, "imageUrl", p.imageUrl);
    whenSet(s, "accentColorArgb", p.accentColorArgb);
    whenSet(s, "descriptionShort", p.descriptionShort);
    whenSet(s, "descriptionLong", p.descriptionLong);
    s["isAvailableOnline"] = p.isAvailableOnline;
    always(s, "onlinePriceCents", p.onlinePriceCents);
    always(s, "kioskPriceCents", p.kioskPriceCents);
    s["productRole"] = p.productRole;
    s["showOnMainGrid"] = p.showOnMainGrid;
    s["allowOpenPrice"] = p.allowOpenPrice;
    s["noDiscount"] = p.noDiscount;
    s["isWeightBased"] = p.isWeightBased;
    always(s, "shelfLabel", p.shelfLabel);
    always(s, "contentAmount", p.contentAmount);
    always(s, "contentUnit", p.contentUnit);
    s["isActive"] = p.isActive;
    // The product rule of masterdataSnapshotKey reads "version" and "updatedAt" as required
    // fields, so leaving out either one makes it throw.
    s["version"] = p.version;
    moment(s, "createdAt", p.createdAt);
    moment(s, "updatedAt", p.updatedAt);
    whenSet(s, "deletedAt", p.deletedAt);
    s["source"] = toString(p.source);
    always(s, "giftCardLinkedProductId", p.giftCardLinkedProductId);
    s["sortOrder"] = sortOrder;
    return s;
}

// Going through the entry keeps one list of keys for both overloads. A new product field needs a
// line here as well as in the other overload: if the copy is forgotten, the entry's initial value
// is written and nothing reports it.
Json productSnapshot(const schema::Product& row) {
    ProductEntry p;
    p.id = row.id;
    p.tenantId = row.tenantId;
    p.locationId = row.locationId;
    p.name = row.name;
    p.sku = row.sku;
    p.taxRateId = row.taxRateId;
    p.revenueGroupId = row.revenueGroupId;
    p.productType = row.productType;
    p.imageUrl = row.imageUrl;
    p.accentColorArgb = row.accentColorArgb;
    p.descriptionShort = row.descriptionShort;
    p.descriptionLong = row.descriptionLong;
    p.isAvailableOnline = row.isAvailableOnline;
    p.onlinePriceCents = row.onlinePriceCents;
    p.kioskPriceCents = row.kioskPriceCents;
    p.productRole = row.productRole;
    p.showOnMainGrid = row.showOnMainGrid;
    p.allowOpenPrice = row.allowOpenPrice;
    p.noDiscount = row.noDiscount;
    p.isWeightBased = row.isWeightBased;
    p.shelfLabel = row.shelfLabel;
    p.contentAmount = row.contentAmount;
    p.contentUnit = row.contentUnit;
    p.giftCardLinkedProductId = row.giftCardLinkedProductId;
    p.isActive = row.isActive;
    p.recordNr = row.recordNr;
    p.version = row.version;
    // The entry holds the source as an enum, so the stored text has to be parsed here and is
    // turned back into text by the other overload.
    p.source = parseMasterdataSource(row.source).value_or(MasterdataSource::local);
    p.createdAt = row.createdAt;
    p.updatedAt = row.updatedAt;
    p.deletedAt = row.deletedAt;
    // The sort order has no place in the entry and is therefore passed beside it.
    return productSnapshot(p, row.sortOrder);
}

Json productPriceSnapshot(const schema::ProductPrice& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["productId"] = r.productId;
    whenSet(s, "priceListId", r.priceListId);
    s["priceType"] = r.priceType;
    s["priceCents"] = r.priceCents;
    s["currencyCode"] = r.currencyCode;
    whenSet(s, "validFrom", r.validFrom);
    whenSet(s, "validTo", r.validTo);
    s["isDefault"] = r.isDefault;
    s["isActive"] = r.isActive;
    // Read back together with "updatedAt" as the key's version and change time, as for a product.
    s["version"] = r.version;
    s["source"] = r.source;
    moment(s, "createdAt", r.createdAt);
    moment(s, "updatedAt", r.updatedAt);
    whenSet(s, "deletedAt", r.deletedAt);
    return s;
}

Json productBarcodeSnapshot(const schema::ProductBarcode& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    whenSet(s, "locationId", r.locationId);
    s["productId"] = r.productId;
    s["barcode"] = r.barcode;
    s["barcodeType"] = r.barcodeType;
    s["isPrimary"] = r.isPrimary;
    moment(s, "createdAt", r.createdAt);
    // With no version in a barcode snapshot, masterdataSnapshotKey derives one from this time, so
    // an edit that leaves updatedAt unchanged gives the same version again.
    moment(s, "updatedAt", r.updatedAt);
    whenSet(s, "deletedAt", r.deletedAt);
    return s;
}

} // namespace venquil
