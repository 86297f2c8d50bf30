#pragma once

// Writing the pulled print categories, table sections and tables into the register database. Each writer
// runs inside a job, in one transaction: a row that cannot be read rolls the whole section back and raises
// PulledRowError. Rows the export lacks stay as they are. No changelog entry is written.

#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_row.h"

namespace venquil {

class AppDatabase;

// "printCategories"; "kdsScreenKeys" is written only when the object holds the key.
void applyPulledPrintCategories(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);
// "sections"; a plan without size is 1200 by 800.
void applyPulledTableSections(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);
// "tables": the portal's number becomes the table's name and its name the label; a table without
// "locationId" belongs to the sync's location, one with an empty "locationId" is skipped.
void applyPulledTables(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

// The stored form of a pulled key list ("printerRoleKeys", "kdsScreenKeys"): an array of texts or a text
// holding one, trimmed and without blanks, as JSON array text; none when no key remains.
std::optional<QString> pulledKeyList(const Json& value);

} // namespace venquil
