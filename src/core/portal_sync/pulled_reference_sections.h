#pragma once

// Writing the pulled tax rates, revenue groups, kiosk categories and payment methods into the register
// database. Each writer runs inside a job, in one transaction: a row that cannot be read rolls the whole
// section back and raises PulledRowError. No changelog entry is written.

#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_row.h"

#include <optional>

namespace venquil {

class AppDatabase;

// "taxRates": merged into the local rows; there are no deletions.
void applyPulledTaxRates(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);
// "revenueGroups" merged, "deletedRevenueGroupIds" marked deleted.
void applyPulledRevenueGroups(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);
// "categories" and "links" replace every local kiosk category and link.
void applyPulledKioskCategories(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

// "paymentMethods" replace the location's methods: every stored method the export lacks is soft-deleted,
// except a built-in one; a method sent again is revived. A behaviour the checkout does not know fails the
// section. An empty list changes nothing.
void applyPulledPaymentMethods(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

// The colour of a "#RRGGBB" text as opaque ARGB: none for none, an empty text or another length; six
// characters that are not all hexadecimal digits fail the row (through `row`, naming `key`).
std::optional<qint64> pulledColourArgb(const PulledRow& row, const char* key);

} // namespace venquil
