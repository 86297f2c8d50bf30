#pragma once

// The "customer" snapshot of the master-data changelog and the LAN: the customer's keys in their fixed
// order, optional values left out when the customer has none.

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

struct CustomerEntry;

Json customerMasterdataSnapshot(const CustomerEntry& customer);

} // namespace venquil
