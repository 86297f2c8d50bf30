#include "support/bench_demo_data.h"

#include "core/commands/command_idempotency_repository.h"
#include "core/commands/command_metadata.h"
#include "core/commands/runtime_command_handler.h"
#include "core/commands/runtime_transaction_repository.h"
#include "core/database/app_database.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"

namespace venquil::bench {

void provisionBenchDemoData(AppDatabase& database, const char* deviceId) {
    RuntimeTransactionRepository transactions(database);
    CommandIdempotencyRepository idempotency(database);
    RuntimeCommandHandler bus(transactions, idempotency);
    ProvisionDemoDataCommand seed{
        CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), deviceId), "tenant-1",
        "loc-1"};
    ProvisionDemoDataCommandExecutor executor(database);
    bus.run(seed, executor, {.runInTransaction = true});
}

} // namespace venquil::bench
