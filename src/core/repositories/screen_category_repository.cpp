/*
 * Decodes category and product link snapshots field by field and upserts the result. A category
 * goes through a companion holding just the columns that were set, a link through a complete row.
 */
#include "core/repositories/screen_category_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

namespace venquil {

using C = MasterdataSnapshotCodec;

void ScreenCategoryRepository::upsertFromSnapshot(const Json& snapshot) {
    using R = schema::ScreenCategory;
    // Columns not set here are left out of the write, so a new snapshot field needs its own set
    // call. An optional field is set even when the snapshot has none, as an empty value.
    schema::ScreenCategoriesCompanion values;
    values.set(&R::id, C::stringField(snapshot, "id"))
        .set(&R::tenantId, C::stringField(snapshot, "tenantId"))
        .set(&R::locationId, C::stringFieldOrNull(snapshot, "locationId"))
        .set(&R::name, C::stringField(snapshot, "name"))
        .set(&R::tabColorArgb, C::intFieldOrNull(snapshot, "tabColorArgb"))
        .set(&R::sortOrder, C::intField(snapshot, "sortOrder"))
        .set(&R::isActive, C::boolField(snapshot, "isActive"))
        .set(&R::parentId, C::stringFieldOrNull(snapshot, "parentId"))
        .set(&R::createdAt, C::dateTimeField(snapshot, "createdAt"))
        .set(&R::updatedAt, C::dateTimeField(snapshot, "updatedAt"));
    schema::screenCategoriesTable().upsert(_database.connection(), values);
}

void ProductScreenCategoryLinkRepository::upsertFromSnapshot(const Json& snapshot) {
    // Positional: both ids are texts, so swapping them would still compile.
    const schema::ProductScreenCategoryLink row{
        C::stringField(snapshot, "productId"),
        C::stringField(snapshot, "categoryId"),
        C::intField(snapshot, "sortOrder"),
        C::dateTimeField(snapshot, "createdAt"),
    };
    schema::productScreenCategoryLinksTable().upsert(_database.connection(), row);
}

} // namespace venquil
