#pragma once

#include "core/domain/sales/order_entries.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The open-table states of `open_table_states`: a table with a row is occupied. Synchronous; call
// inside a database job. Offers no atomic append: callers read, change and write back in their
// command's transaction.
class OpenTableStateRepository {
public:
    explicit OpenTableStateRepository(AppDatabase& database) : _database(database) {}

    // A stored id list that is not JSON fails with the JSON parse error; one that is not an array of
    // texts fails with std::invalid_argument.
    std::optional<OpenTableStateEntry> findByTableId(const QString& tableId);
    // Writes all seven columns; an existing row is wholly overwritten, opened_at included.
    void upsert(const OpenTableStateEntry& state);
    // The number of rows deleted (0 for a free table).
    int deleteByTableId(const QString& tableId);
    // "occupied" states of the location, most recently changed first, at most 100. A row whose id list
    // cannot be read is logged and left out.
    std::vector<OpenTableStateEntry> listOccupied(const QString& tenantId, const QString& locationId);

    static constexpr int kOccupiedListLimit = 100;

private:
    AppDatabase& _database;
};

} // namespace venquil
