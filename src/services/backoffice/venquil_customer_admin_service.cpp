/*
 * Turns each customer edit into a command in one database transaction and, when that succeeds,
 * passes the same entry on. The three edits share a path: check the signed-in user, build the
 * entry, `run` it with its executor, then `geefDoor`, which either reports to the main register or
 * goes on to the portal and `emitLanChange`. Members are used again after many of the awaits,
 * which is why those go through `guard`. The caller gets the command's result; the outcome of
 * passing on is not part of it.
 */
#include "services/backoffice/venquil_customer_admin_service.h"
#include "core/runtime/owner_guard.h"

#include "core/commands/runtime_command_handler.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/money/customer_repository.h"
#include "core/use_cases/customers/customer_ar_json.h"
#include "core/use_cases/customers/customer_foundation_commands.h"
#include "core/use_cases/customers/customer_snapshot.h"
#include "core/use_cases/customers/soft_delete_customer_command.h"
#include "core/use_cases/invoices/klant_factuur_naar_hoofdkassa.h"
#include "services/backoffice/masterdata_change_ports.h"
#include "services/customer_api/customer_ar_cloud_push.h"
#include "services/runtime/task_outcome.h"

#include <QCoroFuture>

#include <exception>

namespace venquil {

QCoro::Task<std::vector<CustomerEntry>> VenquilCustomerAdminService::listCustomers() {
    if (!BackofficeAccess::mayManage(BackofficeAccess::currentUser(_context)))
        co_return std::vector<CustomerEntry>{};
    // The lambda takes copies of the ids instead of `this`, and no member is used after the await,
    // so it goes without `guard`.
    auto listing =
        _database.run([tenantId = _context.tenantId, locationId = _context.locationId](AppDatabase& d) {
            std::vector<CustomerEntry> kept;
            for (auto& customer : CustomerRepository(d).listAllOfTenant(tenantId)) {
                if (customer.deletedAt)
                    continue;
                // A customer without a location belongs to the whole tenant. On location A,
                // entries with no location or with A stay, one with B is dropped.
                if (customer.locationId && *customer.locationId != locationId)
                    continue;
                kept.push_back(std::move(customer));
            }
            return kept;
        });
    co_return co_await listing;
}

// The handler, its repositories and the executor are built inside the lambda because they work on
// its `d`. Callers name both types, since `Executor` cannot be deduced from the argument. Defined
// here, the template can only be instantiated in this translation unit.
template <typename Command, typename Executor>
QCoro::Task<CommandResult<QString>> VenquilCustomerAdminService::run(Command command) {
    auto running = _database.run([command = std::move(command), ids = _context.ids](AppDatabase& d) {
        RuntimeTransactionRepository transactions(d);
        CommandIdempotencyRepository idempotency(d);
        RuntimeCommandHandler bus(transactions, idempotency);
        Executor executor(d, *ids);
        return bus.run(command, executor, RunOptions{.runInTransaction = true, .requireIdempotency = true});
    });
    co_return co_await running;
}

QCoro::Task<CommandResult<QString>> VenquilCustomerAdminService::createCustomer(CustomerCreateFields fields) {
    // Read once, before the first await, and reused for the command metadata: the command stays on
    // the user who passed the check, even if someone else signs in while the record number is
    // being read.
    const BackofficeUser user = BackofficeAccess::currentUser(_context);
    if (!BackofficeAccess::mayManage(user))
        co_return CommandResult<QString>::failure(BackofficeAccess::denied(kDeniedFamily()));

    const QDateTime now = _context.clock->nowUtc();
    auto numbering = _database.run([tenantId = _context.tenantId](AppDatabase& d) {
        return CustomerRepository(d).maxRecordNr(tenantId) + 1;
    });
    // The entry cannot be built before the number is known: with 41 as the tenant's highest, the
    // new customer gets 42.
    const qint64 recordNr = co_await guard(_lifetime, numbering);

    const CustomerEntry customer =
        newCustomerFrom(fields, _context.ids->newId(), _context.tenantId, recordNr, now);
    auto running = run<CreateCustomerFoundationCommand, CreateCustomerFoundationCommandExecutor>(
        CreateCustomerFoundationCommand{BackofficeAccess::metadataFor(_context, user), customer});
    const CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        auto passing = geefDoor(customer);
        co_await guard(_lifetime, passing);
    }
    co_return result;
}

