#pragma once

// Snapshots of printing: "print_category" and "network_printer" (a print target).

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

namespace schema {
struct PrintCategory;
struct PrintTarget;
} // namespace schema

// A stored print_categories row; both key lists are arrays of the stored keys (trimmed, empty ones dropped),
// empty when the stored text is empty or unreadable.
Json printCategorySnapshot(const schema::PrintCategory& row);
// A stored print_targets row; the target id is the entity id.
Json networkPrinterSnapshot(const schema::PrintTarget& row);

} // namespace venquil
