/*
 * Validates a whole product grid and then writes it in place of the earlier one. executeMutation
 * goes through scope, dimensions, duplicates and each placed product before its first write, so a
 * refusal leaves the database as it was. It then writes the layout row and its slots and reads the
 * result back as the change payload. For a screen-category grid it also rebuilds the category
 * links of the sale tiles, each reported as a further change. The small helpers fix how a blank
 * tile kind and a blank product id are read, and checks and writes share them.
 */
#include "core/use_cases/article_management/replace_grid_layout_command.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/domain/validation/product_role_validator.h"
#include "core/masterdata/commands/masterdata_mutation.h"
#include "core/masterdata/snapshots/screen_snapshots.h"
#include "core/repositories/catalogue/product_repository.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <nlohmann/json.hpp>

#include <set>

namespace venquil {

namespace replace_grid_layout_detail {

const QString kSale = QStringLiteral("sale_product");
const QString kModifier = QStringLiteral("modifier_product");

CommandResult<MutationOutput> refuse(const QString& code, const QString& message) {
    return CommandResult<MutationOutput>::failure(CommandError{code, message, Json::object()});
}

// A blank kind counts as a sale tile. The SQL that cleans up category links repeats this rule with
// coalesce and nullif, so the two have to change together.
QString kindOf(const PosProductGridCellSnapshot& cell) {
    const QString kind = cell.tileKind.trimmed();
    return kind.isEmpty() ? kSale : kind;
}

// An empty result marks a cell without a product; an id of only spaces counts as none.
QString productOf(const PosProductGridCellSnapshot& cell) {
    return cell.productId ? cell.productId->trimmed() : QString();
}

} // namespace replace_grid_layout_detail

namespace rgl = replace_grid_layout_detail;

// An upper bound: a 4 x 3 grid gives 13, though empty cells, modifier tiles and revenue-group
// grids record no link.
int ReplacePosProductGridLayoutSnapshotExecutor::changeCount(
    const ReplacePosProductGridLayoutSnapshotCommand& command) {
    return 1 + static_cast<int>(command.cells.size());
}

CommandResult<MutationOutput> ReplacePosProductGridLayoutSnapshotExecutor::executeMutation(
    const ReplacePosProductGridLayoutSnapshotCommand& command) {
    const QString category = command.screenCategoryId.value_or(QString()).trimmed();
    const QString group = command.revenueGroupId.value_or(QString()).trimmed();
    // Equal emptiness means both scopes are given or neither is, and both cases are refused. A
    // scope of only spaces counts as not given.
    if (category.isEmpty() == group.isEmpty())
        return rgl::refuse(
            QStringLiteral("pos_product_grid.invalid_scope"),
            QStringLiteral("Layout moet óf een schermcategorie óf een omzetgroep hebben (niet beide, "
                           "niet geen)."));
    if (command.columns < 1 || command.rows < 1)
        return rgl::refuse(QStringLiteral("pos_product_grid.invalid_dimensions"),
                           QStringLiteral("Kolommen en rijen moeten > 0 zijn."));
    // One moment serves the layout, the slots and the links of this save.
    const QDateTime now = _clock.nowUtc();
    // Empty cells count too: 5 columns by 4 rows need 20 entries, however few hold a product.
    const qint64 expected = command.columns * command.rows;
    if (static_cast<qint64>(command.cells.size()) != expected)
        return rgl::refuse(QStringLiteral("pos_product_grid.cell_count_mismatch"),
                           QStringLiteral("Aantal cellen (%1) komt niet overeen met ontvangen %2.")
                               .arg(expected)
                               .arg(command.cells.size()));
    // Trimmed ids, so " p1" and "p1" are one product.
    std::set<QString> seen;
    for (const auto& cell : command.cells) {
        const QString id = rgl::productOf(cell);
        if (id.isEmpty())
            continue;
        // The tile kind plays no part, so one product as both a sale tile and a modifier tile is
        // refused as well. This also ensures that the link step below meets each product at most
        // once.
        if (!seen.insert(id).second)
            return rgl::refuse(
                QStringLiteral("pos_product_grid.duplicate_product"),
                QStringLiteral("Een product mag maar één keer voorkomen in hetzelfde raster."));
    }
    ProductRepository products(_database);
    for (const auto& cell : command.cells) {
        const QString id = rgl::productOf(cell);
        if (id.isEmpty())
            continue;
        // Looked up by the trimmed id. A product that is inactive or soft-deleted is refused just
        // like an unknown one.
        const auto product = products.findById(id);
        if (!product || !product->isActive || product->deletedAt)
            return rgl::refuse(QStringLiteral("pos_product_grid.unknown_product"),
                               QStringLiteral("Product ") + id +
                                   QStringLiteral(" niet gevonden of inactief."));
        const QString kind = rgl::kindOf(cell);
        if (kind != rgl::kSale && kind != rgl::kModifier)
            return rgl::refuse(QStringLiteral("pos_product_grid.invalid_tile_kind"),
                               QStringLiteral("Onbekende tegelsoort: ") + kind);
        if (kind == rgl::kSale && !ProductRoleValidator::canAppearOnMainProductGrid(product->productRole))
            return rgl::refuse(
                QStringLiteral("pos_product_grid.invalid_product_role_for_sale_tile"),
                QStringLiteral("Alleen artikelen met rol normal of both mogen als hoofd-tegel. Voor "
                               "condiment/hidden: kies een modifier-toets."));
        if (kind == rgl::kModifier) {
            if (!ProductRoleValidator::canActAsModifierProduct(product->productRole))
                return rgl::refuse(
                    QStringLiteral("pos_product_grid.invalid_product_role_for_modifier_tile"),
                    QStringLiteral("Alleen condiment-, both- of hidden-artikelen mogen als modifier-toets."));
            if (auto issue = ProductRoleValidator::validateModifierLinkPriceMode(cell.modifierPriceMode))
                return rgl::refuse(issue->reasonCode, issue->message);
            // An override price of 0 passes and -1 is refused. In another price mode the amount is
            // not looked at here and is left out of the slot below.
            if (cell.modifierPriceMode->trimmed() == QLatin1String("override_price") &&
                cell.modifierOverridePriceCents && *cell.modifierOverridePriceCents < 0)
                return rgl::refuse(QStringLiteral("validation.invalid_amount"),
                                   QStringLiteral("priceDeltaCents must be >= 0."));
        }
    }

    auto& db = _database.connection();
    schema::PosProductGridLayout layout;
    layout.id = command.layoutId;
    layout.tenantId = command.tenantId;
    layout.locationId = command.locationId;
    // Stored as given, not trimmed, which is why the link cleanup below compares against
    // trim(l."category_id").
    layout.categoryId = command.screenCategoryId.value_or(QString());
    layout.revenueGroupId = command.revenueGroupId.value_or(QString());
    layout.viewportProfile = command.viewportProfile;
    layout.columns = command.columns;
    layout.rows = command.rows;
    layout.name = QString();
    layout.isActive = true;
    layout.createdAt = now;
    layout.updatedAt = now;
    schema::posProductGridLayoutsTable().insertOrReplace(db, layout);
    // New slots get new ids and would not overwrite the old ones, so the old set has to go first
    // or both would stand in the layout.
    schema::posProductGridSlotsTable().deleteWhere(db, "\"layout_id\" = ?", command.layoutId);
    // Empty cells get a slot too, with an empty product id, so the stored grid has one slot per
    // cell.
    for (const auto& cell : command.cells) {
        const QString kind = rgl::kindOf(cell);
        const bool modifier = kind == rgl::kModifier;
        schema::PosProductGridSlot slot;
        slot.id = _ids.newId();
        slot.layoutId = command.layoutId;
        slot.rowIndex = cell.rowIndex;
        slot.columnIndex = cell.columnIndex;
        slot.productId = cell.productId.value_or(QString());
        slot.tileColorArgb = cell.tileColorArgb;
        slot.tileKind = kind;
        // Price mode and override price belong to modifier tiles; values that come along with a
        // sale tile are dropped.
        if (modifier)
            slot.modifierPriceMode = cell.modifierPriceMode;
        if (modifier && cell.modifierPriceMode &&
            cell.modifierPriceMode->trimmed() == QLatin1String("override_price"))
            slot.modifierOverridePriceCents = cell.modifierOverridePriceCents;
        slot.createdAt = now;
        slot.updatedAt = now;
        schema::posProductGridSlotsTable().insert(db, slot);
    }

    MutationOutput output;
    output.change.entityId = command.layoutId;
    // The max keeps the number handed over at 1 or more even when the clock stands before 1970.
    output.change.version =
        masterdata_mutation::nextVersion(_database, QStringLiteral("screen_layout"), command.layoutId,
                                         std::max<qint64>(1, now.toSecsSinceEpoch()));
    // Read back after the slot inserts, so that the payload describes the new grid; an empty
    // object stands in when no snapshot is found.
    output.change.payload = loadScreenLayoutSnapshot(_database, command.layoutId).value_or(Json::object());
    output.change.tenantId = command.tenantId;
    output.change.locationId = command.locationId;

    // A revenue-group grid leaves the category links alone and reports just the layout change.
    if (!category.isEmpty()) {
        std::vector<std::pair<QString, qint64>> sale;
        for (const auto& cell : command.cells) {
            const QString id = rgl::productOf(cell);
            // The sort order follows the grid row by row: row 2, column 3 gives 20003, after row
            // 1, column 9 with 10009. This holds while column indexes stay below 10000.
            if (!id.isEmpty() && rgl::kindOf(cell) == rgl::kSale)
                sale.emplace_back(id, cell.rowIndex * 10000 + cell.columnIndex);
        }
        // The ids go to SQL as one JSON array in a single bound parameter, which json_each
        // unpacks, so the statement stays the same for every grid size.
        Json saleIds = Json::array();
        for (const auto& [id, sortOrder] : sale)
            saleIds.push_back(id.toStdString());
        // Removes the links of these products in every category, not just this one: a product
        // linked to category A and now placed on a grid of B keeps only its link to B. It also
        // clears the way for the inserts below.
        if (!sale.empty())
            schema::productScreenCategoryLinksTable().deleteWhere(
                db, "\"product_id\" IN (SELECT \"value\" FROM json_each(?))",
                QString::fromStdString(saleIds.dump()));
        // A product that still stands as a sale tile on another grid of this category keeps its link.
        schema::productScreenCategoryLinksTable().deleteWhere(
            db,
            "\"category_id\" = ?1 AND \"product_id\" NOT IN (SELECT s.\"product_id\" FROM "
            "\"pos_product_grid_slots\" s "
            "JOIN \"pos_product_grid_layouts\" l ON l.\"id\" = s.\"layout_id\" WHERE trim(l.\"category_id\") "
            "= ?1 "
            "AND l.\"id\" <> ?2 AND s.\"product_id\" IS NOT NULL AND trim(s.\"product_id\") <> '' "
            "AND coalesce(nullif(trim(s.\"tile_kind\"), ''), 'sale_product') = 'sale_product')",
            category, command.layoutId);
        // The inserts must follow both deletes. The second delete spares only products on other
        // grids of the category, so it would take away links written before it.
        for (const auto& [id, sortOrder] : sale) {
            const schema::ProductScreenCategoryLink link{id, category, sortOrder, now};
            schema::productScreenCategoryLinksTable().insert(db, link);
            MasterdataChangeRecord change;
            // The change is identified by the product's id, which fits the one link that a sale
            // product has left after the deletes.
            change.entityId = id;
            change.version =
                masterdata_mutation::nextVersion(_database, QStringLiteral("product_screen_category_link"),
                                                 id, std::max<qint64>(1, now.toSecsSinceEpoch()));
            change.payload = productScreenCategoryLinkSnapshot(link);
            change.tenantId = command.tenantId;
            change.locationId = command.locationId;
            output.furtherChanges.push_back(
                MasterdataFurtherChange{QStringLiteral("product_screen_category_link"), std::move(change)});
        }
    }
    return CommandResult<MutationOutput>::success(std::move(output));
}

} // namespace venquil
