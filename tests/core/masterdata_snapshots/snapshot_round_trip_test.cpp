// Every entity type: a stored record becomes a snapshot on one register and the same record again on
// another register after its store reads the snapshot. Records are tried full and with every optional value
// absent; columns a snapshot does not carry are left out of the comparison.

#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/masterdata_sync_tables.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/print_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/masterdata/parity/masterdata_parity_diagnostics.h"
#include "core/masterdata/snapshots/catalogue_snapshots.h"
#include "core/masterdata/snapshots/customer_masterdata_snapshot.h"
#include "core/masterdata/snapshots/floor_snapshots.h"
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"
#include "core/masterdata/snapshots/print_snapshots.h"
#include "core/masterdata/snapshots/prompt_snapshots.h"
#include "core/masterdata/snapshots/reference_snapshots.h"
#include "core/masterdata/snapshots/screen_snapshots.h"
#include "core/masterdata/snapshots/user_snapshots.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/catalogue/pos_product_grid_apply_repository.h"
#include "core/repositories/catalogue/product_barcode_repository.h"
#include "core/repositories/catalogue/product_modifier_link_repository.h"
#include "core/repositories/catalogue/product_price_repository.h"
#include "core/repositories/catalogue/product_prompt_group_repository.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/repositories/catalogue/revenue_group_repository.h"
#include "core/repositories/catalogue/screen_category_repository.h"
#include "core/repositories/catalogue/tax_rate_repository.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/repositories/device/local_user_repository.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/orders/floor_table_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace venquil;

