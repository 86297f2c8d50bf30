#pragma once

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// One entry of the append-only audit trail.
struct AuditEvent {
    QString id;           // fresh UUID version 4
    QString type;         // dotted lower case: "order.parked", "report.z.generated"
    QDateTime occurredAt; // UTC
    std::optional<QString> actorId;
    Json payload = Json::object(); // keys in lower camel case

    bool operator==(const AuditEvent&) const = default;
};

} // namespace venquil
