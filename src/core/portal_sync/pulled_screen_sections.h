#pragma once

// Writing the pulled screen categories into the register database: the categories (local ones that the
// portal knows by name under another id are re-keyed first), the products' category links and the fixed
// product grids with their slots. The writer runs inside a job, in one transaction: a row that cannot be
// read rolls the whole section back and raises PulledRowError. No changelog entry is written.

#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_row.h"

namespace venquil {

class AppDatabase;

void applyPulledScreenCategories(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

} // namespace venquil
