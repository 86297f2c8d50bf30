/*
 * Turns an audit event into a table row and inserts it over the injected database's connection.
 */
#include "core/audit/audit_repository.h"

#include "core/audit/audit_event.h"
#include "core/database/app_database.h"
#include "core/database/schema/audit_tables.h"

namespace venquil {

void AuditRepository::append(const AuditEvent& event) {
    using Row = schema::AuditEvent;
    // Encode first: a payload that cannot be encoded writes nothing.
    const QString payloadJson = jsonText(event.payload);
    schema::AuditEventsCompanion row;
    // Values go in as given, with no check or default here; an event without an actor passes an
    // empty optional.
    row.set(&Row::id, event.id)
        .set(&Row::type, event.type)
        .set(&Row::occurredAt, event.occurredAt)
        .set(&Row::actorId, event.actorId)
        .set(&Row::payloadJson, payloadJson);
    schema::auditEventsTable().insert(_database.connection(), row);
}

} // namespace venquil
