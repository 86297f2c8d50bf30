#pragma once

// The master-data snapshot of a customer: every column of the record under its camelCase field name,
// times as ISO 8601 texts in UTC and absent values as null. CustomerRepository::upsertFromSnapshot reads it
// back into the same record.

#include "core/json/qt_json.h"

namespace venquil {

struct CustomerEntry;

Json customerSnapshot(const CustomerEntry& customer);

} // namespace venquil
