#pragma once

// Writing the pulled articles into the register database: the products, their base and price-level prices
// and their print routing. The writer runs inside a job, in one transaction: a row that cannot be read
// rolls the whole section back and raises PulledRowError, so no article is ever left without its price. No
// changelog entry is written; barcodes are not touched.

#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_row.h"

namespace venquil {

class AppDatabase;

// "articles" merged into the local products (base price "<id>-base", price-level prices "<id>-pl-<list>",
// print routing), then "deletedArticleIds" marked deleted.
void applyPulledArticles(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

} // namespace venquil
