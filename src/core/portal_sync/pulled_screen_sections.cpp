/*
 * Brings one pulled export of screen categories, product links and product grids into the database
 * in a single transaction. Local categories are first matched to the export by name and moved to
 * its ids; then the categories are written, the deleted ones switched off, the links written and
 * last the grids, through writeLayout. Categories and links are merged row by row, while a grid is
 * deleted with its slots and written anew, with the creation times of the deleted rows carried
 * over by id.
 */
#include "core/portal_sync/pulled_screen_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/portal_sync/pulled_reference_sections.h"
#include "core/portal_sync/pulled_section_writing.h"

#include <nlohmann/json.hpp>

#include <map>

namespace venquil {

namespace pulled_screens_detail {

using schema::PosProductGridLayout;
using schema::PosProductGridSlot;
using schema::ProductScreenCategoryLink;
using schema::ScreenCategory;

const QString kScreenSection = QStringLiteral("screen_categories");

// A local category that the portal holds under another id (same name, ignoring case and surrounding
// blanks) takes the portal's id: its product links and grids follow, its row goes.
void reKeyByName(sql::Connection& connection, const std::vector<PulledRow>& categories) {
    // Keyed by the trimmed lower-case name, so " Bar " and "BAR" are one entry. When the export
    // holds a name twice, the later row's id wins.
    std::map<QString, QString> idByName;
    for (const PulledRow& row : categories) {
        // A missing or non-text name or id is only skipped here; the strict readers in the
        // category loop of applyPulledScreenCategories raise the error for it.
        const QString name = row.has("name") && row.json().at("name").is_string()
                                 ? row.json().at("name").get<QString>().trimmed()
                                 : QString();
        const QString id =
            row.has("id") && row.json().at("id").is_string() ? row.json().at("id").get<QString>() : QString();
        if (!name.isEmpty() && !id.isEmpty())
            idByName[name.toLower()] = id;
    }
    if (idByName.empty())
        return;
    for (const ScreenCategory& local : schema::screenCategoriesTable().select(connection)) {
        const auto portal = idByName.find(local.name.trimmed().toLower());
        // A category that already has the portal's id must be skipped: the steps below would
        // delete its row, and its creation time with it.
        if (portal == idByName.end() || portal->second == local.id)
            continue;
        // Links and grids move while the old id still finds them. The new id may have no row yet;
        // the category loop writes it afterwards in the same transaction.
        schema::ProductScreenCategoryLinksCompanion link;
        link.set(&ProductScreenCategoryLink::categoryId, portal->second);
        schema::productScreenCategoryLinksTable().update(connection, link, "\"category_id\" = ?", local.id);
        schema::PosProductGridLayoutsCompanion layout;
        layout.set(&PosProductGridLayout::categoryId, std::optional<QString>(portal->second));
        schema::posProductGridLayoutsTable().update(connection, layout, "\"category_id\" = ?", local.id);
        schema::screenCategoriesTable().deleteWhere(connection, "\"id\" = ?", local.id);
    }
}

void writeLayout(sql::Connection& connection, const PulledRow& row, const PortalPullRun& run) {
    const auto& layouts = schema::posProductGridLayoutsTable();
    const auto& slots = schema::posProductGridSlotsTable();
    const QString id = row.text("id");
    const QString tenantId = row.text("tenantId", QString());
    // A grid sent without a locationId belongs to the sync's own location, and that value also
    // takes part in the search for the grid to replace.
    const QString locationId = row.text("locationId", run.locationId);
    const std::optional<QString> categoryId = row.textOrNull("categoryId");
    const QString profile = row.text("viewportProfile");
    const qint64 columns = row.integer("columns");
    const qint64 rows = row.integer("rows");
    // The slot rows point into this list, so it lives as long as they do.
    const std::optional<Json> slotList = row.list("slots");
    std::vector<PulledRow> slotRows;
    if (slotList)
        for (const Json& slot : *slotList)
            slotRows.emplace_back(kScreenSection, slot);

    // The grid of the same place (tenant, location, format and category) is replaced, with its slots;
    // rows written again keep their creation time.
    const std::string samePlace =
        "WHERE \"tenant_id\" = ? AND \"location_id\" = ? AND \"viewport_profile\" = ? AND " +
        std::string(categoryId ? "\"category_id\" = ?" : "\"category_id\" IS NULL");
    // In SQL, = never matches NULL, so a grid without a category needs IS NULL and has one
    // placeholder less. The two calls pass four or three values to fit.
    std::vector<PosProductGridLayout> replaced =
        categoryId ? layouts.select(connection, samePlace, tenantId, locationId, profile, *categoryId)
                   : layouts.select(connection, samePlace, tenantId, locationId, profile);
    // A stored grid with this id may sit at another place, for example after its category changed,
    // and has to go too. One already found above is then listed twice, which changes nothing:
    // emplace keeps the first time and the second delete finds no rows.
    if (const auto same = layouts.selectOne(connection, "WHERE \"id\" = ?", id))
        replaced.push_back(*same);
    // Grids and slots share this map. The "slot:" prefix keeps a slot whose id equals a grid's id
    // from taking that grid's time.
    std::map<QString, QDateTime> created;
    for (const PosProductGridLayout& old : replaced) {
        created.emplace(old.id, old.createdAt);
        for (const PosProductGridSlot& slot : slots.select(connection, "WHERE \"layout_id\" = ?", old.id))
            created.emplace(QStringLiteral("slot:") + slot.id, slot.createdAt);
        slots.deleteWhere(connection, "\"layout_id\" = ?", old.id);
        layouts.deleteWhere(connection, "\"id\" = ?", old.id);
    }
    const auto createdOf = [&](const QString& key) {
        const auto found = created.find(key);
        return found == created.end() ? run.now : found->second;
    };

    schema::PosProductGridLayoutsCompanion layout;
    layout.set(&PosProductGridLayout::id, id)
        .set(&PosProductGridLayout::tenantId, tenantId)
        .set(&PosProductGridLayout::locationId, locationId)
        .set(&PosProductGridLayout::categoryId, categoryId)
        .set(&PosProductGridLayout::revenueGroupId, std::optional<QString>())
        .set(&PosProductGridLayout::viewportProfile, profile)
        .set(&PosProductGridLayout::columns, columns)
        .set(&PosProductGridLayout::rows, rows)
        .set(&PosProductGridLayout::isActive, true)
        .set(&PosProductGridLayout::createdAt, createdOf(id))
        .set(&PosProductGridLayout::updatedAt, run.now);
    layouts.upsert(connection, layout);

    // The old grid is already deleted here, so a slot that cannot be read relies on the caller's
    // transaction to bring it back.
    for (const PulledRow& slotRow : slotRows) {
        const qint64 rowIndex = slotRow.integer("rowIndex");
        const qint64 columnIndex = slotRow.integer("colIndex");
        // A slot without an id gets one from its place: grid G1, row 0, column 2 gives G1_0_2. The
        // same place thus has the same id on the next pull and finds its creation time again.
        const QString slotId = slotRow.text("id", id + QLatin1Char('_') + QString::number(rowIndex) +
                                                      QLatin1Char('_') + QString::number(columnIndex));
        schema::PosProductGridSlotsCompanion slot;
        slot.set(&PosProductGridSlot::id, slotId)
            .set(&PosProductGridSlot::layoutId, id)
            .set(&PosProductGridSlot::rowIndex, rowIndex)
            .set(&PosProductGridSlot::columnIndex, columnIndex)
            .set(&PosProductGridSlot::productId, slotRow.textOrNull("productId"))
            .set(&PosProductGridSlot::tileColorArgb, pulledColourArgb(slotRow, "buttonColorHex"))
            .set(&PosProductGridSlot::tileKind, QStringLiteral("sale_product"))
            .set(&PosProductGridSlot::createdAt, createdOf(QStringLiteral("slot:") + slotId))
            .set(&PosProductGridSlot::updatedAt, run.now);
        slots.upsert(connection, slot);
    }
}

} // namespace pulled_screens_detail

using namespace pulled_screens_detail;

void applyPulledScreenCategories(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    auto& connection = database.connection();
    const auto& categories = schema::screenCategoriesTable();
    connection.transaction([&] {
        const std::vector<PulledRow> categoryRows = pulledRows(kScreenSection, exportBody, "categories");
        reKeyByName(connection, categoryRows);
        for (const PulledRow& row : categoryRows) {
            const QString id = row.text("id");
            schema::ScreenCategoriesCompanion values;
            values.set(&ScreenCategory::id, id)
                .set(&ScreenCategory::tenantId, row.text("tenantId", QString()))
                .set(&ScreenCategory::locationId, row.textOrNull("locationId"))
                .set(&ScreenCategory::name, row.text("name"))
                .set(&ScreenCategory::tabColorArgb, pulledColourArgb(row, "tabColorHex"))
                .set(&ScreenCategory::sortOrder, row.integer("sortOrder", 0))
                .set(&ScreenCategory::isActive, row.boolean("isActive", true))
                .set(&ScreenCategory::isActiveCompact, row.booleanOrNull("isActiveCompact"))
                .set(&ScreenCategory::isActiveStandard, row.booleanOrNull("isActiveStandard"))
                .set(&ScreenCategory::isActiveWide, row.booleanOrNull("isActiveWide"))
                .set(&ScreenCategory::parentId, row.textOrNull("parentId"))
                .set(&ScreenCategory::recordNr, row.integer("recordNr", 0))
                .set(&ScreenCategory::updatedAt, run.now);
            // The nullptr says that these rows carry no version; only the creation time of a
            // stored category is protected.
            portal_pull::writePulledRow(connection, categories, values, id, nullptr,
                                        &ScreenCategory::createdAt, run.now);
        }

        // Comes after the category loop, so an id found both there and here ends inactive. A null,
        // or a value that is no list, yields no ids.
        if (const auto deleted = exportBody.find("deletedCategoryIds"); deleted != exportBody.end()) {
            schema::ScreenCategoriesCompanion off;
            off.set(&ScreenCategory::isActive, false).set(&ScreenCategory::updatedAt, run.now);
            // The is_active condition passes over rows that are already off, so their updatedAt is
            // not moved by every pull that names them again.
            for (const QString& id : idLijst(*deleted))
                categories.update(connection, off, "\"id\" = ? AND \"is_active\" = 1", id);
        }

        const auto& links = schema::productScreenCategoryLinksTable();
        for (const PulledRow& row : pulledRows(kScreenSection, exportBody, "links")) {
            const QString productId = row.text("productId");
            // The product id alone finds the stored link, so a product that changes category keeps
            // its link's creation time.
            const std::optional<ProductScreenCategoryLink> stored =
                links.selectOne(connection, "WHERE \"product_id\" = ?", productId);
            schema::ProductScreenCategoryLinksCompanion values;
            values.set(&ProductScreenCategoryLink::productId, productId)
                .set(&ProductScreenCategoryLink::categoryId, row.text("categoryId"))
                .set(&ProductScreenCategoryLink::sortOrder, row.integer("sortOrder", 0))
                .set(&ProductScreenCategoryLink::createdAt, stored ? stored->createdAt : run.now);
            links.upsert(connection, values);
        }

        // Grids come last, when the categories they may name have been re-keyed and written. A
        // stored grid is replaced only when a row has its place or its id; an absent list replaces
        // none.
        for (const PulledRow& row : pulledRows(kScreenSection, exportBody, "gridLayouts"))
            writeLayout(connection, row, run);
    });
}

} // namespace venquil
