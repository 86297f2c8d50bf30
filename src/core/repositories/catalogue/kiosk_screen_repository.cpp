/*
 * Keeps the kiosk menu in two tables: categories, and links that place a product in a category.
 * Both lists are ordered by a sort_order number; new rows take the greatest number plus one, and a
 * move swaps the numbers of two neighbours, so gaps are harmless and no other row is renumbered.
 * Methods that read before they write, or write more than one row, do so in a single transaction.
 * Deleting a category keeps its row but removes its links, while the portal exchange rebuilds both
 * tables.
 */
#include "core/repositories/catalogue/kiosk_screen_repository.h"

#include "core/database/app_database.h"

#include <stdexcept>

namespace venquil {

namespace {

using schema::KioskScreenCategory;
using schema::KioskScreenProduct;

// The index of the neighbour in `direction`, or -1.
template <typename Row>
int neighbourOf(const std::vector<Row>& rows, const QString& id, KioskMoveDirection direction) {
    // For rows a, b, c: up from b gives 0, down from b gives 2, while up from a (-1) and down from
    // c (3) fall outside the list and give -1. The index is cast to int before the subtraction, as
    // an unsigned 0 minus 1 would wrap around.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id != id)
            continue;
        const int other =
            direction == KioskMoveDirection::up ? static_cast<int>(i) - 1 : static_cast<int>(i) + 1;
        return other >= 0 && other < static_cast<int>(rows.size()) ? other : -1;
    }
    // An id that is not in the list gives the same -1 as a row at the edge.
    return -1;
}

template <typename Row> int indexOf(const std::vector<Row>& rows, const QString& id) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return static_cast<int>(i);
    return -1;
}

} // namespace

std::vector<KioskScreenCategory>
KioskScreenRepository::listCategories(const QString& tenantId, const std::optional<QString>& locationId) {
    // In SQL a comparison with NULL is not true, so the categories shared by all locations need
    // their own IS NULL test.
    return schema::kioskScreenCategoriesTable().select(
        _database.connection(),
        "WHERE \"tenant_id\" = ? AND \"is_active\" = 1 AND (\"location_id\" = ? OR \"location_id\" IS NULL) "
        "ORDER BY \"sort_order\" ASC",
        tenantId, locationId);
}

std::vector<KioskScreenProduct> KioskScreenRepository::listProducts(const QString& categoryId) {
    return schema::kioskScreenProductsTable().select(
        _database.connection(), "WHERE \"kiosk_category_id\" = ? ORDER BY \"sort_order\" ASC", categoryId);
}

qint64 KioskScreenRepository::countProducts(const QString& categoryId) {
    // COUNT(*) returns a row even for an empty or unknown category, so the 0 then comes from the
    // query itself; value_or merely unwraps the optional.
    return _database.connection()
        .queryScalar<qint64>("SELECT COUNT(*) FROM \"kiosk_screen_products\" WHERE \"kiosk_category_id\" = ?",
                             categoryId)
        .value_or(0);
}

std::vector<KioskScreenCategory> KioskScreenRepository::listAllCategories() {
    // No filter applies here: switched-off categories and those of other tenants are included, in
    // no promised order.
    return schema::kioskScreenCategoriesTable().select(_database.connection());
}

std::vector<KioskScreenProduct> KioskScreenRepository::listAllProducts() {
    return schema::kioskScreenProductsTable().select(_database.connection());
}

