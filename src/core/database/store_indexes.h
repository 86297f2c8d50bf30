#pragma once

namespace venquil::sql {
class Connection;
}

namespace venquil::db {

// Creates a store's secondary indexes once per connection. A failure (old rows that break a unique
// index, say) is logged and the store goes on: its lookups work without the index, only slower.
void ensureIndexesOnce(sql::Connection& connection, const char* owner, void (*create)(sql::Connection&));

} // namespace venquil::db