namespace snapshot_round_trip_test {

using venquil::testing::TempAppDatabase;

namespace {

// Gives a fixed moment in March 2025, so `day` has to stay within 1 to 31 for a valid date. The
// minute is 30 and the second 0 for every call: at(1) is 2025-03-01T09:30:00.000Z and at(1, 0) is
// 00:30 on that day. The test below checks for that ":30:00.000Z" ending, so changing the minute
// here breaks the check there.
QDateTime at(int day, int hour = 9) {
    return QDateTime(QDate(2025, 3, day), QTime(hour, 30, 0), Qt::UTC);
}

// One way of storing a record on the authority, building its snapshot and reading it on the receiver.
struct RoundTripCase {
    // Shown in the trace when a check fails, and also read by the test: a name ending in " sparse"
    // makes it expect the shorter key list.
    std::string name;
    // Selects the expected keys in keySets(), the way the snapshot's key is worked out, and the
    // type written to the changelog. It has to be spelled the same in all three places.
    QString entityType;
    // Stores the record in `source`, builds its snapshot there, reads it into `target`, and checks that
    // the target holds the same record. Gives the snapshot.
    std::function<Json(TempAppDatabase& source, TempAppDatabase& target)> run;
};

// A builder also gets the authority's database, because some snapshots are built from what a
// repository gives back and not from the table row. Builders that need only the row leave the
// database unnamed.
template <typename Row> using Builder = std::function<Json(AppDatabase&, const Row&)>;
// A reader gives nothing back. What it did is judged by selecting the row from the target's table
// afterwards.
template <typename Row> using Reader = std::function<void(AppDatabase&, const Json&)>;

// A case over one table: `normalise` clears the columns the snapshot does not carry.
template <typename Row>
RoundTripCase rowCase(std::string name, QString entityType, const db::Table<Row>& table, Row row,
                      Builder<Row> build, Reader<Row> read, std::function<void(Row&)> normalise = {},
                      std::string keyWhere = "WHERE \"id\" = ?", QString key = {}) {
    // Rows with an `id` member may leave `key` empty and are then looked up by that id. For a row
    // type without one, such as PrintTarget or ProductScreenCategoryLink, this block is not
    // compiled in, so the caller has to pass both `keyWhere` and `key`.
    if constexpr (requires { row.id; }) {
        // A key passed by the caller wins over the row's own id.
        if (key.isEmpty())
            key = row.id;
    }
    // The closure copies the row, the key and the three functions, since it runs long after
    // rowCase has returned. Only `table` is held by reference, so the table object must outlive
    // the case. Moving `name` and `entityType` out here does no harm, because the closure does not
    // use them and so does not capture them.
    return {std::move(name), std::move(entityType),
            [=, &table](TempAppDatabase& source, TempAppDatabase& target) {
                // Insert, read back and build happen in one run on the source. The snapshot is
                // built from the row as the database returned it, and that same row is the
                // expected value later, so both sides of the comparison have been through the
                // table once.
                auto [stored, snapshot] = source.run([&](AppDatabase& d) {
                    table.insert(d.connection(), row);
                    auto found = table.selectOne(d.connection(), keyWhere, key);
                    // When the row is not found the builder is skipped, as it needs a row, and an
                    // empty Json takes the snapshot's place.
                    return std::make_pair(found, found ? build(d, *found) : Json());
                });
                // This check does not end the case, which is why both rows are tested again before
                // they are dereferenced.
                EXPECT_TRUE(stored);
                // `snapshot` is a structured binding, so it is captured under a new reference of
                // the same name; not every compiler accepts a structured binding in a plain
                // capture. The row is then selected with the same condition as on the source, so
                // the reader must keep the record's key unchanged.
                auto received = target.run([&, &snapshot = snapshot](AppDatabase& d) {
                    read(d, snapshot);
                    return table.selectOne(d.connection(), keyWhere, key);
                });
                EXPECT_TRUE(received) << snapshot.dump();
                if (stored && received) {
                    // An empty `normalise` means that the snapshot carries every column, and the
                    // rows are then compared as they are.
                    if (normalise) {
                        // Both copies are cleared, not just the received one: the source still
                        // holds its own value, such as record number 17 for a tax rate, while the
                        // receiver never got it. Only the copies in memory change, the tables keep
                        // their values.
                        normalise(*stored);
                        normalise(*received);
                    }
                    // Compares the whole row, so a column added to the schema is covered without a
                    // change here. If its snapshot does not carry it, the case needs to clear it
                    // in `normalise`.
                    EXPECT_EQ(*received, *stored) << snapshot.dump();
                }
                // The snapshot goes back to the test, which checks its keys and moments and
                // derives the changelog entry from it.
                return snapshot;
            }};
}

// The full and sparse records have different ids because both are stored in the same two databases
// during one test. The same holds for the record makers below that take `full`.
schema::TaxRate taxRate(bool full) {
    schema::TaxRate r;
    r.id = full ? "tax-21" : "tax-0";
    r.tenantId = "tenant-1";
    if (full) {
        r.locationId = "loc-1";
        // Full records that have a deletedAt column are stored as deleted ones, so a deletion has
        // to travel like any other value and the receiver has to keep the row instead of dropping
        // it.
        r.deletedAt = at(4);
    }
    r.name = "Hoog";
    r.rateBps = 2100;
    // Tied to `full` in reverse, so that true and false are each carried once. Several flags below
    // do the same.
    r.priceIncludesTax = !full;
    r.isActive = true;
    // Not part of the tax rate snapshot; the case clears it on both sides before comparing.
    r.recordNr = 17;
    r.version = 4;
    r.source = full ? "cloud" : "local";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::RevenueGroup revenueGroup(bool full) {
    schema::RevenueGroup r;
    r.id = full ? "rg-1" : "rg-2";
    r.tenantId = "tenant-1";
    if (full) {
        r.locationId = "loc-1";
        // Larger than 2147483647, the highest signed 32-bit value, so the colour only survives if
        // each step on the way keeps it in a wider type.
        r.tabColorArgb = 4294901760LL;
        r.deletedAt = at(5);
    }
    r.name = "Dranken";
    // The revenue group snapshot has no sortOrder key, unlike the product's, so this 3 stays on
    // the authority and is cleared for the comparison.
    r.sortOrder = 3;
    r.isActive = full;
    r.recordNr = 8;
    r.version = 2;
    r.source = "system";
    r.createdAt = at(1);
    r.updatedAt = at(3);
    return r;
}

schema::PaymentMethod paymentMethod(bool full) {
    schema::PaymentMethod r;
    r.id = full ? "pm-cash" : "pm-card";
    r.tenantId = "tenant-1";
    r.name = full ? "Contant" : "Pin";
    r.isActive = true;
    r.behavior = full ? "cash" : "electronic";
    if (full) {
        r.locationId = "loc-1";
        // Both drawer references name the full record itself, so the record has to be storable
        // while it points at its own id.
        r.changeDrawerPaymentMethodId = "pm-cash";
        r.receiptDrawerPaymentMethodId = "pm-cash";
        r.drawerLabel = "Lade";
        r.deletedAt = at(6);
    }
    r.isBuiltIn = full;
    r.allowNegative = full;
    r.isQuickCheckout = full;
    r.opensCashDrawer = full;
    r.roundsToFiveCents = !full; // not what the behaviour would give: the flags travel as they are
    r.version = 5;
    r.source = "local";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::Product product(bool full) {
    schema::Product r;
    r.id = full ? "prod-1" : "prod-2";
    r.tenantId = "tenant-1";
    r.name = "Pils";
    r.taxRateId = "tax-21";
    r.revenueGroupId = "rg-1";
    r.productType = "standard";
    if (full) {
        r.locationId = "loc-1";
        r.sku = "A-100";
        r.imageUrl = "https://img.example/pils.png";
        // Also above the signed 32-bit limit, for a second colour column in another table.
        r.accentColorArgb = 4278255360LL;
        r.descriptionShort = "Tap";
        r.descriptionLong = "Vers van de tap";
        r.onlinePriceCents = 350;
        r.kioskPriceCents = 375;
        // Set only on the full product, while the sparse one keeps the struct's default. The
        // shelfLabel key is expected in both snapshots, as it is not listed among the keys that
        // may be left out.
        r.shelfLabel = false;
        r.contentAmount = 250;
        r.contentUnit = "ml";
        // No case stores a product under this id. The reference has to arrive as it is, without a
        // matching product.
        r.giftCardLinkedProductId = "prod-gift";
        r.deletedAt = at(7);
    }
    r.isAvailableOnline = full;
    r.productRole = full ? "both" : "normal";
    r.showOnMainGrid = !full;
    r.allowOpenPrice = full;
    r.noDiscount = full;
    r.isWeightBased = full;
    r.sortOrder = full ? 7 : 0;
    r.isActive = true;
    r.recordNr = 41;
    r.version = 9;
    r.source = full ? "cloud" : "local";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::ProductPrice productPrice(bool full) {
    schema::ProductPrice r;
    r.id = full ? "price-1" : "price-2";
    r.tenantId = "tenant-1";
    r.productId = "prod-1";
    r.priceType = full ? "member" : "default";
    r.priceCents = 325;
    r.currencyCode = "EUR";
    if (full) {
        r.locationId = "loc-1";
        r.priceListId = "pl-1";
        // The two ends of the validity differ in day only: 1 March 00:30 and 20 March 00:30, both
        // in UTC. If they were swapped on the way, the comparison would fail.
        r.validFrom = at(1, 0);
        r.validTo = at(20, 0);
        r.deletedAt = at(8);
    }
    r.isDefault = !full;
    r.isActive = true;
    r.version = 3;
    r.source = "cloud";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::ProductBarcode barcode(bool full) {
    schema::ProductBarcode r;
    r.id = full ? "bc-1" : "bc-2";
    r.tenantId = "tenant-1";
    r.productId = "prod-1";
    // Both codes have a correct check digit. For the 13-digit code the weighted sum of the first
    // twelve digits is 33 + 3 × 27 = 114, so the last digit is 6; for the 8-digit code the sum of
    // the first seven is 60, so it is 0.
    r.barcode = full ? "8712345678906" : "12345670";
    r.barcodeType = full ? "ean13" : "ean8";
    r.isPrimary = full;
    if (full) {
        r.locationId = "loc-1";
        r.deletedAt = at(9);
    }
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::ScreenCategory screenCategory(bool full) {
    schema::ScreenCategory r;
    r.id = full ? "sc-1" : "sc-2";
    r.tenantId = "tenant-1";
    r.name = "Bier";
    r.sortOrder = 4;
    r.isActive = true;
    // Set in both variants but not carried by the snapshot. The case clears this flag and its two
    // siblings before comparing.
    r.isActiveCompact = false;
    r.recordNr = 12;
    if (full) {
        r.locationId = "loc-1";
        r.tabColorArgb = 4294901760LL;
        // No case stores a category under this id, so the parent reference must arrive even when
        // the parent is not there.
        r.parentId = "sc-0";
    }
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

// The only record without an id of its own and without a sparse variant, as it has no optional
// values. It joins the full product and the full screen category, both stored by the time its case
// runs.
schema::ProductScreenCategoryLink screenLink() {
    return {"prod-1", "sc-1", 6, at(3)};
}

schema::ProductModifierLink modifierLink(bool full) {
    schema::ProductModifierLink r;
    r.id = full ? "ml-1" : "ml-2";
    r.tenantId = "tenant-1";
    r.parentProductId = "prod-1";
    // On the full pass the sparse product prod-2 has not been stored yet, on either register. The
    // link therefore has to be accepted before the product it points at.
    r.modifierProductId = "prod-2";
    r.sortOrder = 2;
    r.priceMode = full ? "override_price" : "free";
    if (full) {
        // Only the full link, with mode "override_price", has an amount. The "free" link has none,
        // and its snapshot then leaves the overridePriceCents key out altogether.
        r.overridePriceCents = 50;
        r.maxQuantity = 3;
    }
    r.isDefault = full;
    r.createdAt = at(2);
    return r;
}

schema::ProductPromptGroup promptGroup(bool full) {
    schema::ProductPromptGroup r;
    r.id = full ? "pg-1" : "pg-2";
    r.tenantId = "tenant-1";
    r.name = "Cuisson";
    r.promptType = full ? "single_choice" : "text_note";
    r.minChoices = 1;
    r.maxChoices = 2;
    r.isRequired = full;
    r.isActive = true;
    // Not carried by the snapshot, so the receiver's value may differ; the case empties it on both
    // sides.
    r.channel = "pos";
    r.recordNr = 5;
    r.version = 6;
    r.source = full ? "cloud" : "local";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    if (full)
        r.deletedAt = at(3);
    return r;
}

schema::ProductPromptOption promptOption(bool full) {
    schema::ProductPromptOption r;
    r.id = full ? "po-1" : "po-2";
    r.tenantId = "tenant-1";
    r.promptGroupId = "pg-1";
    r.name = "Medium";
    r.priceDeltaCents = full ? 150 : 0;
    // The modes are crossed with the amounts: the full option is "delta" and has an override
    // price, the sparse one is "override_price" and has none. Mode and amount have to travel
    // independently, without one being derived from the other.
    r.priceMode = full ? "delta" : "override_price";
    if (full) {
        r.overridePriceCents = 200;
        r.onlinePriceCents = 210;
        r.kioskPriceCents = 220;
        r.deletedAt = at(4);
        // Optional for prompt options, unlike in most types here: the sparse record has no
        // updatedAt and its snapshot has no such key.
        r.updatedAt = at(3);
        r.linkedModifierProductId = "prod-2";
    }
    r.sortOrder = 1;
    r.isActive = true;
    r.createdAt = at(1);
    return r;
}

schema::ProductPromptLink promptLink(bool full) {
    schema::ProductPromptLink r;
    r.id = full ? "pl-1" : "pl-2";
    r.tenantId = "tenant-1";
    r.productId = "prod-1";
    r.promptGroupId = "pg-1";
    r.sortOrder = 3;
    r.createdAt = at(1);
    if (full) {
        // Given as one comma-separated text and compared as such, so order and spacing must come
        // back unchanged. The sparse link has no channels of its own, yet its snapshot still has
        // the key.
        r.channels = "pos,kiosk";
        r.updatedAt = at(2);
        r.deletedAt = at(5);
    }
    return r;
}

schema::LocalUser user(bool full) {
    schema::LocalUser r;
    r.id = full ? "user-1" : "user-2";
    r.tenantId = "tenant-1";
    if (full)
        r.locationId = "loc-1";
    r.displayName = "Anna";
    // The two users share a pin code but not a login code.
    r.loginCode = full ? "A1" : "B2";
    r.pinCode = "1234";
    r.role = "cashier";
    // Compared as text, so the list has to come back in exactly this compact form, without added
    // spaces.
    r.permissionsJson = "[\"sales.open\"]";
    r.isActive = full;
    r.recordNr = 3;
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::LocalPosRole role(bool full) {
    schema::LocalPosRole r;
    r.id = full ? "role-1" : "role-2";
    r.tenantId = "tenant-1";
    r.name = "Bediening";
    if (full) {
        r.locationId = "loc-1";
        r.description = "Zaal";
        r.updatedBy = "user-1";
    }
    r.permissionsJson = "[\"sales.open\",\"tables.move\"]";
    r.isActive = true;
    r.isBuiltin = full;
    r.sortOrder = full ? 2 : 0;
    r.source = full ? "portal" : "local"; // any stored text is carried
    // The sync status is part of the role snapshot, so "pending" has to arrive as "pending"; the
    // receiver does not put a status of its own in its place.
    r.syncStatus = full ? "pending" : "synced";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::FloorTable table(bool full) {
    schema::FloorTable r;
    r.id = full ? "table-1" : "table-2";
    r.tenantId = "tenant-1";
    // Set for the sparse table too, which is why locationId is not among the keys a floor table
    // may leave out.
    r.locationId = "loc-1";
    r.name = full ? "12" : "13";
    if (full) {
        r.label = "Raam";
        r.floor = "Beneden";
        r.sectionId = "sec-1";
        r.capacity = 4;
        r.planX = 10;
        r.planY = 20;
        r.planWidth = 100;
        r.planHeight = 80;
        r.deletedAt = at(6);
    }
    // Rotation and shape have a value in both variants, and their keys are expected in both
    // snapshots, so a rotation of 0 has to be written and not treated as absent.
    r.planRotation = full ? 45 : 0;
    r.planShape = full ? "round" : "rect";
    r.sortOrder = full ? 5 : 0;
    r.isActive = true;
    r.version = 3;
    r.source = full ? "system" : "local";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::FloorTableSection section(bool full) {
    schema::FloorTableSection r;
    r.id = full ? "sec-1" : "sec-2";
    r.tenantId = "tenant-1";
    if (full) {
        r.locationId = "loc-1";
        r.deletedAt = at(7);
    }
    r.name = "Terras";
    r.isDefault = full;
    // A section's plan size is always present, unlike the width and height of a single table,
    // which the sparse table leaves out.
    r.planWidth = full ? 1600 : 1200;
    r.planHeight = full ? 900 : 800;
    r.sortOrder = full ? 2 : 0;
    r.isActive = !full;
    r.recordNr = 9;
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::PrintCategory printCategory(bool full) {
    schema::PrintCategory r;
    r.id = full ? "cat-1" : "cat-2";
    r.tenantId = "tenant-1";
    r.name = "Keuken";
    r.sortOrder = full ? 3 : 0;
    r.printEnabled = !full;
    r.withinCategorySort = full ? "alphabetical" : "tap_order";
    if (full) {
        r.locationId = "loc-1";
        // The columns hold JSON text, while the snapshot keys are printerRoleKeys and
        // kdsScreenKeys, without the suffix. Whatever form the lists take on the way, the stored
        // text has to be the same again, including the absence of spaces.
        r.printerRoleKeysJson = "[\"p1\",\"p3\"]";
        r.kdsScreenKeysJson = "[\"kds-1\"]";
        r.deletedAt = at(5);
    }
    r.recordNr = 4;
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

schema::PrintTarget printTarget(bool full) {
    schema::PrintTarget r;
    // Keyed by targetId instead of id, so its case has to pass its own condition and key to
    // rowCase.
    r.targetId = full ? "target-receipt" : "target-kitchen";
    r.documentType = full ? "receipt" : "kitchen";
    r.host = "192.0.2.10";
    r.port = 9100;
    if (full)
        r.windowsPrinterName = "EPSON TM-T20";
    // The only moment a print target has. The test falls back on it because there is no createdAt.
    r.updatedAt = at(2);
    return r;
}

schema::Customer customer(bool full) {
    schema::Customer r;
    r.id = full ? "cust-1" : "cust-2";
    r.tenantId = "tenant-1";
    // The sparse customer has an empty name and not a missing one. The name key is always
    // expected, so the empty text must be written and stored as such.
    r.name = full ? "Bakkerij de Vries" : "";
    if (full) {
        r.customerNumber = "K-100";
        r.email = "info@example.nl";
        r.phone = "0201234567";
        r.billingName = "De Vries BV";
        r.billingAddress = "Dorpsstraat 1";
        r.vatNumber = "NL001234567B01";
        r.defaultPaymentTermDays = 14;
        r.creditLimitCents = 50000;
        r.invoiceEmail = "factuur@example.nl";
        r.locationId = "loc-1";
        r.firstName = "Jan";
        r.lastName = "de Vries";
        r.companyName = "Bakkerij de Vries";
        r.street = "Dorpsstraat";
        r.houseNumber = "1";
        r.postalCode = "1234 AB";
        r.city = "Utrecht";
        r.note = "Achterom";
        r.allergens = "noten";
        r.priceListId = "pl-1";
        r.discountPercentBps = 500;
        r.deletedAt = at(9);
    }
    r.allowAccountSales = full;
    // Unlike the other types with a record number, the customer snapshot carries it. Nothing is
    // cleared for customers, so 77 has to arrive as 77 and 0 as 0.
    r.recordNr = full ? 77 : 0;
    r.isActive = !full;
    r.version = 4;
    r.source = full ? "cloud" : "local";
    r.createdAt = at(1);
    r.updatedAt = at(2);
    return r;
}

// Gives 37 cases: 18 types in two variants, and one link. They share their databases and run in
// this order, all full records before all sparse ones, so a record may only rely on those stored
// earlier.
std::vector<RoundTripCase> rowCases() {
    std::vector<RoundTripCase> cases;
    for (const bool full : {true, false}) {
        // The test recognises sparse cases by this exact ending, including the space.
        const std::string v = full ? " full" : " sparse";
        // The row type is written out because it cannot be deduced from a lambda passed as a
        // std::function. In each case the last function clears just those columns that have no key
        // in keySets().
        cases.push_back(rowCase<schema::TaxRate>(
            "tax_rate" + v, "tax_rate", schema::taxRatesTable(), taxRate(full),
            [](AppDatabase& d, const schema::TaxRate& r) {
                // The builder takes what the repository gives, so the record is looked up again by
                // id. The full record is marked deleted, which means findById has to return
                // deleted records for this case to work.
                return taxRateSnapshot(*TaxRateRepository(d).findById(r.id));
            },
            [](AppDatabase& d, const Json& s) { TaxRateRepository(d).upsertFromSnapshot(s); },
            [](schema::TaxRate& r) { r.recordNr = 0; }));
        cases.push_back(rowCase<schema::RevenueGroup>(
            "revenue_group" + v, "revenue_group", schema::revenueGroupsTable(), revenueGroup(full),
            [](AppDatabase& d, const schema::RevenueGroup& r) {
                return revenueGroupSnapshot(*RevenueGroupRepository(d).findById(r.id));
            },
            [](AppDatabase& d, const Json& s) { RevenueGroupRepository(d).upsertFromSnapshot(s); },
            [](schema::RevenueGroup& r) { r.recordNr = r.sortOrder = 0; }));
        cases.push_back(rowCase<schema::PaymentMethod>(
            "payment_method" + v, "payment_method", schema::paymentMethodsTable(), paymentMethod(full),
            [](AppDatabase& d, const schema::PaymentMethod& r) {
                return paymentMethodSnapshot(*PaymentMethodRepository(d).findById(r.id));
            },
            [](AppDatabase& d, const Json& s) { PaymentMethodRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::Product>(
            "product" + v, "product", schema::productsTable(), product(full),
            [](AppDatabase&, const schema::Product& r) { return productSnapshot(r); },
            [](AppDatabase& d, const Json& s) { ProductRepository(d).upsertFromSnapshot(s); },
            [](schema::Product& r) { r.recordNr = 0; }));
        cases.push_back(rowCase<schema::ProductPrice>(
            "product_price" + v, "product_price", schema::productPricesTable(), productPrice(full),
            [](AppDatabase&, const schema::ProductPrice& r) { return productPriceSnapshot(r); },
            [](AppDatabase& d, const Json& s) { ProductPriceRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::ProductBarcode>(
            "product_barcode" + v, "product_barcode", schema::productBarcodesTable(), barcode(full),
            [](AppDatabase&, const schema::ProductBarcode& r) { return productBarcodeSnapshot(r); },
            [](AppDatabase& d, const Json& s) { ProductBarcodeRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::ScreenCategory>(
            "screen_category" + v, "screen_category", schema::screenCategoriesTable(), screenCategory(full),
            [](AppDatabase&, const schema::ScreenCategory& r) { return screenCategorySnapshot(r); },
            [](AppDatabase& d, const Json& s) { ScreenCategoryRepository(d).upsertFromSnapshot(s); },
            [](schema::ScreenCategory& r) {
                // Record number and the three layout flags are the columns of a screen category
                // that do not travel. Clearing the flags to nullopt on both sides makes them equal
                // whatever the receiver filled in.
                r.recordNr = 0;
                r.isActiveCompact = r.isActiveStandard = r.isActiveWide = std::nullopt;
            }));
        cases.push_back(rowCase<schema::ProductModifierLink>(
            "modifier_link" + v, "modifier_link", schema::productModifierLinksTable(), modifierLink(full),
            [](AppDatabase&, const schema::ProductModifierLink& r) { return modifierLinkSnapshot(r); },
            [](AppDatabase& d, const Json& s) { ProductModifierLinkRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::ProductPromptGroup>(
            "prompt_group" + v, "prompt_group", schema::productPromptGroupsTable(), promptGroup(full),
            [](AppDatabase&, const schema::ProductPromptGroup& r) { return promptGroupSnapshot(r); },
            [](AppDatabase& d, const Json& s) { ProductPromptGroupRepository(d).upsertFromSnapshot(s); },
            [](schema::ProductPromptGroup& r) {
                // The number and the channel have no key in the prompt group's snapshot.
                r.recordNr = 0;
                r.channel.clear();
            }));
        cases.push_back(rowCase<schema::ProductPromptOption>(
            "prompt_option" + v, "prompt_option", schema::productPromptOptionsTable(), promptOption(full),
            [](AppDatabase&, const schema::ProductPromptOption& r) { return promptOptionSnapshot(r); },
            [](AppDatabase& d, const Json& s) { ProductPromptOptionRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::ProductPromptLink>(
            "prompt_link" + v, "prompt_link", schema::productPromptLinksTable(), promptLink(full),
            [](AppDatabase&, const schema::ProductPromptLink& r) { return promptLinkSnapshot(r); },
            [](AppDatabase& d, const Json& s) { ProductPromptLinkRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::LocalUser>(
            "user" + v, "user", schema::localUsersTable(), user(full),
            [](AppDatabase&, const schema::LocalUser& r) { return localUserSnapshot(r); },
            [](AppDatabase& d, const Json& s) { LocalUserRepository(d).upsertFromSnapshot(s); },
            [](schema::LocalUser& r) { r.recordNr = 0; }));
        cases.push_back(rowCase<schema::LocalPosRole>(
            "role" + v, "role", schema::localPosRolesTable(), role(full),
            [](AppDatabase&, const schema::LocalPosRole& r) { return posRoleSnapshot(r); },
            [](AppDatabase& d, const Json& s) { LocalPosRoleRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::FloorTable>(
            "floor_table" + v, "floor_table", schema::floorTablesTable(), table(full),
            [](AppDatabase&, const schema::FloorTable& r) { return bouwTafelSnapshot(r); },
            [](AppDatabase& d, const Json& s) { TableRepository(d).upsertFromSnapshot(s); }));
        cases.push_back(rowCase<schema::FloorTableSection>(
            "floor_section" + v, "floor_section", schema::floorTableSectionsTable(), section(full),
            [](AppDatabase&, const schema::FloorTableSection& r) { return bouwSectieSnapshot(r); },
            [](AppDatabase& d, const Json& s) { TableSectionRepository(d).upsertFromSnapshot(s); },
            [](schema::FloorTableSection& r) { r.recordNr = 0; }));
        cases.push_back(rowCase<schema::PrintCategory>(
            "print_category" + v, "print_category", schema::printCategoriesTable(), printCategory(full),
            [](AppDatabase&, const schema::PrintCategory& r) { return printCategorySnapshot(r); },
            [](AppDatabase& d, const Json& s) { PrintCategoryRepository(d).upsertFromSnapshot(s); },
            [](schema::PrintCategory& r) { r.recordNr = 0; }));
        // Nothing is cleared here, but the empty function has to be given to reach the condition
        // and the key behind it. The key is taken from the same maker as the row, so the two
        // cannot drift apart.
        cases.push_back(rowCase<schema::PrintTarget>(
            "network_printer" + v, "network_printer", schema::printTargetsTable(), printTarget(full),
            [](AppDatabase&, const schema::PrintTarget& r) { return networkPrinterSnapshot(r); },
            [](AppDatabase& d, const Json& s) { PrintTargetRepository(d).upsertFromSnapshot(s); }, {},
            "WHERE \"target_id\" = ?", printTarget(full).targetId));
        cases.push_back(rowCase<schema::Customer>(
            "customer" + v, "customer", schema::customersTable(), customer(full),
            [](AppDatabase& d, const schema::Customer& r) {
                return customerMasterdataSnapshot(*CustomerRepository(d).findById(r.id));
            },
            [](AppDatabase& d, const Json& s) { CustomerRepository(d).upsertFromSnapshot(s); }));
    }
    // Outside the loop, as there is one variant only. The product id alone is enough to find the
    // row again, because this is the only link stored. Without a " sparse" ending its snapshot is
    // held to the full key list.
    cases.push_back(rowCase<schema::ProductScreenCategoryLink>(
        "product_screen_category_link", "product_screen_category_link",
        schema::productScreenCategoryLinksTable(), screenLink(),
        [](AppDatabase&, const schema::ProductScreenCategoryLink& r) {
            return productScreenCategoryLinkSnapshot(r);
        },
        [](AppDatabase& d, const Json& s) { ProductScreenCategoryLinkRepository(d).upsertFromSnapshot(s); },
        {}, "WHERE \"product_id\" = ?", "prod-1"));
    return cases;
}

// Together the two lists describe both variants of a type. A key that is always written, even for
// a record without a value, stands in `all` only; for example onlinePriceCents of a product.
struct KeySet {
    std::vector<std::string> all;     // every key in the order the builder writes them
    std::vector<std::string> whenSet; // keys left out when the record has no value
};

// The keys of each entity type's snapshot.
const std::map<QString, KeySet>& keySets() {
    // Built on the first call and kept for the rest of the program, so references into it stay
    // valid. Each entity type in rowCases() needs an entry, since the test looks it up with at(),
    // which throws for an unknown type.
    static const std::map<QString, KeySet> sets{
        {"tax_rate",
         {{"id", "tenantId", "locationId", "name", "rateBps", "priceIncludesTax", "isActive", "version",
           "createdAt", "updatedAt", "deletedAt", "source"},
          {"locationId", "deletedAt"}}},
        {"revenue_group",
         {{"id", "tenantId", "locationId", "name", "isActive", "version", "createdAt", "updatedAt",
           "deletedAt", "source", "tabColorArgb"},
          {"locationId", "deletedAt", "tabColorArgb"}}},
        {"payment_method",
         {{"id", "tenantId", "locationId", "name", "isActive", "behavior", "changeDrawerPaymentMethodId",
           "receiptDrawerPaymentMethodId", "isBuiltIn", "drawerLabel", "allowNegative", "isQuickCheckout",
           "opensCashDrawer", "roundsToFiveCents", "version", "createdAt", "updatedAt", "deletedAt",
           "source"},
          {"locationId", "changeDrawerPaymentMethodId", "receiptDrawerPaymentMethodId", "drawerLabel",
           "deletedAt"}}},
        {"product",
         {{"id",
           "tenantId",
           "locationId",
           "name",
           "sku",
           "taxRateId",
           "revenueGroupId",
           "productType",
           "imageUrl",
           "accentColorArgb",
           "descriptionShort",
           "descriptionLong",
           "isAvailableOnline",
           "onlinePriceCents",
           "kioskPriceCents",
           "productRole",
           "showOnMainGrid",
           "allowOpenPrice",
           "noDiscount",
           "isWeightBased",
           "shelfLabel",
           "contentAmount",
           "contentUnit",
           "isActive",
           "version",
           "createdAt",
           "updatedAt",
           "deletedAt",
           "source",
           "giftCardLinkedProductId",
           "sortOrder"},
          {"locationId", "sku", "imageUrl", "accentColorArgb", "descriptionShort", "descriptionLong",
           "deletedAt"}}},
        {"product_price",
         {{"id", "tenantId", "locationId", "productId", "priceListId", "priceType", "priceCents",
           "currencyCode", "validFrom", "validTo", "isDefault", "isActive", "version", "source", "createdAt",
           "updatedAt", "deletedAt"},
          {"locationId", "priceListId", "validFrom", "validTo", "deletedAt"}}},
        {"product_barcode",
         {{"id", "tenantId", "locationId", "productId", "barcode", "barcodeType", "isPrimary", "createdAt",
           "updatedAt", "deletedAt"},
          {"locationId", "deletedAt"}}},
        {"screen_category",
         {{"id", "tenantId", "locationId", "name", "tabColorArgb", "sortOrder", "isActive", "parentId",
           "createdAt", "updatedAt"},
          {"locationId", "tabColorArgb", "parentId"}}},
        {"product_screen_category_link", {{"productId", "categoryId", "sortOrder", "createdAt"}, {}}},
        {"modifier_link",
         {{"id", "tenantId", "parentProductId", "modifierProductId", "sortOrder", "priceMode",
           "overridePriceCents", "isDefault", "maxQuantity", "createdAt"},
          {"overridePriceCents", "maxQuantity"}}},
        {"prompt_group",
         {{"id", "tenantId", "name", "promptType", "minChoices", "maxChoices", "isRequired", "isActive",
           "version", "source", "createdAt", "updatedAt", "deletedAt"},
          {"deletedAt"}}},
        {"prompt_option",
         {{"id", "tenantId", "promptGroupId", "name", "priceDeltaCents", "priceMode", "overridePriceCents",
           "onlinePriceCents", "kioskPriceCents", "sortOrder", "isActive", "createdAt", "updatedAt",
           "deletedAt", "linkedModifierProductId"},
          {"overridePriceCents", "updatedAt", "deletedAt", "linkedModifierProductId"}}},
        {"prompt_link",
         {{"id", "tenantId", "productId", "promptGroupId", "sortOrder", "createdAt", "updatedAt", "channels",
           "deletedAt"},
          {"updatedAt"}}},
        {"user",
         {{"id", "tenantId", "locationId", "displayName", "loginCode", "pinCode", "role", "permissionsJson",
           "isActive", "createdAt", "updatedAt"},
          {"locationId"}}},
        {"role",
         {{"id", "tenantId", "locationId", "name", "description", "permissionsJson", "isActive", "isBuiltin",
           "sortOrder", "createdAt", "updatedAt", "updatedBy", "source", "syncStatus"},
          {"locationId", "description", "updatedBy"}}},
        {"floor_table",
         {{"id",        "tenantId", "locationId", "name",      "label",      "floor",        "sectionId",
           "capacity",  "planX",    "planY",      "planWidth", "planHeight", "planRotation", "planShape",
           "sortOrder", "isActive", "version",    "source",    "createdAt",  "updatedAt",    "deletedAt"},
          {"label", "floor", "sectionId", "capacity", "planX", "planY", "planWidth", "planHeight",
           "deletedAt"}}},
        {"floor_section",
         {{"id", "tenantId", "locationId", "name", "isDefault", "planWidth", "planHeight", "sortOrder",
           "isActive", "createdAt", "updatedAt", "deletedAt"},
          {"locationId", "deletedAt"}}},
        {"print_category",
         {{"id", "tenantId", "locationId", "name", "sortOrder", "printEnabled", "withinCategorySort",
           "printerRoleKeys", "kdsScreenKeys", "createdAt", "updatedAt", "deletedAt"},
          {"locationId", "deletedAt"}}},
        {"network_printer",
         {{"targetId", "documentType", "host", "port", "windowsPrinterName", "updatedAt"},
          {"windowsPrinterName"}}},
        {"customer",
         {{"id",
           "tenantId",
           "locationId",
           "customerNumber",
           "name",
           "email",
           "phone",
           "billingName",
           "billingAddress",
           "vatNumber",
           "defaultPaymentTermDays",
           "allowAccountSales",
           "creditLimitCents",
           "invoiceEmail",
           "recordNr",
           "firstName",
           "lastName",
           "companyName",
           "street",
           "houseNumber",
           "postalCode",
           "city",
           "note",
           "allergens",
           "priceListId",
           "discountPercentBps",
           "isActive",
           "version",
           "createdAt",
           "updatedAt",
           "deletedAt",
           "source"},
          {"locationId",
           "customerNumber",
           "email",
           "phone",
           "billingName",
           "billingAddress",
           "vatNumber",
           "defaultPaymentTermDays",
           "creditLimitCents",
           "invoiceEmail",
           "firstName",
           "lastName",
           "companyName",
           "street",
           "houseNumber",
           "postalCode",
           "city",
           "note",
           "allergens",
           "priceListId",
           "discountPercentBps",
           "deletedAt"}}},
    };
    return sets;
}

// Keeps the order in which the snapshot yields its keys. The expected lists are not alphabetical,
// so the comparison relies on Json keeping keys in the order they were written.
std::vector<std::string> keysOf(const Json& snapshot) {
    std::vector<std::string> keys;
    for (auto it = snapshot.begin(); it != snapshot.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

// The keys a record without optional values gives: all but the "when set" ones.
std::vector<std::string> sparseKeys(const KeySet& set) {
    // Keeps the order of `all`. For a tax rate, 12 keys less locationId and deletedAt leaves 10. A
    // key listed in `whenSet` but not in `all` has no effect.
    std::vector<std::string> keys;
    for (const auto& key : set.all) {
        if (std::find(set.whenSet.begin(), set.whenSet.end(), key) == set.whenSet.end())
            keys.push_back(key);
    }
    return keys;
}

// Each test gets a new pair of databases, but within the one test all cases write to the same
// pair. The parity check at the end depends on that: it looks at everything the cases left behind
// on the receiver.
class SnapshotRoundTrip : public ::testing::Test {
protected:
    TempAppDatabase authority;
    TempAppDatabase receiver;
};

} // namespace

TEST_F(SnapshotRoundTrip, EveryEntityTypeArrivesAsTheSameRecordAndParityAgrees) {
    // Collects type and key of each snapshot in the order sent, for the changelog written after
    // the loop.
    std::vector<std::pair<QString, MasterdataSnapshotKey>> received;
    for (const auto& c : rowCases()) {
        // Adds the case name to each failure reported in this round, as all cases go through the
        // same checks.
        SCOPED_TRACE(c.name);
        const Json snapshot = c.run(authority, receiver);
        // Moments in UTC with milliseconds and "Z"; exactly the keys of the type, "when set" ones only with a
        // value.
        const QString created = snapshot.contains("createdAt") ? snapshot["createdAt"].get<QString>()
                                                               : snapshot["updatedAt"].get<QString>();
        // Tests only the ending, since the hour is not the point here; the comparison of the rows
        // in rowCase covers the full moment.
        EXPECT_TRUE(created.endsWith(QStringLiteral(":30:00.000Z"))) << created.toStdString();
        const auto& keys = keySets().at(c.entityType);
        const bool sparse = c.name.ends_with(" sparse");
        // Compares lists and not sets: a missing key, an extra key and a changed order all fail.
        EXPECT_EQ(keysOf(snapshot), sparse ? sparseKeys(keys) : keys.all) << snapshot.dump();
        // Works from the snapshot alone, as a receiver would that has only the message.
        const auto key = masterdataSnapshotKey(c.entityType, snapshot);
        // Ends the test on failure, unlike the checks above, because the key is dereferenced on
        // the next line.
        ASSERT_TRUE(key);
        received.emplace_back(c.entityType, *key);
    }

    // The receiver records every applied change; its tables and its changelog then agree for every type
    // that was sent (receipt configurations and layouts have their own tests and stay 0/0 here).
    receiver.run([&](AppDatabase& b) {
        // Numbers the entries log-1 to log-37, one for each case, so that every changelog row has
        // its own id.
        int n = 0;
        for (const auto& [type, key] : received) {
            schema::MasterdataChangelogData row;
            row.id = QStringLiteral("log-%1").arg(++n);
            row.entityType = type;
            row.entityId = key.entityId;
            // Version and moment come from the key and not from the snapshot itself, as some
            // snapshots, such as that of a barcode, have no version key.
            row.version = key.version;
            row.source = "hub";
            row.changedAt = key.changedAt;
            row.appliedAt = key.changedAt;
            // The log holds an empty object instead of the snapshot that was sent, and parity is
            // still expected to agree.
            row.snapshotJson = "{}";
            row.status = "applied";
            schema::masterdataChangelogTable().insert(b.connection(), row);
        }
    });
    // Runs after all entries are written, in a run of its own. Computed any earlier, the tables
    // would hold records that the changelog does not know yet.
    const auto parity = receiver.run([](AppDatabase& b) { return MasterdataParityDiagnostics(b).compute(); });
    EXPECT_TRUE(parity.isFullyInSync()) << parity.formatPilotSummary().toStdString();
    // Two products: the full and the sparse one. The full one is marked deleted and still counts.
    EXPECT_EQ(parity.find("product")->runtime, 2);
    // One entry, from the single link case outside the loop.
    EXPECT_EQ(parity.find("product_screen_category_link")->changelog, 1);
}

} // namespace snapshot_round_trip_test
