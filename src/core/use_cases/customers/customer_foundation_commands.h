#pragma once

// The commands that store a customer of the register: a new customer, and a changed one whose version
// was raised by the caller. The executors check the record, write it and one audit event; they pass
// nothing on to other registers or the portal.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/sales/customer_entry.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

struct CreateCustomerFoundationCommand {
    CommandMetadata metadata;
    CustomerEntry customer; // the new customer, complete
};

struct UpdateCustomerFoundationCommand {
    CommandMetadata metadata;
    CustomerEntry customer; // the complete new state, version already raised
};

// The shape checks shared by create and update, in this order: name, e-mail, payment term, credit limit,
// invoice e-mail. None when the customer passes.
std::optional<ValidationIssue> customerFoundationIssue(const CustomerEntry& customer);

// The audit payload of a customer command: the entity, the tenant, "locationId" always null, the command's
// identity and the given snapshot.
Json customerAuditPayload(const CustomerEntry& customer, const CommandMetadata& metadata, Json snapshot);

// Inserts the customer and writes "customer.created". Succeeds with the customer id.
class CreateCustomerFoundationCommandExecutor final
    : public RuntimeCommandExecutor<CreateCustomerFoundationCommand, QString> {
public:
    explicit CreateCustomerFoundationCommandExecutor(AppDatabase& database,
                                                     IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const CreateCustomerFoundationCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

// Rewrites a stored customer whose version is lower than the command's and writes "customer.updated".
// Succeeds with the customer id.
class UpdateCustomerFoundationCommandExecutor final
    : public RuntimeCommandExecutor<UpdateCustomerFoundationCommand, QString> {
public:
    explicit UpdateCustomerFoundationCommandExecutor(AppDatabase& database,
                                                     IdSource& ids = UuidIdSource::instance())
        : _database(database), _ids(ids) {}
    CommandResult<QString> execute(const UpdateCustomerFoundationCommand& command) override;

private:
    AppDatabase& _database;
    IdSource& _ids;
};

} // namespace venquil
