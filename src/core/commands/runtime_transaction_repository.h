#pragma once

#include "core/database/app_database.h"

namespace venquil {

// Runs an action inside one transaction of the register database: commits when it returns, rolls back
// and rethrows when it throws. Every repository call made meanwhile joins the transaction.
class RuntimeTransactionRepository {
public:
    explicit RuntimeTransactionRepository(AppDatabase& database) : _database(database) {}

    template <typename F> auto runInTransaction(F&& action) -> decltype(action()) {
        return _database.connection().transaction(std::forward<F>(action));
    }

private:
    AppDatabase& _database;
};

} // namespace venquil
