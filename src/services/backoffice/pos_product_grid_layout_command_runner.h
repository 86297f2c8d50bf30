#pragma once

// Runs the replacement of one fixed product grid through the master-data runner: refused on a register
// that is not the master-data authority, one transaction with its idempotency record and the recorded
// layout and category-link changes, broadcast after the commit. The grid editor builds one per save.

#include "core/commands/command_result.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/article_management/replace_grid_layout_command.h"

#include <QCoroTask>
#include <QString>

namespace venquil {

class AppDatabase;
class Clock;
class IdSource;
class MasterdataAuthorityGuard;
class RuntimeMasterdataDistributionService;

class PosProductGridLayoutCommandRunner {
public:
    PosProductGridLayoutCommandRunner(AppDatabase& database, const MasterdataAuthorityGuard* guard,
                                      RuntimeMasterdataDistributionService* distribution, const Clock& clock,
                                      IdSource& ids)
        : _database(database), _guard(guard), _distribution(distribution), _clock(clock), _ids(ids) {}

    QCoro::Task<CommandResult<QString>>
    replaceLayoutSnapshot(ReplacePosProductGridLayoutSnapshotCommand command);

private:
    AppDatabase& _database;
    const MasterdataAuthorityGuard* _guard;
    RuntimeMasterdataDistributionService* _distribution;
    const Clock& _clock;
    IdSource& _ids;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
