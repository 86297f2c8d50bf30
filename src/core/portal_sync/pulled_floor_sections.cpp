/*
 * Copies the portal's print categories, table sections and tables into the register's own tables.
 * The three writers have the same shape: open a transaction, turn each exported row into a
 * companion and pass that to writePulledRow together with its id. They catch nothing, so an error
 * in one row undoes that section, while sections written by an earlier call stay. They differ in
 * their fallbacks for missing values and in whether a version column is kept. The key list
 * conversion at the top also serves the article routing.
 */
#include "core/portal_sync/pulled_floor_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/portal_sync/pulled_section_writing.h"
#include "core/printing/printer_role_keys.h"

#include <nlohmann/json.hpp>

namespace venquil {

// Texts are trimmed before the blank check, so a key of spaces only is dropped too: " bar ", " "
// and "kitchen" become "bar" and "kitchen". The order is kept, and repeated keys are not removed
// in this step.
std::optional<QString> pulledKeyList(const Json& value) {
    QStringList keys;
    for (const QString& key : coercePrinterRoleKeys(value)) {
        const QString trimmed = key.trimmed();
        if (!trimmed.isEmpty())
            keys.push_back(trimmed);
    }
    return encodePrinterRoleKeys(keys);
}

void applyPulledPrintCategories(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::PrintCategory;
    auto& connection = database.connection();
    connection.transaction([&] {
        for (const PulledRow& row :
             pulledRows(QStringLiteral("print_categories"), exportBody, "printCategories")) {
            const QString id = row.text("id");
            schema::PrintCategoriesCompanion values;
            // The name has no fallback, so a category needs one; a missing tenant becomes the
            // empty text. A missing "printerRoleKeys" is written as none and clears the stored
            // keys, in contrast to the screen keys below.
            values.set(&PrintCategory::id, id)
                .set(&PrintCategory::tenantId, row.text("tenantId", QString()))
                .set(&PrintCategory::name, row.text("name"))
                .set(&PrintCategory::sortOrder, row.integer("sortOrder", 0))
                .set(&PrintCategory::printEnabled, row.boolean("printEnabled", true))
                .set(&PrintCategory::withinCategorySort,
                     row.text("withinCategorySort", QStringLiteral("tap_order")))
                .set(&PrintCategory::printerRoleKeysJson, row.has("printerRoleKeys")
                                                              ? pulledKeyList(row.json()["printerRoleKeys"])
                                                              : std::optional<QString>())
                .set(&PrintCategory::recordNr, row.integer("recordNr", 0))
                .set(&PrintCategory::updatedAt, run.now);
            // Leaving the column unset keeps the stored screen keys when the export does not
            // mention them. The check also has to come before the lookup, because a const nlohmann
            // object must hold the key that the brackets read.
            if (row.json().contains("kdsScreenKeys"))
                values.set(&PrintCategory::kdsScreenKeysJson, pulledKeyList(row.json()["kdsScreenKeys"]));
            // The null pointer stands where applyPulledTables passes its version column: no
            // version is kept for print categories, nor for table sections.
            portal_pull::writePulledRow(connection, schema::printCategoriesTable(), values, id, nullptr,
                                        &PrintCategory::createdAt, run.now);
        }
    });
}

void applyPulledTableSections(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::FloorTableSection;
    auto& connection = database.connection();
    connection.transaction([&] {
        for (const PulledRow& row : pulledRows(QStringLiteral("table_sections"), exportBody, "sections")) {
            const QString id = row.text("id");
            schema::FloorTableSectionsCompanion values;
            // A section without "locationId" is stored without a location and does not fall back
            // to the run's location as a table does. A missing name is accepted as the empty text.
            values.set(&FloorTableSection::id, id)
                .set(&FloorTableSection::tenantId, row.text("tenantId", QString()))
                .set(&FloorTableSection::locationId, row.textOrNull("locationId"))
                .set(&FloorTableSection::name, row.text("name", QString()))
                .set(&FloorTableSection::isDefault, row.boolean("isDefault", false))
                .set(&FloorTableSection::planWidth, row.integer("planWidth", 1200))
                .set(&FloorTableSection::planHeight, row.integer("planHeight", 800))
                .set(&FloorTableSection::sortOrder, row.integer("sortOrder", 0))
                .set(&FloorTableSection::isActive, row.boolean("isActive", true))
                .set(&FloorTableSection::recordNr, row.integer("recordNr", 0))
                .set(&FloorTableSection::updatedAt, run.now);
            portal_pull::writePulledRow(connection, schema::floorTableSectionsTable(), values, id, nullptr,
                                        &FloorTableSection::createdAt, run.now);
        }
    });
}

void applyPulledTables(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::FloorTable;
    auto& connection = database.connection();
    connection.transaction([&] {
        for (const PulledRow& row : pulledRows(QStringLiteral("tables"), exportBody, "tables")) {
            const QString id = row.text("id");
            // The run's location replaces only a missing value. An empty text counts as a value
            // and is kept, so it reaches the check below, as does a run that has no location
            // itself. Skipping there happens before any write, so a table already stored under
            // that id stays as it was.
            const QString locationId = row.textOrNull("locationId").value_or(run.locationId);
            if (locationId.isEmpty())
                continue;
            schema::FloorTablesCompanion values;
            // A table sent with number "12" and name "Window" is stored with name "12" and label
            // "Window". Position, size and seats are written as none when not sent, which clears
            // earlier values; only rotation and shape have defaults, 0 and "rect".
            values.set(&FloorTable::id, id)
                .set(&FloorTable::tenantId, row.text("tenantId", QString()))
                .set(&FloorTable::locationId, locationId)
                .set(&FloorTable::name, row.text("number", QString()))
                .set(&FloorTable::label, row.textOrNull("name"))
                .set(&FloorTable::sectionId, row.textOrNull("sectionId"))
                .set(&FloorTable::capacity, row.integerOrNull("seats"))
                .set(&FloorTable::planX, row.integerOrNull("planX"))
                .set(&FloorTable::planY, row.integerOrNull("planY"))
                .set(&FloorTable::planWidth, row.integerOrNull("planWidth"))
                .set(&FloorTable::planHeight, row.integerOrNull("planHeight"))
                .set(&FloorTable::planRotation, row.integer("planRotation", 0))
                .set(&FloorTable::planShape, row.text("planShape", QStringLiteral("rect")))
                .set(&FloorTable::sortOrder, row.integer("sortOrder", 0))
                .set(&FloorTable::isActive, row.boolean("isActive", true))
                .set(&FloorTable::source, QStringLiteral("cloud"))
                .set(&FloorTable::updatedAt, run.now);
            // Tables do keep a version, so its column is named here along with the creation time;
            // neither is set in the companion above.
            portal_pull::writePulledRow(connection, schema::floorTablesTable(), values, id,
                                        &FloorTable::version, &FloorTable::createdAt, run.now);
        }
    });
}

} // namespace venquil
