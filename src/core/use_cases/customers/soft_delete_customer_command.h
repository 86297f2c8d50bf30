#pragma once

// Deletes a customer softly: the row stays, inactive and marked deleted, with the caller's raised
// version, so that invoices and sales keep their customer.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/sales/customer_entry.h"
#include "core/runtime/id_source.h"

#include <QString>

namespace venquil {

class AppDatabase;

struct SoftDeleteCustomerFoundationCommand {
    CommandMetadata metadata;
    CustomerEntry customer; // the deleted state: version raised, deletion and update time set
};

// Refuses an unknown customer and a version that is not higher than the stored one; otherwise writes the
// deletion and the audit event "customer.deleted". Succeeds with the customer id.
class SoftDeleteCustomerFoundationCommandExecutor final
    : public RuntimeCommandExecutor<SoftDeleteCustomerFoundationCommand, QString> {
public:
    explicit SoftDeleteCustomerFoundationCommandExecutor(AppDatabase& database,
                                                         IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const SoftDeleteCustomerFoundationCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
