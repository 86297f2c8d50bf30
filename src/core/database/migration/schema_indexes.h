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

// Plain lookup indexes of the paths that run often (print retries, parked orders, a sale's lines and
// payments, a drawer session's movements, the latest orders, sales and documents, the sales screen's
// products). Made at every opening with
// "if not exists", so files written before they were added get them too. A failure is logged; the
// lookups then work without the index, only slower.
void createHotPathIndexes(sql::Connection& connection, const std::vector<const db::TableDef*>& registry);

// The names of those indexes with their tables, in creation order.
struct HotPathIndex {
    const char* name;
    const char* table;
    const char* columns;
};
const std::vector<HotPathIndex>& hotPathIndexes();

// The indexes of the reads that would otherwise walk the whole history on every run: the newest print
// documents and a period's receipt prints (print_documents by creation time, with the type), a period's
// drawer movements (cash_drawer_transactions by time), and the outbox's last delivery and last error
// (sync_event_outbox by status and last attempt; the rows with an error on their own), and the newest
// sales of a receipt number (which comes back after every Z). Made with a new file, after every upgrade
// and by upgrade step 141 for older files.
void createHistoryIndexes(sql::Connection& connection);

// The unique gift-card code index; when old rows share a code within one tenant the index is left
// out and the reason is logged.
void createGiftCardCodeIndex(sql::Connection& connection);

} // namespace venquil
