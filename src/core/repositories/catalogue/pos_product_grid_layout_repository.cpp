/*
 * Looks up which stored product grid fits a tenant, location, screen format and tab, and reads
 * that grid's cells. The screen format is first turned into a short list of stored keys, and the
 * layout table is then queried per location and key until a row turns up. The id of the layout
 * found is what the cell listing takes; a layout without cells gives an empty list.
 */
#include "core/repositories/catalogue/pos_product_grid_layout_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"

#include <stdexcept>

namespace venquil {

namespace {

// The initialiser is positional, so it must follow the entry's field order; two swapped text
// fields would still compile.
PosProductGridLayoutEntry posProductGridLayoutToEntry(const schema::PosProductGridLayout& row) {
    return {row.id,        row.tenantId, row.locationId, row.viewportProfile, row.columns,
            row.rows,      row.isActive, row.categoryId, row.revenueGroupId,  row.name,
            row.createdAt, row.updatedAt};
}

// The entry carries neither the slot's id nor its layout id.
PosProductGridSlotEntry posProductGridLayoutToEntry(const schema::PosProductGridSlot& row) {
    return {row.rowIndex,
            row.columnIndex,
            row.productId,
            row.tileColorArgb,
            row.tileKind,
            row.modifierPriceMode,
            row.modifierOverridePriceCents,
            row.createdAt,
            row.updatedAt};
}

} // namespace

QStringList posProductGridViewportProfileStorageKeysOrdered(const QString& viewportProfile) {
    const QString trimmed = viewportProfile.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Only the comparison ignores case: " Phone " gives "phone" and "compact", while an unknown "
    // Kiosk " is searched as "Kiosk".
    const QString lower = trimmed.toLower();
    if (lower == u"compact" || lower == u"phone")
        return {QStringLiteral("phone"), QStringLiteral("compact")};
    if (lower == u"standard" || lower == u"standard_4_3")
        return {QStringLiteral("standard_4_3"), QStringLiteral("standard")};
    if (lower == u"wide" || lower == u"wide_16_9")
        return {QStringLiteral("wide_16_9"), QStringLiteral("wide")};
    if (lower == u"tablet")
        return {QStringLiteral("tablet")};
    return {trimmed};
}

std::optional<PosProductGridLayoutEntry> PosProductGridLayoutRepository::findActiveLayout(
    const QString& tenantId, const QString& locationId, const QString& viewportProfile,
    const std::optional<QString>& categoryId, const std::optional<QString>& revenueGroupId) {
    const QStringList keys = posProductGridViewportProfileStorageKeysOrdered(viewportProfile);
    // A blank profile ends here without a result, before the scope ids are checked, so it does not
    // throw even when both are missing.
    if (keys.isEmpty())
        return std::nullopt;
    if (!revenueGroupId && !categoryId)
        throw std::invalid_argument("findActiveLayout needs a screen category id or a revenue group id");

    auto& connection = _database.connection();
    schema::ensurePosProductGridIndexes(connection);
    // With both ids given only the revenue group is used, and a miss does not fall back to the
    // category. The id is bound last, after tenant, location and key, to match the placeholders in
    // the tail.
    const std::string scope = revenueGroupId ? "\"revenue_group_id\" = ?" : "\"category_id\" = ?";
    const QString scopeId = revenueGroupId ? *revenueGroupId : *categoryId;
    const std::string tail =
        "WHERE \"tenant_id\" = ? AND \"location_id\" = ? AND \"viewport_profile\" = ? AND "
        "\"is_active\" = 1 AND " +
        scope;

    QStringList locations;
    if (!locationId.isEmpty())
        locations.append(locationId);
    locations.append(QString()); // every location of the tenant
    // Location is the outer loop, so the device's own grid under the older key beats a shared grid
    // under the current key. For "phone" the order is own/phone, own/compact, shared/phone,
    // shared/compact: at most four queries.
    for (const QString& location : locations) {
        for (const QString& key : keys) {
            // Several matching rows: the first the database gives is taken.
            const auto row = schema::posProductGridLayoutsTable().selectOne(connection, tail, tenantId,
                                                                            location, key, scopeId);
            if (row)
                return posProductGridLayoutToEntry(*row);
        }
    }
    return std::nullopt;
}

std::vector<PosProductGridSlotEntry>
PosProductGridLayoutRepository::listSlotsForLayout(const QString& layoutId) {
    const auto rows = schema::posProductGridSlotsTable().select(
        _database.connection(), "WHERE \"layout_id\" = ? ORDER BY \"row_index\" ASC, \"column_index\" ASC",
        layoutId);
    std::vector<PosProductGridSlotEntry> slots;
    slots.reserve(rows.size());
    for (const auto& row : rows)
        slots.push_back(posProductGridLayoutToEntry(row));
    return slots;
}

} // namespace venquil
