/*
 * Ties the members of AuditEvent to the columns of one table definition, built on first use and
 * shared by later callers.
 */
#include "core/database/schema/audit_tables.h"

namespace venquil::schema {

using db::col;

const db::Table<AuditEvent>& auditEventsTable() {
    using R = AuditEvent;
    // Only createdAt has an SQL default here; occurredAt has none.
    static const db::Table<R> table(
        "auditEvents", "audit_events", "AuditEvent",
        {
            col("id", &R::id),
            col("type", &R::type),
            col("occurredAt", &R::occurredAt),
            col("actorId", &R::actorId),
            col("payloadJson", &R::payloadJson),
            col("createdAt", &R::createdAt, {.defaultSql = db::kCurrentUnixSeconds}),
        },
        {"id"});
    return table;
}

} // namespace venquil::schema
