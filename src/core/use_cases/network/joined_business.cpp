#include "core/use_cases/network/joined_business.h"

#include "core/database/app_database.h"

namespace venquil {

bool registerHasOwnTrade(AppDatabase& database) {
    auto& connection = database.connection();
    for (const char* query :
         {"SELECT 1 FROM sales LIMIT 1", "SELECT 1 FROM orders LIMIT 1",
          "SELECT 1 FROM cash_drawer_transactions LIMIT 1", "SELECT 1 FROM fiscal_journal_entries LIMIT 1"})
        if (connection.queryScalar<qint64>(query).value_or(0) != 0)
            return true;
    return false;
}

} // namespace venquil
