/*
 * Adds the command and device ids to an audit payload and appends it as one event.
 */
#include "core/use_cases/sales/orders/runtime_completion_audit_writer.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"

namespace venquil {

void RuntimeCompletionAuditWriter::write(const CommandMetadata& metadata, const Json& payload,
                                         const QString& eventType) {
    // A payload that is not an object is replaced by an empty one, because named fields need an
    // object.
    Json body = payload.is_object() ? payload : Json::object();
    body["commandId"] = metadata.commandId;
    body["sourceDeviceId"] = metadata.sourceDeviceId;
    _audit.append(AuditEvent{_ids.newId(), eventType, metadata.createdAt, std::nullopt, std::move(body)});
}

} // namespace venquil
