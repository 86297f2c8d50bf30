/*
 * Gathers the table lists of the families, orders them by position and keeps the resulting
 * pointers for the life of the process.
 */
#include "core/database/schema/app_schema.h"

#include "core/database/table.h"

#include <algorithm>
#include <stdexcept>

namespace venquil::schema {

namespace {
std::vector<const db::TableDef*> buildRegistry() {
    std::vector<RegisteredTable> all;
    for (auto family :
         {foundationSchemaTables, catalogueSchemaTables, menuSchemaTables, kitchenSchemaTables,
          deviceLocalSchemaTables, usersSchemaTables, ordersSchemaTables, floorSchemaTables,
          salesLedgerSchemaTables, cashDrawerSchemaTables, invoiceSchemaTables, printSchemaTables,
          outboxSchemaTables, journalSchemaTables, masterdataSyncSchemaTables}) {
        const auto tables = family();
        all.insert(all.end(), tables.begin(), tables.end());
    }
    // Positions alone decide the final order, so the sequence of families above has no effect on
    // it.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.position < b.position; });
    std::vector<const db::TableDef*> ordered;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Sorting has made equal positions neighbours: 4, 7, 7 throws at the third entry, while a
        // gap such as 4, 7 passes.
        if (i > 0 && all[i].position == all[i - 1].position)
            throw std::logic_error("two tables registered at position " + std::to_string(all[i].position));
        ordered.push_back(all[i].table);
    }
    return ordered;
}
} // namespace

const std::vector<const db::TableDef*>& appSchemaTables() {
    // Built on the first call; if that throws, the next call builds again.
    static const std::vector<const db::TableDef*> tables = buildRegistry();
    return tables;
}

} // namespace venquil::schema
