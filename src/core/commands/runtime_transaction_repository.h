#pragma once

#include "core/database/app_database.h"

namespace venquil {

// Runs an action inside one transaction of the register database: commits when it returns, rolls back
// and rethrows when it throws. Every repository call made meanwhile joins the transaction. A command
// writes (its idempotency record at least), so its transaction takes the write lock first: a brief lock
// of another program is waited for within the connection's busy timeout.
class RuntimeTransactionRepository {
public:
    explicit RuntimeTransactionRepository(AppDatabase& database) : _database(database) {}

    template <typename F> auto runInTransaction(F&& action) -> decltype(action()) {
        return _database.connection().writeTransaction(std::forward<F>(action));
    }

private:
    AppDatabase& _database;
};

} // namespace venquil
