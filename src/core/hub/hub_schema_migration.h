#pragma once

// Schema work of the hub database when it opens: a new file gets the eleven tables, an older one walks the
// upgrade ladder (each step safe to repeat), and every opening runs the repair pass and makes the
// indexes. The version marker is written last, and a file marked newer than this build keeps its marker.

#include <vector>

namespace venquil {

namespace sql {
class Connection;
}
namespace db {
class TableDef;
}

// The whole opening: creation or ladder, repair pass, indexes, version marker. Throws when creation or a
// ladder step fails (nothing of it stays, and the marker keeps its old value).
void openHubSchema(sql::Connection& connection, const std::vector<const db::TableDef*>& tables,
                   int schemaVersion);

// The ladder steps above `from`, in order: below 2 the table sessions, presence and pairing tables and
// four device columns; below 3 the snapshot table; below 4 the sale receipt table; below 5 and below 6
// its `closed_at` and `cloud_relayed_at`; below 7 the wrong pairing codes per address and the offer's
// `wrong_codes`; below 8 the code's hash; below 9 the seen nonces; below 10 the finalized marks as rows
// (moved from the metadata value "parked:finalized").
void runHubUpgradeLadder(sql::Connection& connection, int from);

// The indexes on `hub_sale_receipt_rows` (`created_at`, `cloud_relayed_at`). A failure is logged.
void createHubIndexes(sql::Connection& connection);

} // namespace venquil
