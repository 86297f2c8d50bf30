#pragma once

// The "receipt_config" snapshot: a location's receipt header and footer lines, with its logos inside.

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

namespace schema {
struct LocalReceiptConfigData;
} // namespace schema

// A stored local_receipt_config row. The logo flags tell whether a logo path is stored; the bytes of each
// logo file that exists and can be read go Base64-encoded under "headerLogoData" / "footerLogoData". A file
// that is missing or unreadable only leaves its key out. Lines come from the stored JSON texts (their
// non-empty text elements; an empty, blank or unreadable text gives no lines).
Json receiptConfigSnapshot(const schema::LocalReceiptConfigData& row);

} // namespace venquil
