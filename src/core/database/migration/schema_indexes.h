#pragma once

#include <string>
#include <vector>

namespace venquil {

namespace sql {
class Connection;
}
namespace db {
class TableDef;
}

// The register's secondary indexes, made at creation and after every upgrade. Each statement is
// strict; an index whose table this build does not register is not made. Ends with the tolerant
// gift-card code index.
void createIndexes(sql::Connection& connection, const std::vector<const db::TableDef*>& registry);

// The unique gift-card code index; when old rows share a code within one tenant the index is left
// out and the reason is logged.
void createGiftCardCodeIndex(sql::Connection& connection);

} // namespace venquil