QString KioskScreenRepository::createCategory(const QString& tenantId,
                                              const std::optional<QString>& locationId, const QString& name) {
    // Trimming comes before the test, so a name of spaces is refused before the transaction opens,
    // and " Lunch " is stored as "Lunch".
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw std::invalid_argument("Naam is verplicht.");
    auto& connection = _database.connection();
    return connection.transaction([&] {
        // Deleted categories count too, so a new one never takes the place of an old one.
        const auto greatest = connection.queryScalar<qint64>(
            "SELECT MAX(\"sort_order\") FROM \"kiosk_screen_categories\" WHERE \"tenant_id\" = ? AND "
            "(\"location_id\" = ? OR \"location_id\" IS NULL)",
            tenantId, locationId);
        const QDateTime now = _clock.nowUtc();
        // The values are given by position and must follow the field order of KioskScreenCategory.
        // A greatest sort order of 4 gives the new row 5; without a greatest value it gets 0.
        const KioskScreenCategory row{
            QStringLiteral("kc-") + _ids.newId(), tenantId, locationId, trimmed, std::nullopt,
            greatest ? *greatest + 1 : 0,         true,     now,        now};
        schema::kioskScreenCategoriesTable().insert(connection, row);
        return row.id;
    });
}

void KioskScreenRepository::setImage(const QString& categoryId, const std::optional<QString>& imageUrl) {
    // Stays empty for an absent or blank address, and the update then clears the stored image.
    std::optional<QString> url;
    if (imageUrl && !imageUrl->trimmed().isEmpty())
        url = imageUrl->trimmed();
    schema::KioskScreenCategoriesCompanion values;
    values.set(&KioskScreenCategory::imageUrl, url).set(&KioskScreenCategory::updatedAt, _clock.nowUtc());
    schema::kioskScreenCategoriesTable().update(_database.connection(), values, "\"id\" = ?", categoryId);
}

bool KioskScreenRepository::moveCategory(const QString& tenantId, const std::optional<QString>& locationId,
                                         const QString& categoryId, KioskMoveDirection direction) {
    auto& connection = _database.connection();
    return connection.transaction([&] {
        // Read inside the transaction, so the numbers swapped below are the ones stored at that
        // moment. The list holds just the active categories of this location, so the neighbour is
        // the one next to it on the screen, and a switched-off category in between is skipped.
        const auto rows = listCategories(tenantId, locationId);
        const int self = indexOf(rows, categoryId);
        const int other = neighbourOf(rows, categoryId, direction);
        // Covers an unknown or inactive category as well as one already at the end it should move
        // towards; nothing has been written yet.
        if (self < 0 || other < 0)
            return false;
        const QDateTime now = _clock.nowUtc();
        const auto& table = schema::kioskScreenCategoriesTable();
        // With sort orders 2, 5 and 9, moving the last one up gives it 5 and its neighbour 9. Both
        // numbers come from the rows read above, so the first update does not affect what the
        // second one writes.
        schema::KioskScreenCategoriesCompanion first;
        first.set(&KioskScreenCategory::sortOrder, rows[other].sortOrder)
            .set(&KioskScreenCategory::updatedAt, now);
        table.update(connection, first, "\"id\" = ?", rows[self].id);
        schema::KioskScreenCategoriesCompanion second;
        second.set(&KioskScreenCategory::sortOrder, rows[self].sortOrder)
            .set(&KioskScreenCategory::updatedAt, now);
        table.update(connection, second, "\"id\" = ?", rows[other].id);
        return true;
    });
}

void KioskScreenRepository::deleteCategory(const QString& categoryId) {
    auto& connection = _database.connection();
    connection.transaction([&] {
        // The links are really deleted, whereas the category is only switched off. Its row drops
        // out of listCategories but still reaches listAllCategories and still counts for the sort
        // order of new categories.
        schema::kioskScreenProductsTable().deleteWhere(connection, "\"kiosk_category_id\" = ?", categoryId);
        schema::KioskScreenCategoriesCompanion values;
        values.set(&KioskScreenCategory::isActive, false)
            .set(&KioskScreenCategory::updatedAt, _clock.nowUtc());
        schema::kioskScreenCategoriesTable().update(connection, values, "\"id\" = ?", categoryId);
    });
}

