/*
 * Keeps the screen categories and the links that place products in them. Snapshots overwrite whole
 * records, while local edits go through narrow setters that change one property and stamp the time
 * the caller passes. Reads hand out the schema rows directly, without a separate entry type. Only
 * `swapSortOrders` needs two statements and so opens a transaction.
 */
#include "core/repositories/catalogue/screen_category_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

namespace venquil {

using C = MasterdataSnapshotCodec;

void ScreenCategoryRepository::upsertFromSnapshot(const Json& snapshot) {
    using R = schema::ScreenCategory;
    schema::ScreenCategoriesCompanion values;
    // All ten columns are written each time, including colour, parent and sort order, so a
    // snapshot replaces whatever `setTabColor`, `setParent` or `swapSortOrders` stored before.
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
    // The values are matched to the struct's fields by position. Product and category id are both
    // strings, so swapping them would still compile and store the link the wrong way round.
    const schema::ProductScreenCategoryLink row{
        C::stringField(snapshot, "productId"),
        C::stringField(snapshot, "categoryId"),
        C::intField(snapshot, "sortOrder"),
        C::dateTimeField(snapshot, "createdAt"),
    };
    schema::productScreenCategoryLinksTable().upsert(_database.connection(), row);
}

std::vector<schema::ScreenCategory>
ScreenCategoryRepository::listForLocation(const QString& tenantId, const std::optional<QString>& locationId) {
    auto& db = _database.connection();
    // Without a location only the categories that have none are returned; with one, those are
    // returned together with the location's own. Inactive categories are included in both cases,
    // so callers have to check `isActive`. Rows with equal `sort_order` come in no fixed order.
    if (!locationId)
        return schema::screenCategoriesTable().select(
            db, "WHERE \"tenant_id\" = ? AND \"location_id\" IS NULL ORDER BY \"sort_order\"", tenantId);
    return schema::screenCategoriesTable().select(db,
                                                  "WHERE \"tenant_id\" = ? AND (\"location_id\" = ? OR "
                                                  "\"location_id\" IS NULL) ORDER BY \"sort_order\"",
                                                  tenantId, *locationId);
}

std::optional<schema::ScreenCategory> ScreenCategoryRepository::findById(const QString& id) {
    return schema::screenCategoriesTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
}

bool ScreenCategoryRepository::hasChildren(const QString& tenantId, const QString& id) {
    // Counts inactive children too, so a category whose children are all switched off still has
    // children. Only direct children within the tenant count, not deeper levels.
    return _database.connection()
               .queryScalar<qint64>(
                   "SELECT COUNT(*) FROM \"screen_categories\" WHERE \"tenant_id\" = ? AND \"parent_id\" = ?",
                   tenantId, id)
               .value_or(0) > 0;
}

void ScreenCategoryRepository::insert(const schema::ScreenCategory& row) {
    // Colour and parent are not taken from `row`, even when it holds them; they are written by
    // `setTabColor` and `setParent`.
    schema::ScreenCategoriesCompanion values;
    values.set(&schema::ScreenCategory::id, row.id)
        .set(&schema::ScreenCategory::tenantId, row.tenantId)
        .set(&schema::ScreenCategory::locationId, row.locationId)
        .set(&schema::ScreenCategory::name, row.name)
        .set(&schema::ScreenCategory::sortOrder, row.sortOrder)
        .set(&schema::ScreenCategory::isActive, row.isActive)
        .set(&schema::ScreenCategory::createdAt, row.createdAt)
        .set(&schema::ScreenCategory::updatedAt, row.updatedAt);
    schema::screenCategoriesTable().insert(_database.connection(), values);
}

void ScreenCategoryRepository::setActive(const QString& id, bool active, const QDateTime& at) {
    schema::ScreenCategoriesCompanion values;
    // The companion names just these two columns, so an update leaves the others as stored;
    // `setTabColor` and `setParent` work the same way. An id without a row changes nothing.
    // Children of the category keep their own flag.
    values.set(&schema::ScreenCategory::isActive, active).set(&schema::ScreenCategory::updatedAt, at);
    schema::screenCategoriesTable().update(_database.connection(), values, "\"id\" = ?", id);
}

void ScreenCategoryRepository::setTabColor(const QString& id, const std::optional<qint64>& color,
                                           const QDateTime& at) {
    schema::ScreenCategoriesCompanion values;
    // An empty `color` is still set and so writes NULL, which removes the stored colour.
    values.set(&schema::ScreenCategory::tabColorArgb, color).set(&schema::ScreenCategory::updatedAt, at);
    schema::screenCategoriesTable().update(_database.connection(), values, "\"id\" = ?", id);
}

void ScreenCategoryRepository::setParent(const QString& id, const std::optional<QString>& parentId,
                                         const QDateTime& at) {
    schema::ScreenCategoriesCompanion values;
    // An empty `parentId` writes NULL and detaches the category from its parent. The id is stored
    // as given, without looking up the parent row.
    values.set(&schema::ScreenCategory::parentId, parentId).set(&schema::ScreenCategory::updatedAt, at);
    schema::screenCategoriesTable().update(_database.connection(), values, "\"id\" = ?", id);
}

void ScreenCategoryRepository::swapSortOrders(const schema::ScreenCategory& a,
                                              const schema::ScreenCategory& b) {
    // After the first update both rows carry the same sort order; the transaction keeps that
    // half-done state from being committed. With a at 3 and b at 5, a is written as 5, then b as
    // 3. The numbers come from the passed rows, not from a fresh read, so both must match what is
    // stored. `updated_at` stays as it was.
    _database.connection().transaction([&] {
        schema::ScreenCategoriesCompanion first;
        first.set(&schema::ScreenCategory::sortOrder, b.sortOrder);
        schema::screenCategoriesTable().update(_database.connection(), first, "\"id\" = ?", a.id);
        schema::ScreenCategoriesCompanion second;
        // `a` is the caller's copy and still holds its old number after the first update, so no
        // temporary is needed.
        second.set(&schema::ScreenCategory::sortOrder, a.sortOrder);
        schema::screenCategoriesTable().update(_database.connection(), second, "\"id\" = ?", b.id);
    });
}

} // namespace venquil
