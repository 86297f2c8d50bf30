#pragma once

// Snapshots of the reference records: "tax_rate", "revenue_group" and "payment_method". Keys in their fixed
// order; "when set" keys are left out when the record has no value.

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

struct MasterdataEntry;
struct PaymentMethodEntry;
struct TaxRateEntry;

Json taxRateSnapshot(const TaxRateEntry& rate);
// A revenue group; its sort order and record number are not carried.
Json revenueGroupSnapshot(const MasterdataEntry& group);
Json paymentMethodSnapshot(const PaymentMethodEntry& method);

} // namespace venquil
