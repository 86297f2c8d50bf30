/*
 * Both executors follow the same path: check the command, write through the availability store,
 * then append an audit event built from the outcome. A refused command returns before the store or
 * the audit log is touched. The audit append comes last, so an exception from the store leaves no
 * event behind. The helpers give both executors the same error form and the same payload envelope,
 * so only the snapshot differs.
 */
#include "core/use_cases/stock/product_availability_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/repositories/catalogue/product_availability_repository.h"

namespace venquil {

namespace product_availability_commands_detail {

// Inclusive upper bound: 99999 is accepted, 100000 is refused.
constexpr qint64 kHoogsteAantal = 99999;

// The code is read as Latin-1 and the message as UTF-8, so codes should stay plain ASCII while
// messages may hold accented letters.
CommandError availabilityError(const char* code, const char* message) {
    return CommandError{QString::fromLatin1(code), QString::fromUtf8(message)};
}

CommandError locationRequired() {
    return availabilityError("product_availability.location_required",
                             "Een voorraadstand hoort altijd bij een locatie.");
}

// Takes the snapshot by value so that callers can move theirs in. The command id and source device
// tie the event to the command that caused it.
Json availabilityPayload(const QString& entityId, const CommandMetadata& metadata, Json snapshot) {
    Json payload = Json::object();
    payload["entityType"] = "product_availability";
    payload["entityId"] = entityId;
    payload["commandId"] = metadata.commandId;
    payload["sourceDeviceId"] = metadata.sourceDeviceId;
    payload["snapshot"] = std::move(snapshot);
    return payload;
}

} // namespace product_availability_commands_detail

CommandResult<ProductAvailabilityEntry>
ReportProductAvailabilityCommandExecutor::execute(const ReportProductAvailabilityCommand& command) {
    using namespace product_availability_commands_detail;
    using Result = CommandResult<ProductAvailabilityEntry>;
    // The ids are trimmed for this test, so one made of spaces alone is refused like an empty one.
    if (command.locationId.trimmed().isEmpty())
        return Result::failure(locationRequired());
    if (command.productId.trimmed().isEmpty())
        return Result::failure(
            availabilityError("product_availability.product_required", "Geen artikel gekozen."));
    // The count is optional with low: without one, both range checks are skipped and the report
    // goes through.
    if (command.status == ProductAvailabilityStatus::low && command.remainingCount) {
        // Zero and negative counts get their own message, apart from the too high one: 0 ends
        // here, 100000 at the next check.
        if (*command.remainingCount < 1)
            return Result::failure(availabilityError("product_availability.count_required",
                                                     "Vul in hoeveel er nog zijn (meer dan nul)."));
        if (*command.remainingCount > kHoogsteAantal)
            return Result::failure(
                availabilityError("product_availability.count_too_high", "Dat aantal is te hoog."));
    }

    AvailabilityChange change;
    change.remainingCount = command.remainingCount;
    change.actorUserId = command.metadata.actorUserId;
    change.actorName = command.actorName;
    const ProductAvailabilityEntry entry = _availability.setStatus(command.tenantId, command.locationId,
                                                                   command.productId, command.status, change);

    // Status and count come from the entry the store returned, not from the command, so the event
    // records what the store made of the request.
    Json snapshot = Json::object();
    snapshot["productId"] = command.productId;
    snapshot["locationId"] = command.locationId;
    snapshot["status"] = toString(entry.status);
    snapshot["remainingCount"] = jsonOrNull(entry.remainingCount);
    _audit.append(AuditEvent{_ids.newId(), QStringLiteral("product_availability.reported"),
                             command.metadata.createdAt, command.metadata.actorUserId,
                             availabilityPayload(entry.id, command.metadata, std::move(snapshot))});
    return Result::success(entry);
}

CommandResult<int>
ResetProductAvailabilityCommandExecutor::execute(const ResetProductAvailabilityCommand& command) {
    using namespace product_availability_commands_detail;
    if (command.locationId.trimmed().isEmpty())
        return CommandResult<int>::failure(locationRequired());
    const int teruggezet =
        _availability.allesOpVoorraad(command.actorName, command.tenantId, command.locationId);

    // A reset concerns no single product, so the location serves as the entity id and the snapshot
    // carries the number the store reported, also when that is 0.
    Json snapshot = Json::object();
    snapshot["locationId"] = command.locationId;
    snapshot["teruggezet"] = teruggezet;
    _audit.append(AuditEvent{_ids.newId(), QStringLiteral("product_availability.reset"),
                             command.metadata.createdAt, command.metadata.actorUserId,
                             availabilityPayload(command.locationId, command.metadata, std::move(snapshot))});
    return CommandResult<int>::success(teruggezet);
}

} // namespace venquil