QCoro::Task<CommandResult<QString>> VenquilCustomerAdminService::updateCustomer(CustomerEntry customer,
                                                                                CustomerUpdateFields fields) {
    const BackofficeUser user = BackofficeAccess::currentUser(_context);
    if (!BackofficeAccess::mayManage(user))
        co_return CommandResult<QString>::failure(BackofficeAccess::denied(kDeniedFamily()));

    // Built from the caller's copy without reading the row again. The same entry goes to the
    // command and, after success, to `geefDoor`.
    const CustomerEntry changed = updatedCustomerFrom(customer, fields, _context.clock->nowUtc());
    auto running = run<UpdateCustomerFoundationCommand, UpdateCustomerFoundationCommandExecutor>(
        UpdateCustomerFoundationCommand{BackofficeAccess::metadataFor(_context, user), changed});
    const CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        auto passing = geefDoor(changed);
        co_await guard(_lifetime, passing);
    }
    co_return result;
}

QCoro::Task<CommandResult<QString>> VenquilCustomerAdminService::deleteCustomer(CustomerEntry customer) {
    const BackofficeUser user = BackofficeAccess::currentUser(_context);
    if (!BackofficeAccess::mayManage(user))
        co_return CommandResult<QString>::failure(BackofficeAccess::denied(kDeniedFamily()));

    // A delete is a changed entry, not a missing one, so it travels the same way as an update.
    const CustomerEntry deleted = deletedCustomerFrom(customer, _context.clock->nowUtc());
    auto running = run<SoftDeleteCustomerFoundationCommand, SoftDeleteCustomerFoundationCommandExecutor>(
        SoftDeleteCustomerFoundationCommand{BackofficeAccess::metadataFor(_context, user), deleted});
    const CommandResult<QString> result = co_await guard(_lifetime, running);
    if (result.isSuccess()) {
        auto passing = geefDoor(deleted);
        co_await guard(_lifetime, passing);
    }
    co_return result;
}

QCoro::Task<void> VenquilCustomerAdminService::geefDoor(CustomerEntry customer) {
    // Passing on runs after the commit and never undoes it; a failure here is only logged.
    if (_context.hoofdkassaRoute) {
        // The route is only tested here, not called; the report is made through the local
        // database. `asOutcome` turns an exception into a value that can be logged, so it does not
        // reach the caller of an edit that is already stored.
        auto reporting = asOutcome<std::exception>(_database.run([customer, tenantId = _context.tenantId,
                                                                  locationId = _context.locationId,
                                                                  deviceId = _context.deviceId,
                                                                  clock = _context.clock,
                                                                  ids = _context.ids](AppDatabase& d) {
            KlantFactuurNaarHoofdkassa(d, tenantId, locationId, deviceId, *clock, *ids).meldKlant(customer);
        }));
        const TaskOutcome<void> reported = co_await guard(_lifetime, reporting);
        if (!reported)
            vlog(QStringLiteral("[klanten] melden aan hoofdkassa mislukt: %1").arg(reported.errorMessage()));
        // With a route set, neither the portal push nor the LAN record below runs.
        co_return;
    }
    if (_context.portal) {
        auto pushing = _context.portal->pushCustomer(customerArJson(customer));
        co_await guard(_lifetime, pushing);
    }
    auto emitting = emitLanChange(customer);
    co_await emitting;
}

QCoro::Task<void> VenquilCustomerAdminService::emitLanChange(CustomerEntry customer) {
    if (!_authority || !_distribution || !_authority->canWrite())
        co_return;
    // The lambda refers to `customer`, a by-value parameter that lives in this coroutine's frame
    // until the await ends. The entry's own version becomes the version of the change, so an edit
    // has to raise it before coming here.
    auto recording = asOutcome<std::exception>([&] {
        return _distribution->recordHubChange(
            customer.id, QStringLiteral("customer"), customer.locationId, customerSnapshot(customer),
            _context.deviceId, customer.tenantId, customer.version, MasterdataChangeSource::hub);
    });
    const TaskOutcome<void> recorded = co_await guard(_lifetime, recording);
    if (!recorded)
        vlog(QStringLiteral("[klanten] LAN-wijziging niet vastgelegd: %1").arg(recorded.errorMessage()));
}

} // namespace venquil
