/*
 * Answers role questions from the register database: both methods queue a job on the database
 * worker, build a resolver there around the database it is handed, and await the job's future.
 */
#include "services/settings/local_role_permission_source.h"
#include "core/runtime/owner_guard.h"

#include "core/database/app_database.h"
#include "core/settings/local_role_permission_resolver.h"

#include <QCoroFuture>

namespace venquil {

QCoro::Task<PermissionSettings> LocalRolePermissionSource::resolveSettings(VenquilUserContext context) {
    // The context is captured by value, because the job runs on the worker while this coroutine is
    // suspended.
    auto future = _database.run(
        [context](AppDatabase& d) { return LocalRolePermissionResolver(d).resolveSettings(context); });
    co_return co_await future;
}

QCoro::Task<std::optional<QString>> LocalRolePermissionSource::rolNaam(QString roleKey) {
    auto future =
        _database.run([roleKey](AppDatabase& d) { return LocalRolePermissionResolver(d).rolNaam(roleKey); });
    co_return co_await future;
}

} // namespace venquil
