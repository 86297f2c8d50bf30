/*
 * Carries out the soft delete of a customer: it reads the stored row, refuses on a missing row or
 * a stale version, and only then writes the deletion and its audit event. Both refusals come
 * before the first write, so a failure leaves the database as it was.
 */
#include "core/use_cases/customers/soft_delete_customer_command.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/repositories/money/customer_repository.h"
#include "core/use_cases/customers/customer_foundation_commands.h"

namespace venquil {

CommandResult<QString>
SoftDeleteCustomerFoundationCommandExecutor::execute(const SoftDeleteCustomerFoundationCommand& command) {
    CustomerRepository customers(_database);
    const auto stored = customers.findById(command.customer.id);
    if (!stored)
        return CommandResult<QString>::failure(CommandError{
            QStringLiteral("validation.related_record_not_found"), QStringLiteral("Customer not found.")});
    // An equal version is refused too: with version 4 stored, a command with 4 fails and one with
    // 5 passes.
    if (stored->version >= command.customer.version)
        return CommandResult<QString>::failure(CommandError{QStringLiteral("validation.invalid_version"),
                                                            QStringLiteral("Version must increase.")});

    customers.softDelete(command.customer);
    // The audit snapshot holds only the inactive flag, not the whole customer.
    Json snapshot = Json::object();
    snapshot["isActive"] = false;
    AuditRepository(_database).append(
        AuditEvent{_ids.newId(), QStringLiteral("customer.deleted"), command.metadata.createdAt, std::nullopt,
                   customerAuditPayload(command.customer, command.metadata, std::move(snapshot))});
    return CommandResult<QString>::success(command.customer.id);
}

} // namespace venquil