std::optional<QString> KioskScreenRepository::linkProduct(const QString& categoryId,
                                                          const QString& productId) {
    auto& connection = _database.connection();
    return connection.transaction([&]() -> std::optional<QString> {
        // A pull can bring the same pair twice; one existing row is enough to leave things as they are.
        const auto existing = schema::kioskScreenProductsTable().selectOne(
            connection, "WHERE \"kiosk_category_id\" = ? AND \"product_id\" = ? ORDER BY \"sort_order\" ASC",
            categoryId, productId);
        // Returning none tells the caller that no link was made; the position of the existing one
        // does not change.
        if (existing)
            return std::nullopt;
        const auto greatest = connection.queryScalar<qint64>(
            "SELECT MAX(\"sort_order\") FROM \"kiosk_screen_products\" WHERE \"kiosk_category_id\" = ?",
            categoryId);
        // Positions count per category: the first product gets 0, and after a greatest value of 7
        // the next gets 8. The values follow the field order of KioskScreenProduct.
        const KioskScreenProduct row{QStringLiteral("kp-") + _ids.newId(), categoryId, productId,
                                     greatest ? *greatest + 1 : 0, _clock.nowUtc()};
        schema::kioskScreenProductsTable().insert(connection, row);
        return row.id;
    });
}

void KioskScreenRepository::unlink(const QString& linkId) {
    // Takes the id of the link, not of the product, so the same product stays listed in other
    // categories. The remaining links keep their numbers, which leaves a gap that sorting ignores.
    schema::kioskScreenProductsTable().deleteWhere(_database.connection(), "\"id\" = ?", linkId);
}

bool KioskScreenRepository::moveProduct(const QString& categoryId, const QString& linkId,
                                        KioskMoveDirection direction) {
    auto& connection = _database.connection();
    return connection.transaction([&] {
        // The same swap as in moveCategory, but searched by link id and among the links of one
        // category. Only the sort order is written, with no update time.
        const auto rows = listProducts(categoryId);
        const int self = indexOf(rows, linkId);
        const int other = neighbourOf(rows, linkId, direction);
        if (self < 0 || other < 0)
            return false;
        const auto& table = schema::kioskScreenProductsTable();
        schema::KioskScreenProductsCompanion first;
        first.set(&KioskScreenProduct::sortOrder, rows[other].sortOrder);
        table.update(connection, first, "\"id\" = ?", rows[self].id);
        schema::KioskScreenProductsCompanion second;
        second.set(&KioskScreenProduct::sortOrder, rows[self].sortOrder);
        table.update(connection, second, "\"id\" = ?", rows[other].id);
        return true;
    });
}

void KioskScreenRepository::replaceFromPortal(const QString& tenantId,
                                              const std::vector<KioskPortalCategory>& categories,
                                              const std::vector<KioskPortalLink>& links) {
    auto& connection = _database.connection();
    const QDateTime now = _clock.nowUtc();
    connection.transaction([&] {
        // Links are removed before their categories and come back after them. Since deletes and
        // writes share one transaction, a failure halfway leaves the previous menu standing.
        schema::kioskScreenProductsTable().deleteWhere(connection, "");
        schema::kioskScreenCategoriesTable().deleteWhere(connection, "");
        for (const auto& c : categories) {
            // The tenant comes from the argument, as the portal's category carries none. Both
            // timestamps are the moment of the pull, so earlier creation times are not kept.
            const KioskScreenCategory row{c.id,
                                          tenantId,
                                          c.locationId,
                                          c.name,
                                          c.imageUrl,
                                          c.sortOrder.value_or(0),
                                          c.isActive.value_or(true),
                                          now,
                                          now};
            // An upsert lets a repeated id overwrite the row written just before; a plain insert
            // would fail on it and undo the whole exchange.
            schema::kioskScreenCategoriesTable().upsert(connection, row);
        }
        for (const auto& l : links) {
            const KioskScreenProduct row{l.id, l.kioskCategoryId, l.productId, l.sortOrder.value_or(0), now};
            schema::kioskScreenProductsTable().upsert(connection, row);
        }
    });
}

} // namespace venquil
