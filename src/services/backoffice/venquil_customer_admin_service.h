#pragma once

// The customer file of the back office: lists the customers this location may use, creates, changes and
// softly deletes them through the customer commands, and passes every stored change on. An extra register
// reports the change to its main register (sync outbox); other registers upsert the customer in the cloud
// portal (when configured) and, as master-data authority, record it for the satellites. Every operation
// needs the settings permission of the signed-in user; without it nothing is read, written or sent.
// Runs on the event loop; the service must outlive the tasks it returns.

#include "core/commands/command_result.h"
#include "core/domain/sales/customer_entry.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/customers/customer_admin_records.h"
#include "services/backoffice/backoffice_access.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace venquil {

class AppDatabase;
class MasterdataAuthorityGuard;
class MasterdataDistributionService;

class VenquilCustomerAdminService {
public:
    static const QString& kDeniedFamily() {
        static const QString value = QStringLiteral("customer");
        return value;
    }

    // `authority` and `distribution` may be null (no LAN master data on this register).
    VenquilCustomerAdminService(AppDatabase& database, BackofficeServiceContext context,
                                const MasterdataAuthorityGuard* authority = nullptr,
                                MasterdataDistributionService* distribution = nullptr)
        : _database(database), _context(std::move(context)), _authority(authority),
          _distribution(distribution) {}

    // The tenant's undeleted customers of this location or of no location, by name; inactive ones too.
    // Empty without the permission.
    QCoro::Task<std::vector<CustomerEntry>> listCustomers();

    // A new customer with the next record number; succeeds with its id.
    QCoro::Task<CommandResult<QString>> createCustomer(CustomerCreateFields fields);

    // `customer` (the copy the caller holds) with `fields` applied and its version raised; a stale copy
    // fails with "Version must increase.". Succeeds with the customer id.
    QCoro::Task<CommandResult<QString>> updateCustomer(CustomerEntry customer, CustomerUpdateFields fields);

    // Marks the customer inactive and deleted; succeeds with the customer id.
    QCoro::Task<CommandResult<QString>> deleteCustomer(CustomerEntry customer);

private:
    template <typename Command, typename Executor> QCoro::Task<CommandResult<QString>> run(Command command);
    QCoro::Task<void> geefDoor(CustomerEntry customer);
    QCoro::Task<void> emitLanChange(CustomerEntry customer);

    AppDatabase& _database;
    BackofficeServiceContext _context;
    const MasterdataAuthorityGuard* _authority;
    MasterdataDistributionService* _distribution;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
