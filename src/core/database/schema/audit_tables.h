#pragma once

#include "core/database/table.h"

namespace venquil::schema {

// Stored row of the audit trail (the domain record is venquil::AuditEvent).
struct AuditEvent {
    QString id;
    QString type;
    QDateTime occurredAt;
    std::optional<QString> actorId;
    QString payloadJson;
    QDateTime createdAt;
    bool operator==(const AuditEvent&) const = default;
};
using AuditEventsCompanion = db::Companion<AuditEvent>;
const db::Table<AuditEvent>& auditEventsTable();

} // namespace venquil::schema
