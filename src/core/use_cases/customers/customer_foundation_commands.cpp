/*
 * Validates a customer, stores it and then appends an audit event, returning the customer id or
 * the first problem found. Both executors share the same field checks and audit helper; the update
 * adds checks against the stored record. Every refusal happens before the first write, so a
 * failure result leaves customer and audit log as they were.
 */
#include "core/use_cases/customers/customer_foundation_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/domain/validation/customer_validator.h"
#include "core/repositories/money/customer_repository.h"

namespace venquil {

namespace {

ValidationIssue amountIssue(const char* message) {
    return ValidationIssue{QStringLiteral("validation.invalid_amount"), QString::fromLatin1(message)};
}

// Holds just the name, which keeps contact details and notes out of the audit payload.
Json nameSnapshot(const CustomerEntry& customer) {
    Json snapshot = Json::object();
    snapshot["name"] = customer.name;
    return snapshot;
}

// The event takes its time from the command's metadata rather than the clock, so it carries the
// moment the command was created.
void appendCustomerAudit(AppDatabase& database, IdSource& ids, const char* type,
                         const CustomerEntry& customer, const CommandMetadata& metadata) {
    AuditRepository(database).append(
        AuditEvent{ids.newId(), QString::fromLatin1(type), metadata.createdAt, std::nullopt,
                   customerAuditPayload(customer, metadata, nameSnapshot(customer))});
}

} // namespace

// Stops at the first issue, so the order of the checks decides which message is reported when
// several fields are wrong.
std::optional<ValidationIssue> customerFoundationIssue(const CustomerEntry& customer) {
    if (auto issue = CustomerValidator::validateName(customer.name))
        return issue;
    if (auto issue = CustomerValidator::validateEmail(customer.email))
        return issue;
    // An absent term passes, and so does 0; -1 is refused. The credit limit below follows the same
    // rule.
    if (customer.defaultPaymentTermDays && *customer.defaultPaymentTermDays < 0)
        return amountIssue("Default payment term days must be >= 0.");
    if (customer.creditLimitCents && *customer.creditLimitCents < 0)
        return amountIssue("Credit limit cents must be >= 0.");
    if (auto issue = CustomerValidator::validateEmail(customer.invoiceEmail))
        return issue;
    return std::nullopt;
}

Json customerAuditPayload(const CustomerEntry& customer, const CommandMetadata& metadata, Json snapshot) {
    Json payload = Json::object();
    payload["entityType"] = "customer";
    payload["entityId"] = customer.id;
    payload["tenantId"] = customer.tenantId;
    // Stays null even when the customer has a location id of its own.
    payload["locationId"] = nullptr;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["snapshot"] = std::move(snapshot);
    return payload;
}

CommandResult<QString>
CreateCustomerFoundationCommandExecutor::execute(const CreateCustomerFoundationCommand& command) {
    if (auto issue = customerFoundationIssue(command.customer))
        return CommandResult<QString>::failure(*issue);
    CustomerRepository(_database).create(command.customer);
    // Appended after the write, so a create that throws leaves no event behind.
    appendCustomerAudit(_database, _ids, "customer.created", command.customer, command.metadata);
    return CommandResult<QString>::success(command.customer.id);
}

CommandResult<QString>
UpdateCustomerFoundationCommandExecutor::execute(const UpdateCustomerFoundationCommand& command) {
    CustomerRepository customers(_database);
    const auto stored = customers.findById(command.customer.id);
    if (!stored)
        return CommandResult<QString>::failure(CommandError{
            QStringLiteral("validation.related_record_not_found"), QStringLiteral("Customer not found.")});
    // The new version must be strictly higher, though not by exactly one: with 3 stored, 3 fails
    // while 4 and 7 pass. Of two edits that both started from version 3 and carry 4, the second is
    // refused once the first is stored.
    if (stored->version >= command.customer.version)
        return CommandResult<QString>::failure(CommandError{QStringLiteral("validation.invalid_version"),
                                                            QStringLiteral("Version must increase.")});
    // Runs after the lookup and version checks, so an unknown customer is reported as not found
    // even when its fields are invalid too.
    if (auto issue = customerFoundationIssue(command.customer))
        return CommandResult<QString>::failure(*issue);
    customers.update(command.customer);
    appendCustomerAudit(_database, _ids, "customer.updated", command.customer, command.metadata);
    return CommandResult<QString>::success(command.customer.id);
}

} // namespace venquil
