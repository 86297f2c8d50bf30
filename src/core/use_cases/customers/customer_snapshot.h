#pragma once

// The master-data snapshot of a customer, as every other master-data change carries it (one definition, in
// core/masterdata/snapshots). CustomerRepository::upsertFromSnapshot reads it back into the same record.

#include "core/json/qt_json.h"

namespace venquil {

struct CustomerEntry;

Json customerSnapshot(const CustomerEntry& customer);

} // namespace venquil
