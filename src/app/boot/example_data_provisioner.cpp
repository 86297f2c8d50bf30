/*
 * Fills a new database by running a setup command through the dispatcher: one task loads the
 * example data, the other creates the first manager. Both wait for the result, return quietly on
 * success and report failure by throwing std::runtime_error, so a caller has to catch around the
 * co_await.
 */
#include "app/boot/onboarding_view_model.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/venquil_runtime_error_mapper.h"
#include "core/use_cases/example_data/provision_demo_data_command.h"
#include "core/use_cases/users/ensure_builtin_roles_commands.h"
#include "services/runtime/command_dispatcher.h"

#include <stdexcept>

namespace venquil {

namespace example_data_provisioner_detail {

// The ids are taken by value so they live in the coroutine's own frame. The database is a
// reference and must outlive the task.
QCoro::Task<void> provision(AppDatabase& database, QString tenantId, QString locationId, QString deviceId) {
    ProvisionDemoDataCommand command;
    command.metadata = CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), deviceId);
    command.tenantId = tenantId;
    command.locationId = locationId;
    // No PINs are built in: the manager chooses the first PIN, the cashier needs none.
    CommandDispatcher dispatcher(database);
    // Runs in one transaction, so a failure halfway does not leave part of the example data
    // behind.
    auto running = dispatcher.dispatch(
        std::move(command), [](AppDatabase& d) { return ProvisionDemoDataCommandExecutor(d); },
        RunOptions{.runInTransaction = true, .requireIdempotency = true});
    const auto result = co_await running;
    if (result.isSuccess())
        co_return;
    // The log gets the raw code and message, while the exception carries a text meant for the
    // operator.
    const CommandError& error = result.error();
    vlog(QStringLiteral("[boot] voorbeeldgegevens laden mislukt: ") + error.code + QStringLiteral(": ") +
         error.message);
    // The mapper is given the form "CODE: message"; when it has no translation, the general Dutch
    // sentence below is used.
    const auto operatorText = VenquilRuntimeErrorMapper::tryTranslatePrefixedError(
        error.code + QStringLiteral(": ") + error.message);
    throw std::runtime_error(
        operatorText.value_or(QStringLiteral("De voorbeeldgegevens konden niet worden geladen."))
            .toStdString());
}

} // namespace example_data_provisioner_detail

QCoro::Task<void> provisionFirstManager(AppDatabase& database, QString tenantId, QString locationId,
                                        QString deviceId) {
    EnsurePosOperatorsCommand command;
    command.metadata = CommandMetadata::fresh(SystemClock::instance(), UuidIdSource::instance(), deviceId);
    command.tenantId = tenantId;
    command.locationId = locationId;
    command.managerOnly = true;
    CommandDispatcher dispatcher(database);
    auto running = dispatcher.dispatch(
        std::move(command), [](AppDatabase& d) { return EnsurePosOperatorsCommandExecutor(d); },
        RunOptions{.runInTransaction = true, .requireIdempotency = true});
    const auto result = co_await running;
    if (result.isSuccess())
        co_return;
    // Unlike provision(), this throws the untranslated code and message and logs nothing itself.
    throw std::runtime_error(
        (result.error().code + QStringLiteral(": ") + result.error().message).toStdString());
}

DemoDataProvisioner exampleDataProvisioner() {
    // A plain function pointer without state, so the result can be copied and called more than
    // once.
    return &example_data_provisioner_detail::provision;
}

} // namespace venquil
